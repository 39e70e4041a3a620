/*
 * Checks the 2D affine helpers against hand-worked numbers and against the Mat4 code they mirror.
 * A transform {a, b, c, d, tx, ty} maps (x, y) to (a x + c y + tx, b x + d y + ty). toMat4 embeds
 * one in a matrix, so concatenation, rectangle mapping and conversion back can be compared with
 * the matrix path.
 */
#include "MathExpect.h"

#include "math/AffineTransform.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kaze;
using kaze::testing::matricesNear;
using kaze::testing::transformsNear;
using kaze::testing::translation;

namespace {

constexpr AffineTransform kIdentity{1, 0, 0, 1, 0, 0};
constexpr AffineTransform kQuarterTurn{0, 1, -1, 0, 0, 0};

// The affine transform embedded in a matrix, z untouched.
Mat4 toMat4(const AffineTransform& t)
{
    // Mat4() is the identity, so z and w keep their unit entries.
    Mat4 m;
    m.m[0] = t.a;
    m.m[1] = t.b;
    m.m[4] = t.c;
    m.m[5] = t.d;
    m.m[12] = t.tx;
    m.m[13] = t.ty;
    return m;
}

void expectRect(const Rect& r, float x, float y, float w, float h)
{
    EXPECT_NEAR(r.origin.x, x, 1e-5f);
    EXPECT_NEAR(r.origin.y, y, 1e-5f);
    EXPECT_NEAR(r.size.width, w, 1e-5f);
    EXPECT_NEAR(r.size.height, h, 1e-5f);
}

} // namespace

TEST(AffineTransform, FromMat4TakesTheTwoDimensionalPart)
{
    EXPECT_TRUE(transformsNear(mat4ToAffineTransform(translation(5, 6, 7)), {1, 0, 0, 1, 5, 6}, 0));
    const Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // m is stored column-major, so a, b, c, d, tx and ty come from elements 0, 1, 4, 5, 12 and 13.
    EXPECT_TRUE(transformsNear(mat4ToAffineTransform(m), {1, 5, 2, 6, 4, 8}, 0));
}

TEST(AffineTransform, ConcatAppliesTheFirstThenTheSecond)
{
    const AffineTransform move{1, 0, 0, 1, 5, 0};
    const AffineTransform twice{2, 0, 0, 2, 0, 0};
    const AffineTransform moveThenScale = affineTransformConcat(move, twice);
    // The move comes first, then doubling: (1, 1) becomes (6, 1), then (12, 2), so tx is 5 * 2 =
    // 10.
    EXPECT_TRUE(transformsNear(moveThenScale, {2, 0, 0, 2, 10, 0}, 0));
    EXPECT_EQ(pointApplyAffineTransform(Vec2(1, 1), moveThenScale), Vec2(12, 2));
    EXPECT_TRUE(transformsNear(affineTransformConcat(twice, move), {2, 0, 0, 2, 5, 0}, 0));

    // Agrees with the matrix product in the other order.
    const AffineTransform t1{0.5f, 1.5f, -2, 3, 7, -4};
    const AffineTransform t2{-1, 0.25f, 4, 2, -3, 9};
    // Applying t1 then t2 is the matrix M2 * M1, so toMat4(t2) goes on the left.
    EXPECT_TRUE(transformsNear(affineTransformConcat(t1, t2),
                               mat4ToAffineTransform(transformConcat(toMat4(t2), toMat4(t1))), 1e-5f));
}

TEST(AffineTransform, InvertUndoesTheTransform)
{
    EXPECT_TRUE(transformsNear(affineTransformInvert(kIdentity), kIdentity, 0));
    // The inverse halves, then moves by -2: (x - 4) / 2 = 0.5x - 2.
    EXPECT_TRUE(transformsNear(affineTransformInvert({2, 0, 0, 2, 4, 0}), {0.5f, 0, 0, 0.5f, -2, 0}, 0));
    // A rotation's inverse is its transpose.
    EXPECT_TRUE(transformsNear(affineTransformInvert(kQuarterTurn), {0, -1, 1, 0, 0, 0}, 0));

    const AffineTransform t{0.5f, 1.5f, -2, 3, 7, -4};
    EXPECT_TRUE(transformsNear(affineTransformConcat(t, affineTransformInvert(t)), kIdentity, 1e-5f));
    EXPECT_TRUE(transformsNear(affineTransformConcat(affineTransformInvert(t), t), kIdentity, 1e-5f));
}

TEST(AffineTransform, TranslateAndRotateApplyBeforeTheTransform)
{
    const AffineTransform twice{2, 0, 0, 2, 1, 1};
    // The move (3, 4) is scaled by the existing 2 before its tx, ty are added: 1 + 2 * 3 = 7 and 1
    // + 2 * 4 = 9.
    EXPECT_TRUE(transformsNear(affineTransformTranslate(twice, 3, 4), {2, 0, 0, 2, 7, 9}, 0));

    // 1.5707964f is the float nearest pi/2. Its cosine is not exactly 0, hence the tolerance.
    const AffineTransform turned = affineTransformRotate(kIdentity, 1.5707964f);
    EXPECT_TRUE(transformsNear(turned, kQuarterTurn, 1e-6f));
    const AffineTransform turnedThenMoved = affineTransformRotate({1, 0, 0, 1, 5, 6}, 1.5707964f);
    // (1, 0) turns to (0, 1), then moves by (5, 6) to (5, 7).
    const Vec2 p = pointApplyAffineTransform(Vec2(1, 0), turnedThenMoved);
    EXPECT_NEAR(p.x, 5, 1e-6f);
    EXPECT_NEAR(p.y, 7, 1e-6f);
}

TEST(AffineTransform, PointsAreMappedInDoublePrecision)
{
    // 12582912 * (1 + 2^-23) is 12582913.5, which a float product would round to 12582914.
    const AffineTransform t{12582912.0f, 0, -12582912.0f, 1, 0, 0};
    const Vec2 p = pointApplyAffineTransform(Vec2(1.0f + FLT_EPSILON, 1.0f), t);
    // x is 12582912 * (1 + 2^-23) - 12582912, which is 1.5 in double but 2 in float.
    EXPECT_EQ(p.x, 1.5f);
    EXPECT_EQ(p.y, 1.0f);
}

TEST(AffineTransform, PointThroughMat4IgnoresZ)
{
    Mat4 m = translation(5, 6, 7);
    m.m[8] = 100; // z feeds x, but the point has z = 0
    // (1, 2) + (5, 6) = (6, 8). The 7 in z never reaches the 2D result.
    EXPECT_EQ(pointApplyTransform(Vec2(1, 2), m), Vec2(6, 8));
}

TEST(AffineTransform, RectanglesBecomeTheBoundingBoxOfTheirCorners)
{
    // The corners (0, 0), (10, 0), (0, 20) and (10, 20) turn into (0, 0), (0, 10), (-20, 0) and
    // (-20, 10), a box from x -20 to 0 and y 0 to 10.
    expectRect(rectApplyAffineTransform(Rect(0, 0, 10, 20), kQuarterTurn), -20, 0, 20, 10);
    expectRect(rectApplyTransform(Rect(0, 0, 10, 20), toMat4(kQuarterTurn)), -20, 0, 20, 10);
    // x in 1..4 maps through 2x + 10 to 12..18. y in 2..6 maps through -y to -6..-2.
    expectRect(rectApplyAffineTransform(Rect(1, 2, 3, 4), {2, 0, 0, -1, 10, 0}), 12, -6, 6, 4);

    // 45 degrees: the box of a rotated square is larger than the square.
    const float s = std::sqrt(0.5f);
    const AffineTransform diagonal{s, s, -s, s, 0, 0};
    // The corners go to (0, 0), (2s, 2s), (-2s, 2s) and (0, 4s). The box runs from -2s to 2s in x
    // and from 0 to 4s in y.
    expectRect(rectApplyAffineTransform(Rect(0, 0, 2, 2), diagonal), -2 * s, 0, 4 * s, 4 * s);
    expectRect(rectApplyTransform(Rect(0, 0, 2, 2), toMat4(diagonal)), -2 * s, 0, 4 * s, 4 * s);
}

TEST(AffineTransform, TransformConcatIsTheMatrixProduct)
{
    const Mat4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const Mat4 b(1, 0, 2, 0, 0, 1, 0, 3, 4, 0, 1, 0, 0, 5, 0, 1);
    Mat4 expected;
    Mat4::multiply(a, b, &expected);
    // transformConcat(a, b) is the product a * b, exactly.
    EXPECT_TRUE(matricesNear(transformConcat(a, b), expected, 0));
}
