#pragma once

#include "Types.h"

#include <functional>

// How a fanned colour or pan/tilt edit spreads one change (dx, dy) over the
// selected channels: which offset (a, b) of it each position in selection
// order takes. The offsets are summed step by step, as the operator sees them
// grow along the selection.
class FanWalk
{
public:
    // takesPart(i): the channel at position i takes the change and moves the
    // centered, directional and circle fans on (for colour, only channels
    // with colour; the symmetrical fan counts every position). apply(i, a, b)
    // is called for each position that takes its offset. eFanOff gives every
    // position the whole change.
    static void Walk(E_FanMode mode, int n, double dx, double dy, const std::function<bool(int)>& takesPart,
                     const std::function<void(int, double, double)>& apply);
};
