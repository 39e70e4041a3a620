#pragma once

namespace kaze {

// A width and a height in points. Plain value: copied, never shared.
class Size
{
public:
    float width;
    float height;

    constexpr Size()
        : width(0.0f)
        , height(0.0f)
    {
    }
    constexpr Size(float w, float h)
        : width(w)
        , height(h)
    {
    }
    constexpr Size(const Size&) = default;
    Size& operator=(const Size&) = default;

    void setSize(float w, float h)
    {
        width = w;
        height = h;
    }

    Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    Size operator*(float s) const { return Size(width * s, height * s); }

    // Within FLT_EPSILON on each dimension (absolute, not relative).
    bool equals(const Size& s) const;

    static const Size ZERO;
};

inline constexpr Size Size::ZERO{0.0f, 0.0f};

} // namespace kaze
