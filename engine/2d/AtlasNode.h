#pragma once

#include "2d/Node.h"
#include "base/Types.h"
#include "renderer/QuadCommand.h"

#include <sys/types.h>

namespace kaze {

class Texture2D;
class TextureAtlas;

// A node that draws a run of equal-size tiles cut from one texture with one quad command.
// Subclasses say which tiles (updateAtlasValues).
class AtlasNode : public Node
{
public:
    AtlasNode();
    ~AtlasNode() override;
    AtlasNode(const AtlasNode&) = delete;
    AtlasNode& operator=(const AtlasNode&) = delete;

    // Item size in points; room for `itemsToRender` tiles. False when the atlas cannot be made.
    bool initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, ssize_t itemsToRender);

    // Writes the tiles into the atlas; nothing in the base.
    virtual void updateAtlasValues() {}
    virtual Texture2D* getTexture() const;
    virtual void setTexture(Texture2D* texture);
    virtual void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    // Measures the texture in pixels instead of points (the statistics labels).
    void setIgnoreContentScaleFactor(bool ignore) { _ignoreContentScaleFactor = ignore; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    ssize_t getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(ssize_t quads) { _quadsToDraw = quads; }
    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }

protected:
    void calculateMaxItems();
    void updateBlendFunc();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    Color3B _colorAsSet;
    TextureAtlas* _textureAtlas = nullptr;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    ssize_t _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
};

} // namespace kaze
