/*
 * Draws one image region as nine sprites over one batch node's texture, so that the corners keep
 * their size while the edges and the centre stretch to the content size. Every init path ends in
 * initWithBatchNodeRotated, which, when given a batch node, calls updateWithBatchNode to cut the
 * region into slices by the cap insets and add them as children. Setting a size only marks
 * positions dirty, and visit lays the slices out through updatePositions before drawing. Changing
 * the insets or the sprite frame rebuilds the slices from the kept batch node, rect and rotation.
 */
#include "extensions/Scale9Sprite.h"

#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "renderer/Texture2D.h"

namespace kaze {
namespace extension {

namespace {

// The batch nodes hold nine slices.
constexpr ssize_t kSliceCount = 9;

} // namespace

Scale9Sprite* Scale9Sprite::create()
{
    // When init fails the new object is released and null is answered; otherwise it is
    // autoreleased before it is returned.
    auto* sprite = new Scale9Sprite();
    if (!sprite->init()) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Scale9Sprite::~Scale9Sprite()
{
    // Each slice holds the extra reference that slice() took with retain, apart from its place
    // among the children.
    releaseSlices();
    safeRelease(_scale9Image);
}

void Scale9Sprite::releaseSlices()
{
    // This also runs before every rebuild, so each rebuild gives back the previous slices'
    // references.
    for (Sprite** slice : {&_topLeft, &_top, &_topRight, &_left, &_centre, &_right, &_bottomLeft, &_bottom,
                           &_bottomRight})
        safeRelease(*slice);
}

bool Scale9Sprite::init()
{
    // An empty sprite: with no batch node there are no slices until a later update supplies one.
    return initWithBatchNode(nullptr, Rect::ZERO, Rect::ZERO);
}

bool Scale9Sprite::initWithFileRectInsets(const std::string& file, const Rect& rect, const Rect& capInsets)
{
    // The batch node is made with room for the nine slices.
    return initWithBatchNode(SpriteBatchNode::create(file, kSliceCount), rect, capInsets);
}

bool Scale9Sprite::initWithFileRect(const std::string& file, const Rect& rect)
{
    return initWithFileRectInsets(file, rect, Rect::ZERO);
}

bool Scale9Sprite::initWithFileInsets(const Rect& capInsets, const std::string& file)
{
    return initWithFileRectInsets(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file)
{
    return initWithFileRectInsets(file, Rect::ZERO, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrameInsets(SpriteFrame* frame, const Rect& capInsets)
{
    // A null frame fails the init; the sprite uses the frame's texture, rect and rotation.
    if (!frame)
        return false;
    return initWithBatchNodeRotated(SpriteBatchNode::createWithTexture(frame->getTexture(), kSliceCount),
                                    frame->getRect(), frame->isRotated(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    return initWithSpriteFrameInsets(frame, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrameNameInsets(const std::string& name, const Rect& capInsets)
{
    // A name that is not in the cache fails the init before any batch node is made.
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame)
        return false;
    return initWithSpriteFrameInsets(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name)
{
    return initWithSpriteFrameNameInsets(name, Rect::ZERO);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets)
{
    return initWithBatchNodeRotated(batchNode, rect, false, capInsets);
}

bool Scale9Sprite::initWithBatchNodeRotated(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                            const Rect& capInsets)
{
    // Without a batch node nothing is sliced; this init answers true either way and does not look
    // at the update's result.
    if (batchNode)
        updateWithBatchNode(batchNode, rect, rotated, capInsets);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Makes the first visit lay out whatever slices exist.
    _positionsAreDirty = true;
    return true;
}

bool Scale9Sprite::updateWithBatchNode(SpriteBatchNode* batchNode, const Rect& requestedRect, bool rotated,
                                       const Rect& capInsets)
{
    // Opacity and colour are saved before the children go, so that a later rebuild can set them
    // again on the new slices.
    const uint8_t opacity = getOpacity();
    const Color3B color = getColor();

    removeAllChildrenWithCleanup(true);
    releaseSlices();
    // A different batch node is assigned; passing the kept one, as setCapInsets does, leaves it as
    // it is.
    if (batchNode != _scale9Image)
        safeAssign(_scale9Image, batchNode);
    // With no batch node the sprite is left with no children and no slices, and the call answers
    // false.
    if (!_scale9Image)
        return false;

    // Drops the batch node's own children from an earlier build before the new slices are made.
    _scale9Image->removeAllChildrenWithCleanup(true);
    _capInsets = capInsets;
    _spriteFrameRotated = rotated;

    Texture2D* texture = _scale9Image->getTexture();
    Rect rect = requestedRect;
    // A zero rect means the whole texture, e.g. a 120x60 texture gives Rect(0,0,120,60); with no
    // texture the rect stays zero-sized.
    if (rect.equals(Rect::ZERO)) {
        const Size size = texture ? texture->getContentSize() : Size::ZERO;
        rect = Rect(0, 0, size.width, size.height);
    }

    _spriteRect = rect;
    _sourceSize = _preferredSize = rect.size;
    const float w = rect.size.width;
    const float h = rect.size.height;
    // Zero insets split the rect into thirds: for 120x60 they become Rect(40,20,40,20), so each
    // column is 40 wide and each row 20 high.
    _capInsetsInternal = capInsets.equals(Rect::ZERO) ? Rect(w / 3, h / 3, w / 3, h / 3) : capInsets;

    const float leftW = _capInsetsInternal.origin.x;
    const float centerW = _capInsetsInternal.size.width;
    // The right column and the bottom row get what is left past the left/top inset and the centre:
    // insets (10,5,100,50) on 120x60 give rightW 10 and bottomH 5.
    const float rightW = w - (leftW + centerW);
    const float topH = _capInsetsInternal.origin.y;
    const float centerH = _capInsetsInternal.size.height;
    const float bottomH = h - (topH + centerH);

    // Slice rectangles relative to the image's top-left corner, rows from the top.
    auto slice = [&](float x, float y, float sliceW, float sliceH) {
        Rect area;
        if (!rotated) {
            area = Rect(rect.origin.x + x, rect.origin.y + y, sliceW, sliceH);
        } else {
            // Stored a quarter turn clockwise: the image's rows run right to left across the
            // stored area and its columns down it. This is the bounding box of the slice turned
            // a quarter (counter-clockwise in y-up terms) and moved by (height + x, y).
            area = Rect(rect.origin.x + h - y - sliceH, rect.origin.y + x, sliceW, sliceH);
        }
        // Every slice is a sprite over the same texture, retained so that the slice fields keep it
        // apart from the child list.
        Sprite* sprite = Sprite::createWithTextureRect(texture, area, rotated);
        sprite->retain();
        return sprite;
    };
    _topLeft = slice(0, 0, leftW, topH);
    _top = slice(leftW, 0, centerW, topH);
    _topRight = slice(leftW + centerW, 0, rightW, topH);
    _left = slice(0, topH, leftW, centerH);
    _centre = slice(leftW, topH, centerW, centerH);
    _right = slice(leftW + centerW, topH, rightW, centerH);
    _bottomLeft = slice(0, topH + centerH, leftW, bottomH);
    _bottom = slice(leftW, topH + centerH, centerW, bottomH);
    _bottomRight = slice(leftW + centerW, topH + centerH, rightW, bottomH);

    // Z order puts the corners above the edges and the edges above the centre.
    addChildAtZ(_centre, 0);
    addChildAtZ(_top, 1);
    addChildAtZ(_bottom, 1);
    addChildAtZ(_left, 1);
    addChildAtZ(_right, 1);
    addChildAtZ(_topLeft, 2);
    addChildAtZ(_topRight, 2);
    addChildAtZ(_bottomLeft, 2);
    addChildAtZ(_bottomRight, 2);

    // The content starts at the region's own size; setContentSize also marks positions dirty.
    setContentSize(rect.size);
    addChildAtZ(_scale9Image, 0);

    // On the first build the node's own colour and opacity stand; on later builds the saved values
    // are set again so the new slices take them.
    if (_spritesGenerated) {
        setOpacity(opacity);
        setColor(color);
    }
    _spritesGenerated = true;
    return true;
}

void Scale9Sprite::updatePositions()
{
    // Nothing is laid out before the slices exist, as after an init with no batch node.
    if (!_topLeft || !_topRight || !_bottomRight || !_bottomLeft || !_centre)
        return;
    const Size size = _contentSize;
    // The centre gets the width left after both corners: content 200 wide with 40-wide corners
    // leaves 120, a scale of 3 for a 40-wide centre.
    const float sizableWidth = size.width - _topLeft->getContentSize().width - _topRight->getContentSize().width;
    const float sizableHeight = size.height - _topLeft->getContentSize().height - _bottomRight->getContentSize().height;
    const float horizontalScale = sizableWidth / _centre->getContentSize().width;
    const float verticalScale = sizableHeight / _centre->getContentSize().height;
    _centre->setScaleX(horizontalScale);
    _centre->setScaleY(verticalScale);

    const float rescaledWidth = _centre->getContentSize().width * horizontalScale;
    const float rescaledHeight = _centre->getContentSize().height * verticalScale;
    const float leftWidth = _bottomLeft->getContentSize().width;
    const float bottomHeight = _bottomLeft->getContentSize().height;

    // With zero anchors each position is a slice's bottom-left corner in y-up coordinates.
    for (Sprite* slice : {_topLeft, _top, _topRight, _left, _centre, _right, _bottomLeft, _bottom, _bottomRight})
        slice->setAnchorPoint(Vec2::ZERO);

    // Rows are placed from the bottom: the bottom row at y 0, the middle row at the bottom height,
    // and the top row above the stretched centre height.
    _bottomLeft->setPosition(Vec2(0, 0));
    _bottomRight->setPosition(Vec2(leftWidth + rescaledWidth, 0));
    _topLeft->setPosition(Vec2(0, bottomHeight + rescaledHeight));
    _topRight->setPosition(Vec2(leftWidth + rescaledWidth, bottomHeight + rescaledHeight));

    _left->setPosition(Vec2(0, bottomHeight));
    // Side edges stretch only vertically and the top and bottom edges only horizontally, each
    // matching the centre's scale.
    _left->setScaleY(verticalScale);
    _right->setPosition(Vec2(leftWidth + rescaledWidth, bottomHeight));
    _right->setScaleY(verticalScale);
    _bottom->setPosition(Vec2(leftWidth, 0));
    _bottom->setScaleX(horizontalScale);
    _top->setPosition(Vec2(leftWidth, bottomHeight + rescaledHeight));
    _top->setScaleX(horizontalScale);

    _centre->setPosition(Vec2(leftWidth, bottomHeight));
}

void Scale9Sprite::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    _positionsAreDirty = true;
}

void Scale9Sprite::setPreferredSize(const Size& size)
{
    setContentSize(size);
    _preferredSize = size;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets)
{
    // A rebuild resets the content size to the region's size, so the size from before is kept and
    // set back afterwards.
    const Size contentSize = _contentSize;
    updateWithBatchNode(_scale9Image, _spriteRect, _spriteFrameRotated, capInsets);
    setContentSize(contentSize);
}

void Scale9Sprite::updateCapInset()
{
    // With all four insets zero the cap insets are zero, which the rebuild turns into thirds.
    if (_insetLeft == 0 && _insetTop == 0 && _insetRight == 0 && _insetBottom == 0) {
        setCapInsets(Rect::ZERO);
        return;
    }
    // Side insets become an inset Rect: a 120x60 region with left 10, top 5, right 20 and bottom 5
    // gives Rect(10,5,90,50).
    setCapInsets(Rect(_insetLeft, _insetTop, _spriteRect.size.width - _insetLeft - _insetRight,
                      _spriteRect.size.height - _insetTop - _insetBottom));
}

void Scale9Sprite::setInsetLeft(float insetLeft)
{
    // Each setter rebuilds the slices at once, so setting all four insets rebuilds four times.
    _insetLeft = insetLeft;
    updateCapInset();
}

void Scale9Sprite::setInsetTop(float insetTop)
{
    _insetTop = insetTop;
    updateCapInset();
}

void Scale9Sprite::setInsetRight(float insetRight)
{
    _insetRight = insetRight;
    updateCapInset();
}

void Scale9Sprite::setInsetBottom(float insetBottom)
{
    _insetBottom = insetBottom;
    updateCapInset();
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (!frame)
        return;
    // A new frame gets zero insets (thirds), and the side insets are zeroed to match; the content
    // size becomes the frame's size.
    updateWithBatchNode(SpriteBatchNode::createWithTexture(frame->getTexture(), kSliceCount), frame->getRect(),
                        frame->isRotated(), Rect::ZERO);
    _insetLeft = _insetTop = _insetRight = _insetBottom = 0;
}

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Layout happens lazily, once per change, on the next visit before the children are drawn.
    if (_positionsAreDirty) {
        updatePositions();
        _positionsAreDirty = false;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

void Scale9Sprite::setOpacity(uint8_t opacity)
{
    // This and the colour and display overrides below do nothing until there is a batch node.
    if (_scale9Image)
        Node::setOpacity(opacity);
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity)
{
    if (_scale9Image)
        Node::updateDisplayedOpacity(parentOpacity);
}

void Scale9Sprite::setColor(const Color3B& color)
{
    if (_scale9Image)
        Node::setColor(color);
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor)
{
    if (_scale9Image)
        Node::updateDisplayedColor(parentColor);
}

void Scale9Sprite::setOpacityModifyRGB(bool modify)
{
    // Only the flag is kept here; nothing in this method passes it on to the slices.
    if (_scale9Image)
        _opacityModifyRGB = modify;
}

} // namespace extension
} // namespace kaze
