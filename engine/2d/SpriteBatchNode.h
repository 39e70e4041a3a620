#pragma once

#include "2d/Node.h"
#include "2d/TextureProtocol.h"
#include "base/Types.h"
#include "renderer/BatchCommand.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace kaze {

class Sprite;
class Texture2D;
class TextureAtlas;

// Draws every sprite of its subtree with one command from one texture atlas. The sprites'
// quads sit in the atlas in drawing order (each sprite after its children of negative z and
// before the others); `descendants` lists the sprites in that order, so that a sprite's atlas
// index is its place in it.
class SpriteBatchNode : public Node, public TextureProtocol
{
public:
    static constexpr ssize_t DEFAULT_CAPACITY = 29;

    // Null when the texture is null.
    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = DEFAULT_CAPACITY);
    // Null when the image cannot be loaded.
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = DEFAULT_CAPACITY);

    // False for a null texture or an atlas that cannot be allocated. A capacity of 0 means
    // DEFAULT_CAPACITY.
    bool initWithTexture(Texture2D* texture, ssize_t capacity);
    bool initWithFile(const std::string& fileImage, ssize_t capacity);
    bool init() override;

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Batches the sprite and its subtree: their quads go at the end of the atlas.
    void appendChild(Sprite* sprite);
    // Takes the quads of the sprite and its subtree out of the atlas; the sprites become
    // self-rendered. Nothing for a sprite this node does not batch.
    void removeSpriteFromAtlas(Sprite* sprite);
    SpriteBatchNode* reorderBatch(bool reorder);
    // A quad without a child entry (tiles, letters) at the index.
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);
    // A child entry without a quad; the sprite's atlas index becomes z.
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* sprite, int z, int tag);
    // Gives the sprite (and its subtree) atlas indices from `index` on, in drawing order.
    void updateAtlasIndex(Sprite* sprite, ssize_t* index);
    void swap(ssize_t oldIndex, ssize_t newIndex);

    std::string getDescription() const override;
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    void addChildWithName(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    SpriteBatchNode() = default;
    ~SpriteBatchNode() override;

    void updateBlendFunc();
    // Grows the atlas by a third; false when it cannot.
    bool increaseAtlasCapacity();

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants;
};

} // namespace kaze
