// Cost of clipping: one frame of 1,000 textured quads drawn through two nested ClippingNodes
// (the inner content clipped to the intersection of two rectangles), against the same frame
// without clipping. Headless at 320 x 480 on Mesa; the "clipping" argument is 0 or 1.
#include "DrawingEngine.h"
#include "2d/ClippingNode.h"
#include "2d/Layer.h"
#include "base/AutoreleasePool.h"
#include "base/MatrixStacks.h"
#include "platform/Application.h"
#include "platform/Configuration.h"
#include "renderer/DrawPrimitives.h"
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

constexpr int kQuads = 1000;

// The quads of the frame, each queued as a sprite queues its own.
class QuadField : public Node
{
public:
    static QuadField* create(GLuint texture)
    {
        auto* node = new QuadField();
        node->_texture = texture;
        node->setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        const std::vector<float> corners = benchgl::spritePositions(kQuads);
        const float s = benchgl::kSpriteSize;
        const Color4B white = Color4B::WHITE;
        // _quads is sized once, here, and never again: each command keeps the address of its quad
        // (&_quads[i]), which a reallocation would leave dangling.
        node->_quads.resize(kQuads);
        node->_commands.resize(kQuads);
        // corners holds x,y pairs, so quad i reads corners[2i] and corners[2i+1]. Each quad is
        // kSpriteSize square with that corner at its bottom left, and v runs from 0 at the top to
        // 1 at the bottom.
        for (size_t i = 0; i < kQuads; ++i) {
            const float x = corners[i * 2];
            const float y = corners[i * 2 + 1];
            V3F_C4B_T2F_Quad& q = node->_quads[i];
            q.tl = {Vec3(x, y + s, 0), white, {0, 0}};
            q.bl = {Vec3(x, y, 0), white, {0, 1}};
            q.tr = {Vec3(x + s, y + s, 0), white, {1, 0}};
            q.br = {Vec3(x + s, y, 0), white, {1, 1}};
        }
        // Autoreleased, so it lasts past the pool's next clear only once a parent holds it.
        node->autorelease();
        return node;
    }

    // Each visit re-initialises every command with the current transform and global z, one quad
    // each, then queues it. render() reads the quads later, so both vectors must outlive the
    // frame.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override
    {
        for (size_t i = 0; i < _commands.size(); ++i) {
            _commands[i].init(_globalZOrder, _texture, getGLProgramState(), BlendFunc::ALPHA_PREMULTIPLIED, &_quads[i],
                              1, transform);
            renderer->addCommand(&_commands[i]);
        }
    }

private:
    GLuint _texture = 0;
    std::vector<V3F_C4B_T2F_Quad> _quads;
    std::vector<QuadCommand> _commands;
};

class Frame
{
public:
    // With clipping, the stencils are 240 x 360 rectangles at (0,0) and at (80,120). Only their
    // intersection shows, from (80,120) to (240,360): 160 x 240 of the 320 x 480 view.
    explicit Frame(bool clipping)
    {
        _texture = benchgl::makeSpriteTexture();

        _root = Node::create();
        // Retained so the tree survives pool clears; the destructor gives this reference back.
        _root->retain();
        Node* field = QuadField::create(_texture);
        if (clipping) {
            ClippingNode* outer = ClippingNode::create();
            outer->setStencil(stencil(0, 0, 240, 360));
            ClippingNode* inner = ClippingNode::create();
            inner->setStencil(stencil(80, 120, 240, 360));
            inner->addChild(field);
            outer->addChild(inner);
            _root->addChild(outer);
        } else {
            _root->addChild(field);
        }
    }

    // Tears down in reverse of set-up: the tree is released and the pool drained before the
    // texture it drew with is deleted.
    ~Frame()
    {
        _root->release();
        benchgl::DrawingEngine::pool()->clear();
        glStateDeleteTexture(_texture);
        drawPrimitivesFree();
    }

    void visitAndRender()
    {
        // The dirty flag makes every node recompute its transform each frame. The visit only
        // queues commands, and render() issues them.
        _root->visit(_drawing.renderer(), Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        _drawing.renderer()->render();
    }

    // Counts the batches of the last render only, read after the timing loop.
    ssize_t drawCalls() const { return _drawing.renderer()->getDrawnBatches(); }

private:
    static Node* stencil(float x, float y, float w, float h)
    {
        LayerColor* shape = LayerColor::createWithColor(Color4B::WHITE, w, h);
        shape->setPosition(Vec2(x, y));
        return shape;
    }

    benchgl::DrawingEngine _drawing;
    GLuint _texture = 0;
    Node* _root = nullptr;
};

void BM_Frame(benchmark::State& state)
{
    // Without a GL context the benchmark returns before building a frame, so nothing is timed.
    if (!benchgl::requireContext(state))
        return;
    Frame frame(state.range(0) != 0);
    for (auto _ : state) {
        // The stencil is cleared together with colour, so each frame's clipping starts from an
        // empty stencil.
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        frame.visitAndRender();
        benchgl::finishFrame();
    }
    benchgl::countQuads(state, kQuads);
    state.counters["draw_calls"] = static_cast<double>(frame.drawCalls());
}

} // namespace

// Real time counts the wall-clock time of the GL work, not only this thread's CPU.
BENCHMARK(BM_Frame)->ArgName("clipping")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
