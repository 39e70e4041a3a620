// Renderer throughput: N textured sprites of one material per frame, headless at 320 x 480 on
// Mesa. Each sprite is one quad command of one quad in its own coordinates, placed by its
// model-view, as sprites issue them.
//   BM_QueueBatchUpload: queueing the commands and render() (sorting, copying and transforming
//     the quads, uploading them and issuing the draw calls); the GPU's fill is left out by
//     finishing the frame outside the timing. "per_quad" is that time divided by N.
//   BM_Frame: the same plus clearing and the fill, finished with glFinish: the frame time to
//     compare with bench_raw_gl_quads, which draws the same sprites from one prepared buffer.
#include "HeadlessGL.h"

#include "platform/Application.h"
#include "platform/Configuration.h"
#include "base/internal/EngineContext.h"
#include "base/MatrixStacks.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "support/ScopedEngineContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace kaze;

namespace {

// The engine set up as the Director sets it up, with N sprites ready to queue.
class Scene
{
public:
    explicit Scene(int count)
    {
        Configuration::getInstance()->gatherGPUInfo();
        glStateInvalidateCache();
        _stacks.setProjection(MatrixStacks::Projection::_2D,
                              Size(static_cast<float>(benchgl::kWidth), static_cast<float>(benchgl::kHeight)));
        _renderer = std::make_unique<Renderer>();
        _engine.renderer = _renderer.get();
        _engine.matrixStacks = &_stacks;
        _engine.winSize = Size(static_cast<float>(benchgl::kWidth), static_cast<float>(benchgl::kHeight));
        _renderer->initGLView();

        _texture = benchgl::makeSpriteTexture();
        _state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);

        const float s = benchgl::kSpriteSize;
        const Color4B white = Color4B::WHITE;
        V3F_C4B_T2F_Quad q;
        q.tl = {Vec3(0, s, 0), white, {0, 0}};
        q.bl = {Vec3(0, 0, 0), white, {0, 1}};
        q.tr = {Vec3(s, s, 0), white, {1, 0}};
        q.br = {Vec3(s, 0, 0), white, {1, 1}};
        _quads.assign(static_cast<size_t>(count), q);
        _commands.resize(static_cast<size_t>(count));
        const std::vector<float> corners = benchgl::spritePositions(count);
        _transforms.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            _transforms[static_cast<size_t>(i)].m[12] = corners[static_cast<size_t>(i) * 2];
            _transforms[static_cast<size_t>(i)].m[13] = corners[static_cast<size_t>(i) * 2 + 1];
        }
    }

    ~Scene()
    {
        glStateDeleteTexture(_texture);
        _renderer.reset();
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        glStateInvalidateCache();
    }

    // What the sprites' draw does every frame, then the renderer's execution.
    void queueAndRender()
    {
        for (size_t i = 0; i < _commands.size(); ++i) {
            _commands[i].init(0.0f, _texture, _state, BlendFunc::ALPHA_PREMULTIPLIED, &_quads[i], 1, _transforms[i]);
            _renderer->addCommand(&_commands[i]);
        }
        _renderer->render();
    }

    ssize_t drawCalls() const { return _renderer->getDrawnBatches(); }

private:
    MatrixStacks _stacks;
    ScopedEngineContext _engine;
    std::unique_ptr<Renderer> _renderer;
    GLuint _texture = 0;
    GLProgramState* _state = nullptr;
    std::vector<V3F_C4B_T2F_Quad> _quads;
    std::vector<QuadCommand> _commands;
    std::vector<Mat4> _transforms;
};

void countQuads(benchmark::State& state, int count, const Scene& scene)
{
    benchgl::countQuads(state, count);
    state.counters["draw_calls"] = static_cast<double>(scene.drawCalls());
}

void BM_QueueBatchUpload(benchmark::State& state)
{
    if (!benchgl::requireContext(state))
        return;
    const int count = static_cast<int>(state.range(0));
    Scene scene(count);
    for (auto _ : state) {
        scene.queueAndRender();
        benchgl::finishUntimed(state);
    }
    countQuads(state, count, scene);
}

void BM_Frame(benchmark::State& state)
{
    if (!benchgl::requireContext(state))
        return;
    const int count = static_cast<int>(state.range(0));
    Scene scene(count);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        scene.queueAndRender();
        benchgl::finishFrame();
    }
    countQuads(state, count, scene);
}

} // namespace

BENCHMARK(BM_QueueBatchUpload)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Frame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
