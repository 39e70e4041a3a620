/*
 * Tests for the small value types. They cover Vec2 equality with an absolute per-axis epsilon,
 * normalization of ordinary, zero and tiny vectors, and in-place and operator arithmetic. Vec3 is
 * tested for cross, dot, subtract and normalize, Size for tolerant equality, and Rect for bounds
 * and equality. Rect containment and intersection both count a shared edge as touching.
 */
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace kaze;

TEST(Vec2, EqualsUsesAnAbsoluteEpsilonOnEachAxis)
{
    struct Case {
        Vec2 a, b;
        bool equal;
    };
    // A difference of 1e-7 is equal but FLT_EPSILON is not, so the cutoff lies between them. One
    // float step above 1000 already exceeds it.
    const Case cases[] = {
        {{1e-8f, 0.0f}, {0.0f, 0.0f}, true},
        {{1e-6f, 0.0f}, {0.0f, 0.0f}, false},
        {{0.0f, 1e-6f}, {0.0f, 0.0f}, false},
        {{1e-7f, -1e-7f}, {0.0f, 0.0f}, true},
        {{0.0f, FLT_EPSILON}, {0.0f, 0.0f}, false},
        // Absolute, not relative: one float step near 1000 is far above FLT_EPSILON.
        {{1000.0f, 1000.0f}, {std::nextafter(1000.0f, 2000.0f), 1000.0f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.equals(c.b), c.equal) << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y;
        // Both orders are checked, so equals must be symmetric.
        EXPECT_EQ(c.b.equals(c.a), c.equal);
    }
}

TEST(Vec2, NormalizingKeepsUnitAndDegenerateVectors)
{
    struct Case {
        Vec2 in, out;
    };
    // (3,4) has length 5 and becomes (0.6,0.8). The zero vector has no direction and comes back
    // unchanged, as does the 1e-37 vector.
    const Case cases[] = {
        {{3.0f, 4.0f}, {0.6f, 0.8f}},
        {{0.0f, -2.0f}, {0.0f, -1.0f}},
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
        {{1.0f, 0.0f}, {1.0f, 0.0f}},
        // Tiny yet long enough to have a direction.
        {{1e-18f, 0.0f}, {1.0f, 0.0f}},
        // Shorter than 2e-37: left as it is.
        {{1e-37f, 0.0f}, {1e-37f, 0.0f}},
    };
    for (const auto& c : cases) {
        const Vec2 n = c.in.getNormalized();
        EXPECT_FLOAT_EQ(n.x, c.out.x) << c.in.x << "," << c.in.y;
        EXPECT_FLOAT_EQ(n.y, c.out.y) << c.in.x << "," << c.in.y;
        Vec2 inPlace = c.in;
        inPlace.normalize();
        // Normalizing in place must give the same vector as the copy returned by getNormalized.
        EXPECT_EQ(inPlace, n);
    }
}

TEST(Vec2, ArithmeticIsComponentWise)
{
    Vec2 v(1.0f, 2.0f);
    // These calls change v in place, so each builds on the last: (1,2)+(3,5)=(4,7), then minus
    // (1,1) gives (3,6), then halving gives (1.5,3).
    v.add(Vec2(3.0f, 5.0f));
    EXPECT_EQ(v, Vec2(4.0f, 7.0f));
    v.subtract(Vec2(1.0f, 1.0f));
    EXPECT_EQ(v, Vec2(3.0f, 6.0f));
    v.scale(0.5f);
    EXPECT_EQ(v, Vec2(1.5f, 3.0f));

    const Vec2 a(3.0f, 4.0f);
    const Vec2 b(-1.0f, 2.0f);
    EXPECT_EQ(a + b, Vec2(2.0f, 6.0f));
    EXPECT_EQ(a - b, Vec2(4.0f, 2.0f));
    EXPECT_EQ(-a, Vec2(-3.0f, -4.0f));
    EXPECT_EQ(a * 2.0f, Vec2(6.0f, 8.0f));
    EXPECT_EQ(2.0f * a, Vec2(6.0f, 8.0f));
    EXPECT_EQ(a / 2.0f, Vec2(1.5f, 2.0f));
    EXPECT_FLOAT_EQ(a.length(), 5.0f);
    EXPECT_FLOAT_EQ(a.lengthSquared(), 25.0f);
    // (3,4)·(-1,2) = -3 + 8 = 5. The difference vector is (4,2), so the squared distance is 16 + 4
    // = 20.
    EXPECT_FLOAT_EQ(a.dot(b), 5.0f);
    EXPECT_FLOAT_EQ(a.distance(b), std::sqrt(20.0f));
    EXPECT_FLOAT_EQ(a.distanceSquared(b), 20.0f);
    EXPECT_EQ(Vec2(), Vec2::ZERO);
}

TEST(Vec3, CrossDotAndNormalize)
{
    Vec3 out;
    Vec3::cross(Vec3(1, 0, 0), Vec3(0, 1, 0), &out);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 1.0f);

    // The destination may be an operand.
    Vec3 a(2, 3, 4);
    // The expected values use the original (2,3,4), so the result must be built from both operands
    // as they were before a is overwritten.
    Vec3::cross(a, Vec3(5, 6, 7), &a);
    EXPECT_EQ(a.x, 3 * 7 - 4 * 6);
    EXPECT_EQ(a.y, 4 * 5 - 2 * 7);
    EXPECT_EQ(a.z, 2 * 6 - 3 * 5);

    // 1·4 + 2·(-5) + 3·6 = 4 - 10 + 18 = 12.
    EXPECT_EQ(Vec3::dot(Vec3(1, 2, 3), Vec3(4, -5, 6)), 12.0f);
    Vec3::subtract(Vec3(1, 2, 3), Vec3(4, -5, 6), &out);
    EXPECT_EQ(out.x, -3.0f);
    EXPECT_EQ(out.y, 7.0f);
    EXPECT_EQ(out.z, -3.0f);

    Vec3 v(0, 3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    Vec3 zero;
    // A zero Vec3 stays zero on all three axes after normalizing.
    zero.normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

TEST(Size, ArithmeticAndTolerantEquality)
{
    const Size a(10.0f, 4.0f);
    const Size b(2.0f, 1.0f);
    EXPECT_TRUE((a + b).equals(Size(12.0f, 5.0f)));
    EXPECT_TRUE((a - b).equals(Size(8.0f, 3.0f)));
    EXPECT_TRUE((a * 0.5f).equals(Size(5.0f, 2.0f)));
    // A difference of 1e-8 in width is within the tolerance; 0.001 in height is not.
    EXPECT_TRUE(a.equals(Size(10.0f + 1e-8f, 4.0f)));
    EXPECT_FALSE(a.equals(Size(10.0f, 4.001f)));
    Size s;
    EXPECT_TRUE(s.equals(Size::ZERO));
    s.setSize(3.0f, 7.0f);
    EXPECT_EQ(s.width, 3.0f);
    EXPECT_EQ(s.height, 7.0f);
}

TEST(Rect, ContainsPointIncludesTheEdges)
{
    const Rect r(0.0f, 0.0f, 10.0f, 10.0f);
    struct Case {
        Vec2 p;
        bool inside;
    };
    // Points on any edge count as inside, including the far corner (10,10). A point 1e-4 beyond an
    // edge is outside.
    const Case cases[] = {
        {{10.0f, 10.0f}, true}, {{0.0f, 0.0f}, true},  {{5.0f, 5.0f}, true},      {{0.0f, 10.0f}, true},
        {{10.0001f, 5.0f}, false}, {{5.0f, -0.0001f}, false}, {{-1.0f, -1.0f}, false}, {{5.0f, 10.5f}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Rect, RectanglesThatTouchIntersect)
{
    const Rect r(0.0f, 0.0f, 10.0f, 10.0f);
    struct Case {
        Rect other;
        bool intersects;
    };
    const Case cases[] = {
        {{10.0f, 0.0f, 5.0f, 5.0f}, true},   // touches the right edge
        {{0.0f, -5.0f, 5.0f, 5.0f}, true},   // touches the bottom edge
        {{2.0f, 2.0f, 1.0f, 1.0f}, true},    // inside
        {{-5.0f, -5.0f, 30.0f, 30.0f}, true}, // around
        {{10.001f, 0.0f, 5.0f, 5.0f}, false},
        {{0.0f, 10.5f, 5.0f, 5.0f}, false},
        {{-6.0f, 0.0f, 5.0f, 5.0f}, false},
        {{0.0f, -6.0f, 5.0f, 5.0f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.intersectsRect(c.other), c.intersects) << c.other.origin.x << "," << c.other.origin.y;
        // Swapping the receiver and the argument must give the same answer.
        EXPECT_EQ(c.other.intersectsRect(r), c.intersects);
    }
}

TEST(Rect, BoundsAndEquality)
{
    Rect r(1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(r.getMinX(), 1.0f);
    // The max bounds are origin plus size: x is 1 + 3 = 4 and y is 2 + 4 = 6.
    EXPECT_EQ(r.getMaxX(), 4.0f);
    EXPECT_EQ(r.getMinY(), 2.0f);
    EXPECT_EQ(r.getMaxY(), 6.0f);
    // Errors of 1e-8 on origin and size are tolerated; 0.001 on the width or the y origin is not.
    EXPECT_TRUE(r.equals(Rect(1.0f + 1e-8f, 2.0f, 3.0f, 4.0f - 1e-8f)));
    EXPECT_FALSE(r.equals(Rect(1.0f, 2.0f, 3.001f, 4.0f)));
    EXPECT_FALSE(r.equals(Rect(1.0f, 2.001f, 3.0f, 4.0f)));
    r.setRect(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(r.equals(Rect::ZERO));
    EXPECT_TRUE(Rect().equals(Rect::ZERO));
}
