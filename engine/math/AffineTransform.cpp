/*
 * Converts 4 x 4 matrices to 2D affine transforms and applies, composes and inverts both kinds
 * with stateless free functions. A rectangle is mapped by transforming its four corners and taking
 * their axis-aligned bounding box through boundingBox, so a rotated rectangle grows rather than
 * staying exact.
 */
#include "math/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace kaze {

namespace {

// Takes the minimum and maximum over the four corners, so width and height are never negative:
// corners (2,0), (0,0), (2,3), (0,3) give Rect(0, 0, 2, 3).
Rect boundingBox(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3)
{
    const float minX = std::min(std::min(p0.x, p1.x), std::min(p2.x, p3.x));
    const float maxX = std::max(std::max(p0.x, p1.x), std::max(p2.x, p3.x));
    const float minY = std::min(std::min(p0.y, p1.y), std::min(p2.y, p3.y));
    const float maxY = std::max(std::max(p0.y, p1.y), std::max(p2.y, p3.y));
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

AffineTransform mat4ToAffineTransform(const Mat4& m)
{
    // Column-major picks: m[0] and m[1] are the first column (a, b), m[4] and m[5] the second (c,
    // d), and m[12] and m[13] the translation; any z scale, z translation or turn about x or y is
    // lost.
    return AffineTransform{m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
}

Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t)
{
    // Each product and sum runs in double precision and is rounded to float only once at the end.
    const double x = point.x;
    const double y = point.y;
    return Vec2(static_cast<float>(static_cast<double>(t.a) * x + static_cast<double>(t.c) * y + t.tx),
                static_cast<float>(static_cast<double>(t.b) * x + static_cast<double>(t.d) * y + t.ty));
}

Vec2 pointApplyTransform(const Vec2& point, const Mat4& m)
{
    // The point is given w = 1, so the translation counts; the result is not divided by w.
    Vec3 v(point.x, point.y, 0.0f);
    m.transformPoint(&v);
    return Vec2(v.x, v.y);
}

Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t)
{
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();
    // A unit square turned by 45 degrees gives a box about 1.414 wide, not 1.
    return boundingBox(pointApplyAffineTransform(Vec2(left, bottom), t),
                       pointApplyAffineTransform(Vec2(right, bottom), t),
                       pointApplyAffineTransform(Vec2(left, top), t),
                       pointApplyAffineTransform(Vec2(right, top), t));
}

Rect rectApplyTransform(const Rect& rect, const Mat4& m)
{
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();
    return boundingBox(pointApplyTransform(Vec2(left, bottom), m), pointApplyTransform(Vec2(right, bottom), m),
                       pointApplyTransform(Vec2(left, top), m), pointApplyTransform(Vec2(right, top), m));
}

AffineTransform affineTransformTranslate(const AffineTransform& t, float tx, float ty)
{
    // The offset goes through t's linear part first: with a = d = 2, translating by (1, 0) adds 2
    // to tx.
    return AffineTransform{t.a, t.b, t.c, t.d, t.a * tx + t.c * ty + t.tx, t.b * tx + t.d * ty + t.ty};
}

AffineTransform affineTransformRotate(const AffineTransform& t, float angle)
{
    // This is t x R(angle): each new column mixes t's first two columns by cos and sin, and the
    // translation is kept.
    const float s = std::sin(angle);
    const float co = std::cos(angle);
    return AffineTransform{co * t.a + s * t.c, co * t.b + s * t.d, co * t.c - s * t.a,
                           co * t.d - s * t.b, t.tx,               t.ty};
}

AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2)
{
    // A point goes through t1, then t2: t1 translating by (1, 0) and t2 scaling by 2 give tx = 2.
    return AffineTransform{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                           t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                           t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

Mat4 transformConcat(const Mat4& t1, const Mat4& t2)
{
    Mat4 result;
    Mat4::multiply(t1, t2, &result);
    return result;
}

AffineTransform affineTransformInvert(const AffineTransform& t)
{
    // k is the reciprocal determinant: a = d = 2 gives k = 0.25, so the inverse scales by 0.5 and
    // a translation tx becomes -tx / 2.
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    return AffineTransform{t.d * k, -t.b * k, -t.c * k, t.a * k, k * (t.c * t.ty - t.d * t.tx),
                           k * (t.b * t.tx - t.a * t.ty)};
}

} // namespace kaze
