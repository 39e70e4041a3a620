// The sprite path's speed: N moving 32 x 32 alpha-blended sprites on a 640 x 960 headless
// screen, every sprite moved every frame and bouncing off the edges, drawn three ways in one run:
//   raw      a minimal GLES 2 loop: the positions written straight into a client vertex array,
//            uploaded with one glBufferSubData and drawn with one call (32-bit indices);
//   sprites  Sprite children of one node, queued as quad commands and merged by the renderer;
//   batch    the same sprites in a SpriteBatchNode, drawn from its atlas with one command.
// Each frame is timed in phases, the first three in this thread's CPU time: move (the game's
// setPosition calls, or the raw loop's vertex writes), visit (the scene graph queueing its
// commands: transforms, culling, quad writes), render (the renderer's batching plus the GL
// calls: for raw, the upload and draw call); then finish in wall time (glFinish: the driver
// rasterising on its own threads), and the whole frame in wall time. "engine CPU per sprite"
// is move + visit + render, less the raw loop's render (the same bytes handed to the same
// driver), divided by N: an estimate, as the driver's share of render varies from run to run
// ("visit+move" is the scene graph's part alone). Every figure is the median over the frames
// of the best of three interleaved runs. Last, the peak resident memory of raw and sprites,
// each run alone in a process of its own (this program again, with --alone WAY N).
// Figures only; nothing here is checked.
#include "HeadlessGL.h"
#include "RawQuadProgram.h"

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "base/AutoreleasePool.h"
#include "base/MatrixStacks.h"
#include "base/Scheduler.h"
#include "platform/Application.h"
#include "platform/Configuration.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/ScopedEngineContext.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kaze;

namespace {

constexpr int kScreenW = 640;
constexpr int kScreenH = 960;
constexpr float kSide = 32.0f;

using Clock = std::chrono::steady_clock;

// The 640 x 960 context of this program (not the helpers' shared 320 x 480 one).
benchgl::HeadlessContext* g_context = nullptr;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// This thread's CPU time in ms: what the engine itself spends, whatever else the machine runs
// and however long the thread waits for the driver.
double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One moving sprite's state, the same for every way of drawing.
struct Mover
{
    float x, y, vx, vy;

    void step()
    {
        x += vx;
        y += vy;
        if (x < 0 || x > kScreenW - kSide) {
            vx = -vx;
            x += 2 * vx;
        }
        if (y < 0 || y > kScreenH - kSide) {
            vy = -vy;
            y += 2 * vy;
        }
    }
};

std::vector<Mover> movers(int count)
{
    std::vector<Mover> result;
    result.reserve(static_cast<size_t>(count));
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        const float x = next() * (kScreenW - kSide);
        const float y = next() * (kScreenH - kSide);
        result.push_back({x, y, next() * 4 - 2, next() * 4 - 2});
    }
    return result;
}

// Per-frame times of each phase. Medians, not means: the machine may be shared, and a median
// keeps one disturbed frame from moving the figure.
struct Phases
{
    // move, visit and render in this thread's CPU time; finish and total in wall time.
    std::vector<double> move, visit, render, finish, total;

    void add(double m, double v, double r, double f, double t)
    {
        move.push_back(m);
        visit.push_back(v);
        render.push_back(r);
        finish.push_back(f);
        total.push_back(t);
    }
    void clear() { *this = Phases(); }

    static double median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(values.size() / 2), values.end());
        return values[values.size() / 2];
    }
    double frame() const { return median(total); }
};

// ---- Raw GL -----------------------------------------------------------------------------------

Phases runRaw(int count, int frames)
{
    GLuint program = benchgl::useRawQuadProgram();
    const float w = kScreenW;
    const float h = kScreenH;
    const float projection[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1.0f / 1024, 0, -1, -1, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "u_projection"), 1, GL_FALSE, projection);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    const GLuint texture = benchgl::makeSpriteTexture();
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    std::vector<Mover> sprites = movers(count);
    std::vector<V3F_C4B_T2F_Quad> quads(static_cast<size_t>(count));
    for (V3F_C4B_T2F_Quad& q : quads) {
        q.tl = {Vec3(0, 0, 0), Color4B::WHITE, {0, 0}};
        q.bl = {Vec3(0, 0, 0), Color4B::WHITE, {0, 1}};
        q.tr = {Vec3(0, 0, 0), Color4B::WHITE, {1, 0}};
        q.br = {Vec3(0, 0, 0), Color4B::WHITE, {1, 1}};
    }
    std::vector<uint32_t> indices;
    indices.reserve(static_cast<size_t>(count) * 6);
    for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i)
        for (uint32_t k : {0u, 1u, 2u, 3u, 2u, 1u})
            indices.push_back(i * 4 + k);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    const auto bytes = static_cast<GLsizeiptr>(quads.size() * sizeof(V3F_C4B_T2F_Quad));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    Renderer::setVertexFormat();

    Phases phases;
    for (int frame = -10; frame < frames; ++frame) {
        if (frame == 0)
            phases.clear();
        glClear(GL_COLOR_BUFFER_BIT);
        const auto frameStart = Clock::now();
        double cpu = cpuMs();
        for (size_t i = 0; i < sprites.size(); ++i) {
            Mover& m = sprites[i];
            m.step();
            V3F_C4B_T2F_Quad& q = quads[i];
            q.bl.vertices = Vec3(m.x, m.y, 0);
            q.br.vertices = Vec3(m.x + kSide, m.y, 0);
            q.tl.vertices = Vec3(m.x, m.y + kSide, 0);
            q.tr.vertices = Vec3(m.x + kSide, m.y + kSide, 0);
        }
        const double move = cpuMs() - cpu;
        cpu = cpuMs();
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, quads.data());
        glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_INT, nullptr);
        const double render = cpuMs() - cpu;
        const auto finishStart = Clock::now();
        g_context->swap();
        glFinish();
        phases.add(move, 0, render, msSince(finishStart), msSince(frameStart));
    }
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    glUseProgram(0);
    return phases;
}

// ---- The engine ---------------------------------------------------------------------------------

// The engine's services as the Director sets them up, with a 640 x 960 window.
class Engine
{
public:
    Engine()
    {
        Configuration::getInstance()->gatherGPUInfo();
        glStateInvalidateCache();
        _stacks.setProjection(MatrixStacks::Projection::_2D, Size(kScreenW, kScreenH));
        _renderer = std::make_unique<Renderer>();
        _scheduler = new Scheduler();
        _cache = new TextureCache();
        _engine.renderer = _renderer.get();
        _engine.matrixStacks = &_stacks;
        _engine.scheduler = _scheduler;
        _engine.textureCache = _cache;
        _engine.winSize = Size(kScreenW, kScreenH);
        _renderer->initGLView();

        const std::vector<uint8_t> texels = benchgl::spriteTexels();
        _texture = new Texture2D();
        _texture->initWithData(texels.data(), static_cast<ssize_t>(texels.size()), PixelFormat::RGBA8888, 32, 32,
                               Size(32, 32));
    }

    ~Engine()
    {
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        _texture->release();
        _cache->release();
        _scheduler->release();
        _renderer.reset();
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        glStateInvalidateCache();
    }

    // Draws frames of the root holding the sprites.
    Phases run(Node* root, const std::vector<Sprite*>& sprites, std::vector<Mover> state, int frames)
    {
        Phases phases;
        for (int frame = -10; frame < frames; ++frame) {
            if (frame == 0)
                phases.clear();
            glClear(GL_COLOR_BUFFER_BIT);
            const auto frameStart = Clock::now();
            double cpu = cpuMs();
            for (size_t i = 0; i < sprites.size(); ++i) {
                Mover& m = state[i];
                m.step();
                sprites[i]->setPosition(Vec2(m.x, m.y));
            }
            const double move = cpuMs() - cpu;
            cpu = cpuMs();
            root->visit(_renderer.get(), Mat4::IDENTITY, 0);
            const double visit = cpuMs() - cpu;
            cpu = cpuMs();
            _renderer->render();
            const double render = cpuMs() - cpu;
            const auto finishStart = Clock::now();
            g_context->swap();
            glFinish();
            phases.add(move, visit, render, msSince(finishStart), msSince(frameStart));
        }
        _drawCalls = _renderer->getDrawnBatches();
        return phases;
    }

    Texture2D* texture() const { return _texture; }
    ssize_t drawCalls() const { return _drawCalls; }

private:
    MatrixStacks _stacks;
    ScopedEngineContext _engine;
    std::unique_ptr<Renderer> _renderer;
    Scheduler* _scheduler = nullptr;
    TextureCache* _cache = nullptr;
    Texture2D* _texture = nullptr;
    ssize_t _drawCalls = 0;
};

Phases runEngine(int count, int frames, bool batched, ssize_t* drawCalls)
{
    Engine engine;
    Node* root = batched ? static_cast<Node*>(SpriteBatchNode::createWithTexture(engine.texture(), count))
                         : Node::create();
    root->retain();
    std::vector<Sprite*> sprites;
    sprites.reserve(static_cast<size_t>(count));
    const std::vector<Mover> state = movers(count);
    for (int i = 0; i < count; ++i) {
        Sprite* sprite = Sprite::createWithTexture(engine.texture());
        sprite->setAnchorPoint(Vec2::ZERO);
        root->addChild(sprite);
        sprites.push_back(sprite);
    }
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    const Phases phases = engine.run(root, sprites, state, frames);
    *drawCalls = engine.drawCalls();
    root->release();
    return phases;
}

void print(const char* name, int count, const Phases& p, const Phases* raw, ssize_t drawCalls)
{
    const double move = Phases::median(p.move);
    const double visit = Phases::median(p.visit);
    const double render = Phases::median(p.render);
    std::printf("%-8s %7d  frame %8.3f ms", name, count, p.frame());
    if (raw)
        std::printf(" (%.2fx raw)", p.frame() / raw->frame());
    else
        std::printf("            ");
    std::printf("  move %7.3f  visit %7.3f  render %7.3f  finish %8.3f  draws %3zd", move, visit, render,
                Phases::median(p.finish), drawCalls);
    if (raw) {
        // The raw loop's render is the upload and draw call of the same bytes: the driver's
        // share, taken out of the engine's render.
        const double engineCpu = move + visit + render - Phases::median(raw->render);
        std::printf("  engine CPU %6.1f ns/sprite (visit+move %5.1f)", engineCpu * 1e6 / count,
                    (move + visit) * 1e6 / count);
    }
    std::printf("\n");
}

int framesFor(int count)
{
    return count >= 100000 ? 20 : 60;
}

// The peak resident memory in MiB of a process running one way alone (this program again, which
// prints it), or -1 when it failed. Not the child's rusage: that counts the memory of this
// process, which the child shared until it started the program anew.
double peakMiB(const char* way, int count)
{
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0)
        return -1;
    const std::string command = "'" + std::string(self) + "' --alone " + way + " " + std::to_string(count);
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return -1;
    double kib = -1;
    if (std::fscanf(child, "%lf", &kib) != 1)
        kib = -1;
    return pclose(child) == 0 && kib >= 0 ? kib / 1024.0 : -1;
}

// This process's peak resident memory in KiB.
long peakKiB()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof(line), status)) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    }
    std::fclose(status);
    return kib;
}

// One way of drawing, run once in this process: what peakMiB measures.
int runAlone(const std::string& way, int count)
{
    static benchgl::HeadlessContext headless(kScreenW, kScreenH);
    if (!headless.ready())
        return 1;
    g_context = &headless;
    ssize_t drawCalls = 0;
    if (way == "raw")
        runRaw(count, framesFor(count));
    else if (way == "sprites")
        runEngine(count, framesFor(count), false, &drawCalls);
    else
        return 1;
    std::printf("%ld\n", peakKiB());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    kaze::Application::tuneAllocatorForDrawing();
    if (argc == 4 && std::strcmp(argv[1], "--alone") == 0)
        return runAlone(argv[2], std::atoi(argv[3]));
    // Optional: the sprite counts to run (default 1000 10000 100000).
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {1000, 10000, 100000};

    static benchgl::HeadlessContext headless(kScreenW, kScreenH);
    if (!headless.ready())
        return 1;
    g_context = &headless;
    std::printf("%d x %d, 32 x 32 sprites, every one moved every frame; times per frame in ms\n", kScreenW, kScreenH);
    // Each way runs three times, interleaved with the others, and the best of its runs is
    // printed: whatever else the machine does then slows one run, not the figure.
    constexpr int kRuns = 3;
    auto better = [](const Phases& a, const Phases& b) { return b.total.empty() || a.frame() < b.frame(); };
    for (int count : counts) {
        const int frames = framesFor(count);
        Phases raw, sprites, batch;
        ssize_t spriteDraws = 0;
        ssize_t batchDraws = 0;
        for (int run = 0; run < kRuns; ++run) {
            Phases p = runRaw(count, frames);
            if (better(p, raw))
                raw = p;
            p = runEngine(count, frames, false, &spriteDraws);
            if (better(p, sprites))
                sprites = p;
            p = runEngine(count, frames, true, &batchDraws);
            if (better(p, batch))
                batch = p;
        }
        print("raw", count, raw, nullptr, 1);
        print("sprites", count, sprites, &raw, spriteDraws);
        print("batch", count, batch, &raw, batchDraws);
    }
    for (int count : counts) {
        const double raw = peakMiB("raw", count);
        const double sprites = peakMiB("sprites", count);
        std::printf("peak RSS %7d  raw %7.1f MiB  sprites %7.1f MiB (%.2fx raw), each alone in a process\n", count, raw,
                    sprites, sprites / raw);
    }
    return 0;
}
