/*
 * Holds the pages and letter definitions of one font. For TrueType fonts it keeps a CPU copy of
 * the page being filled: prepareLetterDefinitions draws missing glyphs into it left to right, one
 * line height per row, and uploads just the rows it touched. When a glyph no longer fits, those
 * rows go up, the copy is zeroed and a new texture takes the next slot. Each slot holds one
 * texture reference.
 */
#include "2d/FontAtlas.h"

#include "2d/FontFreeType.h"
#include "base/internal/EngineServices.h"
#include "base/Log.h"
#include "renderer/Texture2D.h"

#include <algorithm>

namespace kaze {

namespace {

constexpr int kPageWidth = FontAtlas::CacheTextureWidth;
constexpr int kPageHeight = FontAtlas::CacheTextureHeight;

} // namespace

FontAtlas::FontAtlas(Font* font)
    : _font(font)
{
    _font->retain();
    auto* freeType = dynamic_cast<FontFreeType*>(font);
    // Other fonts fill the atlas themselves; leaving the page data empty makes
    // prepareLetterDefinitions return false for them.
    if (freeType == nullptr)
        return;
    _commonLineHeight = float(freeType->getFontMaxHeight());
    _fontAscender = freeType->getFontAscender();
    // A distance-field glyph spreads past its outline, so each cell gets twice the spread of extra
    // room.
    _letterMargin = freeType->isDistanceFieldEnabled() ? 2.0f * FontFreeType::DistanceMapSpread : 0.0f;
    // An outline needs a second byte per pixel, uploaded as AI88 instead of A8.
    _bytesPerPixel = freeType->getOutlineSize() > 0 ? 2 : 1;
    _currentPageData.assign(size_t(kPageWidth) * kPageHeight * _bytesPerPixel, 0);
    addEmptyPage();
}

FontAtlas::~FontAtlas()
{
    _font->release();
    releaseTextures();
}

void FontAtlas::releaseTextures()
{
    for (auto& page : _atlasTextures)
        page.second->release();
    _atlasTextures.clear();
}

bool FontAtlas::addEmptyPage()
{
    auto* texture = new Texture2D();
    // Page 0 keeps the texture's default sampling; later pages take the current anti-alias
    // setting.
    if (_currentPage > 0) {
        if (_antialiasEnabled)
            texture->setAntiAliasTexParameters();
        else
            texture->setAliasTexParameters();
    }
    const PixelFormat format = _bytesPerPixel == 2 ? PixelFormat::AI88 : PixelFormat::A8;
    const bool made = texture->initWithData(_currentPageData.data(), ssize_t(_currentPageData.size()), format,
                                            kPageWidth, kPageHeight, Size(kPageWidth, kPageHeight));
    if (made)
        addTexture(texture, _currentPage);
    else
        log("FontAtlas: page %d of a font atlas could not be made", _currentPage);
    // addTexture took its own reference, so dropping the one from new leaves the slot map as its
    // holder.
    texture->release();
    return made;
}

void FontAtlas::addTexture(Texture2D* texture, int slot)
{
    // Retained before the old one is released, so that putting the same texture back into its slot
    // never drops it to zero in between.
    texture->retain();
    auto found = _atlasTextures.find(slot);
    if (found != _atlasTextures.end()) {
        found->second->release();
        found->second = texture;
    } else {
        _atlasTextures.emplace(slot, texture);
    }
}

Texture2D* FontAtlas::getTexture(int slot) const
{
    auto found = _atlasTextures.find(slot);
    return found == _atlasTextures.end() ? nullptr : found->second;
}

void FontAtlas::addLetterDefinition(const FontLetterDefinition& definition)
{
    _fontLetterDefinitions[definition.letterChar] = definition;
}

bool FontAtlas::getLetterDefinitionForChar(char32_t letter, FontLetterDefinition& definition) const
{
    auto found = _fontLetterDefinitions.find(letter);
    if (found == _fontLetterDefinitions.end()) {
        definition.validDefinition = false;
        return false;
    }
    definition = found->second;
    return true;
}

void FontAtlas::uploadRows(int fromRow, int toRow)
{
    fromRow = std::clamp(fromRow, 0, kPageHeight);
    toRow = std::clamp(toRow, 0, kPageHeight);
    Texture2D* page = getTexture(_currentPage);
    if (page == nullptr || toRow <= fromRow)
        return;
    const size_t rowBytes = size_t(kPageWidth) * _bytesPerPixel;
    // Whole rows go up: with an outline a row is 512 x 2 = 1024 bytes, so row 30 starts 30720
    // bytes into the copy.
    page->updateWithData(_currentPageData.data() + rowBytes * fromRow, 0, fromRow, kPageWidth, toRow - fromRow);
}

bool FontAtlas::prepareLetterDefinitions(const std::u32string& text)
{
    auto* font = dynamic_cast<FontFreeType*>(_font);
    if (font == nullptr || _currentPageData.empty())
        return false;

    const float offsetAdjust = _letterMargin / 2;
    const int bottomHeight = int(_commonLineHeight - float(_fontAscender));
    const float scale = engineServices::contentScaleFactor();
    // A distance field is written larger than its glyph by the spread on every side.
    const int fieldGrowth = font->isDistanceFieldEnabled() ? 2 * FontFreeType::DistanceMapSpread : 0;
    int startY = int(_currentPageOrigY);
    bool added = false;

    FontFreeType::GlyphBitmap bitmap;
    for (char32_t letter : text) {
        if (_fontLetterDefinitions.count(letter) != 0)
            continue;
        FontLetterDefinition definition;
        definition.letterChar = letter;
        const bool loaded = font->getGlyphBitmap(letter, bitmap);
        definition.xAdvance = bitmap.xAdvance;
        if (loaded && !bitmap.pixels.empty()) {
            const Rect& rect = bitmap.rect;
            definition.width = rect.size.width + _letterMargin;
            definition.height = rect.size.height + _letterMargin;
            // The cell covers both what the metrics promise and what is written into the page.
            const float cellWidth = std::max(definition.width, float(bitmap.width + fieldGrowth));
            const float cellHeight = std::max(definition.height, float(bitmap.height + fieldGrowth));
            if (cellWidth > kPageWidth || cellHeight > kPageHeight) {
                log("FontAtlas: the glyph of U+%04X (%g x %g pixels) is larger than a font atlas page",
                    unsigned(letter), double(cellWidth), double(cellHeight));
                // Stored invalid so that the glyph is not tried again on the next text.
                _fontLetterDefinitions.emplace(letter, FontLetterDefinition{letter});
                added = true;
                continue;
            }
            definition.validDefinition = true;
            // The cell starts half the margin before the glyph's box, up and to the left alike.
            definition.offsetX = rect.origin.x - offsetAdjust;
            definition.offsetY = float(_fontAscender) + rect.origin.y - offsetAdjust;
            // With line height 30, ascender 24, no margin, a 10-row glyph and origin.y -10,
            // offsetY is 24 - 10 = 14 and clipBottom is 6 - (10 - 10) = 6.
            definition.clipBottom = int(float(bottomHeight) - (definition.height + rect.origin.y + offsetAdjust));

            // The cell would cross the right edge, so it wraps to the next row, one line height
            // down.
            if (_currentPageOrigX + cellWidth > kPageWidth) {
                _currentPageOrigY += _commonLineHeight;
                _currentPageOrigX = 0;
            }
            // A full page, or a cell taller than the rows left on it: the rest goes on a new page.
            if (_currentPageOrigY + _commonLineHeight >= kPageHeight || _currentPageOrigY + cellHeight > kPageHeight) {
                // The rows written on the old page since startY go up before its copy is zeroed;
                // with line height 30, a row at 490 starts a new page, since 520 reaches 512.
                uploadRows(startY, kPageHeight);
                _currentPageOrigY = 0;
                _currentPageBottom = 0;
                std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
                ++_currentPage;
                addEmptyPage();
                startY = 0;
            }
            const int bottom = font->renderCharAt(_currentPageData.data(), kPageWidth, kPageHeight,
                                                  int(_currentPageOrigX), int(_currentPageOrigY), bitmap);
            // Kept because a glyph or its field can reach below the row's line height, and those
            // rows must be uploaded too.
            _currentPageBottom = std::max(_currentPageBottom, bottom);

            definition.U = _currentPageOrigX / scale;
            definition.V = _currentPageOrigY / scale;
            definition.textureID = _currentPage;
            _currentPageOrigX += cellWidth + 1;
            // Divided only after placement, which needs the pixel size.
            definition.width /= scale;
            definition.height /= scale;
        } else {
            // With no pixels, a space-like glyph stays usable for its advance alone; a failed load
            // or a zero advance leaves it invalid with advance 0.
            definition.validDefinition = loaded && definition.xAdvance != 0;
            definition.xAdvance = definition.validDefinition ? definition.xAdvance : 0;
            _currentPageOrigX += 1;
        }
        _fontLetterDefinitions.emplace(letter, definition);
        added = true;
    }
    if (added)
        uploadRows(startY, std::max(int(_currentPageOrigY + _commonLineHeight), _currentPageBottom));
    return true;
}

} // namespace kaze
