/*
 * Steps a cue time by an amount chosen from the time itself.
 */
#include "CueTimeSteps.h"

#include <algorithm>

namespace CueTimeSteps
{
DWORD Up(DWORD ms)
{
    if (ms >= cMaxMs)
        return ms;
    DWORD step = 30000;
    if (ms < 5000)
        step = 100;
    else if (ms < 120000)
        step = 1000;
    else if (ms < 300000)
        step = 10000;
    return std::min(ms + step, cMaxMs);
}

DWORD Down(DWORD ms)
{
    // A border value steps finely downwards and coarsely upwards: 5000 goes down to 4900 but up to
    // 6000, and 6000 returns to 5000.
    if (ms <= 5000)
        return ms > 100 ? ms - 100 : 0;
    if (ms <= 120000)
        return ms - 1000;
    if (ms <= 300000)
        return ms - 10000;
    return ms - 30000;
}
} // namespace CueTimeSteps
