#pragma once

#include "math/Size.h"
#include "math/Vec2.h"

namespace kaze {

// The closed rectangle [x, x + width] x [y, y + height]. Plain value: copied, never shared.
class Rect
{
public:
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height)
        : origin(x, y)
        , size(width, height)
    {
    }
    constexpr Rect(const Rect&) = default;
    Rect& operator=(const Rect&) = default;

    void setRect(float x, float y, float width, float height)
    {
        origin.set(x, y);
        size.setSize(width, height);
    }

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }

    // Origin and size within FLT_EPSILON.
    bool equals(const Rect& r) const;
    // The edges belong to the rectangle.
    bool containsPoint(const Vec2& p) const;
    // Rectangles that only touch intersect.
    bool intersectsRect(const Rect& r) const;

    static const Rect ZERO;
};

inline constexpr Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace kaze
