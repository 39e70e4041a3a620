// The leaf widgets' drawing cost on a 320 x 480 headless screen: a screen of 200 widgets in a
// 10 x 20 grid, 50 each of buttons with a title, sliders at 50 percent, selected check boxes
// and texts (DejaVu Sans at 10 points), drawn two ways:
//   widgets  the ui widgets, their renderers fitted on the first frame;
//   plain    the same pictures as plain sprites and labels under plain nodes, in the same order
//            (a button's image and title, a slider's bar, cut progress bar and ball, a box and
//            its cross, a label).
// A frame is the visit, the renderer and glFinish: its wall time, the CPU time of this thread
// for the visit and the renderer, and the draw calls the renderer counted. Every figure is the
// median over the frames of the best of three interleaved runs.
// Figures only; nothing here is checked.
#include "DrawingEngine.h"

#include "2d/Label.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "platform/freetype/KZFont.h"
#include "support/ImageFiles.h"
#include "support/TestFiles.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Slider.h"
#include "ui/Text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kaze;

namespace {

using Clock = std::chrono::steady_clock;
// Cells are benchgl::kWidth / kColumns wide and benchgl::kHeight / kRows high, so the grid fills
// the screen with kColumns * kRows = 200 cells.
constexpr int kColumns = 10;
constexpr int kRows = 20;
// Frames per drawFrames call. The median of 200 sorted values is element 100, the upper of the two
// middle ones.
constexpr int kFrames = 200;

// Counts only the calling thread's CPU time, in milliseconds. Work done on other threads is not
// included. For example, tv_sec 2 and tv_nsec 500000 give 2000.5.
double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Takes the vector by value, so sorting leaves the caller's samples in order. It needs at least
// one value. For an even count it returns the upper middle element.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The images, one solid PNG each, in a scratch folder.
struct Images
{
    // Paths of the written PNGs, filled once by main. Both screen builders load the same files, so
    // the two screens show the same pictures.
    std::string button, bar, progress, ball, ballPressed, box, cross;
};

// Fills width * height RGBA pixels of one colour with alpha 255, encodes them as PNG, writes
// folder/name and returns that path. For example, 28 x 18 for the button gives 504 pixels, or 2016
// bytes before encoding.
std::string writePng(const std::filesystem::path& folder, const char* name, int width, int height, uint8_t r,
                     uint8_t g, uint8_t b)
{
    imagefiles::Bytes rows;
    for (int i = 0; i < width * height; ++i)
        rows.insert(rows.end(), {r, g, b, 255});
    const imagefiles::Bytes png = imagefiles::encodePng(width, height, rows, imagefiles::PngOptions());
    const std::filesystem::path path = folder / name;
    test::writeFileBytes(path, std::string(png.begin(), png.end()));
    return path.string();
}

// The middle of grid cell i.
Vec2 cellCentre(int i)
{
    // Cell i sits in column i % kColumns and row i / kColumns. For example, i = 23 is column 3,
    // row 2, centred at (3.5 w, 2.5 h).
    const float w = float(benchgl::kWidth) / kColumns;
    const float h = float(benchgl::kHeight) / kRows;
    return Vec2((float(i % kColumns) + 0.5f) * w, (float(i / kColumns) + 0.5f) * h);
}

// Builds the widget screen. The kind cycles with i % 4: button, slider, check box, text, so there
// are 50 of each. Each widget sits directly on the root at its cell centre. main retains the root
// before the pool is cleared.
Node* widgetScreen(const Images& images, const std::string& font)
{
    Node* root = Node::create();
    for (int i = 0; i < kColumns * kRows; ++i) {
        ui::Widget* widget = nullptr;
        switch (i % 4) {
        case 0: {
            ui::Button* button = ui::Button::create();
            // Only the normal image is given; the pressed and disabled images are empty.
            button->loadTextures(images.button, "", "");
            button->setTitleFontName(font);
            button->setTitleFontSize(10);
            button->setTitleText("OK");
            widget = button;
            break;
        }
        case 1: {
            ui::Slider* slider = ui::Slider::create();
            slider->loadBarTexture(images.bar);
            slider->loadProgressBarTexture(images.progress);
            slider->loadBallTextures(images.ball, images.ballPressed, "");
            // Half of the bar. The plain screen matches this by cutting the progress sprite to 14
            // of its 28 pixels.
            slider->setPercent(50);
            widget = slider;
            break;
        }
        case 2: {
            ui::CheckBox* box = ui::CheckBox::create();
            // Selected, so the cross is drawn over the box, as the plain screen draws box then
            // cross.
            box->loadTextures(images.box, "", images.cross, "", "");
            box->setSelectedState(true);
            widget = box;
            break;
        }
        default: {
            ui::Text* text = ui::Text::create();
            text->setFontName(font);
            text->setFontSize(10);
            text->setString("Text");
            widget = text;
            break;
        }
        }
        // The widget itself sits at the centre. The plain screen instead puts a cell node there
        // with its children at the origin.
        widget->setPosition(cellCentre(i));
        root->addChild(widget);
    }
    return root;
}

Sprite* centredSprite(const std::string& file, Vec2 at)
{
    Sprite* sprite = Sprite::createWithFile(file);
    sprite->setPosition(at);
    return sprite;
}

// Same pictures without widgets. Each cell is a plain Node at the cell centre, with sprites and
// labels added in the order the widget draws its parts.
Node* plainScreen(const Images& images, const std::string& font)
{
    Node* root = Node::create();
    for (int i = 0; i < kColumns * kRows; ++i) {
        Node* cell = Node::create();
        cell->setPosition(cellCentre(i));
        switch (i % 4) {
        case 0: {
            cell->addChild(centredSprite(images.button, Vec2::ZERO));
            Label* title = Label::createWithTTF("OK", font, 10);
            cell->addChild(title);
            break;
        }
        case 1: {
            cell->addChild(centredSprite(images.bar, Vec2::ZERO));
            // Anchored at its left middle and placed at x = -14, which is the left edge of the
            // 28-wide bar centred on 0. The 14 x 4 texture rect keeps the left half, which is the
            // 50 percent set on the slider.
            Sprite* progress = centredSprite(images.progress, Vec2(-14, 0));
            progress->setAnchorPoint(Vec2(0, 0.5f));
            progress->setTextureRect(Rect(0, 0, 14, 4));
            cell->addChild(progress);
            // The ball at the bar's middle, where 50 percent puts it on a 28-wide bar.
            cell->addChild(centredSprite(images.ball, Vec2::ZERO));
            break;
        }
        case 2:
            cell->addChild(centredSprite(images.box, Vec2::ZERO));
            cell->addChild(centredSprite(images.cross, Vec2::ZERO));
            break;
        default:
            cell->addChild(Label::createWithTTF("Text", font, 10));
            break;
        }
        root->addChild(cell);
    }
    return root;
}

struct Figures
{
    double wallMs = 0;
    double cpuMs = 0;
    // Draw calls counted by the renderer for the last measured frame.
    ssize_t calls = 0;
};

// Draws kFrames frames of one scene and returns the median wall and CPU times plus the last
// frame's draw calls.
Figures drawFrames(Node* root, Renderer* renderer, const benchgl::HeadlessContext& context)
{
    std::vector<double> wall, cpu;
    ssize_t calls = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        const auto start = Clock::now();
        const double cpuStart = cpuMilliseconds();
        glClear(GL_COLOR_BUFFER_BIT);
        root->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
        // CPU time is read before glFinish, so waiting for the GPU counts in the wall time but not
        // in the CPU time.
        cpu.push_back(cpuMilliseconds() - cpuStart);
        glFinish();
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // Overwritten every frame; the scene does not change, so the last count stands for all
        // frames.
        calls = renderer->getDrawnBatches();
        // The swap comes after both readings, so presenting is outside the timed span.
        context.swap();
    }
    return {median(wall), median(cpu), calls};
}

// The screen's pixels after one frame of the scene.
std::vector<uint8_t> picture(Node* root, Renderer* renderer)
{
    // One untimed frame without a swap. glReadPixels then reads back the buffer just drawn.
    glClear(GL_COLOR_BUFFER_BIT);
    root->visit(renderer, Mat4::IDENTITY, 0);
    renderer->render();
    // Four bytes per pixel, RGBA.
    std::vector<uint8_t> pixels(size_t(benchgl::kWidth) * benchgl::kHeight * 4);
    glReadPixels(0, 0, benchgl::kWidth, benchgl::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

Figures best(const Figures& a, const Figures& b)
{
    // Each time is the lower of the two, so wall and CPU may come from different runs. Calls come
    // from b, the newer run.
    return {std::min(a.wallMs, b.wallMs), std::min(a.cpuMs, b.cpuMs), b.calls};
}

} // namespace

int main()
{
    benchgl::HeadlessContext context;
    if (!context.ready())
        return 1;
    std::string font;
    int faceIndex = 0;
    // On success this fills font with the file path that both screens pass as their font.
    if (!KZFont::installedFontFile("DejaVu Sans", font, faceIndex)) {
        std::fprintf(stderr, "DejaVu Sans is not installed\n");
        return 1;
    }
    // mkdtemp replaces XXXXXX in place, so afterwards pattern holds the created folder's name.
    std::string pattern = (std::filesystem::temp_directory_path() / "kaze-bench-ui-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const std::filesystem::path folder = pattern;
    Images images;
    // The progress image has the bar's width (28), which the 14-pixel cut and the -14 offset in
    // plainScreen rely on.
    images.button = writePng(folder, "button.png", 28, 18, 200, 80, 40);
    images.bar = writePng(folder, "bar.png", 28, 4, 128, 128, 128);
    images.progress = writePng(folder, "progress.png", 28, 4, 0, 200, 0);
    images.ball = writePng(folder, "ball.png", 6, 6, 255, 0, 0);
    images.ballPressed = writePng(folder, "ball-pressed.png", 6, 6, 255, 255, 0);
    images.box = writePng(folder, "box.png", 16, 16, 90, 90, 200);
    images.cross = writePng(folder, "cross.png", 8, 8, 255, 255, 255);

    {
        // The block ends before the scratch folder is removed, so the engine is destroyed first.
        benchgl::DrawingEngine engine;
        Renderer* renderer = engine.renderer();
        AutoreleasePool* pool = engine.pool();

        Node* widgets = widgetScreen(images, font);
        // Retained before pool->clear so both screens outlive the drained autoreleases. They are
        // released below.
        widgets->retain();
        Node* plain = plainScreen(images, font);
        plain->retain();
        pool->clear();

        // Starting at 1e9 makes the first best() take the measured times.
        Figures w{1e9, 1e9, 0}, p{1e9, 1e9, 0};
        // The widget and plain runs alternate three times, so slow drift on the machine affects
        // both alike.
        for (int run = 0; run < 3; ++run) {
            w = best(w, drawFrames(widgets, renderer, context));
            p = best(p, drawFrames(plain, renderer, context));
        }
        const std::vector<uint8_t> a = picture(widgets, renderer);
        const std::vector<uint8_t> b = picture(plain, renderer);
        size_t differing = 0;
        // Compares red, green and blue only, stepping 4 bytes a pixel. Alpha is skipped, and a
        // pixel counts once however many channels differ.
        for (size_t i = 0; i < a.size(); i += 4)
            differing += (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ? 1 : 0;
        std::printf("200 leaf widgets, one frame:           %7.3f ms wall, %7.3f ms CPU, %zd draw calls\n", w.wallMs,
                    w.cpuMs, w.calls);
        std::printf("same pictures, plain nodes, one frame: %7.3f ms wall, %7.3f ms CPU, %zd draw calls\n", p.wallMs,
                    p.cpuMs, p.calls);
        std::printf("pixels that differ between the two pictures: %zu of %d\n", differing,
                    benchgl::kWidth * benchgl::kHeight);

        // Dropped while the engine still exists; the clear then frees what the releases leave.
        widgets->release();
        plain->release();
        pool->clear();
    }
    // The error_code overload reports failure instead of throwing, and the result is not looked
    // at.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
