#include "math/Vec3.h"

#include "math/MathUtil.h"

#include <cmath>

namespace kaze {

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* dst)
{
    const float cx = a.y * b.z - a.z * b.y;
    const float cy = a.z * b.x - a.x * b.z;
    const float cz = a.x * b.y - a.y * b.x;
    dst->set(cx, cy, cz);
}

void Vec3::normalize()
{
    float n = x * x + y * y + z * z;
    if (n == 1.0f)
        return;
    n = std::sqrt(n);
    if (n < kShortestDirection)
        return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
}

} // namespace kaze
