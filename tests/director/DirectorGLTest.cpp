/*
 * Tests a Director attached to a real headless GL context. The checks cover what attaching the
 * view records in the Configuration, the window size and projection event, the order of steps
 * inside one frame, the pixels a frame leaves behind, and purging and recreating the director.
 * RecordingGLView and Marker both push entries into one journal vector, so a test reads the order
 * of a frame off that vector. The fixture builds the context before DirectorFixture::SetUp runs
 * and attaches the view. runEmptyScene then starts a scene, steps past the first frames and clears
 * the journal, so later checks see only the frames they drive.
 */
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "platform/Configuration.h"
#include "director/Director.h"
#include "base/EventCustom.h"
#include "2d/EventDispatcher.h"
#include "base/Scheduler.h"
#include "platform/GLView.h"
#include "platform/Screenshot.h"
#include "support/DirectorFixture.h"
#include "support/GLTestContext.h"

#include <GLES2/gl2.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kaze;
using ::testing::ElementsAre;

namespace {

// Window size in pixels, used for the context, the expected window size and the readback length.
constexpr int kWidth = 48;
constexpr int kHeight = 80;

// A GL view over the test's headless window that notes each time it presents.
class RecordingGLView : public GLView
{
public:
    // On a failed init the only reference is released and nullptr returned; on success the caller
    // gets an autoreleased view.
    static RecordingGLView* create(KZEAGLView* eaglview, std::vector<std::string>* journal)
    {
        auto* view = new RecordingGLView();
        view->_journal = journal;
        if (!view->initWithEAGLView(eaglview)) {
            view->release();
            return nullptr;
        }
        view->autorelease();
        return view;
    }

    void swapBuffers() override
    {
        // "swap" is journalled before presenting, so it marks the point where the frame is handed
        // to the window.
        _journal->push_back("swap");
        GLView::swapBuffers();
    }

private:
    std::vector<std::string>* _journal = nullptr;
};

// Its destructor journals "pool cleared", so an autoreleased Marker marks the moment the
// autorelease pool empties.
class Marker : public Ref
{
public:
    explicit Marker(std::vector<std::string>* journal)
        : _journal(journal)
    {
    }
    ~Marker() override { _journal->push_back("pool cleared"); }

private:
    std::vector<std::string>* _journal;
};

// A Director drawing into a real headless GL context.
class DirectorGLTest : public DirectorFixture
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp skips the test body, so no director runs without a context.
        ASSERT_TRUE(context.isReady());
        DirectorFixture::SetUp();
        view = RecordingGLView::create(context.view(), &journal);
        ASSERT_NE(view, nullptr);
        director->setOpenGLView(view);
    }

    void runEmptyScene()
    {
        director->runWithScene(Scene::create());
        // The first step is skipped and the second draws a frame; clearing the journal hides that
        // frame's swap.
        step(); // skipped
        step();
        journal.clear();
    }

    // As a member, the context exists before SetUp runs, so its view is ready for create.
    GLTestContext context{kWidth, kHeight};
    RecordingGLView* view = nullptr;
    std::vector<std::string> journal;
};

TEST_F(DirectorGLTest, AttachingTheViewRecordsTheCapabilitiesOfTheRealContext)
{
    const Configuration* conf = Configuration::getInstance();
    // Attaching the view ran the capability queries, and they must leave no GL error behind.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    struct TextKey
    {
        const char* key;
        GLenum name;
    };
    // Each string key must equal the driver's own string exactly and be non-empty; the version
    // must also begin with "OpenGL ES".
    for (const TextKey& k : {TextKey{"gl.vendor", GL_VENDOR}, TextKey{"gl.renderer", GL_RENDERER},
                             TextKey{"gl.version", GL_VERSION}}) {
        SCOPED_TRACE(k.key);
        const Value& value = conf->getValue(k.key);
        ASSERT_EQ(value.getType(), Value::Type::STRING);
        EXPECT_EQ(value.asString(), reinterpret_cast<const char*>(glGetString(k.name)));
        EXPECT_FALSE(value.asString().empty());
    }
    EXPECT_EQ(conf->getValue("gl.version").asString().rfind("OpenGL ES", 0), 0u);

    struct NumberKey
    {
        const char* key;
        GLenum name;
        int atLeast;
    };
    // Integer keys must match the values queried from the driver, with atLeast as a lower bound.
    for (const NumberKey& k :
         {NumberKey{"gl.max_texture_size", GL_MAX_TEXTURE_SIZE, 64},
          NumberKey{"gl.max_texture_units", GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 8},
          NumberKey{"gl.max_samples_allowed", 0x8D57 /* MAX_SAMPLES */, 0}}) {
        SCOPED_TRACE(k.key);
        GLint expected = 0;
        glGetIntegerv(k.name, &expected);
        const Value& value = conf->getValue(k.key);
        ASSERT_EQ(value.getType(), Value::Type::INTEGER);
        EXPECT_EQ(value.asInt(), expected);
        EXPECT_GE(value.asInt(), k.atLeast);
    }
    EXPECT_EQ(conf->getMaxTextureSize(), conf->getValue("gl.max_texture_size").asInt());

    // Each flag follows the driver's own extension list.
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // A plain substring search, so "vertex_array_object" matches any listed extension that
    // contains it.
    const auto listed = [&](const char* name) { return extensions.find(name) != std::string::npos; };
    struct FlagKey
    {
        const char* key;
        const char* extension;
    };
    for (const FlagKey& k :
         {FlagKey{"gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture"},
          FlagKey{"gl.supports_S3TC", "GL_EXT_texture_compression_s3tc"},
          FlagKey{"gl.supports_ATITC", "GL_AMD_compressed_ATC_texture"},
          FlagKey{"gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc"},
          FlagKey{"gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888"},
          FlagKey{"gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer"},
          FlagKey{"gl.supports_vertex_array_object", "vertex_array_object"}}) {
        SCOPED_TRACE(k.key);
        const Value& value = conf->getValue(k.key);
        ASSERT_EQ(value.getType(), Value::Type::BOOLEAN);
        EXPECT_EQ(value.asBool(), listed(k.extension));
    }
    // NPOT is reported as supported whatever the extension list says.
    EXPECT_TRUE(conf->getValue("gl.supports_NPOT").asBool());
    EXPECT_TRUE(conf->supportsNPOT());
    EXPECT_EQ(conf->supportsS3TC(), listed("GL_EXT_texture_compression_s3tc"));
    EXPECT_EQ(conf->supportsShareableVAO(), listed("vertex_array_object"));
    // ETC1 images are decoded in software even on a driver that lists the extension.
    EXPECT_FALSE(conf->supportsETC());

    const std::string info = conf->getInfo();
    for (const char* key : {"kaze.version", "gl.vendor", "gl.max_texture_size",
                            "gl.supports_vertex_array_object"})
        EXPECT_NE(info.find(key), std::string::npos) << key;
}

TEST_F(DirectorGLTest, AttachingTheViewSetsTheWindowAndLetsEventsThrough)
{
    EXPECT_EQ(director->getOpenGLView(), view);
    // The window size comes from the 48 x 80 context the view wraps.
    EXPECT_TRUE(director->getWinSize().equals(Size(kWidth, kHeight)));
    EXPECT_TRUE(director->getEventDispatcher()->isEnabled());

    int heard = 0;
    // Counts projection-change events and checks that each carries the director as its user data.
    director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_PROJECTION_CHANGED, [&](EventCustom* event) {
            EXPECT_EQ(event->getUserData(), director);
            ++heard;
        });
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
    // With the 2D projection the window maps onto the view exactly.
    const Vec2 topLeft = director->convertToGL(Vec2(0, 0));
    EXPECT_NEAR(topLeft.x, 0.0f, 1e-3f);
    EXPECT_NEAR(topLeft.y, kHeight, 1e-3f);
}

TEST_F(DirectorGLTest, AFrameEndsWithTheSwapAndThenThePoolClear)
{
    runEmptyScene();
    // Each update journals itself and autoreleases a Marker, whose destruction then shows when the
    // pool clears.
    director->getScheduler()->schedulePerFrame(
        [this](float) {
            journal.push_back("update");
            (new Marker(&journal))->autorelease();
        },
        this, 0, false);
    // The event names are the same strings that ElementsAre expects below.
    for (const char* name :
         {Director::EVENT_AFTER_UPDATE, Director::EVENT_AFTER_VISIT, Director::EVENT_AFTER_DRAW}) {
        director->getEventDispatcher()->addCustomEventListener(
            name, [this, name](EventCustom*) { journal.push_back(name); });
    }

    step();
    // The pool clears last, after the swap, so objects autoreleased during the update live through
    // drawing and presenting.
    EXPECT_THAT(journal, ElementsAre("update", "director_after_update", "director_after_visit",
                                     "director_after_draw", "swap", "pool cleared"));
}

TEST_F(DirectorGLTest, AHeadlessFrameReadsBackInTheClearColour)
{
    struct Case
    {
        const char* name;
        bool setColour;
        float r, g, b;
        uint8_t expected[4];
    };
    // Each channel is the clear value times 255: 0.2, 0.4 and 0.6 give 51, 102 and 153, with alpha
    // 255. Without glClearColor the frame clears to black.
    const Case cases[] = {
        {"default black", false, 0, 0, 0, {0, 0, 0, 255}},
        {"a chosen colour", true, 0.2f, 0.4f, 0.6f, {51, 102, 153, 255}},
    };

    runEmptyScene();
    std::vector<uint8_t> pixels;
    // Read before the swap: presenting may discard the back buffer.
    director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_DRAW,
        [&](EventCustom*) { pixels = readFramebufferPixels(kWidth, kHeight); });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The colour is set straight on the context, and the frame's clear uses it.
        if (c.setColour)
            glClearColor(c.r, c.g, c.b, 1.0f);
        pixels.clear();
        step();
        // 48 x 80 pixels times 4 RGBA bytes makes 15360 bytes.
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight * 4));
        size_t wrong = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            wrong += std::memcmp(&pixels[i], c.expected, 4) != 0;
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(DirectorGLTest, PurgeEndsTheViewAndANewDirectorDrawsIntoANewOne)
{
    runEmptyScene();
    // The extra reference keeps the view alive through purge so it can be checked afterwards.
    view->retain();
    purge();
    // purge ends the view's GL and drops the director singleton.
    EXPECT_FALSE(view->isOpenGLReady());
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    view->release();

    GLTestContext again(kWidth, kHeight);
    ASSERT_TRUE(again.isReady());
    // getInstance makes a fresh director after the purge.
    director = Director::getInstance();
    view = RecordingGLView::create(again.view(), &journal);
    director->setOpenGLView(view);
    runEmptyScene();
    step();
    // runEmptyScene cleared the journal, so the one extra step must give exactly one swap from the
    // new view.
    EXPECT_THAT(journal, ElementsAre("swap"));
    // Purges again so no director outlives the test.
    purge();
}

} // namespace
