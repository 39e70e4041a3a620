/*
 * Turns UTF-8 text into lines of positioned glyphs and composites them into an RGBA canvas. layout
 * decodes the text, splits it into paragraphs at line breaks and greedily wraps each one using
 * KZFont advances and kerning. linesThatFit caps the number of lines by the available height.
 * drawInRect renders each glyph through KZFont and blends its coverage with compose, while
 * sizeWithFont measures with the same layout and line count, so the measured size matches what is
 * drawn.
 */
#include "platform/freetype/TextRasterizer.h"

#include "base/ConvertUTF.h"
#include "platform/freetype/KZFont.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kaze {

namespace {

struct PlacedGlyph
{
    // x is measured from the start of its line, with kerning already applied.
    KZFont::Glyph glyph;
    float x = 0;
};

struct Line
{
    std::vector<PlacedGlyph> glyphs;
    // For a wrapped line, the right edge of its last non-space glyph; for a paragraph's last line,
    // the full pen position, trailing spaces included.
    float width = 0;
};

// Malformed bytes become U+FFFD one byte at a time, so any input lays out.
std::u32string decodeUTF8(const std::string& utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    const auto* bytes = reinterpret_cast<const UTF8*>(utf8.data());
    const size_t size = utf8.size();
    size_t i = 0;
    while (i < size) {
        const UTF8 lead = bytes[i];
        // Continuation bytes (0x80–0xBF) and leads from 0xF8 up map to length 0 and are replaced.
        const int length = lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 0;
        // A sequence cut off by the end of the text is replaced too, one byte at a time.
        if (length == 0 || i + size_t(length) > size || !isLegalUTF8(bytes + i, length)) {
            out.push_back(UNI_REPLACEMENT_CHAR);
            ++i;
            continue;
        }
        // The lead keeps its low payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
        // For example, E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (bytes[i + size_t(k)] & 0x3F);
        out.push_back(c);
        i += size_t(length);
    }
    return out;
}

bool isSpace(char32_t c)
{
    // U+3000 is the ideographic space.
    return c == U' ' || c == U'\t' || c == 0x3000;
}

// Scripts written without spaces between words: a line may break on either side of any of
// their characters.
bool isIdeographic(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF)
           || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool canBreakAfter(char32_t c, char32_t next)
{
    // A hyphen followed by a space gives no break of its own; the break comes after the space.
    return isSpace(c) || isIdeographic(c) || isIdeographic(next) || (c == U'-' && !isSpace(next));
}

bool isParagraphEnd(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
}

// Greedy word wrap of one paragraph into lines no wider than maxWidth where the text allows.
void wrapParagraph(const std::u32string& text, size_t begin, size_t end, const KZFont& font, float maxWidth,
                   std::vector<Line>& lines)
{
    struct Item
    {
        KZFont::Glyph glyph;
        float advance;
    };
    std::vector<Item> items;
    items.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
        const KZFont::Glyph glyph = font.glyphForCharacter(text[i]);
        // Each character's glyph and advance are looked up once, before the wrap loop.
        items.push_back({glyph, font.getAdvance(glyph)});
    }

    size_t start = 0;
    const size_t count = items.size();
    do {
        Line line;
        float x = 0;
        float inkEdge = 0; // right edge of the last glyph that is not a space
        size_t breakAt = 0; // where the next line starts when this one is wrapped at a break
        float inkEdgeAtBreak = 0;
        size_t next = start;
        bool wrapped = false;
        for (; next < count; ++next) {
            const char32_t c = text[begin + next];
            const float kern = next > start ? font.getKerning(items[next - 1].glyph, items[next].glyph) : 0;
            const float left = x + kern;
            // Spaces never cause a wrap and hang past the edge. The first glyph of a line is
            // always placed, so every pass consumes at least one character and the loop ends.
            if (!isSpace(c) && next > start && left + items[next].advance > maxWidth) {
                wrapped = true;
                break;
            }
            line.glyphs.push_back({items[next].glyph, left});
            x = left + items[next].advance;
            if (!isSpace(c))
                inkEdge = x;
            const char32_t after = next + 1 < count ? text[begin + next + 1] : U'\0';
            // A break is recorded only inside the paragraph, never after its last character.
            if (next + 1 < count && canBreakAfter(c, after)) {
                breakAt = next + 1;
                inkEdgeAtBreak = inkEdge;
            }
        }
        // Glyphs placed after the last break move to the next line, where they are measured again
        // from x = 0.
        if (wrapped && breakAt > start) {
            // Back to the last break; the spaces before it hang past the line's end.
            line.glyphs.resize(breakAt - start);
            line.width = inkEdgeAtBreak;
            start = breakAt;
        } else if (wrapped) {
            line.width = inkEdge;
            start = next;
        } else {
            line.width = x;
            start = count;
        }
        lines.push_back(std::move(line));
    } while (start < count);
}

std::vector<Line> layout(const std::string& utf8, const KZFont& font, float maxWidth)
{
    std::vector<Line> lines;
    // Empty text gives no lines, and so a zero size.
    if (utf8.empty())
        return lines;
    const std::u32string text = decodeUTF8(utf8);
    size_t begin = 0;
    for (;;) {
        size_t end = begin;
        while (end < text.size() && !isParagraphEnd(text[end]))
            ++end;
        wrapParagraph(text, begin, end, font, maxWidth, lines);
        if (end == text.size())
            break;
        // CR LF counts as one paragraph end. A trailing line break leaves an empty final
        // paragraph, which becomes an empty last line.
        begin = end + ((text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n') ? 2 : 1);
    }
    return lines;
}

size_t linesThatFit(size_t lines, float height, float lineHeight)
{
    // A non-positive or NaN line height keeps every line.
    if (lines == 0 || !(lineHeight > 0))
        return lines;
    // For example, height 50 with line height 20 gives 2. Height 10 gives 0, which is raised to 1,
    // and a negative height also gives 1.
    const double fit = std::floor(double(height) / double(lineHeight));
    return std::max<size_t>(1, fit < double(lines) ? size_t(std::max(0.0, fit)) : lines);
}

// Source-over of one colour through 8-bit coverage onto premultiplied pixels.
void compose(TextRasterizer::Canvas& canvas, const KZFont::Coverage& coverage, const Color3B& color)
{
    // Clipped to the canvas, so glyphs partly or wholly outside it draw only their visible pixels.
    const int top = std::max(0, coverage.top);
    const int bottom = std::min(canvas.height, coverage.top + coverage.height);
    const int left = std::max(0, coverage.left);
    const int right = std::min(canvas.width, coverage.left + coverage.width);
    for (int y = top; y < bottom; ++y) {
        const unsigned char* source = coverage.rows + (y - coverage.top) * coverage.pitch;
        unsigned char* target = canvas.pixels + (size_t(y) * size_t(canvas.width) + size_t(left)) * 4;
        for (int x = left; x < right; ++x, target += 4) {
            const unsigned a = source[x - coverage.left];
            if (a == 0)
                continue;
            const unsigned keep = 255 - a;
            // Premultiplied source-over, out = (colour × a + dst × (255 − a)) / 255 rounded; for
            // example, a = 128 over 0 with colour 255 gives 128.
            target[0] = uint8_t((color.r * a + target[0] * keep + 127) / 255);
            target[1] = uint8_t((color.g * a + target[1] * keep + 127) / 255);
            target[2] = uint8_t((color.b * a + target[2] * keep + 127) / 255);
            target[3] = uint8_t((255 * a + target[3] * keep + 127) / 255);
        }
    }
}

} // namespace

Size TextRasterizer::sizeWithFont(const std::string& utf8, const KZFont& font, const Size& constraint)
{
    const std::vector<Line> lines = layout(utf8, font, constraint.width);
    // Uses the same line count as drawInRect, so the measured height covers exactly the lines that
    // get drawn.
    const size_t shown = linesThatFit(lines.size(), constraint.height, font.getLineHeight());
    float width = 0;
    for (size_t i = 0; i < shown; ++i)
        width = std::max(width, lines[i].width);
    return Size(width, float(shown) * font.getLineHeight());
}

void TextRasterizer::drawInRect(Canvas& canvas, const std::string& utf8, const Rect& rect, const KZFont& font,
                                Alignment alignment, const Color3B& color, float strokeWidth)
{
    if (canvas.pixels == nullptr || canvas.width <= 0 || canvas.height <= 0)
        return;
    const std::vector<Line> lines = layout(utf8, font, rect.size.width);
    const float lineHeight = font.getLineHeight();
    const size_t shown = linesThatFit(lines.size(), rect.size.height, lineHeight);
    const auto draw = [&](const KZFont::Coverage& coverage) { compose(canvas, coverage, color); };
    for (size_t i = 0; i < shown; ++i) {
        const Line& line = lines[i];
        float x = rect.origin.x;
        // The offset is negative when a line is wider than the rectangle, so it spills on both
        // sides or on the left.
        if (alignment == Alignment::CENTER)
            x += (rect.size.width - line.width) * 0.5f;
        else if (alignment == Alignment::RIGHT)
            x += rect.size.width - line.width;
        // canvas.originY shifts all text down, and each baseline sits one ascender below the top
        // of its line.
        const float baseline = canvas.originY + rect.origin.y + float(i) * lineHeight + font.getAscender();
        for (const PlacedGlyph& placed : line.glyphs)
            font.renderGlyph(placed.glyph, x + placed.x, baseline, strokeWidth, draw);
    }
}

} // namespace kaze
