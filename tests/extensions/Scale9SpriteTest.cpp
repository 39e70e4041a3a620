/*
 * Tests the nine-slice sprite: how a 30 x 30 image is cut into nine blocks, how those blocks are
 * placed and scaled to fill a preferred size, and how they look when drawn. Further tests cover
 * moving the cut with insets, loading from a rotated sheet frame, and behaving as an empty node
 * when no image loads. fromFile builds the sprites and expectSlice checks one slice at a time.
 * Drawing, pixel reads, texture writes and the texture cache come from the SpriteTest fixture.
 */
#include "2d/SpriteFixture.h"

#include "extensions/Scale9Sprite.h"

using kaze::Color4B;
using kaze::Rect;
using kaze::Size;
using kaze::Sprite;
using kaze::Vec2;
using kaze::extension::Scale9Sprite;
using spritefixtures::nineBlockColour;

namespace {

// A failed init is recorded as a test failure, but the sprite is still returned so the caller's
// later checks report as well.
Scale9Sprite* fromFile(const std::string& file, const Rect& insets = Rect::ZERO)
{
    Scale9Sprite* sprite = Scale9Sprite::create();
    EXPECT_TRUE(sprite->initWithFileInsets(insets, file));
    return sprite;
}

void expectSlice(const Sprite* slice, Rect textureRect, Vec2 position, float scaleX, float scaleY)
{
    // ASSERT only leaves this helper, so the calling test goes on after a null slice.
    ASSERT_NE(slice, nullptr);
    EXPECT_TRUE(slice->getTextureRect().equals(textureRect))
        << slice->getTextureRect().origin.x << "," << slice->getTextureRect().origin.y << " "
        << slice->getTextureRect().size.width << "x" << slice->getTextureRect().size.height;
    EXPECT_TRUE(slice->getPosition().equals(position)) << slice->getPosition().x << "," << slice->getPosition().y;
    EXPECT_FLOAT_EQ(slice->getScaleX(), scaleX);
    EXPECT_FLOAT_EQ(slice->getScaleY(), scaleY);
}

} // namespace

using Scale9SpriteTest = SpriteTest;

TEST_F(Scale9SpriteTest, ZeroInsetsCutThirdsThatStretchAroundFixedCorners)
{
    Scale9Sprite* nine = fromFile("nine.png");
    EXPECT_TRUE(nine->getContentSize().equals(Size(30, 30)));
    EXPECT_TRUE(nine->getOriginalSize().equals(Size(30, 30)));
    nine->setPreferredSize(Size(100, 50));
    drawFrame(nine);

    // Rows of the texture from the top; positions from the bottom-left.
    expectSlice(nine->getTopLeft(), Rect(0, 0, 10, 10), Vec2(0, 40), 1, 1);
    // Middle pieces stretch over what the corners leave: (100 - 10 - 10) / 10 = 8 across, and (50
    // - 20) / 10 = 3 down. The right column starts at 100 - 10 = 90, and the top row starts at 50
    // - 10 = 40.
    expectSlice(nine->getTop(), Rect(10, 0, 10, 10), Vec2(10, 40), 8, 1);
    expectSlice(nine->getTopRight(), Rect(20, 0, 10, 10), Vec2(90, 40), 1, 1);
    expectSlice(nine->getLeft(), Rect(0, 10, 10, 10), Vec2(0, 10), 1, 3);
    expectSlice(nine->getCentre(), Rect(10, 10, 10, 10), Vec2(10, 10), 8, 3);
    expectSlice(nine->getRight(), Rect(20, 10, 10, 10), Vec2(90, 10), 1, 3);
    expectSlice(nine->getBottomLeft(), Rect(0, 20, 10, 10), Vec2(0, 0), 1, 1);
    expectSlice(nine->getBottom(), Rect(10, 20, 10, 10), Vec2(10, 0), 8, 1);
    expectSlice(nine->getBottomRight(), Rect(20, 20, 10, 10), Vec2(90, 0), 1, 1);

    // Smaller than its two corners: the centre mirrors, nothing clamps.
    nine->setContentSize(Size(10, 10));
    drawFrame(nine);
    // 10 - 20 = -10 points for the middle, over a 10-point block, gives a scale of -1.
    EXPECT_FLOAT_EQ(nine->getCentre()->getScaleX(), -1.0f);
}

TEST_F(Scale9SpriteTest, DrawnSlicesShowTheirBlocksStretched)
{
    Scale9Sprite* nine = fromFile("nine.png");
    sharp(nine->getCentre()->getTexture());
    nine->setAnchorPoint(Vec2::ZERO);
    nine->setPosition(Vec2(50, 50));
    nine->setPreferredSize(Size(100, 50));
    drawFrame(nine);

    // Sample the middle of each region: corners 10 x 10, edges and centre stretched.
    const int xs[] = {55, 100, 145};
    // With the anchor at zero and the position at (50, 50), the columns span 50-60, 60-140 and
    // 140-150, so their middles are 55, 100 and 145. The rows work the same way from the bottom,
    // giving 55, 75 and 95.
    const int ys[] = {95, 75, 55}; // top row first
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(testing::Message() << "column " << column << " row " << row);
            EXPECT_EQ(pixel(xs[column], ys[row]), nineBlockColour(column, row));
        }
    // The corners keep their 10 pixels: one pixel further in is the edge's colour.
    EXPECT_EQ(pixel(59, 95), nineBlockColour(0, 0));
    // Pixel 59 is the corner's last column; 60 is the first pixel of the stretched edge.
    EXPECT_EQ(pixel(60, 95), nineBlockColour(1, 0));
    // 49 and 150 lie just outside the 50..149 span, so only the cleared background shows there.
    EXPECT_EQ(pixel(49, 75), Color4B::BLACK);
    EXPECT_EQ(pixel(150, 75), Color4B::BLACK);
}

TEST_F(Scale9SpriteTest, InsetsChooseTheCentreAndKeepTheSize)
{
    // Left 5, top 5, centre 20 x 20: the right and bottom borders are 5 wide.
    Scale9Sprite* nine = fromFile("nine.png", Rect(5, 5, 20, 20));
    // The right and bottom borders are 30 - 5 - 20 = 5.
    EXPECT_TRUE(nine->getCapInsets().equals(Rect(5, 5, 20, 20)));
    EXPECT_TRUE(nine->getTopLeft()->getContentSize().equals(Size(5, 5)));
    EXPECT_TRUE(nine->getBottomRight()->getContentSize().equals(Size(5, 5)));
    EXPECT_TRUE(nine->getCentre()->getTextureRect().equals(Rect(5, 5, 20, 20)));

    nine->setPreferredSize(Size(60, 40));
    // The new cut leaves a bottom-right corner of 30 - 2 - 10 = 18 by 30 - 3 - 10 = 17, while the
    // preferred 60 x 40 stays.
    nine->setCapInsets(Rect(2, 3, 10, 10));
    EXPECT_TRUE(nine->getContentSize().equals(Size(60, 40)));
    EXPECT_TRUE(nine->getTopLeft()->getContentSize().equals(Size(2, 3)));
    EXPECT_TRUE(nine->getBottomRight()->getContentSize().equals(Size(18, 17)));

    // The inset setters build the insets from the source rectangle; all zero is thirds again.
    nine->setInsetLeft(4);
    // With only the left inset set, the rectangle is x 4, y 0, width 30 - 4 = 26 and full height
    // 30.
    EXPECT_TRUE(nine->getCapInsets().equals(Rect(4, 0, 26, 30)));
    nine->setInsetLeft(0);
    EXPECT_TRUE(nine->getCapInsets().equals(Rect::ZERO));
    EXPECT_TRUE(nine->getCentre()->getTextureRect().equals(Rect(10, 10, 10, 10)));
    EXPECT_TRUE(nine->getContentSize().equals(Size(60, 40)));

    // Colour and opacity cascade to the slices, and survive a new cut.
    nine->setOpacity(100);
    // This recut builds new slices, so the check shows the opacity reaches them too.
    nine->setInsetTop(6);
    EXPECT_EQ(nine->getCentre()->getDisplayedOpacity(), 100);
}

TEST_F(Scale9SpriteTest, RotatedFramesGiveUprightSlices)
{
    // The 30 x 30 nine-block picture also stored turned a quarter clockwise in a sheet.
    std::vector<Color4B> blocks = spritefixtures::nineBlocks();
    std::vector<Color4B> turned(30 * 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            turned[static_cast<size_t>(y * 30 + x)] = blocks[static_cast<size_t>((29 - x) * 30 + y)];
    write("turned.png", spritefixtures::png(30, 30, turned));
    kaze::Texture2D* texture = cache->addImage("turned.png");
    ASSERT_NE(texture, nullptr);
    sharp(texture);
    // The frame is marked as rotated, and the same nine colours must appear in the same places as
    // in the upright drawing.
    kaze::SpriteFrame* frame =
        kaze::SpriteFrame::createWithTexture(texture, Rect(0, 0, 30, 30), true, Vec2::ZERO, Size(30, 30));

    Scale9Sprite* nine = Scale9Sprite::create();
    ASSERT_TRUE(nine->initWithSpriteFrame(frame));
    nine->setAnchorPoint(Vec2::ZERO);
    nine->setPosition(Vec2(50, 50));
    nine->setPreferredSize(Size(100, 50));
    drawFrame(nine);
    const int xs[] = {55, 100, 145};
    const int ys[] = {95, 75, 55};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(testing::Message() << "column " << column << " row " << row);
            EXPECT_EQ(pixel(xs[column], ys[row]), nineBlockColour(column, row));
        }
}

TEST_F(Scale9SpriteTest, MissingImagesLeaveAnEmptyNode)
{
    Scale9Sprite* empty = Scale9Sprite::create();
    ASSERT_NE(empty, nullptr);
    // A missing file still counts as a successful init, but it builds no slices and no children.
    EXPECT_TRUE(empty->initWithFile("missing.png"));
    EXPECT_EQ(empty->getCentre(), nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0);
    empty->setOpacity(10);
    // With no slices to pass it to, opacity stays at its default.
    EXPECT_EQ(empty->getOpacity(), 255);
    empty->setInsetLeft(3);
    empty->setPreferredSize(Size(40, 40));
    drawFrame(empty);
    // The inset and size setters above must not build anything, so the frame draws no batches.
    EXPECT_EQ(renderer->getDrawnBatches(), 0);

    // Unlike a missing file, an unknown frame name or a null frame makes init fail.
    EXPECT_FALSE(Scale9Sprite::create()->initWithSpriteFrameName("nobody"));
    EXPECT_FALSE(Scale9Sprite::create()->initWithSpriteFrame(nullptr));

    // An empty node takes an image later through a frame.
    kaze::Texture2D* texture = cache->addImage("nine.png");
    // Setting a frame on the empty node builds the slices, takes the frame's size and starts with
    // zero insets.
    empty->setSpriteFrame(kaze::SpriteFrame::createWithTexture(texture, Rect(0, 0, 30, 30), false, Vec2::ZERO,
                                                               Size(30, 30)));
    ASSERT_NE(empty->getCentre(), nullptr);
    EXPECT_TRUE(empty->getContentSize().equals(Size(30, 30)));
    EXPECT_EQ(empty->getInsetLeft(), 0.0f);
}
