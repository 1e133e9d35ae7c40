#pragma once

// The shared utilities in one include: paths and product words, text
// functions, the script runner and the input validators.
#include "Paths.h"
#include "ScriptRunner.h"
#include "TextUtils.h"
#include "Validators.h"
