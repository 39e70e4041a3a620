/*
 * Draws a byte string as a row of fixed-size tiles cut from a grid-shaped character texture.
 * initWithString sizes the quad atlas to the text, records the first mapped character, then calls
 * setString. setString grows the atlas when needed, rebuilds every quad in updateAtlasValues, and
 * sets the content size and the number of quads to draw. updateColor later rewrites only the
 * colours of quads already built.
 */
#include "2d/LabelAtlas.h"

#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <cstdio>

namespace kaze {

LabelAtlas* LabelAtlas::create()
{
    auto* label = new LabelAtlas();
    label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                               int startChar)
{
    auto* label = new LabelAtlas();
    if (!label->initWithString(text, texture, itemWidth, itemHeight, startChar)) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                                int startChar)
{
    if (!initWithTexture(texture, itemWidth, itemHeight, ssize_t(text.size())))
        return false;
    _mapStartChar = startChar;
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text)
{
    const auto length = ssize_t(text.size());
    // When the atlas cannot grow to one quad per byte, the label keeps its previous string and
    // quads.
    if (_textureAtlas != nullptr && length > _textureAtlas->getCapacity() && !_textureAtlas->resizeCapacity(length))
        return;
    _string = text;
    updateAtlasValues();
    setContentSize(Size(float(length * _itemWidth), float(_itemHeight)));
    // Quads left over from a longer earlier string stay in the atlas; this count keeps them from
    // being drawn.
    _quadsToDraw = _textureAtlas != nullptr ? length : 0;
}

void LabelAtlas::updateAtlasValues()
{
    // With no texture there is nothing to map, and a zero cells-per-row count would divide by zero
    // below.
    if (_itemsPerRow == 0 || _textureAtlas == nullptr || getTexture() == nullptr)
        return;
    Texture2D* texture = getTexture();
    const auto textureWide = float(texture->getPixelsWide());
    const auto textureHigh = float(texture->getPixelsHigh());
    // Cell size is scaled because texture coordinates are measured in texture pixels, while the
    // vertices below stay in unscaled item units.
    const float scale = _ignoreContentScaleFactor ? 1.0f : engineContentScaleFactor();
    const float cellWidth = float(_itemWidth) * scale;
    const float cellHeight = float(_itemHeight) * scale;
    const Color4B color(getDisplayedColor().r, getDisplayedColor().g, getDisplayedColor().b, getDisplayedOpacity());

    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    const auto length = ssize_t(_string.size());
    for (ssize_t i = 0; i < length; ++i) {
        // The byte is taken relative to startChar and wraps modulo 256 when it falls below it.
        // With startChar '0', 10 cells per row, item width 16 and a 256-pixel-wide texture at
        // scale 1, '5' gives index 5, which is horizontal cell 5 and vertical cell 0. So left is
        // 80/256 = 0.3125 and right is 0.375.
        const auto a = uint8_t(uint8_t(_string[size_t(i)]) - _mapStartChar);
        const int row = a % _itemsPerRow;
        const int col = a / _itemsPerRow;

        const float left = cellWidth * float(row) / textureWide;
        const float right = left + cellWidth / textureWide;
        const float top = cellHeight * float(col) / textureHigh;
        const float bottom = top + cellHeight / textureHigh;

        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};

        const float x = float(i * _itemWidth);
        quad.bl.vertices = Vec3(x, 0, 0);
        quad.br.vertices = Vec3(x + float(_itemWidth), 0, 0);
        quad.tl.vertices = Vec3(x, float(_itemHeight), 0);
        quad.tr.vertices = Vec3(x + float(_itemWidth), float(_itemHeight), 0);
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
    }
    if (length > 0 && length > _textureAtlas->getTotalQuads())
        _textureAtlas->increaseTotalQuadsWith(length - _textureAtlas->getTotalQuads());
}

void LabelAtlas::updateColor()
{
    if (_textureAtlas == nullptr)
        return;
    const Color4B color(getDisplayedColor().r, getDisplayedColor().g, getDisplayedColor().b, getDisplayedOpacity());
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    // Clamped to capacity so a string longer than the atlas never reads past its quads.
    const auto length = std::min(ssize_t(_string.size()), _textureAtlas->getCapacity());
    for (ssize_t i = 0; i < length; ++i) {
        // Each quad is copied, recoloured and written back through updateQuad rather than edited
        // in place.
        V3F_C4B_T2F_Quad quad = quads[i];
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
        _textureAtlas->updateQuad(&quad, i);
    }
}

std::string LabelAtlas::getDescription() const
{
    char text[512];
    // snprintf cuts the description to fit the 512-byte buffer.
    std::snprintf(text, sizeof text, "<LabelAtlas | Tag = %d, Label = '%s'>", getTag(), _string.c_str());
    return text;
}

} // namespace kaze
