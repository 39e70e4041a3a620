/*
 * Tests Sprite nodes on the SpriteTest fixture. It covers creation with and without textures, the
 * geometry and texture coordinates of a sprite's quad under trimming, rotation and flips, and how
 * colour and opacity reach the vertices. It also covers culling, batching of sprites that share a
 * texture, and the FlipX action. Geometry is checked directly on getQuad. Pixels are checked by
 * drawing through drawFrame and reading back with pixel or framePixels, so results depend on the
 * headless GL context the fixture sets up.
 */
#include "SpriteFixture.h"
#include "2d/ActionInstant.h"

#include <array>

using kaze::BlendFunc;
using kaze::Color3B;
using kaze::Color4B;
using kaze::Rect;
using kaze::Size;
using kaze::Sprite;
using kaze::SpriteFrame;
using kaze::SpriteFrameCache;
using kaze::Tex2F;
using kaze::Vec2;
using kaze::Vec3;

namespace {

void expectVertex(const kaze::V3F_C4B_T2F& vertex, float x, float y)
{
    // EXPECT_FLOAT_EQ allows a few units in the last place, so computed fractions such as 10/16
    // compare equal.
    EXPECT_FLOAT_EQ(vertex.vertices.x, x);
    EXPECT_FLOAT_EQ(vertex.vertices.y, y);
}

void expectTexCoord(const kaze::V3F_C4B_T2F& vertex, float u, float v)
{
    EXPECT_FLOAT_EQ(vertex.texCoords.u, u);
    EXPECT_FLOAT_EQ(vertex.texCoords.v, v);
}

} // namespace

using SpriteNodeTest = SpriteTest;

TEST_F(SpriteNodeTest, SpritesWithoutATextureShareOneWhiteTexture)
{
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    kaze::Texture2D* white = sprite->getTexture();
    ASSERT_NE(white, nullptr);
    // The shared white texture lives in the texture cache under WHITE_TEXTURE_KEY, and a second
    // sprite gets the same pointer.
    EXPECT_EQ(white, cache->getTextureForKey(Sprite::WHITE_TEXTURE_KEY));
    EXPECT_EQ(white->getPixelsWide(), 2);
    EXPECT_TRUE(sprite->getContentSize().equals(Size::ZERO));
    EXPECT_TRUE(sprite->getAnchorPoint().equals(Vec2(0.5f, 0.5f)));
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(Sprite::create()->getTexture(), white);

    // A sprite of a plain rectangle in its colour.
    sprite->setTextureRect(Rect(0, 0, 20, 10));
    sprite->setColor(Color3B(0, 255, 0));
    sprite->setPosition(Vec2(50, 50));
    drawFrame(sprite);
    EXPECT_EQ(pixel(50, 50), Color4B::GREEN);
    EXPECT_EQ(pixel(50, 57), Color4B::BLACK);

    // Without a texture cache there is no white texture to share: the sprite still makes.
    engine->textureCache = nullptr;
    EXPECT_NE(Sprite::create(), nullptr);
    engine->textureCache = cache;
}

TEST_F(SpriteNodeTest, ImagesThatCannotLoadGiveNoSprite)
{
    EXPECT_EQ(Sprite::createWithFile("missing.png"), nullptr);
    EXPECT_EQ(Sprite::createWithFileRect("missing.png", Rect(0, 0, 1, 1)), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);

    Sprite* sprite = Sprite::createWithFile("four.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(Size(4, 4)));
    // A file that does not load leaves the white texture and shows nothing.
    sprite->setTextureWithFile("missing.png");
    EXPECT_EQ(sprite->getTexture(), cache->getTextureForKey(Sprite::WHITE_TEXTURE_KEY));
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect::ZERO));
    EXPECT_TRUE(sprite->getContentSize().equals(Size::ZERO));
    // Loading a good file afterwards brings back the full 4 x 4 rect.
    sprite->setTextureWithFile("four.png");
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect(0, 0, 4, 4)));
}

TEST_F(SpriteNodeTest, TrimmedFramesSitAtTheirOffsetAndFlipsMirrorIt)
{
    kaze::Texture2D* texture = solidTexture(Color4B::RED);
    // Rect 10 x 10 in an untrimmed 20 x 20, centre offset (2, -3).
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 10, 10), false, Vec2(2, -3), Size(20, 20));
    texture->release();
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    // The content size is the untrimmed 20 x 20, not the 10 x 10 rect.
    EXPECT_TRUE(sprite->getContentSize().equals(Size(20, 20)));
    // The offset position is half the trim plus the frame offset: x = (20 - 10) / 2 + 2 = 7 and y
    // = (20 - 10) / 2 - 3 = 2. The quad spans from there by the rect's 10 x 10.
    EXPECT_TRUE(sprite->getOffsetPosition().equals(Vec2(7, 2)));
    const kaze::V3F_C4B_T2F_Quad& q = sprite->getQuad();
    expectVertex(q.bl, 7, 2);
    expectVertex(q.br, 17, 2);
    expectVertex(q.tl, 7, 12);
    expectVertex(q.tr, 17, 12);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));

    const struct
    {
        bool x, y;
        Vec2 offset;
    } flips[] = {{true, false, Vec2(3, 2)}, {false, true, Vec2(7, 8)}, {true, true, Vec2(3, 8)}, {false, false, Vec2(7, 2)}};
    for (const auto& f : flips) {
        SCOPED_TRACE(testing::Message() << "flipped " << f.x << f.y);
        sprite->setFlippedX(f.x);
        sprite->setFlippedY(f.y);
        EXPECT_TRUE(sprite->getOffsetPosition().equals(f.offset));
        expectVertex(sprite->getQuad().bl, f.offset.x, f.offset.y);
        // Flipping is done in the quad, not by a negative scale.
        EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.0f);
        EXPECT_TRUE(sprite->getContentSize().equals(Size(20, 20)));
    }

    // The frame read back from the sprite is the one it shows, in pixels.
    engine->contentScaleFactor = 2.0f;
    SpriteFrame* shown = sprite->getSpriteFrame();
    EXPECT_TRUE(shown->getRectInPixels().equals(Rect(0, 0, 20, 20)));
    EXPECT_TRUE(shown->getOriginalSizeInPixels().equals(Size(40, 40)));
    EXPECT_TRUE(shown->getOffsetInPixels().equals(Vec2(4, -6)));
}

TEST_F(SpriteNodeTest, TextureCoordinatesFollowRotationAndFlips)
{
    // A 16 x 8 texture: u steps of 1/16, v steps of 1/8.
    kaze::Texture2D* texture = cache->addImage("sheet.png");
    ASSERT_NE(texture, nullptr);
    // l is u = 0.5 at column 8. v0 is v = 0 at the texture's top row; bottom corners take the
    // larger v.
    const float l = 8.0f / 16, v0 = 0.0f;
    const struct
    {
        bool rotated, flipX, flipY;
        // bottom-left, bottom-right, top-left, top-right
        std::array<Tex2F, 4> uv;
    } cases[] = {
        // Rect (8, 0, 4, 2) unrotated: u 8/16..12/16, v 0..2/8.
        {false, false, false, {{{l, 0.25f}, {0.75f, 0.25f}, {l, v0}, {0.75f, v0}}}},
        {false, true, false, {{{0.75f, 0.25f}, {l, 0.25f}, {0.75f, v0}, {l, v0}}}},
        {false, false, true, {{{l, v0}, {0.75f, v0}, {l, 0.25f}, {0.75f, 0.25f}}}},
        // Rotated, stored 2 wide and 4 high: u 8/16..10/16, v 0..4/8.
        {true, false, false, {{{l, v0}, {l, 0.5f}, {0.625f, v0}, {0.625f, 0.5f}}}},
        // A horizontal flip of a rotated rect swaps top and bottom, not left and right.
        {true, true, false, {{{l, 0.5f}, {l, v0}, {0.625f, 0.5f}, {0.625f, v0}}}},
        {true, false, true, {{{0.625f, v0}, {0.625f, 0.5f}, {l, v0}, {l, 0.5f}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotated " << c.rotated << " flips " << c.flipX << c.flipY);
        // Each case makes a fresh sprite so no flip state carries over from the previous one.
        Sprite* sprite = Sprite::createWithTextureRect(texture, Rect(8, 0, 4, 2), c.rotated);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        const kaze::V3F_C4B_T2F_Quad& q = sprite->getQuad();
        expectTexCoord(q.bl, c.uv[0].u, c.uv[0].v);
        expectTexCoord(q.br, c.uv[1].u, c.uv[1].v);
        expectTexCoord(q.tl, c.uv[2].u, c.uv[2].v);
        expectTexCoord(q.tr, c.uv[3].u, c.uv[3].v);
    }
}

TEST_F(SpriteNodeTest, DrawnSpritesShowTheirImageFlipped)
{
    Sprite* sprite = Sprite::createWithFile("four.png");
    ASSERT_NE(sprite, nullptr);
    sharp(sprite->getTexture());
    // Each texel 10 x 10 pixels, the sprite's lower-left corner at (100, 100).
    sprite->setScale(10.0f);
    sprite->setPosition(Vec2(120, 120));

    const struct
    {
        bool x, y;
        // top-left, top-right, bottom-left, bottom-right quarters on screen
        std::array<Color4B, 4> quarters;
    } cases[] = {
        {false, false, {Color4B::RED, Color4B::GREEN, Color4B::BLUE, Color4B::WHITE}},
        {true, false, {Color4B::GREEN, Color4B::RED, Color4B::WHITE, Color4B::BLUE}},
        {false, true, {Color4B::BLUE, Color4B::WHITE, Color4B::RED, Color4B::GREEN}},
        {true, true, {Color4B::WHITE, Color4B::BLUE, Color4B::GREEN, Color4B::RED}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipped " << c.x << c.y);
        sprite->setFlippedX(c.x);
        sprite->setFlippedY(c.y);
        drawFrame(sprite);
        EXPECT_EQ(pixel(105, 135), c.quarters[0]);
        EXPECT_EQ(pixel(135, 135), c.quarters[1]);
        EXPECT_EQ(pixel(105, 105), c.quarters[2]);
        EXPECT_EQ(pixel(135, 105), c.quarters[3]);
        // x = 95 and x = 145 lie just outside the sprite and must stay black in every flip.
        EXPECT_EQ(pixel(95, 105), Color4B::BLACK);
        EXPECT_EQ(pixel(145, 135), Color4B::BLACK);
    }
}

TEST_F(SpriteNodeTest, RotatedFramesDrawPixelIdenticalToUnrotatedOnes)
{
    // "turned" is stored rotated in sheet.png, yet it must draw exactly like "plain".
    writePlist("sheet.plist", sheetPlist());
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist");
    Sprite* plain = Sprite::createWithSpriteFrameName("plain");
    Sprite* turned = Sprite::createWithSpriteFrameName("turned");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(turned, nullptr);
    sharp(plain->getTexture());
    // The rotated frame's content size is the picture's 4 x 2, not its stored 2 x 4.
    EXPECT_TRUE(turned->getContentSize().equals(Size(4, 2)));

    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "as stored");
        std::vector<uint8_t> frames[2];
        Sprite* sprites[2] = {plain, turned};
        for (int i = 0; i < 2; ++i) {
            sprites[i]->setFlippedX(flipped);
            sprites[i]->setScale(10.0f);
            sprites[i]->setPosition(Vec2(100, 100));
            drawFrame(sprites[i]);
            // Both drawings are captured whole so the comparison covers every pixel, not just
            // sampled points.
            frames[i] = framePixels();
        }
        EXPECT_TRUE(frames[0] == frames[1]);
        // And it is the picture: red top-left, white bottom-right (mirrored when flipped).
        EXPECT_EQ(pixel(85, 105), flipped ? Color4B::GREEN : Color4B::RED);
        EXPECT_EQ(pixel(115, 95), flipped ? Color4B::BLUE : Color4B::WHITE);
    }
}

TEST_F(SpriteNodeTest, ColourAndOpacityReachTheVertices)
{
    Sprite* sprite = Sprite::createWithFile("four.png");
    ASSERT_NE(sprite, nullptr);
    // PNGs with alpha are premultiplied on loading.
    ASSERT_TRUE(sprite->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(sprite->isOpacityModifyRGB());
    sprite->setColor(Color3B(200, 200, 200));
    sprite->setOpacity(128);
    // The colour is scaled by opacity: 200 x 128 / 255 is about 100.4, which gives 100, with alpha
    // 128.
    EXPECT_EQ(sprite->getQuad().tl.colors, Color4B(100, 100, 100, 128));
    sprite->setOpacityModifyRGB(false);
    EXPECT_EQ(sprite->getQuad().br.colors, Color4B(200, 200, 200, 128));

    // A texture without premultiplied alpha switches the blend function and the colours.
    kaze::Texture2D* plain = solidTexture(Color4B::RED);
    // Turned back on before the texture swap, so the 200 values at the end come from setTexture,
    // not from this setting.
    sprite->setOpacityModifyRGB(true);
    sprite->setTexture(plain);
    plain->release();
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(sprite->getQuad().bl.colors, Color4B(200, 200, 200, 128));
}

TEST_F(SpriteNodeTest, OffScreenSpritesAreCulledOnlyWhenTheirTransformChanged)
{
    Sprite* sprite = Sprite::createWithFile("four.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(Vec2(-100, -100));
    // A fresh sprite drawn without a transform change queues its command.
    sprite->draw(renderer.get(), sprite->getNodeToParentTransform(), 0);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // A dirty transform makes the sprite test its bounds. At (-100, -100) it is off screen and
    // nothing is drawn.
    sprite->draw(renderer.get(), sprite->getNodeToParentTransform(), kaze::Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
    EXPECT_FALSE(sprite->isInsideBounds());
    // Without a new transform change, the stored outside result is reused and the sprite stays
    // culled.
    sprite->draw(renderer.get(), sprite->getNodeToParentTransform(), 0);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 0);
}

TEST_F(SpriteNodeTest, SpritesOfOneTextureDrawInOneCall)
{
    kaze::Node* root = kaze::Node::create();
    for (int i = 0; i < 20; ++i) {
        // All twenty come from the one cached four.png texture, so the renderer can join them into
        // a single batch.
        Sprite* sprite = Sprite::createWithFile("four.png");
        sprite->setPosition(Vec2(10.0f + 10.0f * static_cast<float>(i), 10));
        root->addChild(sprite);
    }
    drawFrame(root);
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // Six vertices per sprite: two triangles for each quad.
    EXPECT_EQ(renderer->getDrawnVertices(), 20 * 6);
    EXPECT_EQ(root->getChildren().at(0)->getDescription().rfind("<Sprite | Tag = -1, TextureID = ", 0), 0u);
}

TEST_F(SpriteNodeTest, FlipActionsMirrorTheTargetSpriteAndTheirReverseUndoesIt)
{
    kaze::Texture2D* texture = cache->addImage("sheet.png");
    ASSERT_NE(texture, nullptr);
    // The unrotated rect (8, 0, 4, 2) has its bottom-left u at 0.5; flipping moves it to 0.75, as
    // in the texture-coordinate table.
    Sprite* sprite = Sprite::createWithTextureRect(texture, Rect(8, 0, 4, 2), false);
    const auto apply = [](kaze::FlipX* action, kaze::Node* target) {
        action->startWithTarget(target);
        // update(1.0f) completes the instant action on the target set just before.
        action->update(1.0f);
    };

    kaze::FlipX* flip = kaze::FlipX::create(true);
    apply(flip, sprite);
    EXPECT_TRUE(sprite->isFlippedX());
    expectTexCoord(sprite->getQuad().bl, 0.75f, 0.25f);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.0f);

    // The reverse of FlipX(true) unflips the sprite. A clone repeats the original flip.
    apply(flip->reverse(), sprite);
    EXPECT_FALSE(sprite->isFlippedX());
    expectTexCoord(sprite->getQuad().bl, 0.5f, 0.25f);
    apply(flip->clone(), sprite);
    EXPECT_TRUE(sprite->isFlippedX());

    // A node that is not a sprite has nothing to mirror and is left alone.
    kaze::Node* node = kaze::Node::create();
    // The same action object is applied to a plain node. Its scaleX stays 1, so the flip never
    // falls back to negative scaling.
    apply(flip, node);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
}
