#include "2d/LabelAtlas.h"
#include "2d/Scene.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "support/DirectorFixture.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace kaze;

// The Director's statistics labels over a real headless GL context.
class DirectorStatsTest : public DirectorFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.isReady());
        DirectorFixture::SetUp();
        GLView* view = GLView::createWithEAGLView(context.view());
        ASSERT_NE(view, nullptr);
        director->setOpenGLView(view);
        director->setDisplayStats(true);
        director->runWithScene(Scene::create());
        step(); // skipped: the first step of a new clock is zero
    }

    GLTestContext context{320, 480};
};

TEST_F(DirectorStatsTest, LabelsShowFrameRateDrawCallsAndVertices)
{
    LabelAtlas* fps = director->getFPSLabel();
    LabelAtlas* calls = director->getDrawnBatchesLabel();
    LabelAtlas* verts = director->getDrawnVerticesLabel();
    ASSERT_NE(fps, nullptr);
    ASSERT_NE(calls, nullptr);
    ASSERT_NE(verts, nullptr);
    EXPECT_NE(director->getTextureCache()->getTextureForKey("/kz_fps_images"), nullptr);

    // The first drawn frame shows the previous frame's counts: the statistics labels themselves,
    // 4 + 3 + 5 quads of one texture, drawn in one call.
    step(0.05);
    step(0.05);
    EXPECT_EQ(calls->getString(), "GL calls:     1");
    EXPECT_EQ(verts->getString(), "GL verts:    72");

    // The frame rate changes only once more than 0.1 s has gathered: 3 frames in 0.15 s.
    const std::string before = fps->getString();
    step(0.05);
    step(0.05);
    EXPECT_NE(fps->getString(), before);
    const std::string shown = fps->getString();
    ASSERT_GE(shown.size(), 8u);
    EXPECT_EQ(shown.substr(0, 7), "20.0 / ") << shown;
    EXPECT_EQ(shown.find('.', 7), 8u) << "three decimals of seconds per frame: " << shown;
    EXPECT_EQ(shown.size(), 12u) << shown;
}

// Labels made anew start from their first texts ("000", "00000"): the next frame writes the counts
// over them even when the counts are the ones the old labels showed.
TEST_F(DirectorStatsTest, LabelsMadeAnewShowTheCountsAtTheNextFrame)
{
    step(0.05);
    step(0.05);
    ASSERT_EQ(director->getDrawnBatchesLabel()->getString(), "GL calls:     1");

    director->setContentScaleFactor(2);
    ASSERT_EQ(director->getDrawnBatchesLabel()->getString(), "000");
    ASSERT_EQ(director->getDrawnVerticesLabel()->getString(), "00000");
    step(0.05);
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "GL calls:     1");
    EXPECT_EQ(director->getDrawnVerticesLabel()->getString().substr(0, 9), "GL verts:");
}

TEST_F(DirectorStatsTest, LabelsStackInTheLowerLeftCornerAtEveryScale)
{
    EXPECT_EQ(director->getFPSLabel()->getPosition(), Vec2(0, 0));
    EXPECT_EQ(director->getDrawnBatchesLabel()->getPosition(), Vec2(0, 22));
    EXPECT_EQ(director->getDrawnVerticesLabel()->getPosition(), Vec2(0, 44));

    director->setContentScaleFactor(2);
    EXPECT_EQ(director->getDrawnBatchesLabel()->getPosition(), Vec2(0, 11));
    EXPECT_EQ(director->getDrawnVerticesLabel()->getPosition(), Vec2(0, 22));
    EXPECT_FLOAT_EQ(director->getFPSLabel()->getScaleX(), 0.5f);
}

// Every character of a label comes from its cell of the compiled-in image: a letter or digit
// draws ink, and the space of "GL calls:", which comes before the image's first character, none.
TEST_F(DirectorStatsTest, LabelsDrawTheirCharactersFromTheImage)
{
    step(0.05);
    step(0.05);
    ASSERT_EQ(director->getDrawnBatchesLabel()->getString(), "GL calls:     1");
    const std::vector<uint8_t> pixels = context.readPixels();
    // Lit pixels in the 12 x 32 cell of character `index` of the draw-calls label, which sits at
    // (0, 22) at scale 1 over the black of an empty scene.
    const auto inkInCell = [&](int index) {
        int lit = 0;
        for (int y = 22; y < 22 + 32; ++y) {
            const int row = context.height() - 1 - y;
            for (int x = index * 12; x < index * 12 + 12; ++x)
                lit += pixels[size_t(row * context.width() + x) * 4] > 128 ? 1 : 0;
        }
        return lit;
    };
    struct Cell
    {
        int index;
        char character;
    };
    for (const Cell& cell : {Cell{0, 'G'}, Cell{1, 'L'}, Cell{3, 'c'}, Cell{8, ':'}, Cell{14, '1'}}) {
        SCOPED_TRACE(std::string(1, cell.character));
        EXPECT_GT(inkInCell(cell.index), 10);
    }
    EXPECT_EQ(inkInCell(2), 0) << "the space";
    EXPECT_EQ(inkInCell(9), 0) << "the padding before the count";
}

// A Director over a real headless GL context, statistics left off.
class DirectorStatsOffTest : public DirectorFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.isReady());
        DirectorFixture::SetUp();
        view = GLView::createWithEAGLView(context.view());
        ASSERT_NE(view, nullptr);
    }

    Texture2D* statsTexture() const { return director->getTextureCache()->getTextureForKey("/kz_fps_images"); }

    GLTestContext context{320, 480};
    GLView* view = nullptr;
};

// The labels and their texture are there from the view on, shown or not, and every change of
// the content scale factor or the design resolution makes them anew for it.
TEST_F(DirectorStatsOffTest, LabelsAndTheirTextureAreMadeWithTheViewAndRemadeOnEveryChange)
{
    ASSERT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getFPSLabel(), nullptr) << "nothing to make them for before the view";
    director->setOpenGLView(view);
    ASSERT_NE(director->getFPSLabel(), nullptr);
    ASSERT_NE(director->getDrawnBatchesLabel(), nullptr);
    ASSERT_NE(director->getDrawnVerticesLabel(), nullptr);
    ASSERT_NE(statsTexture(), nullptr);
    EXPECT_EQ(director->getFPSLabel()->getTexture(), statsTexture());
    EXPECT_EQ(director->getDrawnVerticesLabel()->getPosition(), Vec2(0, 44));

    // Only a change makes them anew: the same factor keeps them.
    const LabelAtlas* before = director->getFPSLabel();
    director->setContentScaleFactor(1);
    EXPECT_EQ(director->getFPSLabel(), before);

    director->setContentScaleFactor(2);
    ASSERT_NE(director->getFPSLabel(), nullptr);
    ASSERT_NE(director->getDrawnVerticesLabel(), nullptr);
    ASSERT_NE(statsTexture(), nullptr);
    EXPECT_EQ(director->getDrawnVerticesLabel()->getTexture(), statsTexture());
    EXPECT_FLOAT_EQ(director->getFPSLabel()->getScaleX(), 0.5f);
    EXPECT_EQ(director->getDrawnBatchesLabel()->getPosition(), Vec2(0, 11));
    EXPECT_EQ(director->getDrawnVerticesLabel()->getPosition(), Vec2(0, 22));

    // A design resolution whose visible area starts off the window's corner moves them with it.
    view->setDesignResolutionSize(480, 480, ResolutionPolicy::NO_BORDER);
    const Vec2 origin = director->getVisibleOrigin();
    ASSERT_GT(origin.x, 0.0f);
    ASSERT_NE(director->getFPSLabel(), nullptr);
    EXPECT_EQ(director->getFPSLabel()->getPosition(), origin);
    EXPECT_EQ(director->getDrawnVerticesLabel()->getPosition(), origin + Vec2(0, 22));

    // Turned on, they show at once.
    director->setDisplayStats(true);
    director->runWithScene(Scene::create());
    step();
    step(0.05);
    step(0.05);
    EXPECT_EQ(director->getDrawnBatchesLabel()->getString(), "GL calls:     1");
}
