#pragma once

#include "math/Vec3.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace kaze {

struct Color4B;
struct Color4F;

// A colour in bytes without alpha.
struct Color3B
{
    uint8_t r;
    uint8_t g;
    uint8_t b;

    constexpr Color3B()
        : r(0)
        , g(0)
        , b(0)
    {
    }
    constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb)
        : r(rr)
        , g(gg)
        , b(bb)
    {
    }
    explicit Color3B(const Color4B& color);

    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    // Differs from an opaque colour of the same red, green and blue only.
    bool operator==(const Color4B& o) const;
    bool operator!=(const Color4B& o) const;

    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

// A colour in bytes with alpha.
struct Color4B
{
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    constexpr Color4B()
        : r(0)
        , g(0)
        , b(0)
        , a(0)
    {
    }
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa)
        : r(rr)
        , g(gg)
        , b(bb)
        , a(aa)
    {
    }
    // Each channel times 255, truncated toward zero (0.5 -> 127); channels outside 0..1
    // saturate at 0 or 255.
    explicit Color4B(const Color4F& color);

    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B GREEN;
    static const Color4B BLUE;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
};

// A colour in floats, nominally 0 to 1.
struct Color4F
{
    float r;
    float g;
    float b;
    float a;

    constexpr Color4F()
        : r(0.0f)
        , g(0.0f)
        , b(0.0f)
        , a(0.0f)
    {
    }
    constexpr Color4F(float rr, float gg, float bb, float aa)
        : r(rr)
        , g(gg)
        , b(bb)
        , a(aa)
    {
    }

    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4F& o) const { return !(*this == o); }

    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F GREEN;
    static const Color4F BLUE;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

// The byte and float forms of the named colours are given separately: ORANGE's green is 127
// in bytes but 0.5 in floats, GRAY is 166 in bytes but 0.65 in floats.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::MAGENTA{255, 0, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::YELLOW{255, 255, 0, 255};
inline constexpr Color4B Color4B::GREEN{0, 255, 0, 255};
inline constexpr Color4B Color4B::BLUE{0, 0, 255, 255};
inline constexpr Color4B Color4B::RED{255, 0, 0, 255};
inline constexpr Color4B Color4B::MAGENTA{255, 0, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::ORANGE{255, 127, 0, 255};
inline constexpr Color4B Color4B::GRAY{166, 166, 166, 255};

inline constexpr Color4F Color4F::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color4F Color4F::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::ORANGE{1.0f, 0.5f, 0.0f, 1.0f};
inline constexpr Color4F Color4F::GRAY{0.65f, 0.65f, 0.65f, 1.0f};

// A texture coordinate.
struct Tex2F
{
    float u = 0.0f;
    float v = 0.0f;
};

// One textured vertex as the GL vertex attribute pointers read it: position at byte 0,
// colour at 12, texture coordinates at 16, 24 bytes in all.
struct V3F_C4B_T2F
{
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Four vertices in the order top-left, bottom-left, top-right, bottom-right: the unit of
// texture atlases, quad commands, sprites and particles. All zero when made.
struct V3F_C4B_T2F_Quad
{
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

static_assert(sizeof(V3F_C4B_T2F) == 24, "vertex layout is shared with GL");
static_assert(offsetof(V3F_C4B_T2F, colors) == 12, "vertex layout is shared with GL");
static_assert(offsetof(V3F_C4B_T2F, texCoords) == 16, "vertex layout is shared with GL");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "quad layout is shared with GL");
static_assert(std::is_trivially_copyable<V3F_C4B_T2F_Quad>::value, "quads are copied as bytes");

// A pair of GL blend factors, source then destination.
struct BlendFunc
{
    uint32_t src;
    uint32_t dst;

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    static const BlendFunc DISABLE;
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;
};

// GL factor values, so that this header needs no GL header: ZERO 0, ONE 1,
// SRC_ALPHA 0x0302, ONE_MINUS_SRC_ALPHA 0x0303.
inline constexpr BlendFunc BlendFunc::DISABLE{1u, 0u};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{1u, 0x0303u};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{0x0302u, 0x0303u};
inline constexpr BlendFunc BlendFunc::ADDITIVE{0x0302u, 1u};

// Horizontal placement of text lines in their box.
enum class TextHAlignment : int32_t
{
    LEFT = 0,
    CENTER = 1,
    RIGHT = 2,
};

// Vertical placement of a text block in its box.
enum class TextVAlignment : int32_t
{
    TOP = 0,
    CENTER = 1,
    BOTTOM = 2,
};

// Handed out by interfaces that return a text by reference and have none.
extern const std::string emptyString;

} // namespace kaze
