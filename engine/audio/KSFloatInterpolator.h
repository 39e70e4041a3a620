#pragma once

#include "base/Ref.h"

namespace kaze {

constexpr int kKSInterpolationLinear = 0;
constexpr int kKSInterpolationSCurve = 1;
constexpr int kKSInterpolationExponential = 2;

// Maps a progress t in 0..1 to a value from start to end along a linear, S-shaped or
// exponential curve.
class KSFloatInterpolator : public Ref
{
public:
    static KSFloatInterpolator* create(int type, float startVal, float endVal);
    bool init(int type, float startVal, float endVal);

    float interpolate(float t) const;

    float start() const { return _start; }
    void setStart(float start) { _start = start; }
    float end() const { return _end; }
    void setEnd(float end) { _end = end; }
    int interpolationType() const { return _interpolationType; }
    void setInterpolationType(int type) { _interpolationType = type; }

private:
    float _start = 0.0f;
    float _end = 0.0f;
    int _interpolationType = kKSInterpolationLinear;
};

} // namespace kaze
