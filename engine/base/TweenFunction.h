#pragma once

namespace kaze {

// Easing curves: each maps the normalised time t of an action (0 at its start, 1 at its
// end) to a progress value. Any t is accepted; outside 0 ... 1 the formulas extrapolate, and
// back and elastic curves leave 0 ... 1 on their own.

// Curve by number, for data-driven animation: -1 custom Bezier (params: four (x, y) control
// points), 0 linear, then in / out / in-out of sine (1-3), quad (4-6), cubic (7-9),
// quart (10-12), quint (13-15), expo (16-18), circ (19-21), elastic (22-24, period
// params[0], 0.3 without params), back (25-27) and bounce (28-30). Any other number gives
// sine in-out.
float tweenByType(float t, int type, const float* params);

float tweenSineIn(float t);
float tweenSineOut(float t);
float tweenSineInOut(float t);
float tweenQuadIn(float t);
float tweenQuadOut(float t);
float tweenQuadInOut(float t);
float tweenCubicIn(float t);
float tweenCubicOut(float t);
float tweenCubicInOut(float t);
float tweenQuartIn(float t);
float tweenQuartOut(float t);
float tweenQuartInOut(float t);
float tweenQuintIn(float t);
float tweenQuintOut(float t);
float tweenQuintInOut(float t);
float tweenExpoIn(float t);
float tweenExpoOut(float t);
float tweenExpoInOut(float t);
float tweenCircIn(float t);
float tweenCircOut(float t);
float tweenCircInOut(float t);
// A period of 0 stands for 0.45 in all three elastic curves.
float tweenElasticIn(float t, float period);
float tweenElasticOut(float t, float period);
float tweenElasticInOut(float t, float period);
float tweenBackIn(float t);
float tweenBackOut(float t);
float tweenBackInOut(float t);
float tweenBounceIn(float t);
float tweenBounceOut(float t);
float tweenBounceInOut(float t);

// The y values of a cubic Bezier through four (x, y) control points in params[0 ... 7];
// t itself when params is null.
float tweenCustomBezier(float t, const float* params);
// The bounce shape shared by the bounce curves: four falling parabolas.
float tweenBounceTime(float t);
// One-dimensional cubic Bezier with control values a, b, c, d.
float tweenBezier(float a, float b, float c, float d, float t);

} // namespace kaze
