// The label path's speed on a 320 x 480 headless screen, with DejaVu Sans at 20 points:
//   cold     building a 200-character label from an atlas made for it (the glyphs rendered into
//            the page on the way), the font faces' file already read;
//   warm     changing that label's text every frame among texts whose glyphs the atlas holds:
//            the layout and the quads again, no glyph rendered;
//   draw     a frame of 100 labels of 20 characters sharing one atlas: the visit, the renderer
//            and glFinish, with the draw calls the renderer counted.
// Figures only; nothing here is checked.
#include "DrawingEngine.h"

#include "2d/FontAtlasCache.h"
#include "2d/Label.h"
#include "2d/Node.h"
#include "platform/freetype/KZFont.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace kaze;

namespace {

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Printable ASCII in a fixed order, from `offset` on: texts of any length over the same glyphs.
std::string text(size_t length, size_t offset)
{
    std::string out;
    for (size_t i = 0; i < length; ++i)
        out += char(0x21 + (i * 7 + offset) % 94);
    return out;
}

} // namespace

int main()
{
    benchgl::HeadlessContext context;
    if (!context.ready())
        return 1;
    std::string font;
    int faceIndex = 0;
    if (!KZFont::installedFontFile("DejaVu Sans", font, faceIndex)) {
        std::fprintf(stderr, "DejaVu Sans is not installed\n");
        return 1;
    }

    {
        benchgl::DrawingEngine engine;
        Renderer* renderer = engine.renderer();
        AutoreleasePool* pool = engine.pool();

        // Cold: each run at a font size of its own, so its atlas starts empty.
        std::vector<double> cold;
        for (int run = 0; run < 15; ++run) {
            const auto start = Clock::now();
            Label* label = Label::createWithTTF(text(200, 0), font, float(12 + run));
            label->getContentSize();
            cold.push_back(microsecondsSince(start));
            pool->clear();
        }

        // Warm: one label, its atlas holding every glyph.
        Label* label = Label::createWithTTF(text(200, 0), font, 20);
        label->retain();
        label->getContentSize();
        std::vector<double> warm;
        for (int frame = 1; frame <= 300; ++frame) {
            const auto start = Clock::now();
            label->setString(text(200, size_t(frame)));
            label->getContentSize();
            warm.push_back(microsecondsSince(start));
        }
        label->release();

        // Draw: 100 labels of 20 characters over the screen.
        Node* root = Node::create();
        root->retain();
        for (int i = 0; i < 100; ++i) {
            Label* small = Label::createWithTTF(text(20, size_t(i)), font, 20);
            small->setPosition(Vec2(160, 10 + float(i) * 4.6f));
            root->addChild(small);
        }
        std::vector<double> frames;
        ssize_t calls = 0;
        for (int frame = 0; frame < 120; ++frame) {
            const auto start = Clock::now();
            glClear(GL_COLOR_BUFFER_BIT);
            root->visit(renderer, Mat4::IDENTITY, 0);
            renderer->render();
            glFinish();
            frames.push_back(microsecondsSince(start) / 1000.0);
            calls = renderer->getDrawnBatches();
            context.swap();
        }
        root->release();
        pool->clear();

        std::printf("200-character label, cold atlas:        %8.1f us (median of %zu)\n", median(cold), cold.size());
        std::printf("200-character label, new text, warm:    %8.1f us (median of %zu)\n", median(warm), warm.size());
        std::printf("100 labels of 20 characters, one frame: %8.3f ms (median of %zu), %zd draw calls\n",
                    median(frames), frames.size(), calls);
    }
    return 0;
}
