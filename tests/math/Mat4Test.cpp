/*
 * Tests Mat4 against results worked out by hand: storage order, products (in place and with shapes
 * that have shortcuts), translation, rotations, inverses and singular input, the orthographic,
 * perspective and look-at builders, and vector transforms. The sixteen-float constructor takes
 * rows as written, and the matrix stores columns. apply runs transformPoint on a copy of the
 * point. pointNear compares all three coordinates with a tolerance. That tolerance is 0 wherever
 * whole numbers keep the arithmetic exact.
 */
#include "MathExpect.h"

#include "math/Mat4.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace kaze;
using kaze::testing::matricesNear;
using kaze::testing::scaling;
using kaze::testing::translation;

namespace {

constexpr float kHalfPi = 1.5707964f;

// Rows as written on paper; stored column-major.
const Mat4 kA(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
const Mat4 kB(1, 0, 2, 0, 0, 1, 0, 3, 4, 0, 1, 0, 0, 5, 0, 1);
// Row 1 of kA, (1, 2, 3, 4), against column 1 of kB, (1, 0, 4, 0), gives 1 + 12 = 13.
const Mat4 kAxB(13, 22, 5, 10, 33, 46, 17, 26, 53, 70, 29, 42, 73, 94, 41, 58);
// Row 1 of kB, (1, 0, 2, 0), against column 1 of kA, (1, 5, 9, 13), gives 1 + 18 = 19.
const Mat4 kBxA(19, 22, 25, 28, 44, 48, 52, 56, 13, 18, 23, 28, 38, 44, 50, 56);

Vec3 apply(const Mat4& m, Vec3 p)
{
    m.transformPoint(&p);
    return p;
}

::testing::AssertionResult pointNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance
        && std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    // The failure message prints both points.
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << "), expected ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

} // namespace

TEST(Mat4, StorageIsColumnMajor)
{
    // The expected array is kA's columns one after another.
    const float expected[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    EXPECT_TRUE(matricesNear(kA, Mat4(expected), 0.0f));
    EXPECT_TRUE(matricesNear(Mat4(), Mat4::IDENTITY, 0.0f));
    EXPECT_TRUE(matricesNear(Mat4::IDENTITY, Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), 0.0f));
    // The translation lives in elements 12 to 14.
    EXPECT_TRUE(pointNear(apply(Mat4(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1), Vec3(1, 1, 1)), Vec3(6, 7, 8), 0));
}

TEST(Mat4, MultiplyIsExactAndMayWriteIntoAnOperand)
{
    Mat4 product;
    Mat4::multiply(kA, kB, &product);
    EXPECT_TRUE(matricesNear(product, kAxB, 0.0f));
    Mat4::multiply(kB, kA, &product);
    EXPECT_TRUE(matricesNear(product, kBxA, 0.0f));

    Mat4 a = kA;
    // Writing into the left operand, the right, or both must give the same result as a separate
    // output.
    Mat4::multiply(a, kB, &a);
    EXPECT_TRUE(matricesNear(a, kAxB, 0.0f));
    Mat4 b = kB;
    Mat4::multiply(kA, b, &b);
    EXPECT_TRUE(matricesNear(b, kAxB, 0.0f));
    Mat4 square = kB;
    Mat4::multiply(square, square, &square);
    Mat4 expected;
    Mat4::multiply(kB, kB, &expected);
    EXPECT_TRUE(matricesNear(square, expected, 0.0f));

    // The member form multiplies on the right.
    Mat4 m = kA;
    m.multiply(kB);
    EXPECT_TRUE(matricesNear(m, kAxB, 0.0f));

    // The scalar form scales every element: 1 * 0.5 = 0.5 and 16 * 0.5 = 8.
    Mat4::multiply(kA, 0.5f, &m);
    EXPECT_EQ(m.m[0], 0.5f);
    EXPECT_EQ(m.m[15], 8.0f);
}

// Right operands of the shapes a node's transform takes, which the product takes shortcuts for:
// each product must hold every term of the definition. Whole numbers keep every sum exact.
TEST(Mat4, ProductsWithPlanarAndTranslatingRightOperandsHoldEveryTerm)
{
    const struct
    {
        const char* name;
        Mat4 right;
    } cases[] = {
        {"translation", Mat4(1, 0, 0, 5, 0, 1, 0, -6, 0, 0, 1, 7, 0, 0, 0, 1)},
        {"translation in the plane", Mat4(1, 0, 0, 5, 0, 1, 0, -6, 0, 0, 1, 0, 0, 0, 0, 1)},
        {"turn, scale and skew in the plane", Mat4(2, -3, 0, 5, 4, 1, 0, -6, 0, 0, 1, 7, 0, 0, 0, 1)},
        {"scale in depth", Mat4(1, 0, 0, 5, 0, 1, 0, -6, 0, 0, 3, 7, 0, 0, 0, 1)},
        {"scale only", Mat4(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)},
        {"turn about x", Mat4(1, 0, 0, 5, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1)},
        {"projective last row", Mat4(1, 0, 0, 5, 0, 1, 0, -6, 0, 0, 1, 7, 0, 0, 2, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float expected[16];
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += double(kA.m[k * 4 + row]) * double(c.right.m[col * 4 + k]);
                expected[col * 4 + row] = float(sum);
            }
        Mat4 product;
        Mat4::multiply(kA, c.right, &product);
        EXPECT_TRUE(matricesNear(product, Mat4(expected), 0.0f));
    }
}

TEST(Mat4, TranslateAppliesBeforeTheExistingTransform)
{
    // scale(2, 3, 4) then translate(1, 2, 3): the translation is scaled too.
    Mat4 m = scaling(2, 3, 4);
    m.translate(1, 2, 3);
    // m = S * T, so the translation column becomes (2 * 1, 3 * 2, 4 * 3) = (2, 6, 12).
    EXPECT_TRUE(matricesNear(m, Mat4(2, 0, 0, 2, 0, 3, 0, 6, 0, 0, 4, 12, 0, 0, 0, 1), 0.0f));

    Mat4 viaMultiply = kA;
    viaMultiply.multiply(translation(-1, 2, 0.5f));
    Mat4 viaTranslate = kA;
    viaTranslate.translate(-1, 2, 0.5f);
    // translate(x, y, z) must equal multiplying by a translation on the right.
    EXPECT_TRUE(matricesNear(viaTranslate, viaMultiply, 0.0f));
}

TEST(Mat4, RotationsAboutXAndY)
{
    Mat4 rx;
    Mat4::createRotationX(kHalfPi, &rx);
    // A positive quarter turn about x takes y to z and z to -y.
    EXPECT_TRUE(pointNear(apply(rx, Vec3(0, 1, 0)), Vec3(0, 0, 1)));
    EXPECT_TRUE(pointNear(apply(rx, Vec3(0, 0, 1)), Vec3(0, -1, 0)));
    EXPECT_TRUE(pointNear(apply(rx, Vec3(1, 0, 0)), Vec3(1, 0, 0)));

    Mat4 ry;
    Mat4::createRotationY(kHalfPi, &ry);
    // About y, z goes to x and x goes to -z.
    EXPECT_TRUE(pointNear(apply(ry, Vec3(0, 0, 1)), Vec3(1, 0, 0)));
    EXPECT_TRUE(pointNear(apply(ry, Vec3(1, 0, 0)), Vec3(0, 0, -1)));
    EXPECT_TRUE(pointNear(apply(ry, Vec3(0, 1, 0)), Vec3(0, 1, 0)));

    const float angle = 0.3f;
    Mat4::createRotationX(angle, &rx);
    // These are exact equalities: the builders must store std::cos and std::sin unrounded, in
    // these column-major slots.
    EXPECT_EQ(rx.m[5], std::cos(angle));
    EXPECT_EQ(rx.m[6], std::sin(angle));
    EXPECT_EQ(rx.m[9], -std::sin(angle));
    EXPECT_EQ(rx.m[10], std::cos(angle));
    Mat4::createRotationY(angle, &ry);
    EXPECT_EQ(ry.m[0], std::cos(angle));
    EXPECT_EQ(ry.m[2], -std::sin(angle));
    EXPECT_EQ(ry.m[8], std::sin(angle));
    EXPECT_EQ(ry.m[10], std::cos(angle));
}

TEST(Mat4, InverseOfKnownMatrices)
{
    struct Case {
        const char* name;
        Mat4 m, inverse;
    };
    const Case cases[] = {
        {"identity", Mat4::IDENTITY, Mat4::IDENTITY},
        {"translation", translation(5, 6, 7), translation(-5, -6, -7)},
        {"scale", scaling(2, 4, 8), scaling(0.5f, 0.25f, 0.125f)},
        {"scale then translation", Mat4(2, 0, 0, 1, 0, 1, 0, 2, 0, 0, 4, 3, 0, 0, 0, 1),
         Mat4(0.5f, 0, 0, -0.5f, 0, 1, 0, -2, 0, 0, 0.25f, -0.75f, 0, 0, 0, 1)},
        // Not symmetric, so a transposed result would show.
        {"shear", Mat4(1, 2, 0, 3, 3, 4, 0, 1, 0, 0, 2, 0, 0, 0, 0, 1),
         Mat4(-2, 1, 0, 5, 1.5f, -0.5f, 0, -4, 0, 0, 0.5f, 0, 0, 0, 0, 1)},
        // A determinant of 1e-30 is small but still invertible.
        {"tiny scale", scaling(1e-10f, 1e-10f, 1e-10f), scaling(1e10f, 1e10f, 1e10f)},
    };
    for (const auto& c : cases) {
        Mat4 m = c.m;
        // inverse() returns true and replaces m in place. getInversed() leaves the const case
        // matrix alone.
        EXPECT_TRUE(m.inverse()) << c.name;
        // The tolerance scales with the inverse's first entry: 1e-6 for the unit cases, 1e4 for
        // the 1e10 inverse.
        const float tolerance = 1e-6f * std::fabs(c.inverse.m[0]);
        EXPECT_TRUE(matricesNear(m, c.inverse, tolerance)) << c.name;
        EXPECT_TRUE(matricesNear(c.m.getInversed(), c.inverse, tolerance)) << c.name;
    }
}

TEST(Mat4, InverseTimesMatrixIsIdentity)
{
    Mat4 m;
    Mat4::createRotationX(0.7f, &m);
    Mat4 ry;
    Mat4::createRotationY(-1.1f, &ry);
    m.multiply(ry);
    m.multiply(scaling(2, 0.5f, 3));
    m.translate(10, -20, 30);
    m.m[3] = 0.01f; // a projective row, too
    Mat4 product;
    // The product is checked in both orders, since the projective row makes the matrix non-affine.
    Mat4::multiply(m, m.getInversed(), &product);
    EXPECT_TRUE(matricesNear(product, Mat4::IDENTITY, 1e-5f));
    Mat4::multiply(m.getInversed(), m, &product);
    EXPECT_TRUE(matricesNear(product, Mat4::IDENTITY, 1e-5f));
}

TEST(Mat4, SingularMatricesAreLeftUnchanged)
{
    const Mat4 cases[] = {
        // Two equal rows.
        Mat4(1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1),
        Mat4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        scaling(1, 0, 1),
        // A determinant of 1e-39 is below the 2e-37 threshold.
        scaling(1e-13f, 1e-13f, 1e-13f),
    };
    for (const auto& original : cases) {
        Mat4 m = original;
        // A failed inverse returns false and leaves every element as it was, and getInversed then
        // returns the original.
        EXPECT_FALSE(m.inverse());
        EXPECT_TRUE(matricesNear(m, original, 0.0f));
        EXPECT_TRUE(matricesNear(original.getInversed(), original, 0.0f));
    }
}

TEST(Mat4, OrthographicMapsTheDesignAreaOntoClipSpace)
{
    Mat4 ortho;
    // x 0..320 and y 0..480 map to -1..1. With near -1024 and far 1024, z maps to -z / 1024.
    Mat4::createOrthographicOffCenter(0, 320, 0, 480, -1024, 1024, &ortho);
    EXPECT_TRUE(pointNear(apply(ortho, Vec3(0, 0, 0)), Vec3(-1, -1, 0), 0));
    EXPECT_TRUE(pointNear(apply(ortho, Vec3(320, 480, 0)), Vec3(1, 1, 0), 0));
    EXPECT_TRUE(pointNear(apply(ortho, Vec3(160, 240, 0)), Vec3(0, 0, 0), 0));
    EXPECT_TRUE(pointNear(apply(ortho, Vec3(0, 0, 1024)), Vec3(-1, -1, -1), 0));
    // A last row of (0, 0, 0, 1) and zero cross terms mean no perspective and no mixing of x into
    // y.
    EXPECT_EQ(ortho.m[15], 1.0f);
    EXPECT_EQ(ortho.m[1], 0.0f);
    EXPECT_EQ(ortho.m[11], 0.0f);
}

TEST(Mat4, PerspectiveMapsNearAndFarPlanes)
{
    Mat4 p;
    Mat4::createPerspective(90, 2, 1, 3, &p);
    // fov 90 gives 1 / tan(45) = 1, so x is scaled by 1 / 2. z gets (3 + 1) / (1 - 3) = -2 and 2 *
    // 3 * 1 / (1 - 3) = -3, and w = -z.
    const Mat4 expected(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -3, 0, 0, -1, 0);
    EXPECT_TRUE(matricesNear(p, expected, 1e-6f));

    Vec4 nearPoint(0, 0, -1, 1);
    p.transformVector(&nearPoint);
    // At z = -1: z' = 2 - 3 = -1 and w = 1. At z = -3: z' = 6 - 3 = 3 and w = 3, which gives 1.
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-6f);
    Vec4 farPoint;
    p.transformVector(Vec4(0, 0, -3, 1), &farPoint);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-6f);
}

TEST(Mat4, PerspectiveWithoutAnAngleLeavesTheDestination)
{
    // Each of these angles makes half the angle a multiple of 90 degrees. In every case the
    // destination must stay kA.
    for (float fov : {0.0f, 180.0f, 360.0f, -180.0f}) {
        Mat4 p = kA;
        Mat4::createPerspective(fov, 1.5f, 1, 100, &p);
        EXPECT_TRUE(matricesNear(p, kA, 0.0f)) << fov;
    }
}

TEST(Mat4, LookAtMovesTheEyeToTheOrigin)
{
    Mat4 view;
    Mat4::createLookAt(Vec3(0, 0, 10), Vec3(0, 0, 0), Vec3(0, 1, 0), &view);
    // An eye on +z looking down -z with y up needs only a move by -10.
    EXPECT_TRUE(matricesNear(view, translation(0, 0, -10), 0.0f));

    // From the +x side, with an up vector that is not of unit length.
    Mat4::createLookAt(Vec3(10, 0, 0), Vec3(0, 0, 0), Vec3(0, 5, 0), &view);
    // Looking along -x, the view's right axis is world -z, so (0, 0, -3) lands at x = 3. The up
    // vector is normalized, or (10, 4, 0) would not keep y = 4.
    EXPECT_TRUE(pointNear(apply(view, Vec3(10, 0, 0)), Vec3(0, 0, 0)));
    EXPECT_TRUE(pointNear(apply(view, Vec3(0, 0, 0)), Vec3(0, 0, -10)));
    EXPECT_TRUE(pointNear(apply(view, Vec3(0, 0, -3)), Vec3(3, 0, -10)));
    EXPECT_TRUE(pointNear(apply(view, Vec3(10, 4, 0)), Vec3(0, 4, 0)));

    Mat4 fromFloats;
    // The float overload takes the eye, the target and the up vector, component by component.
    Mat4::createLookAt(10, 0, 0, 0, 0, 0, 0, 5, 0, &fromFloats);
    EXPECT_TRUE(matricesNear(fromFloats, view, 0.0f));
}

TEST(Mat4, TransformVectorHonoursW)
{
    const Mat4 m(2, 0, 0, 5, 0, 3, 0, 6, 0, 0, 4, 7, 0, 0, 0, 1);
    Vec3 v;
    // w = 0 drops the translation, giving (2, 3, 4). w = 1 adds (5, 6, 7), giving (7, 9, 11), the
    // same as transformPoint.
    m.transformVector(1, 1, 1, 0, &v);
    EXPECT_TRUE(pointNear(v, Vec3(2, 3, 4), 0));
    m.transformVector(1, 1, 1, 1, &v);
    EXPECT_TRUE(pointNear(v, Vec3(7, 9, 11), 0));
    m.transformPoint(Vec3(1, 1, 1), &v);
    EXPECT_TRUE(pointNear(v, Vec3(7, 9, 11), 0));

    Vec4 h(1, 1, 1, 2);
    // The translation counts twice: 2 + 5 * 2 = 12, 3 + 6 * 2 = 15, 4 + 7 * 2 = 18. The last row
    // (0, 0, 0, 1) keeps w at 2.
    m.transformVector(&h);
    EXPECT_EQ(h.x, 12.0f);
    EXPECT_EQ(h.y, 15.0f);
    EXPECT_EQ(h.z, 18.0f);
    EXPECT_EQ(h.w, 2.0f);
}
