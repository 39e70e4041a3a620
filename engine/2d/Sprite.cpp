/*
 * Draws one textured quad: a rectangle of a texture, given directly, loaded from a file or taken
 * from a sprite frame, placed inside the content size according to its offset and flips. Every
 * create function calls an init function, and every init path ends in initWithTextureRectRotated,
 * which resets the state and fills in the vertices and texture coordinates through
 * setTextureRectFull. A sprite on its own keeps local vertices and queues one quad command in
 * draw. Inside a batch node, updateTransform bakes the node-to-batch transform into the vertices
 * and writes the quad into the batch's atlas at its atlas index. Dirty flags record when that quad
 * must be rewritten, and changes to the children are mirrored into the batch node.
 */
#include "2d/Sprite.h"

#include "2d/AnimationCache.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Formatter.h"
#include "base/Log.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

#include <utility>

namespace kaze {

namespace {

Texture2D* loadTexture(TextureCache* cache, const std::string& filename)
{
    // Null when there is no texture cache, so a missing cache looks the same as a file that failed
    // to load.
    return cache ? cache->addImage(filename) : nullptr;
}

// The opaque white texture all sprites without one share, made on the first call.
Texture2D* whiteTexture(TextureCache* cache)
{
    if (!cache)
        return nullptr;
    // A texture already cached under the key is reused, so the image is built once per cache.
    if (Texture2D* texture = cache->getTextureForKey(Sprite::WHITE_TEXTURE_KEY))
        return texture;
    // Sixteen bytes form a 2×2 image with four 8-bit channels per pixel; every byte at its maximum
    // makes each pixel opaque white.
    unsigned char white[16];
    for (unsigned char& byte : white)
        byte = 0xFF;
    Image image;
    if (!image.initWithRawData(white, sizeof white, 2, 2, 8, false))
        return nullptr;
    return cache->addImage(&image, Sprite::WHITE_TEXTURE_KEY);
}

// Creates, runs the init and autoreleases; null when the init fails.
template <typename Init>
Sprite* made(Sprite* sprite, Init init)
{
    // A failed init drops the only reference with release; a successful one hands the sprite to
    // the autorelease pool.
    if (!init(sprite)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

} // namespace

// ---- Creation -------------------------------------------------------------------------------

// The constructor is protected; the create functions are members and may call it.
Sprite* Sprite::create()
{
    return made(new Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::createWithFile(const std::string& filename)
{
    return made(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::createWithFileRect(const std::string& filename, const Rect& rect)
{
    return made(new Sprite(), [&](Sprite* s) { return s->initWithFileRect(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    return made(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTextureRect(Texture2D* texture, const Rect& rect, bool rotated)
{
    return made(new Sprite(), [&](Sprite* s) { return s->initWithTextureRectRotated(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    // A null frame yields null before any sprite is allocated.
    if (!frame)
        return nullptr;
    return made(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name)
{
    // A name missing from the cache passes null on, and the check in createWithSpriteFrame turns
    // that into a null result.
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

Sprite::~Sprite()
{
    safeRelease(_texture);
}

bool Sprite::init()
{
    // No texture and an empty rect: setTexture substitutes the shared white texture, and the
    // sprite has zero size until a rect is set.
    return initWithTextureRect(nullptr, Rect::ZERO);
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    if (!texture)
        return initWithTextureRect(nullptr, Rect::ZERO);
    // The whole texture becomes the rect; a texture with content size 64×32 gives Rect(0, 0, 64,
    // 32).
    return initWithTextureRect(texture, Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

bool Sprite::initWithTextureRect(Texture2D* texture, const Rect& rect)
{
    return initWithTextureRectRotated(texture, rect, false);
}

bool Sprite::initWithFile(const std::string& filename)
{
    Texture2D* texture = loadTexture(engineTextureCache("Sprite"), filename);
    // A file that does not load fails the init, whereas a null texture passed to initWithTexture
    // falls back to white.
    if (!texture)
        return false;
    return initWithTexture(texture);
}

bool Sprite::initWithFileRect(const std::string& filename, const Rect& rect)
{
    Texture2D* texture = loadTexture(engineTextureCache("Sprite"), filename);
    if (!texture)
        return false;
    return initWithTextureRect(texture, rect);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    if (!frame)
        return false;
    // The frame is applied whatever the init returned; setSpriteFrame also takes the frame's
    // offset and original size, which initWithTextureRect does not set.
    const bool result = initWithTextureRect(frame->getTexture(), frame->getRect());
    setSpriteFrame(frame);
    return result;
}

bool Sprite::initWithSpriteFrameName(const std::string& name)
{
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

bool Sprite::initWithTextureRectRotated(Texture2D* texture, const Rect& rect, bool rotated)
{
    // The sprite state is reset only after Node::init succeeds. Order matters: the texture is set
    // before setTextureRectFull, which divides by the texture's pixel size, and
    // setBatchNode(nullptr) comes last to compute the local vertices.
    bool result = Node::init();
    if (result) {
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedX = _flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2::ZERO;
        _quad = V3F_C4B_T2F_Quad();
        // White vertex colours show the texture unchanged until updateColor runs.
        _quad.tl.colors = _quad.bl.colors = _quad.tr.colors = _quad.br.colors = Color4B::WHITE;
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        setTexture(texture);
        setTextureRectFull(rect, rotated, rect.size);
        setBatchNode(nullptr);
    }
    // setBatchNode(nullptr) cleared both dirty flags; setting them again here, whether or not the
    // init succeeded, makes the next updateTransform recompute the quad.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

// ---- Texture --------------------------------------------------------------------------------

void Sprite::setTexture(Texture2D* texture)
{
    // A null texture falls back to the shared white texture.
    if (!texture)
        texture = whiteTexture(engineTextureCache("Sprite"));
    // A batched sprite draws with its atlas's texture, so the call is ignored; the same texture
    // again skips the blend update.
    if (_batchNode || texture == _texture)
        return;
    safeAssign(_texture, texture);
    // The blend function and the opacity-to-colour setting depend on whether the new texture has
    // premultiplied alpha.
    updateBlendFunc();
}

void Sprite::setTextureWithFile(const std::string& filename)
{
    Texture2D* texture = loadTexture(engineTextureCache("Sprite"), filename);
    setTexture(texture);
    // An image that did not load shows nothing rather than a rectangle of another texture.
    setTextureRect(texture ? Rect(0, 0, texture->getContentSize().width, texture->getContentSize().height) : Rect::ZERO);
}

void Sprite::updateBlendFunc()
{
    // With no texture, or one without premultiplied alpha, blending is plain alpha and colours are
    // not scaled by opacity; a premultiplied texture needs scaled colours to match.
    if (!_texture || !_texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    } else {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
}

void Sprite::setTextureRect(const Rect& rect)
{
    // Unrotated, and the untrimmed size equals the rect's size.
    setTextureRectFull(rect, false, rect.size);
}

void Sprite::setTextureRectFull(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
    _rectRotated = rotated;
    // The content size is the untrimmed size; the vertex rect is the trimmed part that is actually
    // drawn.
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    // The frame's offset from the centre is mirrored on each flipped axis, then the trimmed rect
    // is centred in the content size. Example: content 100×80, rect 60×40, offset (5, -3), flipped
    // in x gives an offset position of (-5 + 20, -3 + 20) = (15, 17).
    Vec2 relative = _unflippedOffsetPositionFromCenter;
    if (_flippedX)
        relative.x = -relative.x;
    if (_flippedY)
        relative.y = -relative.y;
    _offsetPosition.x = relative.x + (_contentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = relative.y + (_contentSize.height - _rect.size.height) / 2;

    // A batched sprite gets its vertices from updateTransform, so only the dirty mark is set; a
    // sprite on its own gets local vertices now.
    if (_batchNode) {
        setDirty(true);
        return;
    }
    setLocalVertices();
}

void Sprite::setLocalVertices()
{
    // Vertices are in the node's own space: the trimmed rect placed at the offset position with z
    // 0, positioned later by the model-view in draw.
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0.0f);
    _quad.br.vertices = Vec3(x2, y1, 0.0f);
    _quad.tl.vertices = Vec3(x1, y2, 0.0f);
    _quad.tr.vertices = Vec3(x2, y2, 0.0f);
}

void Sprite::setTextureCoords(const Rect& pointsRect)
{
    // The rect is in points; multiplying by the content scale factor gives texture pixels, so a
    // 32-point rect at scale 2 covers 64 pixels.
    const float scale = engineContentScaleFactor();
    const Rect rect(pointsRect.origin.x * scale, pointsRect.origin.y * scale, pointsRect.size.width * scale,
                    pointsRect.size.height * scale);
    // A batched sprite takes its coordinates relative to the atlas texture.
    Texture2D* texture = _batchNode ? _textureAtlas->getTexture() : _texture;
    if (!texture)
        return;
    const auto width = static_cast<float>(texture->getPixelsWide());
    const auto height = static_cast<float>(texture->getPixelsHigh());
    // A missing texture, or one with no pixel size, leaves the coordinates as they were instead of
    // dividing by zero.
    if (width <= 0 || height <= 0)
        return;

    // Coordinates are pixel positions divided by the texture's pixel size. A rotated rect occupies
    // height × width pixels, so its width runs along the texture's y and its height along x, and
    // each flip swaps the opposite pair.
    if (_rectRotated) {
        float left = rect.origin.x / width;
        float right = (rect.origin.x + rect.size.height) / width;
        float top = rect.origin.y / height;
        float bottom = (rect.origin.y + rect.size.width) / height;
        // Stored turned a quarter clockwise: the image's x runs down the texture.
        if (_flippedX)
            std::swap(top, bottom);
        if (_flippedY)
            std::swap(left, right);
        _quad.bl.texCoords = {left, top};
        _quad.br.texCoords = {left, bottom};
        _quad.tl.texCoords = {right, top};
        _quad.tr.texCoords = {right, bottom};
    } else {
        float left = rect.origin.x / width;
        float right = (rect.origin.x + rect.size.width) / width;
        float top = rect.origin.y / height;
        float bottom = (rect.origin.y + rect.size.height) / height;
        if (_flippedX)
            std::swap(left, right);
        if (_flippedY)
            std::swap(top, bottom);
        // Example: a 32×16 rect at origin (64, 0) in a 256×128 texture gives left 0.25, right
        // 0.375, top 0 and bottom 0.125.
        _quad.bl.texCoords = {left, bottom};
        _quad.br.texCoords = {right, bottom};
        _quad.tl.texCoords = {left, top};
        _quad.tr.texCoords = {right, top};
    }
}

// ---- Frames ---------------------------------------------------------------------------------

void Sprite::setSpriteFrameWithName(const std::string& name)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        // A missing name is logged and the current frame stays shown.
        log("Sprite: no sprite frame named %s", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (!frame)
        return;
    // The offset is stored first because setTextureRectFull reads it to place the trimmed rect.
    _unflippedOffsetPositionFromCenter = frame->getOffset();
    Texture2D* texture = frame->getTexture();
    if (texture != _texture)
        setTexture(texture);
    _rectRotated = frame->isRotated();
    // The frame's original size becomes the content size, so a trimmed frame keeps its untrimmed
    // footprint.
    setTextureRectFull(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex)
{
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (!animation) {
        log("Sprite: no animation named %s", animationName.c_str());
        return;
    }
    const Vector<AnimationFrame*>& frames = animation->getFrames();
    // An index outside the animation's frame list is logged and the sprite is left as it is.
    if (frameIndex < 0 || frameIndex >= frames.size()) {
        log("Sprite: animation %s has no frame %zd", animationName.c_str(), frameIndex);
        return;
    }
    setSpriteFrame(frames.at(frameIndex)->getSpriteFrame());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const
{
    if (!frame)
        return false;
    const Texture2D* texture = frame->getTexture();
    // Textures are compared by their GL names, with 0 for none; a frame counts as displayed only
    // when rect, texture and offset all match.
    const GLuint frameName = texture ? texture->getName() : 0;
    const GLuint ownName = _texture ? _texture->getName() : 0;
    return frame->getRect().equals(_rect) && frameName == ownName
           && frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

SpriteFrame* Sprite::getSpriteFrame() const
{
    // A frame is built from the current state on each call. The rect, offset and size are kept in
    // points and are turned back into pixels for it.
    const float scale = engineContentScaleFactor();
    return SpriteFrame::createWithTexture(
        _texture,
        Rect(_rect.origin.x * scale, _rect.origin.y * scale, _rect.size.width * scale, _rect.size.height * scale),
        _rectRotated, _unflippedOffsetPositionFromCenter * scale,
        Size(_contentSize.width * scale, _contentSize.height * scale));
}

// ---- Flips and colour -----------------------------------------------------------------------

void Sprite::setFlippedX(bool flippedX)
{
    if (_flippedX == flippedX)
        return;
    // A flip recomputes the offset, texture coordinates and vertices from the current rect and
    // content size; the node's transform is untouched.
    _flippedX = flippedX;
    setTextureRectFull(_rect, _rectRotated, _contentSize);
}

void Sprite::setFlippedY(bool flippedY)
{
    if (_flippedY == flippedY)
        return;
    _flippedY = flippedY;
    setTextureRectFull(_rect, _rectRotated, _contentSize);
}

void Sprite::setOpacityModifyRGB(bool modify)
{
    // An unchanged value skips recomputing the colour.
    if (_opacityModifyRGB == modify)
        return;
    _opacityModifyRGB = modify;
    updateColor();
}

void Sprite::updateColor()
{
    // With the flag set, the RGB channels are scaled by opacity: a channel of 200 at opacity 128
    // gives 200 × 128 / 255 ≈ 100.4, truncated to 100.
    Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_opacityModifyRGB) {
        const float alpha = static_cast<float>(_displayedOpacity) / 255.0f;
        color.r = static_cast<uint8_t>(static_cast<float>(color.r) * alpha);
        color.g = static_cast<uint8_t>(static_cast<float>(color.g) * alpha);
        color.b = static_cast<uint8_t>(static_cast<float>(color.b) * alpha);
    }
    _quad.tl.colors = _quad.bl.colors = _quad.tr.colors = _quad.br.colors = color;

    // A batched sprite with an atlas index writes its quad straight into the atlas; without an
    // index it is only marked dirty, so updateTransform writes the quad later.
    if (_batchNode) {
        if (_atlasIndex != INDEX_NOT_INITIALIZED)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        else
            setDirty(true);
    }
}

std::string Sprite::getDescription() const
{
    const Texture2D* texture = _batchNode ? _textureAtlas->getTexture() : _texture;
    return formatString("<Sprite | Tag = %d, TextureID = %d>", _tag,
                        texture ? static_cast<int>(texture->getName()) : 0);
}

// ---- Transform changes ----------------------------------------------------------------------

void Sprite::markTransformChanged()
{
    // Any transform change forces the quad to be rebuilt, and child sprites are marked as well
    // because their batch vertices are built on top of this sprite's transform.
    _recursiveDirty = true;
    setDirty(true);
    if (!_children.empty())
        setDirtyRecursively(true);
}

void Sprite::setDirtyRecursively(bool value)
{
    _recursiveDirty = value;
    setDirty(value);
    // Only children that are sprites are reached, and they are marked dirty whatever value is
    // passed.
    for (Node* child : _children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            sprite->setDirtyRecursively(true);
    }
}

void Sprite::setVisible(bool visible)
{
    Node::setVisible(visible);
    // Visibility goes through the transform-changed path so the quad is rebuilt; updateTransform
    // collapses the vertices of a hidden sprite.
    transformChanged();
}

// ---- Batching -------------------------------------------------------------------------------

void Sprite::setBatchNode(SpriteBatchNode* batchNode)
{
    // Joining a batch resets the node-to-batch matrix to identity, reusing the existing one, and
    // takes the batch's atlas. Leaving clears the atlas index and the dirty flags and falls back
    // to local vertices for drawing on its own.
    _batchNode = batchNode;
    if (batchNode) {
        if (_transformToBatch)
            *_transformToBatch = Mat4::IDENTITY;
        else
            _transformToBatch = std::make_unique<Mat4>();
        _textureAtlas = batchNode->getTextureAtlas();
        return;
    }
    _atlasIndex = INDEX_NOT_INITIALIZED;
    _textureAtlas = nullptr;
    _recursiveDirty = false;
    setDirty(false);
    setLocalVertices();
}

void Sprite::updateTransform()
{
    if (_dirty) {
        // The batch node itself is never treated as a parent sprite; a sprite whose parent sprite
        // is hidden hides as well.
        auto* parentSprite = _parent != _batchNode ? dynamic_cast<Sprite*>(_parent) : nullptr;
        if (!_visible || (parentSprite && parentSprite->_shouldBeHidden)) {
            // A hidden sprite keeps its atlas slot, but all four vertices collapse to the origin,
            // so it draws nothing.
            _quad.bl.vertices = _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = Vec3(0.0f, 0.0f, 0.0f);
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            if (!_transformToBatch)
                _transformToBatch = std::make_unique<Mat4>();
            // The node-to-batch matrix chains through the parent sprites: the parent's
            // node-to-batch times this sprite's node-to-parent.
            if (parentSprite && parentSprite->_transformToBatch)
                Mat4::multiply(*parentSprite->_transformToBatch, getNodeToParentTransform(), _transformToBatch.get());
            else
                *_transformToBatch = getNodeToParentTransform();

            const float x1 = _offsetPosition.x;
            const float y1 = _offsetPosition.y;
            const float x2 = x1 + _rect.size.width;
            const float y2 = y1 + _rect.size.height;
            // Only the 2D affine part of the column-major matrix is used: m[0] and m[1] map x,
            // m[4] and m[5] map y, and m[12] and m[13] translate. Under a pure translation of (10,
            // 20), the corner at (0, 0) lands at (10, 20).
            const float* m = _transformToBatch->m;
            const float tx = m[12];
            const float ty = m[13];
            const float cr = m[0];
            const float sr = m[1];
            const float cr2 = m[5];
            const float sr2 = -m[4];
            const float z = _positionZ;
            _quad.bl.vertices = Vec3(x1 * cr - y1 * sr2 + tx, x1 * sr + y1 * cr2 + ty, z);
            _quad.br.vertices = Vec3(x2 * cr - y1 * sr2 + tx, x2 * sr + y1 * cr2 + ty, z);
            _quad.tr.vertices = Vec3(x2 * cr - y2 * sr2 + tx, x2 * sr + y2 * cr2 + ty, z);
            _quad.tl.vertices = Vec3(x1 * cr - y2 * sr2 + tx, x1 * sr + y2 * cr2 + ty, z);
        }
        if (_textureAtlas)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    // Children are visited even when this sprite was clean, since each one has its own dirty flag.
    if (!_children.empty())
        Node::updateTransform();
}

// ---- Children -------------------------------------------------------------------------------

namespace {

// The children of a batched sprite are batched too, so they must be sprites.
Sprite* batchableChild(Node* child)
{
    auto* sprite = dynamic_cast<Sprite*>(child);
    // A child that is not a sprite is logged and rejected, and the callers then add nothing.
    if (!sprite)
        log("Sprite: only sprites can be children of a batched sprite");
    return sprite;
}

} // namespace

void Sprite::addChildWithTag(Node* child, int localZOrder, int tag)
{
    if (!child)
        return;
    // In a batch, the child sprite is appended to the batch node before it joins this node's
    // children, and the reorder mark climbs toward the batch node.
    if (_batchNode) {
        Sprite* sprite = batchableChild(child);
        if (!sprite)
            return;
        _batchNode->appendChild(sprite);
        if (!_reorderChildDirty)
            setReorderChildDirtyRecursively();
    }
    Node::addChildWithTag(child, localZOrder, tag);
}

void Sprite::addChildWithName(Node* child, int localZOrder, const std::string& name)
{
    if (!child)
        return;
    // Same batching steps as addChildWithTag.
    if (_batchNode) {
        Sprite* sprite = batchableChild(child);
        if (!sprite)
            return;
        _batchNode->appendChild(sprite);
        if (!_reorderChildDirty)
            setReorderChildDirtyRecursively();
    }
    Node::addChildWithName(child, localZOrder, name);
}

void Sprite::reorderChild(Node* child, int localZOrder)
{
    // Only a direct child is reordered; anything else is ignored.
    if (!child || child->getParent() != this)
        return;
    // The batch node is told to reorder only on the first change since the last sort.
    if (_batchNode && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, localZOrder);
}

void Sprite::removeChild(Node* child, bool cleanup)
{
    if (!child || child->getParent() != this)
        return;
    // The child's quad leaves the atlas before the node removes the child.
    if (_batchNode) {
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            _batchNode->removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_batchNode) {
        // Each sprite child's quad leaves the atlas before the child list is emptied.
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child))
                _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::sortAllChildren()
{
    // Sorting happens only after a reorder mark; in a batch, each child also sorts its own
    // children.
    if (!_reorderChildDirty)
        return;
    Node::sortAllChildren();
    if (_batchNode) {
        for (Node* child : _children)
            child->sortAllChildren();
    }
    _reorderChildDirty = false;
}

void Sprite::setReorderChildDirtyRecursively()
{
    // An already marked sprite stops the climb, so each mark travels only up to the first ancestor
    // that is already marked.
    if (_reorderChildDirty)
        return;
    _reorderChildDirty = true;
    // Each sprite up to the batch node passes the mark on to its own parent.
    if (_parent && _parent != _batchNode) {
        if (auto* parent = dynamic_cast<Sprite*>(_parent))
            parent->setReorderChildDirtyRecursively();
    }
}

// ---- Drawing --------------------------------------------------------------------------------

void Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A sprite without children draws with the transform it is handed and leaves the matrix
    // stacks alone; the general visit pushes and pops them for every node.
    if (!_children.empty()) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!_visible)
        return;
    // processParentFlags yields the flags passed to draw along with the model-view it draws with.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    draw(renderer, _modelViewTransform, flags);
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer)
        return;
    // Visibility against the view is computed again only when the transform changed; otherwise the
    // cached _insideBounds is used.
    if (flags & FLAGS_TRANSFORM_DIRTY)
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    if (!_insideBounds)
        return;
    // The node's own model-view lives until the frame is rendered: the command refers to it.
    // Any other matrix is copied.
    const GLuint texture = _texture ? _texture->getName() : 0;
    if (&transform == &_modelViewTransform)
        _quadCommand.initReferring(_globalZOrder, texture, _glProgramState, _blendFunc, &_quad, 1, &_modelViewTransform);
    else
        _quadCommand.init(_globalZOrder, texture, _glProgramState, _blendFunc, &_quad, 1, transform);
    renderer->addCommand(&_quadCommand);
}

} // namespace kaze
