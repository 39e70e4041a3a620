// The platform's system-font text, drawn with FreeType.
#include "platform/Device.h"

#include "platform/FileUtils.h"
#include "platform/FontDefinition.h"
#include "platform/freetype/KZFont.h"
#include "platform/freetype/TextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace kaze {

namespace {

// The platform finds fonts shipped with the application by family name, and callers name them
// by file: fonts/Example.ttf stands for the family Example.
std::string familyFromFontName(const std::string& fontName)
{
    std::string name = fontName;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name = name.substr(0, dot);
    return name;
}

// A dimension in whole pixels; nothing below 0.
float toConstraint(float dimension)
{
    if (!(dimension > 0))
        return 0;
    return std::floor(std::min(dimension, 4294967295.0f));
}

// The texture side takes the sides as 16-bit signed numbers.
constexpr float kMaxBitmapSide = 32767.0f;

} // namespace

Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                   int& width, int& height, bool& hasPremultipliedAlpha)
{
    if (text == nullptr)
        return Data();
    const std::string utf8(text);

    const float constraintWidth = toConstraint(textDefinition.dimensions.width);
    const float constraintHeight = toConstraint(textDefinition.dimensions.height);

    // A font file among the resources is opened as such; any other name is a family. A file
    // that gives no font is refused (said once), and the text is drawn in the family its name
    // gives or the system font, as for a font not found.
    const float fontSize = float(textDefinition.fontSize);
    std::shared_ptr<KZFont> font;
    if (!textDefinition.fontName.empty() && FileUtils::getInstance()->isFileExist(textDefinition.fontName))
        font = KZFont::fontWithFile(textDefinition.fontName, fontSize);
    if (!font)
        font = KZFont::fontWithName(familyFromFontName(textDefinition.fontName), fontSize);
    if (!font)
        font = KZFont::systemFontOfSize(fontSize);
    if (!font)
        return Data();

    const float unconstrained = 2147483647.0f;
    Size measured = TextRasterizer::sizeWithFont(
        utf8, *font, Size(constraintWidth != 0 ? constraintWidth : unconstrained,
                          constraintHeight != 0 ? constraintHeight : unconstrained));
    measured.width = std::ceil(measured.width);
    measured.height = std::ceil(measured.height);

    const int vertical = (int(align) >> 4) & 0x0F;
    const int horizontal = int(align) & 0x0F;
    float startY = 0;
    if (constraintHeight > measured.height) {
        if (vertical == 1)
            startY = 0;
        else if (vertical == 3)
            startY = float(int((constraintHeight - measured.height) * 0.5f));
        else
            startY = float(int(constraintHeight - measured.height));
    }

    float bitmapWidth = (constraintWidth != 0 && constraintWidth > measured.width) ? constraintWidth : measured.width;
    float bitmapHeight = (constraintHeight != 0 && constraintHeight > measured.height) ? constraintHeight : measured.height;
    const FontStroke& stroke = textDefinition.stroke;
    float margin = 0;
    if (stroke.strokeEnabled) {
        margin = std::ceil(stroke.strokeSize);
        bitmapWidth += 2 * margin;
        bitmapHeight += 2 * margin;
    }
    // Larger sides would wrap when they are handed on as 16-bit numbers.
    if (!(bitmapWidth >= 1 && bitmapHeight >= 1) || bitmapWidth > kMaxBitmapSide || bitmapHeight > kMaxBitmapSide)
        return Data();

    const int pixelsWide = int(bitmapWidth);
    const int pixelsHigh = int(bitmapHeight);
    const size_t byteCount = size_t(pixelsWide) * size_t(pixelsHigh) * 4;
    auto* pixels = static_cast<unsigned char*>(std::calloc(byteCount, 1));
    if (pixels == nullptr)
        return Data();

    TextRasterizer::Canvas canvas;
    canvas.pixels = pixels;
    canvas.width = pixelsWide;
    canvas.height = pixelsHigh;
    canvas.originY = margin;
    const TextRasterizer::Alignment alignment = horizontal == 2   ? TextRasterizer::Alignment::RIGHT
                                                : horizontal == 3 ? TextRasterizer::Alignment::CENTER
                                                                  : TextRasterizer::Alignment::LEFT;
    const Rect rect(0, startY, bitmapWidth, bitmapHeight);
    if (stroke.strokeEnabled)
        TextRasterizer::drawInRect(canvas, utf8, rect, *font, alignment, stroke.strokeColor, stroke.strokeSize);
    TextRasterizer::drawInRect(canvas, utf8, rect, *font, alignment, textDefinition.fontFillColor, 0);

    width = pixelsWide;
    height = pixelsHigh;
    hasPremultipliedAlpha = true;
    Data data;
    data.fastSet(pixels, ssize_t(byteCount));
    return data;
}

} // namespace kaze
