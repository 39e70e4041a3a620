#pragma once

#include "2d/Node.h"
#include "math/Rect.h"
#include "math/Size.h"

#include <string>

namespace kaze {

class Sprite;
class SpriteBatchNode;
class SpriteFrame;

namespace extension {

// An image cut into nine slices along its cap insets, so that it stretches to any size while
// its corners keep their pixels: the top and bottom edges stretch horizontally, the left and
// right edges vertically, the centre both ways. Zero insets cut the image in thirds.
class Scale9Sprite : public Node
{
public:
    // An empty node that gets its image later through setSpriteFrame.
    static Scale9Sprite* create();

    // An image that cannot be loaded leaves the node empty; the init still succeeds.
    virtual bool initWithFileRectInsets(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFileRect(const std::string& file, const Rect& rect);
    virtual bool initWithFileInsets(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    // False for a null frame.
    virtual bool initWithSpriteFrameInsets(SpriteFrame* frame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    // False when the sprite-frame cache knows no such frame.
    virtual bool initWithSpriteFrameNameInsets(const std::string& name, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name);
    // A null batch node leaves the node empty.
    virtual bool initWithBatchNodeRotated(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                          const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    // Cuts the slices again; false without a batch node.
    virtual bool updateWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets);

    virtual void setSpriteFrame(SpriteFrame* frame);
    virtual Size getOriginalSize() const { return _sourceSize; }
    virtual Size getPreferredSize() const { return _preferredSize; }
    virtual void setPreferredSize(const Size& size);
    virtual Rect getCapInsets() const { return _capInsets; }
    // Cuts the slices again and keeps the current content size.
    virtual void setCapInsets(const Rect& capInsets);
    virtual float getInsetLeft() const { return _insetLeft; }
    virtual void setInsetLeft(float insetLeft);
    virtual float getInsetTop() const { return _insetTop; }
    virtual void setInsetTop(float insetTop);
    virtual float getInsetRight() const { return _insetRight; }
    virtual void setInsetRight(float insetRight);
    virtual float getInsetBottom() const { return _insetBottom; }
    virtual void setInsetBottom(float insetBottom);

    void setContentSize(const Size& size) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    bool init() override;

    // The slices, for inspection; null until the node has an image.
    Sprite* getCentre() const { return _centre; }
    Sprite* getTopLeft() const { return _topLeft; }
    Sprite* getTop() const { return _top; }
    Sprite* getTopRight() const { return _topRight; }
    Sprite* getLeft() const { return _left; }
    Sprite* getRight() const { return _right; }
    Sprite* getBottomLeft() const { return _bottomLeft; }
    Sprite* getBottom() const { return _bottom; }
    Sprite* getBottomRight() const { return _bottomRight; }

protected:
    Scale9Sprite() = default;
    ~Scale9Sprite() override;

    void updateCapInset();
    void updatePositions();
    void releaseSlices();

    bool _spritesGenerated = false;
    Rect _spriteRect;
    bool _spriteFrameRotated = false;
    Rect _capInsetsInternal;
    bool _positionsAreDirty = false;
    SpriteBatchNode* _scale9Image = nullptr;
    Sprite* _topLeft = nullptr;
    Sprite* _top = nullptr;
    Sprite* _topRight = nullptr;
    Sprite* _left = nullptr;
    Sprite* _centre = nullptr;
    Sprite* _right = nullptr;
    Sprite* _bottomLeft = nullptr;
    Sprite* _bottom = nullptr;
    Sprite* _bottomRight = nullptr;
    bool _opacityModifyRGB = false;
    Size _sourceSize;
    Size _preferredSize;
    Rect _capInsets;
    float _insetLeft = 0.0f;
    float _insetTop = 0.0f;
    float _insetRight = 0.0f;
    float _insetBottom = 0.0f;
};

} // namespace extension
} // namespace kaze
