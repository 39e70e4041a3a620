#include "PlatformTestSupport.h"

#include "base/AutoreleasePool.h"
#include "platform/sdl/KZDirectorCaller.h"
#include "platform/sdl/KZEAGLView.h"
#include "platform/Screenshot.h"
#include "support/HeapFigures.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

using namespace kaze;

namespace {

// Views drained from the pool after each test, with no frame driver left behind.
class GLViewTest : public TouchRecordingTest
{
protected:
    void TearDown() override
    {
        KZDirectorCaller::destroy();
        TouchRecordingTest::TearDown();
    }

    KZEAGLView* makeView(float width, float height, float scale)
    {
        return makeTestEAGLView(width, height, scale);
    }
};

} // namespace

TEST_F(GLViewTest, ARetinaViewSizesTheGLViewInPixels)
{
    KZEAGLView* eaglview = makeView(320, 568, 2);
    ASSERT_NE(eaglview, nullptr);
    EXPECT_EQ(eaglview->getWidth(), 640);
    EXPECT_EQ(eaglview->getHeight(), 1136);
    EXPECT_EQ(eaglview->surfaceSize().width, 640);
    EXPECT_EQ(eaglview->surfaceSize().height, 1136);
    const Vec2 surface = eaglview->convertPointFromViewToSurface(Vec2(10, 20));
    EXPECT_EQ(surface, Vec2(20, 40));
    const Rect rect = eaglview->convertRectFromViewToSurface(Rect(1, 2, 3, 4));
    EXPECT_EQ(rect.origin, Vec2(2, 4));
    EXPECT_EQ(rect.size.width, 6);
    EXPECT_EQ(rect.size.height, 8);

    GLView* glview = GLView::createWithEAGLView(eaglview);
    ASSERT_NE(glview, nullptr);
    EXPECT_EQ(glview->getFrameSize().width, 640);
    EXPECT_EQ(glview->getFrameSize().height, 1136);
    EXPECT_EQ(glview->getDesignResolutionSize().width, 640);
    EXPECT_EQ(glview->getDesignResolutionSize().height, 1136);
    EXPECT_EQ(glview->getContentScaleFactor(), 2.0f);
}

TEST_F(GLViewTest, ColourFormatNamesMapToGLFormats)
{
    EXPECT_EQ(KZEAGLView::convertPixelFormat(kEAGLColorFormatRGBA8), GLenum(0x8058));
    EXPECT_EQ(KZEAGLView::convertPixelFormat(kEAGLColorFormatRGB565), GLenum(0x8D62));
    EXPECT_EQ(KZEAGLView::convertPixelFormat("anything else"), GLenum(0x8058));
}

TEST_F(GLViewTest, EndLetsTheViewGoOnceAndLeavesTheGLViewNotReady)
{
    KZEAGLView* eaglview = makeView(16, 16, 1);
    ASSERT_NE(eaglview, nullptr);
    eaglview->retain();
    GLView* glview = GLView::createWithEAGLView(eaglview);
    glview->retain();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    // Held by the test and the GL view.
    EXPECT_EQ(eaglview->getReferenceCount(), 2u);
    KZDirectorCaller::sharedDirectorCaller()->startMainLoop();

    EXPECT_TRUE(glview->isOpenGLReady());
    glview->end();
    EXPECT_FALSE(glview->isOpenGLReady());
    EXPECT_EQ(glview->getEAGLView(), nullptr);
    EXPECT_FALSE(eaglview->hasSuperview());
    EXPECT_EQ(eaglview->getReferenceCount(), 1u);
    // The frame driver is gone for good.
    EXPECT_EQ(KZDirectorCaller::sharedDirectorCaller()->displayLink(), nullptr);

    // Ending twice and then destroying the GL view take nothing more from the EAGL view.
    glview->end();
    glview->swapBuffers();
    glview->release();
    EXPECT_EQ(eaglview->getReferenceCount(), 1u);
    eaglview->release();
}

TEST_F(GLViewTest, AFrameDrawnThroughTheGLViewReadsBackWithItsColour)
{
    KZEAGLView* eaglview = makeView(24, 16, 2);
    ASSERT_NE(eaglview, nullptr);
    GLView* glview = GLView::createWithEAGLView(eaglview);
    glview->setDesignResolutionSize(12, 8, ResolutionPolicy::SHOW_ALL);
    glview->setViewPortInPoints(0, 0, 12, 8);
    glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    const std::vector<uint8_t> pixels = readFramebufferPixels(48, 32);
    ASSERT_EQ(pixels.size(), 48u * 32u * 4u);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(Color4B(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]),
                  Color4B(0, 128, 255, 255))
            << "pixel " << i / 4;
    }
    glview->swapBuffers();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLViewTest, AViewMadeWithANameTitlesItsWindowWithIt)
{
    GLView* glview = nullptr;
    {
        ScopedMainScreen screen(Size(16, 16), 1);
        glview = GLView::create("My game");
    }
    ASSERT_NE(glview, nullptr);
    ASSERT_NE(glview->getEAGLView()->getWindow(), nullptr);
    EXPECT_EQ(glview->getViewName(), "My game");
    EXPECT_STREQ(SDL_GetWindowTitle(glview->getEAGLView()->getWindow()), "My game");
}

TEST_F(GLViewTest, TheViewHandsTouchesToItsOwnGLViewInPixels)
{
    KZEAGLView* eaglview = makeView(50, 50, 2);
    ASSERT_NE(eaglview, nullptr);
    // Without a GL view the touches go nowhere.
    eaglview->touchesBegan({{10, 1, 1}});
    EXPECT_TRUE(events.empty());
    // The GL view need not be the Director's: the view knows its own.
    GLView* glview = GLView::createWithEAGLView(eaglview);
    glview->retain();
    EXPECT_EQ(eaglview->getGLView(), glview);

    eaglview->touchesBegan({{11, 10, 20}, {12, 1.5f, 2.5f}});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].ids, (std::vector<int>{0, 1}));
    EXPECT_EQ(events[0].points[0], Vec2(20, 40));
    EXPECT_EQ(events[0].points[1], Vec2(3, 5));
    eaglview->touchesMoved({{12, 5, 5}});
    eaglview->touchesCancelled({{11, 0, 0}});
    eaglview->touchesEnded({{12, 6, 6}});
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].code, EventTouch::EventCode::MOVED);
    EXPECT_EQ(events[1].points[0], Vec2(10, 10));
    EXPECT_EQ(events[2].code, EventTouch::EventCode::CANCELLED);
    EXPECT_EQ(events[3].code, EventTouch::EventCode::ENDED);
    EXPECT_EQ(events[3].points[0], Vec2(12, 12));

    // Twelve fingers in one event: ten are handed on, and five of those get slots.
    std::vector<KZPlatformTouch> many;
    for (int i = 0; i < 12; ++i)
        many.push_back({100 + i, 1, 1});
    eaglview->touchesBegan(many);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[4].ids.size(), 5u);
    eaglview->touchesEnded(many);
    EXPECT_EQ(events.back().ids.size(), 5u);

    // An ended GL view lets its view go, and touches stop.
    eaglview->retain();
    const size_t delivered = events.size();
    glview->end();
    EXPECT_EQ(eaglview->getGLView(), nullptr);
    eaglview->touchesBegan({{13, 1, 1}});
    EXPECT_EQ(events.size(), delivered);
    eaglview->release();
    glview->release();
}

// Headless, presenting a frame hands its draws to the driver as a real swap does. Unflushed, the
// software rasteriser kept every frame's queued draws until something read pixels back: a game
// left running headless grew by gigabytes. Frames of a few small triangles, never read back,
// leave the heap as it was once the driver's own buffers have grown to size (unflushed, these
// frames kept about 10 KB each).
TEST_F(GLViewTest, HeadlessFramesNeverReadBackLeaveTheHeapFlat)
{
#ifdef KAZE_TEST_SANITIZER_ALLOCATOR
    GTEST_SKIP() << "a sanitizer's allocator stands in for the heap measured here";
#endif
    KZEAGLView* eaglview = makeView(320, 480, 2);
    ASSERT_NE(eaglview, nullptr);
    GLView* glview = GLView::createWithEAGLView(eaglview);
    const auto compile = [](GLenum type, const char* source) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint program = glCreateProgram();
    const GLuint vertexShader = compile(GL_VERTEX_SHADER, "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }");
    const GLuint fragmentShader = compile(GL_FRAGMENT_SHADER, "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 0.5); }");
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    glUseProgram(program);
    // 50 triangles in the lower left corner, blended.
    std::vector<float> vertices;
    for (int i = 0; i < 50; ++i) {
        const float d = static_cast<float>(i % 7) * 0.01f;
        vertices.insert(vertices.end(), {-1 + d, -1, -0.9f, -1 + d, -0.9f, -0.9f});
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnable(GL_BLEND);
    const auto present = [&](int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            glClear(GL_COLOR_BUFFER_BIT);
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 2));
            glview->swapBuffers();
        }
    };
    present(300);
    const double before = heapfigures::inUse();
    present(2900);
    // The driver's threads may still hold a few frames in flight, some megabytes on a busy
    // machine however long the run: the least of the last hundred frames' figures is what stays.
    // Frames that are never flushed keep about 10 KiB each, 30 MiB over these 3,000.
    double least = heapfigures::inUse();
    for (int frame = 0; frame < 100; ++frame) {
        present(1);
        least = std::min(least, heapfigures::inUse());
    }
    EXPECT_LT(least - before, 8.0 * 1024 * 1024);

    glDisable(GL_BLEND);
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
