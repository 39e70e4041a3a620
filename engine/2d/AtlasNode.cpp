/*
 * Draws a grid-cut texture as a run of tiles. initWithTexture builds the TextureAtlas that holds
 * the quads, subclasses fill it, and draw hands the first _quadsToDraw quads to one QuadCommand.
 * Two colours are kept: the colour as set, and the colour stored in Node, which is scaled by
 * opacity when the texture has premultiplied alpha.
 */
#include "2d/AtlasNode.h"

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace kaze {

AtlasNode::AtlasNode() = default;

AtlasNode::~AtlasNode()
{
    if (_textureAtlas != nullptr)
        _textureAtlas->release();
}

bool AtlasNode::initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, ssize_t itemsToRender)
{
    if (texture == nullptr || itemWidth <= 0 || itemHeight <= 0)
        return false;
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _colorAsSet = Color3B::WHITE;
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    auto* atlas = new TextureAtlas();
    if (!atlas->initWithTexture(texture, itemsToRender)) {
        atlas->release();
        return false;
    }
    // On a repeat init the previous atlas is released only after the new one has been made, so a
    // failed atlas init leaves the old atlas in place.
    if (_textureAtlas != nullptr)
        _textureAtlas->release();
    _textureAtlas = atlas;

    // These steps read the texture through the new atlas, so they must come after it is assigned.
    updateBlendFunc();
    _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
    calculateMaxItems();
    _quadsToDraw = itemsToRender;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

void AtlasNode::calculateMaxItems()
{
    Texture2D* texture = getTexture();
    if (texture == nullptr)
        return;
    const Size size = _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    // Only whole items count: a 100x64 texture with 32x16 items gives 3 per row and 4 per column.
    _itemsPerColumn = int(size.height / float(_itemHeight));
    _itemsPerRow = int(size.width / float(_itemWidth));
}

void AtlasNode::updateBlendFunc()
{
    Texture2D* texture = getTexture();
    if (texture != nullptr && !texture->hasPremultipliedAlpha())
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

Texture2D* AtlasNode::getTexture() const
{
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture)
{
    if (_textureAtlas == nullptr || texture == nullptr)
        return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    if (_textureAtlas == nullptr || _quadsToDraw <= 0 || getTexture() == nullptr)
        return;
    _quadCommand.init(getGlobalZOrder(), getTexture()->getName(), getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), _quadsToDraw, transform);
    renderer->addCommand(&_quadCommand);
}

const Color3B& AtlasNode::getColor() const
{
    // With premultiplied alpha, Node holds the opacity-scaled colour, so the unscaled colour is
    // returned instead.
    return _isOpacityModifyRGB ? _colorAsSet : Node::getColor();
}

void AtlasNode::setColor(const Color3B& color)
{
    _colorAsSet = color;
    Color3B shown = color;
    if (_isOpacityModifyRGB) {
        const unsigned opacity = getDisplayedOpacity();
        // For example, a channel of 200 at opacity 128 becomes 200*128/255 = 100.
        shown.r = uint8_t(shown.r * opacity / 255);
        shown.g = uint8_t(shown.g * opacity / 255);
        shown.b = uint8_t(shown.b * opacity / 255);
    }
    Node::setColor(shown);
}

void AtlasNode::setOpacity(uint8_t opacity)
{
    Node::setOpacity(opacity);
    if (_isOpacityModifyRGB)
        setColor(_colorAsSet);
}

void AtlasNode::setOpacityModifyRGB(bool modify)
{
    // The colour is read under the old mode, so the unscaled colour carries over when the mode
    // switches.
    const Color3B color = getColor();
    _isOpacityModifyRGB = modify;
    setColor(color);
}

} // namespace kaze
