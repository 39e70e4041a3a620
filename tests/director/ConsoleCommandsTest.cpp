/*
 * Tests the Director console's built-in commands by calling each command's callback directly with
 * one end of a UNIX socket pair and reading its output from the other end. The commands run
 * against a running scene in a headless GL window. Many commands only post their work to the main
 * thread, so the tests first check that nothing has happened or been sent. Only then does step()
 * run a frame, and the effect and reply are checked after it. A GLView subclass records the
 * platform touches the touch command feeds in, and the upload tests write raw input to the client
 * end before running the command. A last test runs a Console with no Director at all.
 */
#include "2d/EventDispatcher.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/Scheduler.h"
#include "director/Console.h"
#include "director/Director.h"
#include "platform/Configuration.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "renderer/TextureCache.h"
#include "support/DirectorFixture.h"
#include "support/GLTestContext.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace kaze;

namespace {

// One platform touch as the view received it. phase is "began", "moved" or "ended", and id ties
// the phases of one gesture together.
struct TouchRecord
{
    std::string phase;
    intptr_t id;
    float x;
    float y;
};

// A GL view over the test's headless window that notes every platform touch it is handed.
class TouchRecordingView : public GLView
{
public:
    // Two-step creation: on a failed init the new view is released at once and null returned;
    // otherwise it is autoreleased.
    static TouchRecordingView* create(KZEAGLView* eaglview)
    {
        auto* view = new TouchRecordingView();
        if (!view->initWithEAGLView(eaglview)) {
            view->release();
            return nullptr;
        }
        view->autorelease();
        return view;
    }

    // Each override records the touches, then passes them on to GLView so event listeners still
    // receive them.
    void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]) override
    {
        note("began", num, ids, xs, ys);
        GLView::handleTouchesBegin(num, ids, xs, ys);
    }
    void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]) override
    {
        note("moved", num, ids, xs, ys);
        GLView::handleTouchesMove(num, ids, xs, ys);
    }
    void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]) override
    {
        note("ended", num, ids, xs, ys);
        GLView::handleTouchesEnd(num, ids, xs, ys);
    }

    std::vector<TouchRecord> touches;

private:
    // num is the number of entries in the three parallel arrays.
    void note(const char* phase, int num, intptr_t ids[], float xs[], float ys[])
    {
        for (int i = 0; i < num; ++i)
            touches.push_back({phase, ids[i], xs[i], ys[i]});
    }
};

// The Director's console, driven over a connected socket pair against a running scene in a
// headless window. run() calls a command the way a connection would; step() runs the frame
// in which posted work happens.
class ConsoleCommandsTest : public DirectorFixture
{
protected:
    void SetUp() override
    {
        // The headless context must be ready before the fixture sets up the Director.
        ASSERT_TRUE(context.isReady());
        DirectorFixture::SetUp();
        // The recording view wraps the context's window and becomes the Director's view before the
        // scene starts, so every simulated touch passes through it.
        view = TouchRecordingView::create(context.view());
        ASSERT_NE(view, nullptr);
        director->setOpenGLView(view);
        scene = Scene::create();
        director->runWithScene(scene);
        step(); // the first frame is skipped
        step();
        console = director->getConsole();
        ASSERT_NE(console, nullptr);
        // fds[0] plays the console's side of a connection and fds[1] the client's side.
        int fds[2] = {-1, -1};
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        consoleEnd = fds[0];
        clientEnd = fds[1];
    }

    void TearDown() override
    {
        close(consoleEnd);
        close(clientEnd);
        DirectorFixture::TearDown();
    }

    // The registered callback runs directly on the test thread. at() throws for an unknown command
    // name.
    void run(const std::string& command, const std::string& args = "")
    {
        console->getCommands().at(command).callback(consoleEnd, args);
    }

    // Everything the console has sent so far.
    std::string reply() const
    {
        // MSG_DONTWAIT returns at once when nothing is queued, so reply never blocks and gives
        // empty text when the console has sent nothing.
        std::string text;
        char chunk[4096];
        ssize_t n;
        while ((n = recv(clientEnd, chunk, sizeof(chunk), MSG_DONTWAIT)) > 0)
            text.append(chunk, static_cast<size_t>(n));
        return text;
    }

    void clientWrites(const std::string& text) const
    {
        // The whole text must go in one write, so it has to fit the socket's buffer.
        ASSERT_EQ(write(clientEnd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    GLTestContext context{48, 80};
    TouchRecordingView* view = nullptr;
    Scene* scene = nullptr;
    Console* console = nullptr;
    int consoleEnd = -1;
    int clientEnd = -1;
};

TEST_F(ConsoleCommandsTest, ConfigIsPrintedOnTheMainThreadWithAPrompt)
{
    // The argument is ignored. The info is sent only after a frame, followed by the "> " prompt.
    run("config", "ignored");
    EXPECT_EQ(reply(), "");
    step();
    EXPECT_EQ(reply(), Configuration::getInstance()->getInfo() + "> ");
}

TEST_F(ConsoleCommandsTest, FileUtilsFlushesAtOnceAndReportsOnTheMainThread)
{
    FileUtils* files = FileUtils::getInstance();
    // Looking up a file gives the full-path cache an entry before the report and the flush.
    const std::string found = files->fullPathForFilename("console-probe.txt");
    files->isFileExist("console-probe.txt");

    run("fileutils", "verbose");
    // An unknown argument is answered at once, with no trailing newline.
    EXPECT_EQ(reply(), "Unsupported argument: 'verbose'. Supported arguments: 'flush' or nothing");

    run("fileutils");
    EXPECT_EQ(reply(), "");
    step();
    const std::string report = reply();
    // The report must start with these sections in this order and spelling and end with the
    // prompt. The cache listing that follows them is not compared.
    std::string expected = "\nSearch Paths:\n";
    for (const std::string& path : files->getSearchPaths())
        expected += path + "\n";
    expected += "\nResolution Order:\n";
    for (const std::string& order : files->getSearchResolutionsOrder())
        expected += order + "\n";
    expected += "\nWriteble Path:\n" + files->getWritablePath() + "\n\nFull Path Cache:\n";
    ASSERT_EQ(report.rfind(expected, 0), 0u) << report;
    EXPECT_EQ(report.substr(report.size() - 2), "> ");

    // flush acts at once and sends nothing.
    run("fileutils", "flush");
    EXPECT_TRUE(files->getFullPathCache().empty());
    EXPECT_EQ(reply(), "");
}

TEST_F(ConsoleCommandsTest, FpsSwitchesOnTheMainThreadAndAnswersAtOnce)
{
    // Switching is posted until the next frame, while a bare query answers at once. An unknown
    // argument such as "maybe" changes nothing and answers with the current state, as the bare
    // query does.
    run("fps", "on");
    EXPECT_FALSE(director->isDisplayStats());
    step();
    EXPECT_TRUE(director->isDisplayStats());
    run("fps", "");
    EXPECT_EQ(reply(), "FPS is: on\n");
    run("fps", "off");
    step();
    run("fps", "maybe");
    EXPECT_EQ(reply(), "FPS is: off\n");
}

TEST_F(ConsoleCommandsTest, Projection)
{
    director->setProjection(Director::Projection::_3D);
    // Queries answer at once from the Director's current projection.
    run("projection");
    EXPECT_EQ(reply(), "Current projection: 3d\n");

    // Setting is posted: the projection is still 3D until the frame runs.
    run("projection", "2d");
    EXPECT_EQ(director->getProjection(), Director::Projection::_3D);
    step();
    EXPECT_EQ(director->getProjection(), Director::Projection::_2D);
    run("projection");
    EXPECT_EQ(reply(), "Current projection: 2d\n");

    run("projection", "4d");
    EXPECT_EQ(reply(), "Unsupported argument: '4d'. Supported arguments: '2d' or '3d'\n");
}

TEST_F(ConsoleCommandsTest, ResolutionReportsAndChangesTheDesignSize)
{
    // The policy prints as its number, 2 for SHOW_ALL here. The pixel size and visible rect depend
    // on the window, so they are read back instead of fixed.
    view->setDesignResolutionSize(24, 40, ResolutionPolicy::SHOW_ALL);
    run("resolution");
    char expected[512];
    const Size pixels = director->getWinSizeInPixels();
    const Rect visible = view->getVisibleRect();
    std::snprintf(expected, sizeof(expected),
                  "Window Size:\n\t24 x 40 (points)\n\t%d x %d (pixels)\n\t24 x 40 (design resolution)\n"
                  "Resolution Policy: 2\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                  int(pixels.width), int(pixels.height), int(visible.origin.x), int(visible.origin.y),
                  int(visible.size.width), int(visible.size.height));
    EXPECT_EQ(reply(), expected);

    // The arguments are width, height and policy, with 0 giving EXACT_FIT. The change applies on
    // the next frame.
    run("resolution", "12 20 0");
    EXPECT_EQ(view->getDesignResolutionSize().width, 24);
    step();
    EXPECT_EQ(view->getDesignResolutionSize().width, 12);
    EXPECT_EQ(view->getDesignResolutionSize().height, 20);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::EXACT_FIT);

    // Anything but a width, a height and a known policy changes nothing.
    for (const char* args : {"30 50", "30", "30 50 9", "30 50 -1", "-30 50 0", "30 50 1 1", "a b c"}) {
        SCOPED_TRACE(args);
        run("resolution", args);
        // A frame runs after each refusal, so a posted change would have shown.
        step();
        EXPECT_EQ(view->getDesignResolutionSize().width, 12);
        EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::EXACT_FIT);
        EXPECT_EQ(reply(), "");
    }
}

TEST_F(ConsoleCommandsTest, SceneGraphPrintsTheTreeThenTheCount)
{
    // The scene gets a parent with one child plus a sibling, so the tree is three levels deep and
    // holds four nodes counting the scene.
    Node* parent = Node::create();
    parent->setTag(7);
    Node* child = Node::create();
    child->setTag(8);
    parent->addChild(child);
    scene->addChild(parent);
    Node* sibling = Node::create();
    sibling->setTag(9);
    scene->addChild(sibling);

    run("scenegraph");
    EXPECT_EQ(reply(), "");
    step();
    // Depth-first, with one dash per level below the scene. Total Nodes counts the scene as well:
    // 1 + 3 = 4.
    EXPECT_EQ(reply(), "\n"
                       " <Scene | tag = -1>\n"
                       "- <Node | Tag = 7\n"
                       "-- <Node | Tag = 8\n"
                       "- <Node | Tag = 9\n"
                       "Total Nodes: 4\n"
                       "> ");
}

TEST_F(ConsoleCommandsTest, TextureInfoAndFlush)
{
    TextureCache* cache = director->getTextureCache();
    // A 2x2 image of 16 bytes is cached under a key that the info text must name.
    auto* image = new Image();
    const unsigned char pixels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    ASSERT_TRUE(image->initWithRawData(pixels, sizeof(pixels), 2, 2, 8, false));
    ASSERT_NE(cache->addImage(image, "console-red"), nullptr);
    image->release();

    run("texture");
    EXPECT_EQ(reply(), "");
    step();
    const std::string info = cache->getCachedTextureInfo();
    EXPECT_NE(info.find("console-red"), std::string::npos) << info;
    EXPECT_EQ(reply(), info + "> ");

    // flush is posted: the texture stays cached until the frame runs.
    run("texture", "flush");
    EXPECT_NE(cache->getTextureForKey("console-red"), nullptr);
    step();
    EXPECT_EQ(cache->getTextureForKey("console-red"), nullptr);

    run("texture", "all");
    EXPECT_EQ(reply(), "Unsupported argument: 'all'. Supported arguments: 'flush' or nothing");
}

TEST_F(ConsoleCommandsTest, DirectorDirectives)
{
    // "-h" and "help" must give the same text.
    run("director", "-h");
    const std::string help = reply();
    EXPECT_EQ(help.rfind("available director directives:\n\tpause, pause all scheduled timers", 0), 0u);
    run("director", "help");
    EXPECT_EQ(reply(), help);

    // pause is posted and takes effect on the next frame.
    run("director", "pause");
    EXPECT_FALSE(director->isPaused());
    step();
    EXPECT_TRUE(director->isPaused());
    run("director", "resume");
    EXPECT_FALSE(director->isPaused()) << "resume acts at once";
    step(); // the first frame after resuming is skipped

    run("director", "stop");
    step(); // the stop is posted: this frame is still drawn
    const uint32_t frames = director->getTotalFrames();
    step();
    step();
    EXPECT_EQ(director->getTotalFrames(), frames) << "nothing is drawn while stopped";
    run("director", "start");
    step(); // skipped, as the first frame after any start is
    step();
    EXPECT_GT(director->getTotalFrames(), frames);

    // An unknown directive sends nothing.
    run("director", "jump");
    EXPECT_EQ(reply(), "");

    // end is posted. Running the main loop once ends the Director, after which no instance exists.
    run("director", "end");
    director->mainLoop();
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
}

TEST_F(ConsoleCommandsTest, TouchTapReachesListenersAsOneTouch)
{
    std::vector<std::string> events;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const std::vector<Touch*>& touches, Event*) {
        events.push_back("began " + std::to_string(touches.size()));
    };
    listener->onTouchesEnded = [&](const std::vector<Touch*>& touches, Event*) {
        events.push_back("ended " + std::to_string(touches.size()));
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // The tap is posted. After the frame, the view has a began and an ended with one shared id at
    // (10, 20), and the listener sees one touch in each call.
    run("touch", "tap 10 20");
    EXPECT_TRUE(view->touches.empty());
    step();
    ASSERT_EQ(view->touches.size(), 2u);
    EXPECT_EQ(view->touches[0].phase, "began");
    EXPECT_EQ(view->touches[1].phase, "ended");
    EXPECT_EQ(view->touches[0].id, view->touches[1].id);
    for (const TouchRecord& touch : view->touches) {
        EXPECT_EQ(touch.x, 10);
        EXPECT_EQ(touch.y, 20);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"began 1", "ended 1"}));

    // A second tap appends two more records with a new id.
    run("touch", "tap 10 20");
    step();
    ASSERT_EQ(view->touches.size(), 4u);
    EXPECT_NE(view->touches[2].id, view->touches[0].id) << "each gesture is a new touch";
    director->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(ConsoleCommandsTest, TouchSwipeMovesOnePixelAtATimeAlongItsLongerAxis)
{
    // From (0,0) to (10,2), x is the longer axis, so the swipe has one began, nine moves one pixel
    // apart in x, and an ended at the exact end point: 1 + 9 + 1 = 11. At move i, y grows by
    // 2/(11-i), giving 0.2 at the first move and 0.2 + 2/9 at the second.
    run("touch", "swipe 0 0 10 2");
    step();
    ASSERT_EQ(view->touches.size(), 11u);
    EXPECT_EQ(view->touches.front().phase, "began");
    EXPECT_EQ(view->touches.front().x, 0);
    float y = 0;
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        y += 2.0f / float(11 - i);
        const TouchRecord& move = view->touches[static_cast<size_t>(i)];
        EXPECT_EQ(move.phase, "moved");
        EXPECT_FLOAT_EQ(move.x, float(i));
        EXPECT_FLOAT_EQ(move.y, y);
        EXPECT_EQ(move.id, view->touches.front().id);
    }
    EXPECT_EQ(view->touches.back().phase, "ended");
    EXPECT_EQ(view->touches.back().x, 10);
    EXPECT_EQ(view->touches.back().y, 2);

    // Down and to the left, longer vertically.
    view->touches.clear();
    // From (6,30) to (4,26), y is the longer axis with four steps. Move 1 lands at y 29 with x at
    // 6 - 2/4 = 5.5, and record 4 is the end at (4,26).
    run("touch", "swipe 6 30 4 26");
    step();
    ASSERT_EQ(view->touches.size(), 5u);
    EXPECT_FLOAT_EQ(view->touches[1].x, 6 - 2.0f / 4);
    EXPECT_FLOAT_EQ(view->touches[1].y, 29);
    EXPECT_FLOAT_EQ(view->touches[3].y, 27);
    EXPECT_EQ(view->touches[4].x, 4);
    EXPECT_EQ(view->touches[4].y, 26);
}

TEST_F(ConsoleCommandsTest, TouchRefusesWhatItCannotSimulate)
{
    // "-h" lists the two gestures.
    run("touch", "-h");
    EXPECT_EQ(reply(), "available touch directives:\n\ttap x y: simulate touch tap at (x,y)\n"
                       "\tswipe x1 y1 x2 y2: simulate touch swipe from (x1,y1) to (x2,y2).\n");
    // A swipe posts one move per pixel: an endless one must not be queued.
    for (const char* args : {"tap 100", "tap 1 2 3", "tap x 2", "swipe 1 2 3", "swipe 0 0 1e9 0",
                             "swipe 0 0 0 1e39", "tap 1e39 0"}) {
        SCOPED_TRACE(args);
        run("touch", args);
        EXPECT_EQ(reply(), "touch: invalid arguments.\n");
    }
    // An empty argument or an unknown gesture sends nothing. After the frame, not one of these
    // calls has queued a touch.
    for (const char* args : {"", "press 1 2"}) {
        run("touch", args);
        EXPECT_EQ(reply(), "");
    }
    step();
    EXPECT_TRUE(view->touches.empty());
}

TEST_F(ConsoleCommandsTest, UploadWritesTheDecodedGroupsIntoTheWritableFolder)
{
    // The writable folder is created and any old target removed, so the test starts without the
    // file.
    const std::filesystem::path folder = FileUtils::getInstance()->getWritablePath();
    std::filesystem::create_directories(folder);
    const std::filesystem::path target = folder / "console-upload.bin";
    std::filesystem::remove(target);

    // "Hello, world!" in complete groups, then a partial group the line end cuts off.
    clientWrites("console-upload.bin SGVsbG8sIHdvcmxkIQ==QUJ\n");
    // upload reads its name and data from the connection itself, so the client must write before
    // the command runs. The file must hold only the bytes of the complete groups.
    run("upload");
    EXPECT_EQ(reply(), "");
    EXPECT_EQ(kaze::test::readFileBytes(target), "Hello, world!");

    // The connection's end stops the data as a line end does; an existing file is replaced.
    clientWrites("console-upload.bin QUJD");
    // Shutting down the client's write side makes the console's read see the end of the stream.
    shutdown(clientEnd, SHUT_WR);
    run("upload");
    EXPECT_EQ(kaze::test::readFileBytes(target), "ABC");
}

TEST_F(ConsoleCommandsTest, UploadRefusesNamesOutsideTheWritableFolder)
{
    const std::filesystem::path folder = FileUtils::getInstance()->getWritablePath();
    std::filesystem::create_directories(folder);
    // A parent step, a path separator, a colon, wildcard characters and a tab are each refused.
    for (const char* name : {"../escape.bin", "a/b.bin", "c:d", "x*y", "tab\tname", "what?"}) {
        SCOPED_TRACE(name);
        clientWrites(std::string(name) + " QUJD\n");
        run("upload");
        EXPECT_EQ(reply(), "upload: invalid file name!\n");
        // Any further reply from the refused command is discarded.
        reply();
        // Drain what the refused command left unread.
        char rest[64];
        recv(consoleEnd, rest, sizeof(rest), MSG_DONTWAIT);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.bin"));

    // An empty name is not refused as invalid; it reaches file creation and fails there.
    clientWrites(" QUJD\n");
    run("upload");
    EXPECT_EQ(reply(), "can't create file!\n");
}

TEST(ConsoleWithoutDirector, SaysSoInsteadOfActing)
{
    // With no Director, the fps command must answer over the socket and must not create a
    // Director.
    ASSERT_EQ(Director::getInstanceIfExists(), nullptr);
    Console console;
    int fds[2] = {-1, -1};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    console.getCommands().at("fps").callback(fds[0], "on");
    char text[64] = {};
    EXPECT_GT(recv(fds[1], text, sizeof(text) - 1, MSG_DONTWAIT), 0);
    EXPECT_STREQ(text, "No Director is running.\n");
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    close(fds[0]);
    close(fds[1]);
}

} // namespace
