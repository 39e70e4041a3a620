/*
 * Draws a subtree of sprites from one texture atlas with a single batch command. Only sprites are
 * accepted as children: adding one appends its quad and those of its sprite subtree at the end of
 * the atlas, and removing one takes them out and shifts later atlas indices down, so
 * `_descendants` and the atlas stay in step and a sprite's atlas index is its position in both.
 * Adding a child or changing a z order marks the node for reordering. The next visit sorts the
 * children and walks the tree in drawing order, swapping quads into place. draw then lets the
 * children rewrite their quads and queues the batch command with the node's transform.
 */
#include "2d/SpriteBatchNode.h"

#include "2d/Sprite.h"
#include "base/Formatter.h"
#include "base/Log.h"
#include "base/MatrixStacks.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

#include <algorithm>

namespace kaze {

// When init fails, the new node is released rather than autoreleased, so the caller gets null and
// nothing is leaked.
SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity)
{
    auto* batchNode = new SpriteBatchNode();
    if (!batchNode->initWithTexture(texture, capacity)) {
        batchNode->release();
        return nullptr;
    }
    batchNode->autorelease();
    return batchNode;
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity)
{
    auto* batchNode = new SpriteBatchNode();
    if (!batchNode->initWithFile(fileImage, capacity)) {
        batchNode->release();
        return nullptr;
    }
    batchNode->autorelease();
    return batchNode;
}

SpriteBatchNode::~SpriteBatchNode()
{
    // Sprites that outlive the batch node must not point into its atlas.
    for (Sprite* sprite : _descendants)
        sprite->setBatchNode(nullptr);
    // Releases the atlas that initWithTexture created.
    safeRelease(_textureAtlas);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    if (!texture) {
        log("SpriteBatchNode: no texture");
        return false;
    }
    // Negative capacities are also replaced, not only 0, so the atlas always starts with at least
    // DEFAULT_CAPACITY (29) slots.
    if (capacity <= 0)
        capacity = DEFAULT_CAPACITY;
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // A second init replaces the atlas of the first one instead of keeping both.
    safeRelease(_textureAtlas);
    _textureAtlas = new TextureAtlas();
    if (!_textureAtlas->initWithTexture(texture, capacity)) {
        safeRelease(_textureAtlas);
        return false;
    }
    updateBlendFunc();
    // Both lists are reserved to the atlas capacity, so batching up to that many sprites does not
    // reallocate them.
    _children.reserve(capacity);
    _descendants.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity)
{
    TextureCache* cache = engineTextureCache("SpriteBatchNode");
    if (!cache)
        return false;
    Texture2D* texture = cache->addImage(fileImage);
    // The null texture is still passed on, and initWithTexture then logs "no texture" and returns
    // false.
    if (!texture)
        log("SpriteBatchNode: could not load %s", fileImage.c_str());
    return initWithTexture(texture, capacity);
}

bool SpriteBatchNode::init()
{
    // An empty texture, autoreleased here, with capacity 0, which becomes DEFAULT_CAPACITY.
    auto* texture = new Texture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

Texture2D* SpriteBatchNode::getTexture() const
{
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture)
{
    if (!_textureAtlas)
        return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

// Only ever switches to non-premultiplied, when the texture is missing or lacks premultiplied
// alpha. Otherwise the current blend function is kept, including one set through setBlendFunc.
void SpriteBatchNode::updateBlendFunc()
{
    const Texture2D* texture = getTexture();
    if (!texture || !texture->hasPremultipliedAlpha())
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

std::string SpriteBatchNode::getDescription() const
{
    return formatString("<SpriteBatchNode | tag = %d>", _tag);
}

bool SpriteBatchNode::increaseAtlasCapacity()
{
    // Grows by a third, rounded down, after adding one. For example, 29 gives 30*4/3 = 40, and 0
    // gives 4/3 = 1, so the capacity grows by at least one slot.
    const ssize_t quantity = (_textureAtlas->getCapacity() + 1) * 4 / 3;
    if (!_textureAtlas->resizeCapacity(quantity)) {
        log("SpriteBatchNode: could not grow the atlas to %zd quads", quantity);
        return false;
    }
    // A failed resize leaves the atlas empty; a good one keeps every quad in place.
    return true;
}

// ---- Children -------------------------------------------------------------------------------

namespace {

// Children are checked at run time; anything that is not a sprite is logged and refused.
Sprite* spriteChild(Node* child)
{
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite)
        log("SpriteBatchNode: only sprites can be its children");
    return sprite;
}

} // namespace

void SpriteBatchNode::addChildWithTag(Node* child, int localZOrder, int tag)
{
    // Null and non-sprite children are ignored. The node tree gets the child first, then the atlas
    // gets its quads.
    Sprite* sprite = child ? spriteChild(child) : nullptr;
    if (!sprite)
        return;
    Node::addChildWithTag(child, localZOrder, tag);
    appendChild(sprite);
}

void SpriteBatchNode::addChildWithName(Node* child, int localZOrder, const std::string& name)
{
    Sprite* sprite = child ? spriteChild(child) : nullptr;
    if (!sprite)
        return;
    Node::addChildWithName(child, localZOrder, name);
    appendChild(sprite);
}

void SpriteBatchNode::appendChild(Sprite* sprite)
{
    // New quads go at the end regardless of z order, so the next sortAllChildren has to move them
    // to their drawing position.
    _reorderChildDirty = true;
    // When the atlas is full and cannot grow, the sprite stays a child of the node but gets no
    // batch node and no quad.
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity() && !increaseAtlasCapacity())
        return;
    sprite->setBatchNode(this);
    // Dirty makes the sprite recompute the copied quad in this node's space on its next
    // updateTransform.
    sprite->setDirty(true);

    _descendants.push_back(sprite);
    // The sprite's index is its position at the end of the list. For example, a third sprite gets
    // index 2, which is also where insertQuad puts its quad.
    const auto index = static_cast<ssize_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    const V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);

    // Sprite children of the sprite follow it in the atlas, recursively. Non-sprite children get
    // no quad.
    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            appendChild(childSprite);
    }
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite)
{
    // Only the sprites batched here have quads here; anything else (a sprite removed before,
    // one of another batch node) would take some other sprite's quad with it.
    if (!sprite || sprite->getBatchNode() != this)
        return;

    // The stored index is tried first; the linear search is used only when the sprite is not at
    // that position.
    const ssize_t index = sprite->getAtlasIndex();
    auto position = _descendants.end();
    if (index >= 0 && static_cast<size_t>(index) < _descendants.size() && _descendants[index] == sprite)
        position = _descendants.begin() + index;
    else
        position = std::find(_descendants.begin(), _descendants.end(), sprite);

    if (position != _descendants.end()) {
        _textureAtlas->removeQuadAtIndex(position - _descendants.begin());
        // Keeps each index equal to its position. For example, removing index 2 of 5 moves the
        // sprites at 3 and 4 to 2 and 3.
        for (auto later = position + 1; later != _descendants.end(); ++later)
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        _descendants.erase(position);
    } else if (index >= 0 && index < _textureAtlas->getTotalQuads()) {
        // A quad without a child entry.
        _textureAtlas->removeQuadAtIndex(index);
    }
    // The sprite is detached before its children are handled; their own check compares their batch
    // node with this node, not the parent's.
    sprite->setBatchNode(nullptr);

    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            removeSpriteFromAtlas(childSprite);
    }
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup)
{
    // Nodes that are not direct children are ignored, so the atlas is never touched for them.
    if (!child || child->getParent() != this)
        return;
    // The quads leave the atlas while the child is still attached to this node.
    if (auto* sprite = dynamic_cast<Sprite*>(child))
        removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // Every descendant is detached before the nodes are removed, then both the list and the atlas
    // are emptied together.
    for (Sprite* sprite : _descendants)
        sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    _textureAtlas->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder)
{
    // An unchanged z order returns early, so no reordering is scheduled.
    if (!child || child->getParent() != this || localZOrder == child->getLocalZOrder())
        return;
    Node::reorderChild(child, localZOrder);
}

SpriteBatchNode* SpriteBatchNode::reorderBatch(bool reorder)
{
    // Returns this node so calls can be chained. Passing false suppresses the index walk in
    // sortAllChildren.
    _reorderChildDirty = reorder;
    return this;
}

void SpriteBatchNode::sortAllChildren()
{
    // All reordering work, including the walk over the whole subtree, runs only after something
    // set the dirty flag.
    if (!_reorderChildDirty)
        return;
    Node::sortAllChildren();
    if (!_children.empty()) {
        for (Node* child : _children)
            child->sortAllChildren();
        // Indices are handed out from 0 in drawing order over all direct children, so after the
        // walk every visited sprite's index equals its drawing position.
        ssize_t index = 0;
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child))
                updateAtlasIndex(sprite, &index);
        }
    }
    _reorderChildDirty = false;
}

void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, ssize_t* index)
{
    // Gives the sprite the next free index and moves its quad there from its old slot.
    // orderOfArrival is reset to 0.
    auto place = [this, index](Sprite* s) {
        const ssize_t old = s->getAtlasIndex();
        s->setAtlasIndex(*index);
        s->setOrderOfArrival(0);
        if (old != *index)
            swap(old, *index);
        ++*index;
    };

    const Vector<Node*>& children = sprite->getChildren();
    if (children.empty()) {
        place(sprite);
        return;
    }
    bool placed = false;
    // A first child with z >= 0 means no child is drawn below the sprite, so the sprite takes its
    // index before any child.
    if (children.at(0)->getLocalZOrder() >= 0) {
        place(sprite);
        placed = true;
    }
    // Children with negative z get indices before the sprite. For example, with children A (z -1)
    // and B (z 1) of sprite S, starting at 0, A gets 0, S gets 1 and B gets 2.
    for (Node* child : children) {
        auto* childSprite = dynamic_cast<Sprite*>(child);
        if (!childSprite)
            continue;
        if (!placed && childSprite->getLocalZOrder() >= 0) {
            place(sprite);
            placed = true;
        }
        updateAtlasIndex(childSprite, index);
    }
    // When every child has negative z, the sprite is placed after all of them.
    if (!placed)
        place(sprite);
}

void SpriteBatchNode::swap(ssize_t oldIndex, ssize_t newIndex)
{
    const auto count = static_cast<ssize_t>(_descendants.size());
    // Out-of-range indices leave everything unchanged.
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count
        || oldIndex >= _textureAtlas->getTotalQuads() || newIndex >= _textureAtlas->getTotalQuads())
        return;
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    // The caller has already given the moving sprite newIndex. The sprite displaced from newIndex
    // takes oldIndex, so both indices match their new positions after the list entries are
    // exchanged.
    _descendants[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[static_cast<size_t>(oldIndex)], _descendants[static_cast<size_t>(newIndex)]);
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index)
{
    if (!sprite || index < 0)
        return;
    // Grows until the index fits within the capacity and a free slot exists. If growth fails, it
    // returns without inserting.
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        if (!increaseAtlasCapacity())
            return;
    }
    // The sprite gets no entry in `_descendants`. removeSpriteFromAtlas later finds it by its
    // index alone.
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    const V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);
    sprite->setDirty(true);
    // Rewrites the copied quad in batch space immediately, rather than on the next draw.
    sprite->updateTransform();
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* sprite, int z, int tag)
{
    if (!sprite)
        return this;
    // The z value doubles as the atlas index.
    sprite->setAtlasIndex(z);
    // Inserting before the first entry with an index >= z keeps the list ordered by index.
    auto position = std::find_if(_descendants.begin(), _descendants.end(),
                                 [z](const Sprite* s) { return s->getAtlasIndex() >= z; });
    _descendants.insert(position, sprite);
    // Uses Node's add, not this class's override, so no quad is appended.
    Node::addChildWithTag(sprite, z, tag);
    // Clears the reorder flag that adding a child may have set, so sortAllChildren does not
    // re-index these sprites.
    reorderBatch(false);
    return this;
}

// ---- Drawing --------------------------------------------------------------------------------

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A hidden batch node skips sorting and drawing for its whole subtree.
    if (!_visible)
        return;
    // Sorting first makes the atlas order match the z order before the quads are drawn.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The scope object keeps the model-view push in place while draw runs.
    const MatrixStackScope modelView = pushModelView();
    draw(renderer, _modelViewTransform, flags);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    // Without a renderer, or with no quads, no command is queued.
    if (!renderer || _textureAtlas->getTotalQuads() == 0)
        return;
    // The children's updateTransform calls rewrite changed quads in the atlas before it is drawn.
    for (Node* child : _children)
        child->updateTransform();
    // The command is a member, so its address stays valid after draw returns.
    _batchCommand.init(_globalZOrder, _glProgramState ? _glProgramState->getGLProgram() : nullptr, _blendFunc,
                       _textureAtlas, transform);
    renderer->addCommand(&_batchCommand);
}

} // namespace kaze
