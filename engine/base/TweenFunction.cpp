/*
 * Implements the easing curves as stateless float functions, so they may be called in any order.
 * tweenByType maps a curve number to one of them and supplies the elastic period. Most in-out
 * forms double t and run a halved in shape over the first half and a halved out shape over the
 * second, and every in-out form gives 0.5 at t = 0.5. The elastic curves share elasticPeriod and
 * elasticWave, and the bounce curves mirror or split tweenBounceTime.
 */
#include "base/TweenFunction.h"

#include <cmath>

namespace kaze {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 2 * kPi;
constexpr float kDefaultElasticPeriod = 0.3f;
// Stands in for a period of 0, which would divide by zero.
constexpr float kZeroElasticPeriod = 0.45f;
// Overshoot of the back curves, and that of the in-out form (1.70158 x 1.525).
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackOvershootPlusOne = 2.70158f;
constexpr float kBackInOutOvershoot = 2.5949094f;
constexpr float kBackInOutOvershootPlusOne = 3.5949094f;

float elasticPeriod(float period)
{
    return period == 0 ? kZeroElasticPeriod : period;
}

// The quarter-period shift gives sin(−π/2) = −1 at v = 0, so elastic out tends to 0 as t nears 0
// and elastic in tends to 1 as t nears 1.
float elasticWave(float v, float period)
{
    return sinf((v - period / 4) * kTwoPi / period);
}

} // namespace

float tweenByType(float t, int type, const float* params)
{
    // params[0] is read whenever params is given, but only the elastic cases use it; for type −1
    // it is the first control x.
    const float period = params ? params[0] : kDefaultElasticPeriod;
    switch (type) {
    case -1: return tweenCustomBezier(t, params);
    case 0: return t;
    case 1: return tweenSineIn(t);
    case 2: return tweenSineOut(t);
    case 3: return tweenSineInOut(t);
    case 4: return tweenQuadIn(t);
    case 5: return tweenQuadOut(t);
    case 6: return tweenQuadInOut(t);
    case 7: return tweenCubicIn(t);
    case 8: return tweenCubicOut(t);
    case 9: return tweenCubicInOut(t);
    case 10: return tweenQuartIn(t);
    case 11: return tweenQuartOut(t);
    case 12: return tweenQuartInOut(t);
    case 13: return tweenQuintIn(t);
    case 14: return tweenQuintOut(t);
    case 15: return tweenQuintInOut(t);
    case 16: return tweenExpoIn(t);
    case 17: return tweenExpoOut(t);
    case 18: return tweenExpoInOut(t);
    case 19: return tweenCircIn(t);
    case 20: return tweenCircOut(t);
    case 21: return tweenCircInOut(t);
    case 22: return tweenElasticIn(t, period);
    case 23: return tweenElasticOut(t, period);
    case 24: return tweenElasticInOut(t, period);
    case 25: return tweenBackIn(t);
    case 26: return tweenBackOut(t);
    case 27: return tweenBackInOut(t);
    case 28: return tweenBounceIn(t);
    case 29: return tweenBounceOut(t);
    case 30: return tweenBounceInOut(t);
    default: return tweenSineInOut(t);
    }
}

float tweenSineIn(float t)
{
    return 1 - cosf(t * kHalfPi);
}

float tweenSineOut(float t)
{
    return sinf(t * kHalfPi);
}

float tweenSineInOut(float t)
{
    return -0.5f * (cosf(kPi * t) - 1);
}

float tweenQuadIn(float t)
{
    return t * t;
}

float tweenQuadOut(float t)
{
    return -t * (t - 2);
}

float tweenQuadInOut(float t)
{
    const float u = t * 2;
    if (u < 1)
        return 0.5f * u * u;
    const float v = u - 1;
    // The second half is 0.5 plus half of the quad-out shape: t = 0.75 gives u = 1.5, v = 0.5 and
    // −0.5 × (−0.75 − 1) = 0.875.
    return -0.5f * (v * (v - 2) - 1);
}

float tweenCubicIn(float t)
{
    return t * t * t;
}

float tweenCubicOut(float t)
{
    const float v = t - 1;
    return v * v * v + 1;
}

float tweenCubicInOut(float t)
{
    const float u = t * 2;
    if (u < 1)
        return 0.5f * u * u * u;
    const float v = u - 2;
    return 0.5f * (v * v * v + 2);
}

float tweenQuartIn(float t)
{
    return t * t * t * t;
}

float tweenQuartOut(float t)
{
    const float v = t - 1;
    return 1 - v * v * v * v;
}

float tweenQuartInOut(float t)
{
    const float u = t * 2;
    if (u < 1)
        return 0.5f * u * u * u * u;
    const float v = u - 2;
    return -0.5f * (v * v * v * v - 2);
}

float tweenQuintIn(float t)
{
    return t * t * t * t * t;
}

float tweenQuintOut(float t)
{
    const float v = t - 1;
    return v * v * v * v * v + 1;
}

float tweenQuintInOut(float t)
{
    const float u = t * 2;
    if (u < 1)
        return 0.5f * u * u * u * u * u;
    const float v = u - 2;
    return 0.5f * (v * v * v * v * v + 2);
}

float tweenExpoIn(float t)
{
    // t = 0 is returned directly because the formula gives 2^−10 − 0.001 there, not 0.
    return t == 0 ? 0 : powf(2, 10 * (t - 1)) - 0.001f;
}

float tweenExpoOut(float t)
{
    return t == 1 ? 1 : 1 - powf(2, -10 * t);
}

float tweenExpoInOut(float t)
{
    const float u = t * 2;
    // Neither endpoint is special-cased here: t = 0 gives 0.5 × 2^−10, about 0.00049.
    if (u < 1)
        return 0.5f * powf(2, 10 * (u - 1));
    return 0.5f * (2 - powf(2, -10 * (u - 1)));
}

float tweenCircIn(float t)
{
    // For |t| > 1 the root is taken of a negative number and the result is NaN.
    return static_cast<float>(-(std::sqrt(static_cast<double>(1 - t * t)) - 1));
}

float tweenCircOut(float t)
{
    const float v = t - 1;
    return sqrtf(1 - v * v);
}

float tweenCircInOut(float t)
{
    const float u = t * 2;
    if (u < 1)
        return static_cast<float>(-0.5 * (std::sqrt(static_cast<double>(1 - u * u)) - 1));
    const float v = u - 2;
    return static_cast<float>(0.5 * (std::sqrt(static_cast<double>(1 - v * v)) + 1));
}

float tweenElasticIn(float t, float period)
{
    // The endpoints are returned exactly because the decaying wave only approaches them.
    if (t == 0 || t == 1)
        return t;
    period = elasticPeriod(period);
    const float v = t - 1;
    return -powf(2, 10 * v) * elasticWave(v, period);
}

float tweenElasticOut(float t, float period)
{
    if (t == 0 || t == 1)
        return t;
    period = elasticPeriod(period);
    return powf(2, -10 * t) * elasticWave(t, period) + 1;
}

float tweenElasticInOut(float t, float period)
{
    if (t == 0 || t == 1)
        return t;
    period = elasticPeriod(period);
    // v = 2t − 1 spans −1 to 1; the negative half uses the growing envelope of the in form, the
    // positive half the decaying envelope of the out form.
    const float v = t * 2 - 1;
    if (v < 0)
        return -0.5f * powf(2, 10 * v) * elasticWave(v, period);
    return 0.5f * powf(2, -10 * v) * elasticWave(v, period) + 1;
}

float tweenBackIn(float t)
{
    // The result is negative while t < 1.70158 / 2.70158, about 0.63, which is the backward dip
    // before the rise to 1.
    return t * t * (kBackOvershootPlusOne * t - kBackOvershoot);
}

float tweenBackOut(float t)
{
    const float v = t - 1;
    return v * v * (kBackOvershootPlusOne * v + kBackOvershoot) + 1;
}

float tweenBackInOut(float t)
{
    const float u = t * 2;
    if (u < 1)
        return 0.5f * u * u * (kBackInOutOvershootPlusOne * u - kBackInOutOvershoot);
    const float v = u - 2;
    return 0.5f * v * v * (kBackInOutOvershootPlusOne * v + kBackInOutOvershoot) + 1;
}

float tweenBounceTime(float t)
{
    // The breaks are compared in double precision, the parabolas computed in single.
    if (t < 1 / 2.75)
        return 7.5625f * t * t;
    // 7.5625 is 2.75², so the first parabola reaches 1 at t = 1/2.75, and each later parabola is
    // centred in its interval and also reaches 1 at both ends of it.
    if (t < 2 / 2.75) {
        const float v = t - 1.5f / 2.75f;
        return 7.5625f * v * v + 0.75f;
    }
    if (t < 2.5 / 2.75) {
        const float v = t - 2.25f / 2.75f;
        return 7.5625f * v * v + 0.9375f;
    }
    // At t = 1, v = 0.125/2.75 and 7.5625 × v² = 0.015625, so the curve ends at exactly 1.
    const float v = t - 2.625f / 2.75f;
    return 7.5625f * v * v + 0.984375f;
}

float tweenBounceIn(float t)
{
    return 1 - tweenBounceTime(1 - t);
}

float tweenBounceOut(float t)
{
    return tweenBounceTime(t);
}

float tweenBounceInOut(float t)
{
    if (t < 0.5f)
        return 0.5f * (1 - tweenBounceTime(1 - t * 2));
    return 0.5f * tweenBounceTime(t * 2 - 1) + 0.5f;
}

float tweenCustomBezier(float t, const float* params)
{
    if (!params)
        return t;
    const float s = 1 - t;
    // t is used directly as the Bernstein parameter, and only the y values params[1], [3], [5],
    // [7] are weighted; the x values are not read.
    return s * s * s * params[1] + 3 * t * s * s * params[3] + 3 * t * t * s * params[5]
        + t * t * t * params[7];
}

float tweenBezier(float a, float b, float c, float d, float t)
{
    return powf(1 - t, 3) * a + 3 * t * powf(1 - t, 2) * b + 3 * powf(t, 2) * (1 - t) * c
        + powf(t, 3) * d;
}

} // namespace kaze
