/*
 * Builds the two fixed glyph strings as UTF-8 once per process, and keeps the collection a font
 * renders up front, where a stored custom string takes precedence over NEHE and ASCII.
 */
#include "2d/Font.h"

namespace kaze {

namespace {

// One byte below 0x80, otherwise a two-byte sequence; the callers here pass nothing above 0xFE.
// For example, U+00A1 becomes C2 A1.
void appendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

const char* Font::neheGlyphs()
{
    static const std::string glyphs = [] {
        std::string s;
        for (char32_t c = 0x21; c <= 0x7E; ++c)
            appendUTF8(s, c);
        return s + ' ';
    }();
    return glyphs.c_str();
}

const char* Font::asciiGlyphs()
{
    static const std::string glyphs = [] {
        std::string s = "\"!";
        for (char32_t c = 0x23; c <= 0x7E; ++c)
            appendUTF8(s, c);
        for (char32_t c = 0xA1; c <= 0xFE; ++c)
            appendUTF8(s, c);
        return s + ' ';
    }();
    return glyphs.c_str();
}

const char* Font::getCurrentGlyphCollection() const
{
    if (_hasCustomGlyphs)
        return _customGlyphs.c_str();
    switch (_usedGlyphs) {
    case GlyphCollection::NEHE:
        return neheGlyphs();
    case GlyphCollection::ASCII:
        return asciiGlyphs();
    // Reached by DYNAMIC or CUSTOM when no custom string was given, so nothing is rendered up
    // front.
    default:
        return nullptr;
    }
}

void Font::setCurrentGlyphCollection(GlyphCollection glyphs, const char* customGlyphs)
{
    // Cleared first so that switching to NEHE or ASCII drops an earlier custom string.
    _hasCustomGlyphs = false;
    _customGlyphs.clear();
    const bool keepsCustom = glyphs == GlyphCollection::DYNAMIC || glyphs == GlyphCollection::CUSTOM;
    if (keepsCustom && customGlyphs != nullptr) {
        _customGlyphs = customGlyphs;
        _hasCustomGlyphs = true;
    }
    _usedGlyphs = glyphs;
}

} // namespace kaze
