#include "2d/LabelAtlas.h"
#include "2d/Scene.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "support/DirectorFixture.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <string>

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

// A Director over a real headless GL context, statistics left off.
class DirectorStatsOffTest : public DirectorFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(context.isReady());
        DirectorFixture::SetUp();
        director->setOpenGLView(GLView::createWithEAGLView(context.view()));
    }

    GLTestContext context{320, 480};
};

// Without statistics neither their labels nor their texture are made; turning them on makes both.
TEST_F(DirectorStatsOffTest, LabelsAndTheirTextureAreMadeOnlyWhenStatisticsAreShown)
{
    ASSERT_FALSE(director->isDisplayStats());
    director->setContentScaleFactor(2);
    EXPECT_EQ(director->getFPSLabel(), nullptr);
    EXPECT_EQ(director->getTextureCache()->getTextureForKey("/kz_fps_images"), nullptr);

    director->setDisplayStats(true);
    ASSERT_NE(director->getFPSLabel(), nullptr);
    EXPECT_NE(director->getDrawnVerticesLabel(), nullptr);
    EXPECT_NE(director->getTextureCache()->getTextureForKey("/kz_fps_images"), nullptr);
    EXPECT_FLOAT_EQ(director->getFPSLabel()->getScaleX(), 0.5f);
}
