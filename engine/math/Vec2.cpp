/*
 * Vec2 members that need a square root, kept out of line.
 */
#include "math/Vec2.h"

#include "math/MathUtil.h"

#include <cmath>

namespace kaze {

float Vec2::length() const
{
    return std::sqrt(x * x + y * y);
}

float Vec2::distance(const Vec2& v) const
{
    return std::sqrt(distanceSquared(v));
}

void Vec2::normalize()
{
    // The squared length is passed, so no root is taken here.
    scale(normalizingFactor(x * x + y * y));
}

Vec2 Vec2::getNormalized() const
{
    Vec2 v(*this);
    v.normalize();
    return v;
}

} // namespace kaze
