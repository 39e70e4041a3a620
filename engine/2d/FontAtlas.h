#pragma once

#include "2d/Font.h"
#include "base/Ref.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kaze {

class Texture2D;

// The glyphs of one font at one size and effect: 512 x 512 textures ("pages") and one letter
// definition per character. A TrueType atlas renders glyphs on demand into the page being
// filled, row by row of the common line height, and starts a new page when one is full; the
// atlases of bitmap fonts and character maps are filled once by their fonts.
class FontAtlas : public Ref
{
public:
    static constexpr int CacheTextureWidth = 512;
    static constexpr int CacheTextureHeight = 512;

    // Holds the font. For a TrueType font the first page is made at once.
    explicit FontAtlas(Font* font);
    ~FontAtlas() override;
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // The texture is retained.
    void addTexture(Texture2D* texture, int slot);
    // Null when there is no page under the slot.
    Texture2D* getTexture(int slot) const;
    size_t getPageCount() const { return _atlasTextures.size(); }

    // Replaces a definition of the same character.
    void addLetterDefinition(const FontLetterDefinition& definition);
    // False, with the definition marked invalid, when the character has none.
    bool getLetterDefinitionForChar(char32_t letter, FontLetterDefinition& definition) const;

    // Renders the characters of the text that have no definition yet (TrueType atlases only;
    // false for the others, which are complete). A glyph larger than a page gets an invalid
    // definition.
    bool prepareLetterDefinitions(const std::u32string& text);

    float getCommonLineHeight() const { return _commonLineHeight; }
    void setCommonLineHeight(float height) { _commonLineHeight = height; }
    int getFontAscender() const { return _fontAscender; }
    float getLetterMargin() const { return _letterMargin; }
    Font* getFont() const { return _font; }

    // Pages added from now on sample smoothly (true) or by nearest pixel.
    void setAntiAliasEnabled(bool enabled) { _antialiasEnabled = enabled; }
    bool isAntiAliasEnabled() const { return _antialiasEnabled; }

    // The pixels of the page being filled, row by row (1 or 2 bytes per pixel); empty for
    // atlases that do not render glyphs.
    const std::vector<unsigned char>& getCurrentPageData() const { return _currentPageData; }
    int getCurrentPage() const { return _currentPage; }

private:
    void releaseTextures();
    // Makes a zeroed page texture under `_currentPage`.
    bool addEmptyPage();
    void uploadRows(int fromRow, int toRow);

    std::unordered_map<int, Texture2D*> _atlasTextures;
    std::unordered_map<char32_t, FontLetterDefinition> _fontLetterDefinitions;
    float _commonLineHeight = 0;
    Font* _font = nullptr;
    int _currentPage = 0;
    std::vector<unsigned char> _currentPageData;
    int _bytesPerPixel = 1;
    float _currentPageOrigX = 0;
    float _currentPageOrigY = 0;
    // The lowest page row written on the current page so far (exclusive).
    int _currentPageBottom = 0;
    float _letterMargin = 0;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
};

} // namespace kaze
