/*
 * Computes a value from start to end for a progress t, along the curve chosen by the type.
 */
#include "audio/KSFloatInterpolator.h"

#include <cmath>

namespace kaze {

KSFloatInterpolator* KSFloatInterpolator::create(int type, float startVal, float endVal)
{
    auto* interpolator = new KSFloatInterpolator();
    interpolator->init(type, startVal, endVal);
    interpolator->autorelease();
    return interpolator;
}

bool KSFloatInterpolator::init(int type, float startVal, float endVal)
{
    _interpolationType = type;
    _start = startVal;
    _end = endVal;
    return true;
}

float KSFloatInterpolator::interpolate(float t) const
{
    // Any t of 1 or more gives exactly the end value, whatever the curve.
    if (t >= 1.0f)
        return _end;
    const float delta = _end - _start;
    switch (_interpolationType) {
    case kKSInterpolationLinear:
        return _start + delta * t;
    case kKSInterpolationSCurve:
        // This is t²(3−2t): t 0.25 gives 0.15625 of the way and t 0.5 gives exactly half.
        return _start + delta * static_cast<float>(static_cast<double>(t) * t * (3.0 - 2.0 * t));
    case kKSInterpolationExponential:
        if (_end > _start) {
            // Rising: near silence for most of the way, so a fade-in is heard as even.
            if (t == 0.0f)
                return _start;
            // At t 0 this would give 2^-10 − 0.001, just below zero, hence the check above. At t
            // 0.5 it gives 0.03025 of the way.
            return _start + delta * (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f);
        }
        // Falling moves fast at first: at t 0.5 it gives 1 − 2^-5 = 0.96875 of the way.
        return _start + delta * (1.0f - std::pow(2.0f, -10.0f * t));
    default:
        // An unknown type gives 0, not the start or end value.
        return 0.0f;
    }
}

} // namespace kaze
