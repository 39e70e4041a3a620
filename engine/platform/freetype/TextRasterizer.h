#pragma once

#include "base/Types.h"
#include "math/Rect.h"
#include "math/Size.h"

#include <string>

namespace kaze {

class KZFont;

// Lays text out and draws it into RGBA bitmaps: the platform's text drawing for system-font
// labels. Text is broken into lines at newlines and word-wrapped to a width (between words, on
// either side of an ideograph, after a hyphen; inside a word only when the word alone is too
// wide); each line is aligned on its own. Glyphs sit at fractional positions, unhinted.
class TextRasterizer
{
public:
    enum class Alignment
    {
        LEFT,
        CENTER,
        RIGHT
    };

    // A bitmap of premultiplied RGBA pixels, 4 bytes each, rows top to bottom. Text coordinates
    // grow downwards from `originY` pixels below the top row.
    struct Canvas
    {
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        float originY = 0;
    };

    // The size the text takes when wrapped to the constraint's width: the widest line by as
    // many whole line heights as there are lines, without the lines that do not fit in the
    // constraint's height (the first line always counts).
    static Size sizeWithFont(const std::string& utf8, const KZFont& font, const Size& constraint);

    // Wraps the text to the rectangle's width and draws the lines that fit in its height
    // (at least the first), each aligned in the rectangle; filled with the colour, or for a
    // stroke width above 0 only the outlines, stroked with that width. Drawing composes over
    // what the canvas holds; pixels outside it are dropped.
    static void drawInRect(Canvas& canvas, const std::string& utf8, const Rect& rect, const KZFont& font,
                           Alignment alignment, const Color3B& color, float strokeWidth);
};

} // namespace kaze
