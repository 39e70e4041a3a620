#pragma once

#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Vec2.h"

namespace kaze {

// The 2D affine transform that maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform
{
    float a;
    float b;
    float c;
    float d;
    float tx;
    float ty;
};

// The 2D part of a matrix; z is dropped.
AffineTransform mat4ToAffineTransform(const Mat4& m);

// Computed in double precision, rounded to float at the end.
Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// x and y of the matrix applied to (x, y, 0, 1).
Vec2 pointApplyTransform(const Vec2& point, const Mat4& m);
// The axis-aligned bounding box of the four transformed corners.
Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
Rect rectApplyTransform(const Rect& rect, const Mat4& m);

// Translation and rotation (radians) applied before t.
AffineTransform affineTransformTranslate(const AffineTransform& t, float tx, float ty);
AffineTransform affineTransformRotate(const AffineTransform& t, float angle);
// t1 followed by t2.
AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// t1 x t2.
Mat4 transformConcat(const Mat4& t1, const Mat4& t2);
// No test for a zero determinant: a singular transform gives infinities or NaNs.
AffineTransform affineTransformInvert(const AffineTransform& t);

} // namespace kaze
