#pragma once

#include "2d/Font.h"
#include "math/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kaze {

class FileReading;

// A TrueType (or OpenType) face through FreeType, rendering single glyphs on demand: plain 8-bit
// coverage, coverage with an outline around it (two bytes a pixel: outline, glyph), or a signed
// distance field. The file is found through FileUtils, else as an installed font by name
// through fontconfig; its bytes are read once and shared by every face made from it.
class FontFreeType : public Font
{
public:
    // A distance field is this many pixels wider on each side than its glyph.
    static constexpr int DistanceMapSpread = 3;
    // The point size at which distance-field glyphs are rendered, divided by the content scale.
    static constexpr int DistanceFieldFontSize = 50;

    // One rendered glyph: `pixels` holds width x height pixels of 1 byte (2 with an outline);
    // `rect` is its box against the pen (x the left bearing, y minus the top bearing) in pixels.
    struct GlyphBitmap
    {
        std::vector<unsigned char> pixels;
        int width = 0;
        int height = 0;
        Rect rect;
        int xAdvance = 0;
    };

    // Not autoreleased: the one reference goes to the atlas made from it. Null when the file
    // cannot be read, FreeType refuses it, it has no Unicode map or the size is refused, said
    // through the reading of the file ("FontFreeType"): one log line naming it and why, and
    // lastFileRefusal.
    static FontFreeType* create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false, int outline = 0);
    // Lets the FreeType library go when no face is open (the Director's purge).
    static void shutdownFreeType();

    ~FontFreeType() override;
    FontFreeType(const FontFreeType&) = delete;
    FontFreeType& operator=(const FontFreeType&) = delete;

    FontAtlas* createFontAtlas() override;
    std::vector<int32_t> getHorizontalKerningForText(const std::u32string& text) const override;
    int getFontMaxHeight() const override;
    virtual int getFontAscender() const;

    int getHorizontalKerningForChars(char32_t first, char32_t second) const;
    // False, with an empty bitmap, zero rect size and advance, when the face has no glyph for
    // the character or it cannot be rendered. True with no pixels for a glyph that has only an
    // advance, such as a space.
    bool getGlyphBitmap(char32_t letter, GlyphBitmap& bitmap) const;
    // Writes the glyph into a page of `pageWidth` x `pageHeight` pixels with its top-left at
    // (x, y): as a distance field ((width + 6) x (height + 6) bytes) when the font renders
    // them, else as it is. Nothing outside the page is written. Returns the bottom row written
    // (exclusive).
    int renderCharAt(unsigned char* page, int pageWidth, int pageHeight, int x, int y,
                     const GlyphBitmap& bitmap) const;

    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    // Outline thickness in pixels; 0 without an outline.
    float getOutlineSize() const { return _outlineSize; }
    const std::string& getFontName() const { return _fontName; }

    // The signed distance field of an 8-bit coverage bitmap of w x h pixels: (w + 6) x (h + 6)
    // bytes, 128 on the edge, 16 levels a pixel, larger inside. The glyph lands 3 columns to the
    // right and 3 rows down, in the middle.
    static std::vector<unsigned char> makeDistanceMap(const unsigned char* coverage, int w, int h);

private:
    struct Face;

    FontFreeType(bool distanceFieldEnabled, int outline);
    bool createFontObject(const std::string& fontName, int fontSize, FileReading& reading);

    std::unique_ptr<Face> _face;
    std::string _fontName;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0;
};

} // namespace kaze
