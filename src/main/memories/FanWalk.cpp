/*
 * Turns one edit into an offset per selected channel and hands each to the caller's apply, in
 * selection order. It keeps no state between calls, so the caller decides through its two
 * callbacks who takes part and what an offset does.
 */
#include "FanWalk.h"

#include <cmath>

void FanWalk::Walk(E_FanMode mode, int n, double dx, double dy, const std::function<bool(int)>& takesPart,
                   const std::function<void(int, double, double)>& apply)
{
    // One channel takes no step of the fan: the steps would divide by zero.
    const bool steps = n > 1;
    switch (mode) {
    case eFanOff:
        for (int i = 0; i < n; ++i) {
            if (takesPart(i))
                apply(i, dx, dy);
        }
        break;
    case eFanCentered: {
        double a = dx;
        double b = dy;
        for (int i = 0; i < n; ++i) {
            if (!takesPart(i))
                continue;
            apply(i, a, b);
            // With n = 5 and dx = 10 the offsets run 10, 5, 0, -5, -10. Skipped positions still
            // count in n, so the fan then stops short of -dx.
            if (steps) {
                a -= dx / ((n - 1) * 0.5);
                b -= dy / ((n - 1) * 0.5);
            }
        }
        break;
    }
    case eFanDirectional: {
        double a = 0.0;
        double b = 0.0;
        for (int i = 0; i < n; ++i) {
            if (!takesPart(i))
                continue;
            apply(i, a, b);
            if (steps) {
                a += dx / (n - 1);
                b += dy / (n - 1);
            }
        }
        break;
    }
    case eFanCircle: {
        const float step = (360.0f / float(n)) * 3.1415927f / 180.0f;
        const double r = std::fabs(dx) + std::fabs(dy);
        for (int i = 0; i < n; ++i) {
            if (!takesPart(i))
                continue;
            // The angle comes from i, so a skipped position leaves a gap in the circle.
            const float x = float(i) * step;
            apply(i, std::sin(x) * r, std::cos(x) * r);
        }
        break;
    }
    case eFanSymmetrical: {
        const int half = (n + 1) / 2;
        const double d = (n - 1) * 0.5;
        const double stepA = steps ? dx / d : 0.0;
        const double stepB = steps ? dy / d : 0.0;
        double a = 0.0;
        double b = 0.0;
        for (int i = 0; i < half; ++i) {
            apply(i, a, b);
            a += stepA;
            b += stepB;
        }
        // The first loop ends one step too far. An odd n takes that back so the middle stays the
        // single peak: n = 5, dx = 10 gives 0, 5, 10, 5, 0.
        if (n % 2 == 1) {
            a -= stepA;
            b -= stepB;
        }
        for (int i = half; i < n; ++i) {
            a -= stepA;
            b -= stepB;
            apply(i, a, b);
        }
        break;
    }
    default:
        break;
    }
}
