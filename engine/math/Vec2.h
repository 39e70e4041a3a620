#pragma once

#include <cfloat>

namespace kaze {

// A 2D point or vector in points. Plain value: copied, never shared.
class Vec2
{
public:
    float x;
    float y;

    constexpr Vec2()
        : x(0.0f)
        , y(0.0f)
    {
    }
    constexpr Vec2(float xx, float yy)
        : x(xx)
        , y(yy)
    {
    }
    constexpr Vec2(const Vec2&) = default;
    Vec2& operator=(const Vec2&) = default;

    void set(float xx, float yy)
    {
        x = xx;
        y = yy;
    }

    void add(const Vec2& v)
    {
        x += v.x;
        y += v.y;
    }
    void subtract(const Vec2& v)
    {
        x -= v.x;
        y -= v.y;
    }
    void scale(float scalar)
    {
        x *= scalar;
        y *= scalar;
    }

    float length() const;
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& v) const;
    float distanceSquared(const Vec2& v) const
    {
        const float dx = v.x - x;
        const float dy = v.y - y;
        return dx * dx + dy * dy;
    }
    float dot(const Vec2& v) const { return x * v.x + y * v.y; }

    // In place; a vector of length exactly 1, or too short to have a direction, is left as is.
    void normalize();
    Vec2 getNormalized() const;

    // Within FLT_EPSILON on each axis (absolute, not relative). Inline: every setter of a
    // node's position compares with it.
    bool equals(const Vec2& v) const
    {
        const float dx = x - v.x;
        const float dy = y - v.y;
        return dx < FLT_EPSILON && dx > -FLT_EPSILON && dy < FLT_EPSILON && dy > -FLT_EPSILON;
    }

    Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v)
    {
        add(v);
        return *this;
    }
    Vec2& operator-=(const Vec2& v)
    {
        subtract(v);
        return *this;
    }
    Vec2& operator*=(float s)
    {
        scale(s);
        return *this;
    }
    Vec2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    // Exact comparison; use equals() for the tolerant one.
    bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vec2& v) const { return !(*this == v); }

    static const Vec2 ZERO;
};

inline constexpr Vec2 Vec2::ZERO{0.0f, 0.0f};

inline Vec2 operator*(float s, const Vec2& v)
{
    return v * s;
}

} // namespace kaze
