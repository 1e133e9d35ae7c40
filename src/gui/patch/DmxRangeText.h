#pragma once

#include <QString>

// A fixture's block of DMX slots as the patch pages show it: "U%1:%2-%3"
// (universe, first and last address within it), or "U%1:%2" for a single
// slot. start is 0-based over the three universes; a block never crosses a
// universe's end.
QString DmxRangeText(int start, int footprint);
