// A list of 1,000 items scrolled by a finger that moves every frame, in a headless 320 x 480
// point window at scale 2, through the Director's whole frame: the widgets' cost against the
// same sprites and labels moved without widgets.
//   list    a ListView of 1,000 rows, each a layout holding a button and a text widget;
//           the finger drags the list 4 points every frame;
//   plain   the same 1,000 pictures as plain sprites and labels under a plain node moved 4
//           points every frame.
// Per frame: wall time; the main thread's CPU time; the engine's own share of it (the
// scheduler, touches and the visit, up to "director_after_visit"); the process's CPU time,
// the rasteriser's threads included. Figures only; nothing here is checked.
#include "2d/EventDispatcher.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/EventListenerCustom.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "platform/freetype/KZFont.h"
#include "platform/internal/FrameClock.h"
#include "platform/sdl/VideoSystem.h"
#include "support/ImageFiles.h"
#include "support/TestFiles.h"
#include "ui/Button.h"
#include "ui/ListView.h"
#include "ui/Text.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace kaze;

namespace {

constexpr int kItems = 1000;
constexpr int kFrames = 300;
constexpr float kRowHeight = 40.0f;
constexpr float kStep = 4.0f;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The button's picture: one solid 80 x 30 PNG in a scratch folder.
std::string writeButtonPng()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kaze-bench-list-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    imagefiles::Bytes rows;
    for (int i = 0; i < 80 * 30; ++i)
        rows.insert(rows.end(), {200, 80, 40, 255});
    const imagefiles::Bytes png = imagefiles::encodePng(80, 30, rows, imagefiles::PngOptions());
    const std::filesystem::path path = std::filesystem::path(pattern) / "button.png";
    test::writeFileBytes(path, std::string(png.begin(), png.end()));
    return path.string();
}

struct Figures
{
    double wallMs;
    double threadMs;
    double engineMs;
    double processMs;
};

// Runs the frames with `move` called before each, on the Director's clock.
Figures measure(Director* director, ManualFrameClock& clock, const std::function<void(int)>& move)
{
    double visited = 0;
    EventListenerCustom* listener = director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_VISIT, [&visited](EventCustom*) { visited = threadSeconds(); });
    std::vector<double> wall, thread, engine, process;
    uint8_t pixel[4];
    for (int frame = 0; frame < kFrames; ++frame) {
        const double w0 = wallSeconds(), t0 = threadSeconds(), p0 = processSeconds();
        move(frame);
        clock.advance(16667);
        director->mainLoop();
        // A software rasteriser defers work until something reads the buffer.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        wall.push_back((wallSeconds() - w0) * 1e3);
        thread.push_back((threadSeconds() - t0) * 1e3);
        engine.push_back((visited - t0) * 1e3);
        process.push_back((processSeconds() - p0) * 1e3);
    }
    director->getEventDispatcher()->removeEventListener(listener);
    return {median(wall), median(thread), median(engine), median(process)};
}

void print(const char* name, const Figures& f)
{
    std::printf("%-6s %8.2f ms/frame  main thread %7.2f ms  engine %7.2f ms (%4.1f%% of the frame)  process CPU %7.2f ms\n",
                name, f.wallMs, f.threadMs, f.engineMs, 100.0 * f.engineMs / f.wallMs, f.processMs);
}

} // namespace

int main()
{
    std::string font;
    int faceIndex = 0;
    if (!KZFont::installedFontFile("DejaVu Sans", font, faceIndex)) {
        std::fprintf(stderr, "DejaVu Sans is not installed\n");
        return 1;
    }
    VideoSystem::setHeadlessRequested(true);
    ManualFrameClock clock(1000000);
    FrameClock::setCurrent(&clock);
    Director* director = Director::getInstance();
    GLView* view = GLView::create("bench");
    if (!view) {
        std::fprintf(stderr, "no headless GL view\n");
        return 1;
    }
    director->setOpenGLView(view);
    view->setDesignResolutionSize(320, 480, ResolutionPolicy::EXACT_FIT);
    director->setDisplayStats(false);

    const std::string buttonImage = writeButtonPng();
    if (buttonImage.empty()) {
        std::fprintf(stderr, "cannot write the button's picture\n");
        return 1;
    }
    auto itemText = [](int i) { return "Item " + std::to_string(i); };

    // The widgets.
    Scene* listScene = Scene::create();
    ui::ListView* list = ui::ListView::create();
    list->setContentSize(Size(320, 480));
    for (int i = 0; i < kItems; ++i) {
        ui::Layout* row = ui::Layout::create();
        row->setContentSize(Size(320, kRowHeight));
        ui::Button* button = ui::Button::create();
        button->loadTextureNormal(buttonImage);
        button->setPosition(Vec2(60, 20));
        ui::Text* text = ui::Text::create();
        text->setFontName(font);
        text->setFontSize(14);
        text->setString(itemText(i));
        text->setPosition(Vec2(200, 20));
        row->addChild(button);
        row->addChild(text);
        list->pushBackCustomItem(row);
    }
    listScene->addChild(list);
    director->runWithScene(listScene);
    director->mainLoop(); // the first pass only starts the clock
    clock.advance(16667);
    director->mainLoop();

    intptr_t id = 1;
    float x = 160, y = 0;
    // View coordinates: origin top left, in pixels of the frame.
    const float scale = view->getFrameSize().width / 320.0f;
    auto finger = [&](bool begin) {
        float xs[] = {x * scale}, ys[] = {(480.0f - y) * scale};
        intptr_t ids[] = {id};
        if (begin)
            view->handleTouchesBegin(1, ids, xs, ys);
        else
            view->handleTouchesMove(1, ids, xs, ys);
    };
    // Up for 100 frames, down for 100, and so on: the content never reaches an end.
    y = 20;
    finger(true);
    const Figures listFigures = measure(director, clock, [&](int frame) {
        y += (frame / 100) % 2 == 0 ? kStep : -kStep;
        finger(false);
    });
    {
        float xs[] = {x * scale}, ys[] = {(480.0f - y) * scale};
        intptr_t ids[] = {id};
        view->handleTouchesEnd(1, ids, xs, ys);
    }

    // The same nodes without widgets.
    Scene* plainScene = Scene::create();
    Node* content = Node::create();
    for (int i = 0; i < kItems; ++i) {
        Sprite* sprite = Sprite::createWithFile(buttonImage);
        sprite->setPosition(Vec2(60, 480 - kRowHeight * float(i) - 20));
        Label* label = Label::createWithTTF(itemText(i), font, 14);
        label->setPosition(Vec2(200, 480 - kRowHeight * float(i) - 20));
        content->addChild(sprite);
        content->addChild(label);
    }
    plainScene->addChild(content);
    director->replaceScene(plainScene);
    clock.advance(16667);
    director->mainLoop();
    const Figures plainFigures = measure(director, clock, [&](int frame) {
        content->setPositionY(content->getPositionY() + ((frame / 100) % 2 == 0 ? kStep : -kStep));
    });

    std::printf("%d items, %d frames, medians per frame:\n", kItems, kFrames);
    print("list", listFigures);
    print("plain", plainFigures);

    director->end();
    director->mainLoop();
    FrameClock::setCurrent(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(buttonImage).parent_path(), ignored);
    return 0;
}
