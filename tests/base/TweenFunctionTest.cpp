/*
 * Checks the tween curves against values worked out by hand from each curve's formula. tweenByType
 * picks a curve by its integer type and takes an optional pointer to parameters, with nullptr
 * giving the defaults. Its results are compared with the named functions tweenElasticIn/Out/InOut,
 * tweenCustomBezier and tweenBezier, which should agree with it. Tables of Point samples drive
 * most of the checks, and the loops also cover both ends of every curve, elastic periods and
 * inputs outside 0 to 1.
 */
#include "base/TweenFunction.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kaze;

namespace {

// One sample: the curve number passed to tweenByType, the input time and the output the formula
// gives.
struct Point
{
    int type;
    float t;
    float expected;
};

} // namespace

// Each curve by number at its ends and at a point inside, against values worked out by hand
// from the curve's formula (elastic curves with the default period 0.3).
TEST(TweenFunction, CurvesByTypeMatchTheirFormulas)
{
    // In-out curves are sampled at 0.25 and 0.75, whose outputs sum to 1 (0.125 + 0.875 for type
    // 6), since each is point-symmetric about 0.5; for example type 4 at 0.5 gives 0.5^2 = 0.25
    // and type 5 gives 1 - 0.5^2 = 0.75.
    const Point points[] = {
        {0, 0.3f, 0.3f},
        {1, 0.5f, 0.2928932f},     // 1 - cos(pi/4)
        {2, 0.5f, 0.7071068f},     // sin(pi/4)
        {3, 0.25f, 0.1464466f},    // -0.5 (cos(pi/4) - 1)
        {3, 0.5f, 0.5f},
        {4, 0.5f, 0.25f},
        {5, 0.5f, 0.75f},
        {6, 0.25f, 0.125f},
        {6, 0.75f, 0.875f},
        {7, 0.5f, 0.125f},
        {8, 0.5f, 0.875f},
        {9, 0.25f, 0.0625f},
        {9, 0.75f, 0.9375f},
        {10, 0.5f, 0.0625f},
        {11, 0.5f, 0.9375f},
        {12, 0.25f, 0.03125f},
        {12, 0.75f, 0.96875f},
        {13, 0.5f, 0.03125f},
        {14, 0.5f, 0.96875f},
        {15, 0.25f, 0.015625f},
        {15, 0.75f, 0.984375f},
        {16, 0.0f, 0.0f},
        {16, 0.5f, 0.03025f},      // 2^-5 - 0.001
        {16, 1.0f, 0.999f},        // no special case at 1
        {17, 0.0f, 0.0f},
        {17, 0.5f, 0.96875f},
        {17, 1.0f, 1.0f},
        {18, 0.0f, 0.00048828f},   // 0.5 * 2^-10: no special case at 0
        {18, 0.5f, 0.5f},
        {18, 1.0f, 0.99951172f},
        {19, 0.5f, 0.1339746f},    // 1 - sqrt(0.75)
        {20, 0.5f, 0.8660254f},
        {21, 0.25f, 0.0669873f},
        {21, 0.75f, 0.9330127f},
        {22, 0.0f, 0.0f},
        {22, 0.5f, -0.015625f},    // -2^-5 sin(-0.575 * 2pi / 0.3) = -2^-5 * 0.5
        {22, 1.0f, 1.0f},
        {23, 0.5f, 1.015625f},
        {24, 0.25f, -0.0078125f},
        {24, 0.75f, 1.0078125f},
        {25, 0.5f, -0.0876975f},   // 0.25 (1.35079 - 1.70158)
        {25, 1.0f, 1.0f},
        {26, 0.5f, 1.0876975f},
        {27, 0.25f, -0.0996818f},  // 0.125 (3.5949094 * 0.5 - 2.5949094)
        {27, 0.75f, 1.0996818f},
        {28, 0.5f, 0.234375f},     // 1 - (7.5625 (0.5 - 0.54545456)^2 + 0.75)
        {29, 0.5f, 0.765625f},
        {29, 1.0f, 1.0f},
        {30, 0.25f, 0.1171875f},
        {30, 0.75f, 0.8828125f},
        // Unknown numbers fall back to sine in-out.
        {31, 0.25f, 0.1464466f},
        {-2, 0.25f, 0.1464466f},
        {1000, 0.5f, 0.5f},
    };
    // A 2e-6 tolerance absorbs float rounding in the trigonometric and power terms; nullptr
    // selects each curve's default parameters.
    for (const Point& p : points)
        EXPECT_NEAR(tweenByType(p.t, p.type, nullptr), p.expected, 2e-6f) << "type " << p.type << " t " << p.t;

    // Every curve starts at 0 and ends at 1, apart from the exponential ones checked above.
    for (int type = 0; type <= 30; ++type) {
        // Types 16 to 18 are skipped because, as the table shows, they reach 0.999 at 1 or
        // 0.00048828 at 0 rather than exactly 1 or 0.
        if (type >= 16 && type <= 18)
            continue;
        EXPECT_NEAR(tweenByType(0, type, nullptr), 0.0f, 1e-5f) << "type " << type;
        EXPECT_NEAR(tweenByType(1, type, nullptr), 1.0f, 1e-5f) << "type " << type;
    }
}

TEST(TweenFunction, BounceTimeFollowsItsFourParabolas)
{
    // The first arc is 7.5625 t^2, so t = 0.2 gives 7.5625 * 0.04 = 0.3025; later samples land on
    // the second, third and fourth arcs.
    const Point points[] = {
        {0, 0.2f, 0.3025f},                    // 7.5625 t^2
        {0, 0.5f, 0.765625f},                  // second arc
        {0, 0.8f, 0.94f},                      // third arc
        {0, 0.95f, 0.98453125f},               // last arc
        {0, 1.0f, 1.0f},
    };
    for (const Point& p : points)
        EXPECT_NEAR(tweenBounceTime(p.t), p.expected, 2e-6f) << "t " << p.t;
}

TEST(TweenFunction, ElasticPeriodComesFromParamsOrTheCaller)
{
    const float wide = 0.45f;
    // With &wide the result must equal the named elastic function, with nullptr it must equal an
    // explicit 0.3, and the two must differ, which shows the pointer really is read.
    for (int type : {22, 23, 24}) {
        SCOPED_TRACE(type);
        for (float t : {0.35f, 0.6f, 0.8f}) {
            const float named = type == 22 ? tweenElasticIn(t, wide)
                : type == 23              ? tweenElasticOut(t, wide)
                                          : tweenElasticInOut(t, wide);
            EXPECT_FLOAT_EQ(tweenByType(t, type, &wide), named);
            const float defaultPeriod = 0.3f;
            EXPECT_FLOAT_EQ(tweenByType(t, type, nullptr), tweenByType(t, type, &defaultPeriod));
            EXPECT_NE(tweenByType(t, type, nullptr), named);
        }
    }
    // elastic in-out with period 0.45 at t = 0.25: -0.5 * 2^-5 * sin(-0.6125 * 2pi / 0.45)
    EXPECT_NEAR(tweenElasticInOut(0.25f, wide), 0.0119692f, 2e-6f);
}

// A period of 0 would divide by zero; all three elastic curves treat it as 0.45.
TEST(TweenFunction, ElasticPeriodZeroActsAsPointFourFive)
{
    // Each elastic type, given a period of 0, must produce a finite value equal to the result for
    // 0.45.
    const float zero = 0.0f;
    for (int type : {22, 23, 24}) {
        for (float t : {0.1f, 0.5f, 0.75f}) {
            const float value = tweenByType(t, type, &zero);
            EXPECT_TRUE(std::isfinite(value)) << "type " << type << " t " << t;
            const float wide = 0.45f;
            EXPECT_FLOAT_EQ(value, tweenByType(t, type, &wide)) << "type " << type << " t " << t;
        }
    }
    EXPECT_FLOAT_EQ(tweenElasticIn(0.5f, 0), tweenElasticIn(0.5f, 0.45f));
    EXPECT_FLOAT_EQ(tweenElasticOut(0.5f, 0), tweenElasticOut(0.5f, 0.45f));
}

TEST(TweenFunction, BezierCurves)
{
    // Eight floats as x,y pairs; tweenCustomBezier evaluates the y values 0, 0.1, 1, 1 at 0.5:
    // 0.125*0 + 0.375*0.1 + 0.375*1 + 0.125*1 = 0.5375, matching tweenBezier below, and with
    // nullptr it returns t unchanged.
    const float params[] = {0, 0, 0.25f, 0.1f, 0.25f, 1, 1, 1};
    EXPECT_NEAR(tweenCustomBezier(0.5f, params), 0.5375f, 1e-6f);
    EXPECT_NEAR(tweenByType(0.5f, -1, params), 0.5375f, 1e-6f);
    EXPECT_FLOAT_EQ(tweenCustomBezier(0.3f, nullptr), 0.3f);
    EXPECT_FLOAT_EQ(tweenByType(0.3f, -1, nullptr), 0.3f);

    EXPECT_NEAR(tweenBezier(0, 0.1f, 1, 1, 0.5f), 0.5375f, 1e-6f);
    // At 0 and 1 a cubic Bezier returns its first and last control values exactly.
    EXPECT_FLOAT_EQ(tweenBezier(2, 5, 7, 9, 0), 2.0f);
    EXPECT_FLOAT_EQ(tweenBezier(2, 5, 7, 9, 1), 9.0f);
}

TEST(TweenFunction, CurvesExtrapolateOutsideTheUnitRange)
{
    // Nothing clamps t: quad in at 2 gives 2^2 = 4, and quad out at 1.5 gives -1.5 * (1.5 - 2) =
    // 0.75, falling back below 1.
    EXPECT_FLOAT_EQ(tweenByType(2, 4, nullptr), 4.0f);           // quad in
    EXPECT_FLOAT_EQ(tweenByType(-1, 7, nullptr), -1.0f);         // cubic in
    EXPECT_NEAR(tweenByType(1.5f, 5, nullptr), 0.75f, 1e-6f);    // quad out comes back down
}
