#pragma once

#include "base/Types.h"
#include "math/Size.h"

#include <cstdint>
#include <string>

namespace kaze {

// The drop shadow of a system-font text.
struct FontShadow
{
    bool shadowEnabled = false;
    Size shadowOffset;
    float shadowBlur = 0.0f;
    float shadowOpacity = 0.0f;
};

// The outline of a system-font text.
struct FontStroke
{
    bool strokeEnabled = false;
    Color3B strokeColor = Color3B::BLACK;
    float strokeSize = 0.0f;
};

// How a text is drawn with a system font: what a texture made from a string hands to the
// platform's text rasteriser. Sizes are in points until the texture scales them to pixels.
struct FontDefinition
{
    std::string fontName;
    int32_t fontSize = 0;
    TextHAlignment alignment = TextHAlignment::CENTER;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    // 0 on an axis leaves that axis unconstrained.
    Size dimensions;
    Color3B fontFillColor = Color3B::WHITE;
    FontShadow shadow;
    FontStroke stroke;
};

} // namespace kaze
