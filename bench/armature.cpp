// Skeletal armatures: 100 armatures of 30 bones each playing a looping movement, timed for the
// update alone (the animation, the bones' tweens and transforms, the skins' matrices) and for a
// whole headless frame with drawing; the reading of a 200-bone armature file in each of its
// three forms (XML, JSON, binary), records registered and unloaded again every time; and a
// chain of bones, each the parent of the next, read from XML or JSON and made into an armature
// (its first update included): 4,096 bones, the most one armature of a file makes, and 30,000
// (cut to 4,096 by the readers); and armatures shown inside each other, each bone's display the
// next armature, each keyframe coloured, made and then played and drawn a frame at a time: 18
// deep and 64, the deepest the engine builds.
// Figures only; nothing here is checked.
#include "DrawingEngine.h"

#include "2d/SpriteFrameCache.h"
#include "base/AutoreleasePool.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "platform/Application.h"
#include "platform/Configuration.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "support/ArmatureFiles.h"
#include "support/ScopedEngineContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace kaze;
using namespace kazestudio;
namespace af = armaturefiles;

namespace {

constexpr int kArmatures = 100;
constexpr int kBones = 30;
constexpr int kFileBones = 200;

// The engine's services with the eight 8 x 8 frames "part0.png" ... "part7.png" the files name.
class Engine
{
public:
    Engine()
    {
        std::vector<Color4B> texels(64 * 8, Color4B(200, 120, 40, 255));
        _texture = new Texture2D();
        _texture->initWithData(texels.data(), static_cast<ssize_t>(texels.size() * 4), PixelFormat::RGBA8888, 64, 8,
                               Size(64, 8));
        ValueMap frames;
        for (int i = 0; i < 8; ++i)
            frames["part" + std::to_string(i) + ".png"] = Value(ValueMap{
                {"frame", Value("{{" + std::to_string(8 * i) + ",0},{8,8}}")}, {"offset", Value("{0,0}")},
                {"sourceSize", Value("{8,8}")}});
        SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(
            ValueMap{{"frames", Value(frames)}, {"metadata", Value(ValueMap{{"format", Value(2)}})}}, _texture);
    }

    ~Engine()
    {
        benchgl::DrawingEngine::pool()->clear();
        SpriteFrameCache::destroyInstance();
        _texture->release();
    }

    Renderer* renderer() const { return _drawing.renderer(); }

private:
    benchgl::DrawingEngine _drawing;
    Texture2D* _texture = nullptr;
};

// 100 walkers on a grid, each playing "walk" from a frame of its own.
class Crowd
{
public:
    Crowd()
    {
        DataReadContext context;
        context.filename = "crowd.json";
        DataReaderHelper::getInstance()->addDataFromJson(af::toJson(af::chainArmature("walker", kBones, 6)), context);
        _root = Node::create();
        _root->retain();
        for (int i = 0; i < kArmatures; ++i) {
            Armature* armature = Armature::create("walker");
            armature->setPosition(Vec2(static_cast<float>(20 + (i % 10) * 30), static_cast<float>(40 + (i / 10) * 45)));
            armature->getAnimation()->play("walk");
            armature->getAnimation()->gotoAndPlay(i % 50);
            _root->addChild(armature);
            _armatures.push_back(armature);
        }
    }

    ~Crowd()
    {
        _root->release();
        ArmatureDataManager::getInstance()->removeArmatureFileInfo("crowd.json");
    }

    void update() const
    {
        for (Armature* armature : _armatures)
            armature->update(1.0f / 60);
    }

    Node* root() const { return _root; }

private:
    Node* _root = nullptr;
    std::vector<Armature*> _armatures;
};

void BM_UpdateFrame(benchmark::State& state)
{
    if (!benchgl::requireContext(state))
        return;
    Engine engine;
    Crowd crowd;
    for (auto _ : state)
        crowd.update();
    state.counters["bones"] = kArmatures * kBones;
}

void BM_DrawFrame(benchmark::State& state)
{
    if (!benchgl::requireContext(state))
        return;
    Engine engine;
    Crowd crowd;
    ssize_t drawCalls = 0;
    for (auto _ : state) {
        crowd.update();
        glClear(GL_COLOR_BUFFER_BIT);
        crowd.root()->visit(engine.renderer(), Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        engine.renderer()->render();
        drawCalls = engine.renderer()->getDrawnBatches();
        benchgl::finishFrame();
    }
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
}

// Reads the 200-bone file in the form `format` (0 XML, 1 JSON, 2 binary).
void BM_LoadFile(benchmark::State& state)
{
    const int format = static_cast<int>(state.range(0));
    const std::string text = format == 0 ? af::chainArmatureXml("big", kFileBones, 6)
                             : format == 1 ? af::toJson(af::chainArmature("big", kFileBones, 6))
                                           : af::toCsbText(af::chainArmature("big", kFileBones, 6));
    DataReaderHelper* reader = DataReaderHelper::getInstance();
    for (auto _ : state) {
        DataReadContext context;
        context.filename = "big";
        if (format == 0)
            reader->addDataFromXml(text, context);
        else if (format == 1)
            reader->addDataFromJson(text, context);
        else
            reader->addDataFromBinary(text, context);
        if (ArmatureDataManager::getInstance()->getArmatureData("big") == nullptr) {
            state.SkipWithError("the file read nothing");
            return;
        }
        ArmatureDataManager::getInstance()->removeArmatureFileInfo("big");
    }
    state.SetLabel(format == 0 ? "xml" : format == 1 ? "json" : "csb");
    state.counters["bytes"] = static_cast<double>(text.size());
}

// An armature "chain" of `bones` bones, each the parent of the next, with a movement whose
// track of the first bone has two keyframes: as XML (0) or JSON (1). (A binary file's lists
// hold 255 elements at most: no armature of it has a longer chain.)
std::string chainFile(int bones, int format)
{
    if (format == 0) {
        std::string xml = "<skeleton version=\"2.0\"><armatures><armature name=\"chain\">";
        for (int i = 0; i < bones; ++i)
            xml += "<b name=\"b" + std::to_string(i) + "\"" + (i == 0 ? "" : " parent=\"b" + std::to_string(i - 1) + "\"")
                   + " z=\"" + std::to_string(i) + "\"/>";
        return xml + "</armature></armatures><animations><animation name=\"chain\"><mov name=\"m\" dr=\"2\">"
                     "<b name=\"b0\"><f x=\"1\" dr=\"1\" dI=\"-1\"/><f x=\"2\" dr=\"1\" dI=\"-1\"/></b></mov></animation></animations></skeleton>";
    }
    std::vector<af::Tree> boneData;
    for (int i = 0; i < bones; ++i)
        boneData.push_back(af::object("", {af::text("name", "b" + std::to_string(i)),
                                           af::text("parent", i == 0 ? "" : "b" + std::to_string(i - 1)),
                                           af::number("x", 1), af::number("z", i)}));
    const af::Tree track = af::object(
        "", {af::text("name", "b0"),
             af::array("frame_data", {af::object("", {af::number("fi", 0), af::number("dI", -1)}),
                                      af::object("", {af::number("fi", 1), af::number("dI", -1)})})});
    const af::Tree tree = af::object(
        "", {af::array("armature_data", {af::armature("chain", 0.3, std::move(boneData))}),
             af::array("animation_data",
                       {af::object("", {af::text("name", "chain"),
                                        af::array("mov_data", {af::object("", {af::text("name", "m"), af::number("dr", 2),
                                                                               af::array("mov_bone_data", {track})})})})})});
    return af::toJson(tree);
}

// Reads the chain file and makes its armature, both undone after.
void BM_LoadBoneChain(benchmark::State& state)
{
    if (!benchgl::requireContext(state))
        return;
    const int bones = static_cast<int>(state.range(0));
    const int format = static_cast<int>(state.range(1));
    const std::string text = chainFile(bones, format);
    Engine engine;
    DataReaderHelper* reader = DataReaderHelper::getInstance();
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    int made = 0;
    for (auto _ : state) {
        DataReadContext context;
        context.filename = "chain";
        if (format == 0)
            reader->addDataFromXml(text, context);
        else
            reader->addDataFromJson(text, context);
        Armature* armature = Armature::create("chain");
        if (armature == nullptr) {
            state.SkipWithError("no armature");
            return;
        }
        made = static_cast<int>(armature->getBoneList().size());
        state.PauseTiming();
        benchgl::DrawingEngine::pool()->clear();
        manager->removeArmatureFileInfo("chain");
        state.ResumeTiming();
    }
    state.SetLabel(format == 0 ? "xml" : "json");
    state.counters["bones_made"] = made;
    state.counters["bytes"] = static_cast<double>(text.size());
}

// Armatures "nest0" ... "nest<depth - 1>", each of one bone showing the next armature (the last
// a skin), with a movement "m" whose one keyframe shows it through a colour.
std::string nestedFile(int depth)
{
    std::vector<af::Tree> armatures;
    std::vector<af::Tree> animations;
    for (int i = 0; i < depth; ++i) {
        const std::string name = "nest" + std::to_string(i);
        af::Tree display = i + 1 < depth
                               ? af::object("", {af::text("name", "nest" + std::to_string(i + 1)), af::number("displayType", 1)})
                               : af::spriteDisplay("part0.png", {af::number("x", 40)});
        armatures.push_back(af::armature(name, 1.1, {af::object("", {af::text("name", "b"), af::text("parent", ""),
                                                                     af::array("display_data", {std::move(display)})})}));
        const af::Tree keyframe = af::object(
            "", {af::number("fi", 0), af::number("dI", 0),
                 af::object("color", {af::number("a", 250), af::number("r", 255), af::number("g", 200), af::number("b", 255)})});
        const af::Tree track = af::object("", {af::text("name", "b"), af::array("frame_data", {keyframe})});
        animations.push_back(af::object(
            "", {af::text("name", name),
                 af::array("mov_data", {af::object("", {af::text("name", "m"), af::number("dr", 10), af::boolean("lp", true),
                                                        af::array("mov_bone_data", {track})})})}));
    }
    return af::toJson(af::object("", {af::array("armature_data", std::move(armatures)),
                                      af::array("animation_data", std::move(animations))}));
}

// The records of the nested armatures `depth` deep, read while it lives.
struct NestedRecords
{
    explicit NestedRecords(int depth)
    {
        DataReadContext context;
        context.filename = "nested";
        DataReaderHelper::getInstance()->addDataFromJson(nestedFile(depth), context);
    }
    ~NestedRecords() { ArmatureDataManager::getInstance()->removeArmatureFileInfo("nested"); }
};

// Makes the nested armatures from records read once.
void BM_LoadNestedArmatures(benchmark::State& state)
{
    if (!benchgl::requireContext(state))
        return;
    const int depth = static_cast<int>(state.range(0));
    Engine engine;
    const NestedRecords records(depth);
    for (auto _ : state) {
        if (Armature::create("nest0") == nullptr) {
            state.SkipWithError("no armature");
            return;
        }
        state.PauseTiming();
        benchgl::DrawingEngine::pool()->clear();
        state.ResumeTiming();
    }
    state.counters["depth"] = depth;
}

// A frame of the nested armatures, every level playing its movement: the update and the drawing.
void BM_NestedArmaturesFrame(benchmark::State& state)
{
    if (!benchgl::requireContext(state))
        return;
    const int depth = static_cast<int>(state.range(0));
    Engine engine;
    const NestedRecords records(depth);
    Armature* outer = Armature::create("nest0");
    if (outer == nullptr) {
        state.SkipWithError("no armature");
        return;
    }
    outer->retain();
    outer->setPosition(Vec2(100, 100));
    for (Armature* level = outer; level != nullptr; level = level->getBone("b")->getChildArmature())
        level->getAnimation()->play("m");
    for (auto _ : state) {
        outer->update(1.0f / 60);
        glClear(GL_COLOR_BUFFER_BIT);
        outer->visit(engine.renderer(), Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        engine.renderer()->render();
        benchgl::finishFrame();
    }
    outer->release();
    state.counters["depth"] = depth;
}

} // namespace

BENCHMARK(BM_LoadNestedArmatures)->Arg(18)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedArmaturesFrame)->Arg(18)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LoadBoneChain)->ArgsProduct({{4096, 30000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The engine's programs take the allocator step of start-up: so does this one.
int main(int argc, char** argv)
{
    kaze::Application::tuneAllocatorForDrawing();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
