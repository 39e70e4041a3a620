/*
 * Checks the GL contexts made for tests and the video system under them: surface size and bit
 * depths, the order in which a frame is read back and saved as PNG, how headless mode is chosen
 * from the environment, and how the idle timer maps onto SDL's screen saver. Tests that must start
 * the video system in a changed environment are disabled and run only through runInChild, each in
 * a process of its own, so their settings stay out of this one.
 */
#include "platform/sdl/KZEAGLView.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "platform/Screenshot.h"
#include "platform/sdl/VideoSystem.h"
#include "support/GLTestContext.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace kaze;

namespace {

std::string scratchPath(const char* name)
{
    // Scratch files go under KAZE_TEST_SCRATCH when it is set, otherwise under /tmp.
    const char* scratch = std::getenv("KAZE_TEST_SCRATCH");
    return std::string(scratch != nullptr ? scratch : "/tmp") + "/" + name;
}

// Draws a frame split in two colours with the scissor test, so the read-back order (rows, then
// channels) shows in the result.
void drawSplitFrame(int width, int height)
{
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so this clear turns the bottom half blue over the red frame:
    // rows 0 to 2 of six.
    glScissor(0, 0, width, height / 2);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace

TEST(GLContext, HeadlessContextHasTheAskedSurface)
{
    GLTestContext gl(48, 32);
    ASSERT_TRUE(gl.isReady());
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Headless is expected exactly when SDL_VIDEODRIVER is set to offscreen.
    EXPECT_EQ(VideoSystem::isHeadless(), driver != nullptr && std::string(driver) == "offscreen");
    EXPECT_EQ(gl.view()->surfaceSize().width, 48);
    EXPECT_EQ(gl.view()->surfaceSize().height, 32);

    GLint depth = 0, stencil = 0, red = 0, alpha = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    EXPECT_GE(depth, 24);
    EXPECT_GE(stencil, 8);
    EXPECT_EQ(red, 8);
    EXPECT_EQ(alpha, 8);
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // rfind from position 0 matches only at the start, so the version must begin with that text.
    EXPECT_EQ(version.rfind("OpenGL ES ", 0), 0u) << version;
}

TEST(GLContext, FrameReadsBackTopRowFirstAndSurvivesThePresent)
{
    GLTestContext gl(8, 6);
    ASSERT_TRUE(gl.isReady());
    drawSplitFrame(8, 6);
    // pixelAt takes GL coordinates: (0, 0) is the bottom-left pixel, in the blue half, and (7, 5)
    // the top-right one, in the red half.
    EXPECT_EQ(gl.pixelAt(0, 0), Color4B(0, 0, 255, 255));
    EXPECT_EQ(gl.pixelAt(7, 5), Color4B(255, 0, 0, 255));

    const std::vector<uint8_t> pixels = gl.readPixels();
    // Four bytes for each of 8 by 6 pixels: 192 bytes.
    ASSERT_EQ(pixels.size(), 8u * 6u * 4u);
    // Top row (GL row 5) red, bottom row (GL row 0) blue.
    EXPECT_EQ(Color4B(pixels[0], pixels[1], pixels[2], pixels[3]), Color4B(255, 0, 0, 255));
    const size_t last = pixels.size() - 4;
    EXPECT_EQ(Color4B(pixels[last], pixels[last + 1], pixels[last + 2], pixels[last + 3]),
              Color4B(0, 0, 255, 255));

    // Offscreen surfaces keep their contents across a present.
    gl.view()->swapBuffers();
    EXPECT_EQ(gl.pixelAt(0, 0), Color4B(0, 0, 255, 255));
}

TEST(GLContext, ScreenshotWritesTheFrameAsPNG)
{
    GLTestContext gl(8, 6);
    ASSERT_TRUE(gl.isReady());
    drawSplitFrame(8, 6);
    const std::string path = scratchPath("frame.png");
    ASSERT_TRUE(saveFramebufferToPNG(path, 8, 6));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE sizes the buffer for the whole image as RGBA; the stride of 0 below means
    // rows packed one after another.
    std::vector<uint8_t> decoded(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr));
    EXPECT_EQ(image.width, 8u);
    EXPECT_EQ(image.height, 6u);
    // The PNG equals readPixels, so it too holds the top row first.
    EXPECT_EQ(decoded, gl.readPixels());

    // A folder that does not exist makes the save fail rather than being created.
    EXPECT_FALSE(saveFramebufferToPNG(scratchPath("missing-folder/frame.png"), 8, 6));
}

TEST(GLContext, HeadlessIsChosenWhenAskedOrWithoutADisplay)
{
    struct Case
    {
        const char* headless;
        const char* display;
        const char* driver;
        bool wanted;
    };
    // "1" and "yes" ask for headless even with a display and a named driver, while "0" and "" with
    // a display do not. Without KAZE_HEADLESS, headless follows from having no display, an empty
    // one counting as none, unless a driver is named.
    const Case cases[] = {
        {"1", ":0", "x11", true},
        {"yes", ":0", nullptr, true},
        {"0", ":0", nullptr, false},
        {"", ":0", nullptr, false},
        {nullptr, nullptr, nullptr, true},
        {nullptr, "", "", true},
        // A driver chosen by hand is tried even without a display.
        {nullptr, nullptr, "wayland", false},
    };
    // The four variables are saved here and put back at the end, so the cases do not change the
    // environment of later tests.
    const char* names[] = {"KAZE_HEADLESS", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::vector<std::pair<std::string, const char*>> saved;
    std::vector<std::string> values;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        values.push_back(value != nullptr ? value : "");
        saved.emplace_back(name, value != nullptr ? values.back().c_str() : nullptr);
    }
    auto put = [](const char* name, const char* value) {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const Case& c : cases) {
        put("KAZE_HEADLESS", c.headless);
        put("DISPLAY", c.display);
        // WAYLAND_DISPLAY stays unset in every case, so DISPLAY alone stands for a display.
        unsetenv("WAYLAND_DISPLAY");
        put("SDL_VIDEODRIVER", c.driver);
        EXPECT_EQ(VideoSystem::wantsHeadless(), c.wanted)
            << (c.headless ? c.headless : "-") << " " << (c.display ? c.display : "-") << " "
            << (c.driver ? c.driver : "-");
    }
    // Asked for by the program, through the GL view.
    put("KAZE_HEADLESS", nullptr);
    // The program asks for headless with no variable set; it is turned off again before the
    // environment is restored.
    GLView::setHeadless(true);
    EXPECT_TRUE(VideoSystem::wantsHeadless());
    GLView::setHeadless(false);
    for (size_t i = 0; i < saved.size(); ++i)
        put(saved[i].first.c_str(), saved[i].second != nullptr ? values[i].c_str() : nullptr);
}

// Runs one disabled test of this program in a process of its own (which sets its own
// environment up); answers its exit status.
static int runInChild(const char* test)
{
    // The child re-runs this executable with a filter for one test and the flag that lets disabled
    // tests run. Exit code 127 marks an exec that failed, and a child ended by a signal gives -1.
    const pid_t child = fork();
    if (child == 0) {
        const std::string filter = std::string("--gtest_filter=") + test;
        execl("/proc/self/exe", "test_platform", filter.c_str(), "--gtest_also_run_disabled_tests",
              "--gtest_brief=1", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A display named in the environment where no server answers: SDL quietly falls through to
// another driver, which the video system reports, once. Without a runtime folder no library
// adds a word of its own (the Wayland one would, for being tried).
TEST(GLContextProcess, DISABLED_NamedDisplayWithoutAServer)
{
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("KAZE_HEADLESS");
    unsetenv("XDG_RUNTIME_DIR");
    setenv("DISPLAY", ":987", 1);
    testing::internal::CaptureStderr();
    // Starting and stopping twice checks that the fallback is reported once, not on every start.
    ASSERT_TRUE(VideoSystem::start());
    VideoSystem::stop();
    ASSERT_TRUE(VideoSystem::start());
    VideoSystem::stop();
    const std::string printed = testing::internal::GetCapturedStderr();
    const std::string report = "kaze: video: no display answers at DISPLAY=:987; running on SDL's ";
    const size_t first = printed.find(report);
    EXPECT_NE(first, std::string::npos) << printed;
    // Searching again from just past the first match finds a second report if there is one.
    EXPECT_EQ(printed.find(report, first + 1), std::string::npos) << "reported once: " << printed;
    EXPECT_EQ(printed.find("XDG_RUNTIME_DIR"), std::string::npos) << printed;
}

// A video system that cannot start at all: no EGL library to load.
TEST(GLContextProcess, DISABLED_VideoSystemThatCannotStart)
{
    // Pointing SDL at an EGL library that does not exist makes the start fail.
    setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so.1", 1);
    testing::internal::CaptureStderr();
    {
        GLTestContext gl(4, 4);
        EXPECT_FALSE(gl.isReady());
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    const std::string reason = "kaze: video: SDL could not start: ";
    const size_t at = printed.find(reason);
    ASSERT_NE(at, std::string::npos) << printed;
    // The character after the prefix must not end the line, so SDL's own reason follows it.
    EXPECT_NE(printed[at + reason.size()], '\n') << "SDL's reason is given: " << printed;
    EXPECT_EQ(printed.find("OpenGL ES 2"), std::string::npos) << "no context was ever asked for: " << printed;
}

TEST(GLContext, StartupFailuresAreReportedWithTheirRealCause)
{
    // Exit status 0 means the disabled test passed in its child process.
    EXPECT_EQ(runInChild("GLContextProcess.DISABLED_NamedDisplayWithoutAServer"), 0);
    EXPECT_EQ(runInChild("GLContextProcess.DISABLED_VideoSystemThatCannotStart"), 0);
}

// A wish for the idle timer made before the video system starts holds once it has started.
TEST(GLContextProcess, DISABLED_IdleTimerWishedBeforeTheStart)
{
    // Both wishes are tried, each before its own start, so a default cannot pass for the wish.
    for (const bool disabled : {true, false}) {
        SCOPED_TRACE(disabled);
        Device::setIdleTimerDisabled(disabled);
        ASSERT_TRUE(VideoSystem::start());
        EXPECT_EQ(SDL_IsScreenSaverEnabled(), disabled ? SDL_FALSE : SDL_TRUE);
        EXPECT_EQ(Device::isIdleTimerDisabled(), disabled);
        VideoSystem::stop();
    }
}

TEST(GLContext, TheIdleTimerKeepsTheScreenSaverOffWhileDisabled)
{
    GLTestContext gl(4, 4);
    ASSERT_TRUE(gl.isReady());
    EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "allowed until a program says otherwise";
    EXPECT_FALSE(Device::isIdleTimerDisabled());
    Device::setIdleTimerDisabled(true);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_TRUE(Device::isIdleTimerDisabled());
    Device::setIdleTimerDisabled(false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    EXPECT_EQ(runInChild("GLContextProcess.DISABLED_IdleTimerWishedBeforeTheStart"), 0);
}

TEST(GLContext, TwoContextsLiveSideBySide)
{
    // The second context is made last and is the current one, so the green clear goes to it. The
    // first is then made current and cleared white, and each keeps its own pixels.
    GLTestContext first(4, 4);
    GLTestContext second(4, 4);
    ASSERT_TRUE(first.isReady());
    ASSERT_TRUE(second.isReady());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    first.makeCurrent();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(first.pixelAt(1, 1), Color4B(255, 255, 255, 255));
    second.makeCurrent();
    EXPECT_EQ(second.pixelAt(1, 1), Color4B(0, 255, 0, 255));
}
