#pragma once

#include "Types.h"

// The steps of a cue time's + and - buttons: the finer the shorter the time
// (100 ms up to 5 s, 1 s up to 2 min, 10 s up to 5 min, 30 s above), never
// below 0 and never past 30 min, so that stepping down retraces the values
// stepping up went through and every value is one the cue takes.
namespace CueTimeSteps
{
constexpr DWORD cMaxMs = 1800000;
// The time the buttons set on several cues whose times differ.
constexpr DWORD cMixedStartMs = 2000;

DWORD Up(DWORD ms);
DWORD Down(DWORD ms);
} // namespace CueTimeSteps
