#include "base/Types.h"

#include <cmath>

namespace kaze {

const std::string emptyString;

namespace {

uint8_t channelToByte(float channel)
{
    // Truncates toward zero like a plain cast, but a channel outside 0..1 (or NaN) saturates
    // instead of overflowing the byte.
    const float scaled = channel * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint8_t>(scaled);
}

} // namespace

Color3B::Color3B(const Color4B& color)
    : r(color.r)
    , g(color.g)
    , b(color.b)
{
}

bool Color3B::operator==(const Color4B& o) const
{
    return r == o.r && g == o.g && b == o.b && o.a == 255;
}

bool Color3B::operator!=(const Color4B& o) const
{
    return !(*this == o);
}

Color4B::Color4B(const Color4F& color)
    : r(channelToByte(color.r))
    , g(channelToByte(color.g))
    , b(channelToByte(color.b))
    , a(channelToByte(color.a))
{
}

} // namespace kaze
