// Loading a UI layout of 500 widgets (containers holding buttons, images, texts, check boxes,
// bars, sliders and text fields, each with the common keys and its own) from JSON text and from
// the binary form, raw and compressed: the milliseconds and heap allocations of one whole load
// (container read, widgets made and set), and of the container read alone (the JSON parse, or
// the binary file's checks). Files are in memory, so no disk time is counted.
// Then two loads that used to grow faster than their files: the first frame (entering the scene,
// which lays the tree out, and drawing it) of a tree of one class nested 20 to 64 levels deep,
// and loading 10,000 to 80,000 layouts kept alive together (each takes a render group), from
// compressed binary files of at most 16,000 layouts each (a file makes 16,384 widgets at most).
// Figures only; nothing here is checked.
#include "DrawingEngine.h"
#include "HeadlessGL.h"

#include "CsbWriter.h"
#include "base/AutoreleasePool.h"
#include "editor-support/formats/BinaryUiLoader.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/internal/LayoutLoading.h"
#include "renderer/TextureCache.h"
#include "support/ScopedEngineContext.h"
#include "ui/Widget.h"

#include <rapidjson/document.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace {

std::atomic<long long> g_allocations{0};

} // namespace

// Every heap allocation of the program is counted, the C library's (which the JSON parser uses)
// and C++'s (which comes to them) alike.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);

void* malloc(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}

namespace {

using csb::flag;
using csb::Node;
using csb::number;
using csb::text;

constexpr int kContainers = 10;
constexpr int kLeavesPerContainer = 49; // with the containers and the root: 500 widgets

Node widget(const std::string& className, int index, std::vector<Node> own, std::vector<Node> children = {})
{
    std::vector<Node> options = {
        text("name", className + std::to_string(index)), number("tag", std::to_string(index)),
        number("actiontag", std::to_string(1000 + index)), flag("touchAble", true), number("x", std::to_string(index % 300)),
        number("y", std::to_string(index % 400)), number("width", "40"), number("height", "20"), number("scaleX", "1"),
        number("scaleY", "1"), number("rotation", "0"), flag("visible", true), number("ZOrder", "0"),
        number("opacity", "255"), number("colorR", "255"), number("colorG", "255"), number("colorB", "255"),
        number("anchorPointX", "0.5"), number("anchorPointY", "0.5"), flag("flipX", false), flag("flipY", false)};
    options.insert(options.end(), own.begin(), own.end());
    return csb::object("", "WidgetNode",
                       {text("classname", className), csb::object("options", className + "Options", std::move(options)),
                        csb::array("children", std::move(children))});
}

Node layoutFile()
{
    const auto leaf = [](int index) {
        switch (index % 7) {
        case 0: return widget("Button", index, {flag("scale9Enable", false), text("text", "Play"), number("fontSize", "14")});
        case 1: return widget("ImageView", index, {flag("scale9Enable", false)});
        case 2: return widget("Text", index, {text("text", "Score"), number("fontSize", "20")});
        case 3: return widget("CheckBox", index, {});
        case 4: return widget("LoadingBar", index, {number("percent", "50"), number("direction", "0")});
        case 5: return widget("Slider", index, {number("percent", "30")});
        default: return widget("TextField", index, {text("placeHolder", "name"), number("fontSize", "16")});
        }
    };
    std::vector<Node> containers;
    int index = 0;
    for (int c = 0; c < kContainers; ++c) {
        std::vector<Node> leaves;
        for (int l = 0; l < kLeavesPerContainer; ++l)
            leaves.push_back(leaf(index++));
        containers.push_back(widget("Layout", 5000 + c,
                                    {number("colorType", "1"), number("bgColorR", "20"), flag("clipAble", false)},
                                    std::move(leaves)));
    }
    Node tree = widget("Layout", 9999, {}, std::move(containers));
    tree.key = "widgetTree";
    return csb::object("", "CSParseBinary",
                       {text("version", "1.2.0.0"), number("designWidth", "320"), number("designHeight", "480"), tree});
}

// A headless context and the engine's services that widgets use while they are made.
class Engine
{
public:
    Engine()
    {
        _engine.winSize = kaze::Size(static_cast<float>(benchgl::kWidth), static_cast<float>(benchgl::kHeight));
        _cache = new kaze::TextureCache();
        _engine.textureCache = _cache;
    }
    ~Engine()
    {
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        _cache->release();
    }

private:
    benchgl::HeadlessContext _context;
    ScopedEngineContext _engine;
    kaze::TextureCache* _cache = nullptr;
};

enum Form
{
    JSON = 0,
    BINARY = 1,
    BINARY_COMPRESSED = 2,
};

std::string bytesOf(Form form)
{
    if (form == JSON)
        return csb::writeJson(layoutFile());
    const std::vector<unsigned char> bytes = csb::write(layoutFile(), form == BINARY_COMPRESSED);
    return std::string(bytes.begin(), bytes.end());
}

const char* label(Form form)
{
    return form == JSON ? "json" : form == BINARY ? "csb raw" : "csb compressed";
}

// One whole load: the root widget of 500, released after.
void BM_LoadLayout(benchmark::State& state)
{
    const Form form = static_cast<Form>(state.range(0));
    const std::string bytes = bytesOf(form);
    Engine engine;
    kaze::AutoreleasePool* pool = kaze::AutoreleasePoolStack::getInstance()->getCurrentPool();
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        kaze::ui::Widget* root =
            form == JSON ? kazestudio::loadLayoutFromJsonText(bytes.data(), bytes.size(), "bench/layout.json")
                         : kazestudio::loadLayoutFromBinaryData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                                bytes.size(), "bench/layout.csb", "bench/layout.csb");
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        if (!root) {
            state.SkipWithError("the layout read no widget");
            return;
        }
        state.PauseTiming();
        pool->clear();
        state.ResumeTiming();
    }
    state.SetLabel(label(form));
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// The container read alone: the JSON document parsed, or the binary file checked (and inflated).
void BM_ReadContainer(benchmark::State& state)
{
    const Form form = static_cast<Form>(state.range(0));
    const std::string bytes = bytesOf(form);
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        bool read = false;
        if (form == JSON) {
            rapidjson::Document document;
            read = kazestudio::parseJsonDocument(document, bytes.data(), bytes.size());
        } else {
            kazestudio::BinaryUiLoader loader;
            read = loader.readData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        }
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        if (!read) {
            state.SkipWithError("the container did not read");
            return;
        }
    }
    state.SetLabel(label(form));
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// A file of one class nested `depth` levels deep, each 10 x 10, as the tester's JSON.
std::string nestedFile(const std::string& className, int depth)
{
    Node tree;
    for (int level = 0; level < depth; ++level) {
        std::vector<Node> children;
        if (level > 0)
            children.push_back(std::move(tree));
        tree = csb::object("", "WidgetNode",
                           {text("classname", className),
                            csb::object("options", className + "Options",
                                        {text("name", "n"), number("width", "10"), number("height", "10")}),
                            csb::array("children", std::move(children))});
    }
    tree.key = "widgetTree";
    return csb::writeJson(csb::object("", "CSParseBinary",
                                      {text("version", "1.2.0.0"), number("designWidth", "320"),
                                       number("designHeight", "480"), tree}));
}

const char* const kNestedClasses[] = {"Layout", "ImageView", "Button", "ScrollView"};

// The first frame of a nested tree: added to a running node (which enters it, laying it out) and
// drawn. The load is not counted.
void BM_FirstFrameOfNestedTree(benchmark::State& state)
{
    if (!benchgl::requireContext(state))
        return;
    const char* className = kNestedClasses[state.range(0)];
    const int depth = static_cast<int>(state.range(1));
    const std::string bytes = nestedFile(className, depth);
    benchgl::DrawingEngine drawing;
    kaze::Node* stage = kaze::Node::create();
    stage->retain();
    stage->onEnter();
    for (auto _ : state) {
        state.PauseTiming();
        kaze::ui::Widget* root = kazestudio::loadLayoutFromJsonText(bytes.data(), bytes.size(), "bench/nested.json");
        if (!root) {
            state.SkipWithError("the layout read no widget");
            break;
        }
        state.ResumeTiming();
        stage->addChild(root);
        stage->visit(drawing.renderer(), kaze::Mat4::IDENTITY, kaze::Node::FLAGS_TRANSFORM_DIRTY);
        drawing.renderer()->render();
        benchgl::finishFrame();
        state.PauseTiming();
        stage->removeAllChildren();
        benchgl::DrawingEngine::pool()->clear();
        state.ResumeTiming();
    }
    stage->onExit();
    stage->release();
    state.SetLabel(std::string(className) + " x " + std::to_string(depth));
}

// `layouts` layouts in files of at most 16,000 (a root and its children), loaded and kept alive
// together: each holds a render group while it lives.
constexpr int kLayoutsPerFile = 16000;

Node layoutNode(std::vector<Node> children)
{
    return csb::object("", "WidgetNode",
                       {text("classname", "Layout"),
                        csb::object("options", "LayoutOptions", {number("width", "4"), number("height", "4")}),
                        csb::array("children", std::move(children))});
}

// A root holding groups of up to 250 layouts (a group and its children; a binary list holds 255
// elements at most): `layouts` in all.
std::vector<unsigned char> layoutsFile(int layouts)
{
    std::vector<Node> groups;
    for (int left = layouts - 1; left > 0;) {
        const int group = left < 250 ? left : 250;
        groups.push_back(layoutNode(std::vector<Node>(static_cast<size_t>(group - 1), layoutNode({}))));
        left -= group;
    }
    Node tree = layoutNode(std::move(groups));
    tree.key = "widgetTree";
    return csb::write(csb::object("", "CSParseBinary", {text("version", "1.2.0.0"), tree}), true);
}

void BM_LoadManyLayouts(benchmark::State& state)
{
    if (!benchgl::requireContext(state))
        return;
    const int total = static_cast<int>(state.range(0));
    std::vector<std::vector<unsigned char>> files;
    for (int left = total; left > 0; left -= kLayoutsPerFile)
        files.push_back(layoutsFile(left < kLayoutsPerFile ? left : kLayoutsPerFile));
    benchgl::DrawingEngine drawing;
    for (auto _ : state) {
        std::vector<kaze::ui::Widget*> roots;
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string name = "bench/layouts" + std::to_string(i) + ".csb";
            kaze::ui::Widget* root = kazestudio::loadLayoutFromBinaryData(files[i].data(), files[i].size(), name, name);
            if (!root) {
                state.SkipWithError("the layout read no widget");
                return;
            }
            root->retain();
            roots.push_back(root);
        }
        state.PauseTiming();
        for (kaze::ui::Widget* root : roots)
            root->release();
        benchgl::DrawingEngine::pool()->clear();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(files.size()) + " compressed csb files");
    state.counters["layouts"] = total;
}

} // namespace

BENCHMARK(BM_FirstFrameOfNestedTree)
    ->ArgsProduct({{0, 1, 2, 3}, {20, 22, 24, 64}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LoadManyLayouts)->Arg(10000)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLayout)->Arg(JSON)->Arg(BINARY)->Arg(BINARY_COMPRESSED)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadContainer)->Arg(JSON)->Arg(BINARY)->Arg(BINARY_COMPRESSED)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
