/*
 * Exercises a SpriteBatchNode, which draws its sprite descendants from one texture atlas, one quad
 * per sprite. atlasOrder checks the invariant the tests lean on: each descendant's atlas index is
 * its place in getDescendants, and the atlas holds exactly that many quads. The tests add,
 * reorder, hide, transform and remove sprites, draw a frame so the batch visits and writes its
 * quads, and then read quads back by index through quadX. The pixel test draws the same scene
 * batched and self-rendered and requires identical bytes.
 */
#include "SpriteFixture.h"

#include "renderer/TextureAtlas.h"

#include <functional>
#include <vector>

using kaze::BlendFunc;
using kaze::Color4B;
using kaze::Rect;
using kaze::Sprite;
using kaze::SpriteBatchNode;
using kaze::Vec2;

namespace {

// The sprites in atlas order, checked against their own atlas indices.
std::vector<Sprite*> atlasOrder(SpriteBatchNode* batch)
{
    // EXPECT rather than ASSERT reports every mismatched index and still returns the list for
    // comparison.
    const std::vector<Sprite*>& descendants = batch->getDescendants();
    for (size_t i = 0; i < descendants.size(); ++i)
        EXPECT_EQ(descendants[i]->getAtlasIndex(), static_cast<ssize_t>(i));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), static_cast<ssize_t>(descendants.size()));
    return descendants;
}

// The quad's bottom-left x: each test sprite sits at its own x.
float quadX(SpriteBatchNode* batch, ssize_t index)
{
    // The raw quad array is indexed directly, so callers keep the index below getTotalQuads.
    return batch->getTextureAtlas()->getQuads()[index].bl.vertices.x;
}

} // namespace

class SpriteBatchTest : public SpriteTest
{
protected:
    SpriteBatchNode* batchOf(const char* file, ssize_t capacity = SpriteBatchNode::DEFAULT_CAPACITY)
    {
        SpriteBatchNode* batch = SpriteBatchNode::create(file, capacity);
        EXPECT_NE(batch, nullptr);
        return batch;
    }

    // A 4 x 4 sprite of the batch's texture with its lower-left corner at (x, 0).
    Sprite* spriteAt(SpriteBatchNode* batch, float x)
    {
        Sprite* sprite = Sprite::createWithTexture(batch->getTexture());
        // An anchor at the origin makes the quad's bottom-left corner equal to the position, which
        // is what quadX reads back.
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(Vec2(x, 0));
        return sprite;
    }
};

TEST_F(SpriteBatchTest, AMissingTextureGivesNoBatchNode)
{
    // Each of these gives no batch node: an unknown file, a null texture, and no texture cache to
    // load through. Restoring the cache makes the same file work.
    EXPECT_EQ(SpriteBatchNode::create("missing.png"), nullptr);
    EXPECT_EQ(SpriteBatchNode::createWithTexture(nullptr), nullptr);
    engine->textureCache = nullptr;
    EXPECT_EQ(SpriteBatchNode::create("four.png"), nullptr);
    engine->textureCache = cache;
    EXPECT_NE(SpriteBatchNode::create("four.png"), nullptr);
}

TEST_F(SpriteBatchTest, TheAtlasGrowsByAThirdAndKeepsItsQuads)
{
    // A requested capacity of 0 still yields an atlas of 29 quads.
    SpriteBatchNode* batch = batchOf("four.png", 0);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    // The capacities match (capacity + 1) * 4 / 3 in integer arithmetic: (29 + 1) * 4 / 3 = 40, 41
    // * 4 / 3 = 54, and 55 * 4 / 3 = 73.
    const ssize_t capacities[] = {29, 40, 54, 73};
    for (int i = 0; i < 73; ++i) {
        batch->addChild(spriteAt(batch, static_cast<float>(i)));
        const ssize_t capacity = batch->getTextureAtlas()->getCapacity();
        // Sprite i is the (i + 1)-th, so the 30th sprite, at i = 29, is the first that does not
        // fit in 29 and grows the atlas to 40.
        EXPECT_EQ(capacity, i < 29 ? capacities[0] : i < 40 ? capacities[1] : i < 54 ? capacities[2] : capacities[3]);
    }
    drawFrame(batch);
    atlasOrder(batch);
    // Sprite i was placed at x = i, so each quad still sitting at its own index shows that every
    // growth copied all quads in order.
    for (ssize_t i = 0; i < 73; ++i)
        ASSERT_FLOAT_EQ(quadX(batch, i), static_cast<float>(i));
}

TEST_F(SpriteBatchTest, AtlasOrderIsDrawingOrderAfterAVisit)
{
    SpriteBatchNode* batch = batchOf("four.png");
    Sprite* parent = spriteAt(batch, 10);
    Sprite* below = spriteAt(batch, 20);
    Sprite* above = spriteAt(batch, 30);
    // below and above are children of parent with z -1 and 1, so the visit must put below ahead of
    // its own parent.
    parent->addChildAtZ(below, -1);
    parent->addChildAtZ(above, 1);
    Sprite* last = spriteAt(batch, 40);
    batch->addChildAtZ(parent, 0);
    batch->addChildAtZ(last, 0);

    // Appended parent first, then its children in child-list order.
    EXPECT_EQ(atlasOrder(batch), (std::vector<Sprite*>{parent, below, above, last}));
    drawFrame(batch);
    // The visit sorts by z within each parent: below (-1) goes ahead of parent, above (1) after
    // it, and last follows the whole subtree.
    EXPECT_EQ(atlasOrder(batch), (std::vector<Sprite*>{below, parent, above, last}));
    // The quads moved with their sprites; children's quads are in the batch node's space.
    EXPECT_FLOAT_EQ(quadX(batch, 0), 30.0f);
    EXPECT_FLOAT_EQ(quadX(batch, 1), 10.0f);
    EXPECT_FLOAT_EQ(quadX(batch, 2), 40.0f);
    EXPECT_FLOAT_EQ(quadX(batch, 3), 40.0f);

    // Putting the last sprite below all others moves it to the front at the next visit; the
    // same z again marks nothing.
    batch->reorderChild(last, -5);
    drawFrame(batch);
    EXPECT_EQ(atlasOrder(batch), (std::vector<Sprite*>{last, below, parent, above}));
    batch->reorderChild(last, -5);
    drawFrame(batch);
    EXPECT_EQ(atlasOrder(batch), (std::vector<Sprite*>{last, below, parent, above}));

    // Removing a sprite takes its children's quads too and closes the gap.
    batch->removeChild(parent, true);
    EXPECT_EQ(atlasOrder(batch), (std::vector<Sprite*>{last}));
    EXPECT_EQ(parent->getBatchNode(), nullptr);
    EXPECT_EQ(below->getBatchNode(), nullptr);
    EXPECT_EQ(below->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
}

TEST_F(SpriteBatchTest, RemovingASpriteItDoesNotBatchChangesNothing)
{
    SpriteBatchNode* batch = batchOf("four.png");
    Sprite* a = spriteAt(batch, 10);
    Sprite* b = spriteAt(batch, 20);
    Sprite* c = spriteAt(batch, 30);
    batch->addChild(a);
    batch->addChild(b);
    batch->addChild(c);
    drawFrame(batch);
    // Retained so that a stays alive after the batch lets go of it, and can be removed again and
    // inspected below.
    a->retain();
    batch->removeChild(a, true);
    EXPECT_EQ(atlasOrder(batch), (std::vector<Sprite*>{b, c}));

    // Twice, never added, or batched elsewhere: each would take another sprite's quad.
    batch->removeChild(a, true);
    batch->removeSpriteFromAtlas(a);
    Sprite* stranger = spriteAt(batch, 50);
    batch->removeChild(stranger, true);
    batch->removeSpriteFromAtlas(stranger);
    SpriteBatchNode* other = batchOf("four.png");
    Sprite* elsewhere = spriteAt(other, 60);
    other->addChild(elsewhere);
    // elsewhere belongs to other, so asking this batch to remove it must touch neither atlas.
    batch->removeSpriteFromAtlas(elsewhere);
    // A null child is ignored as well.
    batch->removeChild(nullptr, true);

    EXPECT_EQ(atlasOrder(batch), (std::vector<Sprite*>{b, c}));
    // b and c keep their quads at 20 and 30, so none of the calls above shifted or cleared a quad.
    EXPECT_FLOAT_EQ(quadX(batch, 0), 20.0f);
    EXPECT_FLOAT_EQ(quadX(batch, 1), 30.0f);
    EXPECT_EQ(atlasOrder(other), (std::vector<Sprite*>{elsewhere}));
    EXPECT_EQ(elsewhere->getBatchNode(), other);

    // The removed sprite is self-rendered again, its quad back in its own space.
    EXPECT_EQ(a->getBatchNode(), nullptr);
    // With an anchor of zero and no batch, its own-space quad starts at 0, not at its position of
    // 10.
    EXPECT_FLOAT_EQ(a->getQuad().bl.vertices.x, 0.0f);
    a->release();

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_TRUE(atlasOrder(batch).empty());
    EXPECT_EQ(b->getBatchNode(), nullptr);
}

TEST_F(SpriteBatchTest, HiddenSpritesCollapseTheirQuadsAndTheirChildren)
{
    SpriteBatchNode* batch = batchOf("four.png");
    Sprite* parent = spriteAt(batch, 10);
    Sprite* child = spriteAt(batch, 5);
    parent->addChild(child);
    batch->addChild(parent);
    drawFrame(batch);
    // The child at x 5 inside the parent at x 10 lands at 15 in batch space.
    EXPECT_FLOAT_EQ(quadX(batch, 1), 15.0f);

    parent->setVisible(false);
    drawFrame(batch);
    // The top-right corner of both quads, the parent's and its child's, is moved to the origin.
    for (ssize_t i = 0; i < 2; ++i) {
        const kaze::V3F_C4B_T2F_Quad& q = batch->getTextureAtlas()->getQuads()[i];
        EXPECT_FLOAT_EQ(q.tr.vertices.x, 0.0f);
        EXPECT_FLOAT_EQ(q.tr.vertices.y, 0.0f);
    }
    parent->setVisible(true);
    // Showing the parent again restores the child's quad at 15.
    drawFrame(batch);
    EXPECT_FLOAT_EQ(quadX(batch, 1), 15.0f);
}

// A batched sprite's quad, and its child's, follow each change of its transform: after the
// change they are those of a sprite that had the same geometry from the start.
TEST_F(SpriteBatchTest, QuadsFollowEveryChangeOfTheTransform)
{
    using kaze::Mat4;
    using kaze::Vec3;
    // Each case names one setter and applies it to the top sprite.
    struct Case
    {
        const char* change;
        std::function<void(Sprite*)> apply;
    };
    Mat4 shear;
    shear.m[4] = 0.5f;
    const Case cases[] = {
        {"setPosition", [](Sprite* s) { s->setPosition(Vec2(30, 7)); }},
        {"setPositionXY", [](Sprite* s) { s->setPositionXY(31, 8); }},
        {"setPositionX", [](Sprite* s) { s->setPositionX(32); }},
        {"setPositionY", [](Sprite* s) { s->setPositionY(9); }},
        {"setPosition3D", [](Sprite* s) { s->setPosition3D(Vec3(33, 10, 2)); }},
        {"setPositionZ", [](Sprite* s) { s->setPositionZ(3); }},
        {"setScale", [](Sprite* s) { s->setScale(2); }},
        {"setScaleX", [](Sprite* s) { s->setScaleX(3); }},
        {"setScaleY", [](Sprite* s) { s->setScaleY(0.5f); }},
        {"setScaleXY", [](Sprite* s) { s->setScaleXY(2, 3); }},
        {"setRotation", [](Sprite* s) { s->setRotation(30); }},
        {"setRotationSkewX", [](Sprite* s) { s->setRotationSkewX(20); }},
        {"setRotationSkewY", [](Sprite* s) { s->setRotationSkewY(-20); }},
        {"setRotation3D", [](Sprite* s) { s->setRotation3D(Vec3(0, 0, 45)); }},
        {"setSkewX", [](Sprite* s) { s->setSkewX(15); }},
        {"setSkewY", [](Sprite* s) { s->setSkewY(10); }},
        {"setAnchorPoint", [](Sprite* s) { s->setAnchorPoint(Vec2(1, 1)); }},
        {"setContentSize", [](Sprite* s) { s->setContentSize(kaze::Size(8, 6)); }},
        {"setIgnoreAnchorPointForPosition", [](Sprite* s) { s->setIgnoreAnchorPointForPosition(true); }},
        {"setAdditionalTransform", [&shear](Sprite* s) { s->setAdditionalTransform(&shear); }},
        {"setVisible", [](Sprite* s) { s->setVisible(false); }},
    };
    // A 4 x 4 sprite at (10, 20) around its centre, with a child sprite at (2, 3) in it.
    auto build = [&](const std::function<void(Sprite*)>& change) {
        // Each build makes a fresh batch, so the cases share no sprites or quads.
        SpriteBatchNode* batch = batchOf("four.png");
        Sprite* sprite = Sprite::createWithTexture(batch->getTexture());
        sprite->setPosition(Vec2(10, 20));
        Sprite* child = Sprite::createWithTexture(batch->getTexture());
        child->setPosition(Vec2(2, 3));
        sprite->addChild(child);
        batch->addChild(sprite);
        // A change is applied before the first visit, which gives the geometry of a sprite that
        // had it from the start.
        if (change)
            change(sprite);
        drawFrame(batch);
        return batch;
    };
    // Flattens x, y and z of every corner of every quad in atlas order; with the sprite and its
    // child this is 2 * 4 * 3 = 24 floats.
    auto quads = [](SpriteBatchNode* batch) {
        const kaze::V3F_C4B_T2F_Quad* q = batch->getTextureAtlas()->getQuads();
        std::vector<float> corners;
        for (ssize_t i = 0; i < batch->getTextureAtlas()->getTotalQuads(); ++i) {
            for (const kaze::V3F_C4B_T2F* v : {&q[i].bl, &q[i].br, &q[i].tl, &q[i].tr})
                corners.insert(corners.end(), {v->vertices.x, v->vertices.y, v->vertices.z});
        }
        return corners;
    };
    const std::vector<float> unchanged = quads(build(nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        SpriteBatchNode* changedLater = build(nullptr);
        // The top sprite is the batch's first child and has already been drawn once, so the second
        // draw must redo both quads for the changed transform.
        c.apply(static_cast<Sprite*>(changedLater->getChildren().at(0)));
        drawFrame(changedLater);
        const std::vector<float> fromTheStart = quads(build(c.apply));
        ASSERT_EQ(fromTheStart.size(), 24u);
        // Guards against a case whose change does nothing, which would let the comparison below
        // pass trivially.
        EXPECT_NE(fromTheStart, unchanged) << "the change moves the quads";
        EXPECT_EQ(quads(changedLater), fromTheStart);
    }
}

TEST_F(SpriteBatchTest, ABatchDrawsPixelIdenticalToTheSameSpritesSelfRendered)
{
    // The frames "plain" and "turned" come from the plist written here, and the texture they name
    // is passed through sharp before any drawing.
    writePlist("sheet.plist", sheetPlist());
    kaze::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    kaze::Texture2D* sheet = cache->getTextureForKey("sheet.png");
    ASSERT_NE(sheet, nullptr);
    sharp(sheet);

    // The same scene twice: a row of frames, rotated, flipped, scaled, tinted, one with a child.
    auto build = [](kaze::Node* holder) {
        const char* names[] = {"plain", "turned", "plain", "turned"};
        for (int i = 0; i < 4; ++i) {
            Sprite* sprite = Sprite::createWithSpriteFrameName(names[i]);
            sprite->setPosition(Vec2(40.0f + 60.0f * static_cast<float>(i), 100));
            sprite->setScale(8.0f + static_cast<float>(i));
            sprite->setFlippedX(i >= 2);
            sprite->setRotation(i == 3 ? 90.0f : 0.0f);
            if (i == 1)
                sprite->setOpacity(128);
            holder->addChild(sprite);
        }
        Sprite* child = Sprite::createWithSpriteFrameName("turned");
        child->setPosition(Vec2(2, 6));
        // The child goes under the first sprite, so a batched sprite's child is covered as well.
        holder->getChildren().at(0)->addChild(child);
    };

    kaze::Node* plainRoot = kaze::Node::create();
    build(plainRoot);
    drawFrame(plainRoot);
    const std::vector<uint8_t> selfRendered = framePixels();
    // A pixel that must be red in the self-rendered frame keeps the comparison from passing on two
    // blank frames.
    EXPECT_EQ(pixel(40 - 12, 100 + 4), Color4B::RED);

    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet);
    build(batch);
    drawFrame(batch);
    // The batch draws everything, the child included, in one draw call.
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // Byte equality with no tolerance: batching must not change a single pixel.
    EXPECT_TRUE(framePixels() == selfRendered);
}

TEST_F(SpriteBatchTest, TheBlendFunctionFollowsTheTexture)
{
    SpriteBatchNode* batch = batchOf("four.png");
    // A premultiplied texture selects the premultiplied blend function; switching to a plain
    // texture switches it to the non-premultiplied one.
    ASSERT_TRUE(batch->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(batch->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    kaze::Texture2D* plain = solidTexture(Color4B::RED);
    batch->setTexture(plain);
    plain->release();
    EXPECT_EQ(batch->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);

    // An empty batch node queues nothing.
    drawFrame(batch);
    // With no descendants the draw queues nothing, so no batch is drawn.
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = -1>");
}
