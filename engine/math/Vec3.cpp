/*
 * Vec3's cross product and in-place normalization.
 */
#include "math/Vec3.h"

#include "math/MathUtil.h"

namespace kaze {

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst)
{
    // All three components go into locals before dst is written, so dst may be a or b.
    const float cx = a.y * b.z - a.z * b.y;
    const float cy = a.z * b.x - a.x * b.z;
    const float cz = a.x * b.y - a.y * b.x;
    dst->set(cx, cy, cz);
}

void Vec3::normalize()
{
    const float factor = normalizingFactor(x * x + y * y + z * z);
    x *= factor;
    y *= factor;
    z *= factor;
}

} // namespace kaze
