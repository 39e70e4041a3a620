/*
 * Holds one accelerometer sample on a Ref base: three axis values and a timestamp, all zero by
 * default.
 */
#pragma once

#include "base/Ref.h"

namespace kaze {

// One accelerometer sample.
class Acceleration : public Ref
{
public:
    Acceleration() = default;
    // Default-constructs the Ref base instead of copying it; copy and assignment carry only the
    // four sample fields.
    Acceleration(const Acceleration& other)
        : Ref()
        , x(other.x)
        , y(other.y)
        , z(other.z)
        , timestamp(other.timestamp)
    {
    }
    Acceleration& operator=(const Acceleration& other)
    {
        x = other.x;
        y = other.y;
        z = other.z;
        timestamp = other.timestamp;
        return *this;
    }

    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;
};

} // namespace kaze
