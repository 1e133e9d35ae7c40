#pragma once

#include <cmath>

// A geographic position in degrees, north and east positive; NaN means unset.
struct T_Location
{
    float Latitude = NAN;
    float Longitude = NAN;

    bool IsSet() const { return !std::isnan(Latitude) && !std::isnan(Longitude); }

    // Equal to a resolution of 0.01 degree (both values cut, not rounded);
    // an unset location equals nothing, itself included.
    bool operator==(const T_Location& other) const
    {
        if (!IsSet() || !other.IsSet())
            return false;
        return Hundredths(Latitude) == Hundredths(other.Latitude) &&
               Hundredths(Longitude) == Hundredths(other.Longitude);
    }
    bool operator!=(const T_Location& other) const { return !(*this == other); }

private:
    static long Hundredths(float degrees) { return static_cast<long>(degrees * 100.0f); }
};
