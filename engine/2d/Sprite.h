#pragma once

#include "2d/Node.h"
#include "2d/TextureProtocol.h"
#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "renderer/QuadCommand.h"

#include <memory>
#include <string>
#include <sys/types.h>

namespace kaze {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

// A node that shows one rectangle of a texture: a whole image, a rectangle of one, or a frame
// of a sprite sheet (possibly trimmed and stored rotated).
//
// Self-rendered (the default), the sprite keeps its quad in local space and queues one quad
// command per visit; the renderer merges consecutive commands of one material into one draw
// call. Batched (inside a SpriteBatchNode), its quad is a slot of the batch node's atlas,
// recomputed in the batch node's space only when the sprite has changed.
class Sprite : public Node, public TextureProtocol
{
public:
    static constexpr ssize_t INDEX_NOT_INITIALIZED = -1;
    // The key of the opaque white texture all sprites without a texture share.
    static constexpr const char* WHITE_TEXTURE_KEY = "/kz_2x2_white_image";

    static Sprite* create();
    // Null when the image cannot be loaded.
    static Sprite* createWithFile(const std::string& filename);
    static Sprite* createWithFileRect(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTextureRect(Texture2D* texture, const Rect& rect, bool rotated = false);
    // Null for a null frame.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null when the sprite-frame cache knows no frame or alias of that name.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    // ---- Batching ------------------------------------------------------------------------
    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    // Null makes the sprite self-rendered again, with its quad back in local space.
    virtual void setBatchNode(SpriteBatchNode* batchNode);

    // ---- Texture, rectangle and frame ----------------------------------------------------
    // Loads the image through the texture cache and shows all of it; an image that cannot be
    // loaded leaves the white texture and an empty rectangle.
    virtual void setTextureWithFile(const std::string& filename);
    // Null selects the shared white texture. Ignored while batched: a batched sprite draws with
    // its batch node's texture.
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture; }
    // Shows the rectangle (points), not rotated; the content size becomes its size.
    virtual void setTextureRect(const Rect& rect);
    // Shows the rectangle (points) inside a content box of the untrimmed size.
    virtual void setTextureRectFull(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { _rect = rect; }
    virtual void setSpriteFrameWithName(const std::string& name);
    virtual void setSpriteFrame(SpriteFrame* frame);
    virtual void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // A new autoreleased frame of what the sprite shows.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    // Shows the sprite frame of frame frameIndex of the animation cached under animationName;
    // an unknown name, or an index outside the animation's frames, is logged and changes nothing.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);

    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // ---- Initialisation ------------------------------------------------------------------
    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTextureRect(Texture2D* texture, const Rect& rect);
    virtual bool initWithTextureRectRotated(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFileRect(const std::string& filename, const Rect& rect);

    virtual void setTextureCoords(const Rect& rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    // ---- Node ----------------------------------------------------------------------------
    std::string getDescription() const override;
    // A node marks its transform changed only when it is shown again; a sprite also marks its
    // quad when it is hidden, so that a batched one empties its slot in the atlas.
    void setVisible(bool visible) override;
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    void addChildWithName(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateTransform() override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    void updateColor() override;

    // ---- Not virtual ---------------------------------------------------------------------
    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return _flippedY; }

    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    ssize_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(ssize_t atlasIndex) { _atlasIndex = atlasIndex; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    bool isInsideBounds() const { return _insideBounds; }

protected:
    Sprite() = default;
    ~Sprite() override;

    // Marks the quad for recomputation after a change of the sprite's transform. After the
    // first change it only reads one flag, until the batch node has updated the quad.
    void transformChanged() override
    {
        if (!_recursiveDirty)
            markTransformChanged();
    }
    void markTransformChanged();
    // The quad's vertex positions in local space from the offset and the rectangle.
    void setLocalVertices();

    // Laid out by use: what drawing a moving sprite reads and writes each frame comes first,
    // right after the node's own per-frame fields, and together: the flags a move checks, then
    // the quad between its command (self-rendered) and its transform (batched).
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _shouldBeHidden = false;
    bool _insideBounds = true;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Texture2D* _texture = nullptr;
    SpriteBatchNode* _batchNode = nullptr;
    TextureAtlas* _textureAtlas = nullptr;
    ssize_t _atlasIndex = INDEX_NOT_INITIALIZED;
    Vec2 _offsetPosition;
    Rect _rect;
    QuadCommand _quadCommand;
    V3F_C4B_T2F_Quad _quad;
    // Made when the sprite joins a batch node.
    std::unique_ptr<Mat4> _transformToBatch;

    bool _rectRotated = false;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    Vec2 _unflippedOffsetPositionFromCenter;
};

} // namespace kaze
