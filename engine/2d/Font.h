#pragma once

#include "base/Ref.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kaze {

class FontAtlas;

// Which glyphs an atlas renders when it is made; the rest are rendered on first use.
enum class GlyphCollection : int32_t
{
    DYNAMIC = 0,
    NEHE = 1,
    ASCII = 2,
    CUSTOM = 3,
};

// What a TrueType label asks the font-atlas cache for.
struct TTFConfig
{
    std::string fontFilePath;
    int32_t fontSize = 12;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    // Caller-owned UTF-8 text; read only while the atlas is made.
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int32_t outlineSize = 0;

    TTFConfig(std::string filePath = "", int32_t size = 12, GlyphCollection glyphCollection = GlyphCollection::DYNAMIC,
              const char* custom = nullptr, bool distanceField = false, int32_t outline = 0)
        : fontFilePath(std::move(filePath))
        , fontSize(size)
        , glyphs(glyphCollection)
        , customGlyphs(custom)
        , distanceFieldEnabled(distanceField)
        , outlineSize(outline)
    {
    }
};

// Where one character's glyph lies on its atlas page and how it sits against the pen.
// Characters are Unicode code points, those outside the BMP included.
struct FontLetterDefinition
{
    char32_t letterChar = 0;
    // Left and top of the cell on its page, and its size including the letter margin; in
    // points (page pixels divided by the content scale factor).
    float U = 0;
    float V = 0;
    float width = 0;
    float height = 0;
    // The cell's left to the right of the pen and its top below the top of the line, in pixels.
    float offsetX = 0;
    float offsetY = 0;
    int32_t textureID = 0;
    // The letter can be laid out: also true for a glyph without pixels that has an advance.
    bool validDefinition = false;
    int32_t xAdvance = 0;
    // Empty pixel rows between the bottom of the cell and the bottom of the line box.
    int32_t clipBottom = 0;
};

// Produces a FontAtlas: a TrueType face, a bitmap font or a character map.
class Font : public Ref
{
public:
    // The NEHE glyph string: 0x21 to 0x7E, then a space (UTF-8).
    static const char* neheGlyphs();
    // The ASCII glyph string: '"', '!', 0x23 to 0x7E, U+00A1 to U+00FE, then a space (UTF-8).
    static const char* asciiGlyphs();

    // A new atlas over this font, holding the font; null when it cannot be made.
    virtual FontAtlas* createFontAtlas() = 0;
    // One entry per character: entry i + 1 holds the kerning of the pair (text[i], text[i + 1])
    // in pixels, which moves letter i + 1; entry 0 is 0. Empty for an empty text.
    virtual std::vector<int32_t> getHorizontalKerningForText(const std::u32string& text) const = 0;
    // The UTF-8 glyph string to render at once; null when there is none.
    virtual const char* getCurrentGlyphCollection() const;
    // The line height in pixels.
    virtual int getFontMaxHeight() const { return 0; }

    // Stores the collection; a custom string is kept (copied) for DYNAMIC and CUSTOM only.
    void setCurrentGlyphCollection(GlyphCollection glyphs, const char* customGlyphs = nullptr);
    GlyphCollection getGlyphCollection() const { return _usedGlyphs; }

protected:
    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    bool _hasCustomGlyphs = false;
    std::string _customGlyphs;
};

} // namespace kaze
