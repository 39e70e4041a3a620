/*
 * Value comparison and hit tests for Rect; points on an edge count as inside.
 */
#include "math/Rect.h"

namespace kaze {

bool Rect::equals(const Rect& r) const
{
    return origin.equals(r.origin) && size.equals(r.size);
}

bool Rect::containsPoint(const Vec2& p) const
{
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& r) const
{
    // Only a strict gap on some axis separates them.
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY()
             || r.getMaxY() < getMinY());
}

} // namespace kaze
