/*
 * Tests ClippingNode by drawing real frames and reading pixels back. The content is a red layer
 * over the whole window, so a pixel reads red where the stencil lets the content through and
 * black, the cleared colour, elsewhere. HalfTransparentSquare supplies a stencil whose two halves
 * differ in alpha, which tests the alpha threshold. stencilState() takes a snapshot of the GL
 * stencil settings to check that nested clipping puts them back. The last test checks that the
 * stencil node enters, exits and stops scheduling together with its clipping node.
 */
#include "2d/ClippingNode.h"
#include "2d/Layer.h"
#include "base/AutoreleasePool.h"
#include "renderer/QuadCommand.h"
#include "renderer/RendererFixture.h"

#include <vector>

using namespace kaze;

namespace {

// Green is used only for stencil shapes, which must never appear in the colour buffer.
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlack(0, 0, 0, 255);

// A square of a 2 x 1 texture: its left half opaque white, its right half white at alpha 0.3.
// Drawn with its node's program state, so a clipping node can give it the alpha test.
class HalfTransparentSquare : public Node
{
public:
    static HalfTransparentSquare* create(GLuint texture, float size)
    {
        auto* node = new HalfTransparentSquare();
        node->_texture = texture;
        node->setContentSize(Size(size, size));
        node->setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        const Color4B white = Color4B::WHITE;
        // u runs from 0 to 1 across the quad, so with nearest filtering the left half samples the
        // opaque texel and the right half the alpha texel.
        node->_quad.tl = {Vec3(0, size, 0), white, {0, 0}};
        node->_quad.bl = {Vec3(0, 0, 0), white, {0, 1}};
        node->_quad.tr = {Vec3(size, size, 0), white, {1, 0}};
        node->_quad.br = {Vec3(size, 0, 0), white, {1, 1}};
        // Autoreleased; setStencil or addChild must take a reference before the pool is cleared.
        node->autorelease();
        return node;
    }

    // The command is set up again on each draw with the current global Z and transform, then
    // queued; GL draws it only when renderer->render() runs.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override
    {
        _command.init(_globalZOrder, _texture, getGLProgramState(), BlendFunc::ALPHA_NON_PREMULTIPLIED, &_quad, 1,
                      transform);
        renderer->addCommand(&_command);
    }

private:
    GLuint _texture = 0;
    V3F_C4B_T2F_Quad _quad;
    // Kept as a member because the renderer holds a pointer to it until render() runs.
    QuadCommand _command;
};

class ClippingNodeTest : public RendererTest
{
protected:
    void TearDown() override
    {
        // Frees the nodes made with create() while the renderer fixture and its GL context still
        // exist.
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        RendererTest::TearDown();
    }

    void drawFrame(Node* root)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        // FLAGS_TRANSFORM_DIRTY makes every node compute its transform before its commands are
        // queued.
        root->visit(renderer.get(), Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer->render();
    }

    // The layer's bottom-left corner is placed at (x, y).
    static LayerColor* square(Color4B color, float x, float y, float w, float h)
    {
        LayerColor* layer = LayerColor::createWithColor(color, w, h);
        layer->setPosition(Vec2(x, y));
        return layer;
    }

    // A clipping node whose content is a red layer over the whole window.
    static ClippingNode* clipping(Node* stencil)
    {
        ClippingNode* node = ClippingNode::create();
        node->setStencil(stencil);
        node->addChild(square(kRed, 0, 0, kWidth, kHeight));
        return node;
    }

    GLuint halfTransparentTexture()
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        glStateBindTexture2D(name);
        // The second texel has alpha 77/255 ≈ 0.302, the "0.3" against which the threshold cases
        // are chosen.
        const Color4B pixels[2] = {Color4B(255, 255, 255, 255), Color4B(255, 255, 255, 77)};
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        // Nearest filtering and edge clamping keep each half a single texel value, with no blend
        // at the seam or the edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Recorded in the fixture's texture list along with the other textures the test makes.
        textures.push_back(name);
        return name;
    }

    // Compares red, green and blue only; the alpha read back is ignored.
    void expectPixel(int x, int y, Color4B expected)
    {
        const Color4B actual = pixel(x, y);
        EXPECT_EQ(actual.r, expected.r) << "at " << x << ", " << y;
        EXPECT_EQ(actual.g, expected.g) << "at " << x << ", " << y;
        EXPECT_EQ(actual.b, expected.b) << "at " << x << ", " << y;
    }

    // The stencil enable flag, function, reference, masks and operations, plus the depth write
    // mask; == compares every field.
    struct StencilState
    {
        GLboolean enabled;
        GLint writeMask, func, ref, valueMask, fail, passDepthFail, passDepthPass;
        GLboolean depthWriteMask;

        bool operator==(const StencilState& o) const
        {
            return enabled == o.enabled && writeMask == o.writeMask && func == o.func && ref == o.ref
                && valueMask == o.valueMask && fail == o.fail && passDepthFail == o.passDepthFail
                && passDepthPass == o.passDepthPass && depthWriteMask == o.depthWriteMask;
        }
    };

    static StencilState stencilState()
    {
        StencilState s{};
        s.enabled = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
        glGetIntegerv(GL_STENCIL_FUNC, &s.func);
        glGetIntegerv(GL_STENCIL_REF, &s.ref);
        glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
        glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.passDepthFail);
        glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.passDepthPass);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWriteMask);
        return s;
    }
};

} // namespace

TEST_F(ClippingNodeTest, NewNodeHasNoStencilAndAnOpaqueThreshold)
{
    ClippingNode* node = ClippingNode::create();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getStencil(), nullptr);
    EXPECT_EQ(node->getAlphaThreshold(), 1.0f);
    EXPECT_FALSE(node->isInverted());

    // Without a stencil it is drawn as a plain node: its content everywhere.
    Node* root = Node::create();
    // clipping(nullptr) builds a node with no stencil, so the red layer is not clipped.
    root->addChild(clipping(nullptr));
    drawFrame(root);
    expectPixel(5, 5, kRed);
}

TEST_F(ClippingNodeTest, ContentShowsInsideTheStencilOrOutsideWhenInverted)
{
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "plain");
        // The stencil covers 50 to 149 on both axes, so 149 is the last pixel inside and 150 the
        // first outside.
        ClippingNode* node = clipping(square(kGreen, 50, 50, 100, 100));
        node->setInverted(inverted);
        drawFrame(node);

        const Color4B inside = inverted ? kBlack : kRed;
        const Color4B outside = inverted ? kRed : kBlack;
        expectPixel(50, 50, inside);
        expectPixel(100, 100, inside);
        expectPixel(149, 149, inside);
        expectPixel(49, 100, outside);
        expectPixel(150, 100, outside);
        expectPixel(100, 150, outside);
        expectPixel(300, 400, outside);
        // The stencil itself never reaches the colour buffer.
        for (const auto& p : {std::make_pair(100, 100), std::make_pair(300, 400)})
            EXPECT_EQ(pixel(p.first, p.second).g, 0);
    }
}

TEST_F(ClippingNodeTest, AlphaThresholdKeepsOnlyTheStencilPixelsAboveIt)
{
    const GLuint texture = halfTransparentTexture();
    struct Case
    {
        float threshold;
        bool rightHalfShows; // the half of alpha 0.3
    };
    // 1.0 draws the whole stencil square with no alpha test; 0.5 and 0.31 lie above the right
    // half's ≈0.302 and drop it, while 0.1 lies below and keeps it.
    const Case cases[] = {{1.0f, true}, {0.5f, false}, {0.1f, true}, {0.31f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        ClippingNode* node = clipping(HalfTransparentSquare::create(texture, 100));
        node->setAlphaThreshold(c.threshold);
        drawFrame(node);
        expectPixel(25, 50, kRed);
        // (75, 50) lies in the right, alpha 0.3, half of the 100-pixel square; (150, 50) lies
        // outside the square.
        expectPixel(75, 50, c.rightHalfShows ? kRed : kBlack);
        expectPixel(150, 50, kBlack);
    }
}

// Both nodes share one texture; the loose one is moved to x = 150, so its right half covers 200 to
// 249.
TEST_F(ClippingNodeTest, TwoThresholdsInOneFrameEachKeepTheirOwn)
{
    const GLuint texture = halfTransparentTexture();
    Node* root = Node::create();
    ClippingNode* strict = clipping(HalfTransparentSquare::create(texture, 100));
    strict->setAlphaThreshold(0.5f);
    root->addChild(strict);
    ClippingNode* loose = clipping(HalfTransparentSquare::create(texture, 100));
    loose->setAlphaThreshold(0.1f);
    loose->setPosition(Vec2(150, 0));
    root->addChild(loose);

    drawFrame(root);
    expectPixel(25, 50, kRed);
    expectPixel(75, 50, kBlack); // 0.3 is not above 0.5
    expectPixel(175, 50, kRed);
    expectPixel(225, 50, kRed); // 0.3 is above 0.1
}

TEST_F(ClippingNodeTest, NestedNodesShowTheIntersectionAndRestoreTheStencilState)
{
    struct Case
    {
        const char* name;
        bool enabled;
        GLenum func;
        GLint ref;
        GLuint writeMask;
    };
    const Case cases[] = {
        {"stencil test off", false, GL_ALWAYS, 0, 0xFF},
        {"stencil test on with a state of its own", true, GL_ALWAYS, 3, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClippingNode* outer = ClippingNode::create();
        // Outer shape 0 to 199 and inner shape 100 to 299 on both axes; only their overlap, 100 to
        // 199, shows red.
        outer->setStencil(square(kGreen, 0, 0, 200, 200));
        ClippingNode* inner = clipping(square(kGreen, 100, 100, 200, 200));
        outer->addChild(inner);

        if (c.enabled)
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        // Sets a stencil state of the case's own before drawing; after each frame the snapshot
        // must match it exactly.
        glStencilFunc(c.func, c.ref, 0xFF);
        glStencilMask(c.writeMask);
        const StencilState before = stencilState();

        // Twice: the second frame must find the layers as the first did.
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            drawFrame(outer);
            expectPixel(150, 150, kRed);
            expectPixel(199, 199, kRed);
            expectPixel(100, 100, kRed);
            expectPixel(50, 50, kBlack);   // inside the outer shape only
            expectPixel(250, 250, kBlack); // inside the inner shape only
            expectPixel(300, 400, kBlack);
            EXPECT_TRUE(stencilState() == before);
        }
        // Puts back the test-off, mask 0xFF, GL_ALWAYS state so the next case and later tests
        // start from it.
        glDisable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
    }
}

TEST_F(ClippingNodeTest, StencilEntersAndExitsWithTheNodeAndStopsWhenItGoes)
{
    // Counts update calls so the test can see whether the stencil's scheduled update still runs.
    struct Ticker : Node
    {
        void update(float) override { ++ticks; }
        int ticks = 0;
    };
    Scheduler scheduler;
    // Created with new and released after setStencil, so the clipping node's reference is what
    // keeps it alive.
    auto* stencil = new Ticker();
    stencil->setScheduler(&scheduler);
    stencil->scheduleUpdate();

    ClippingNode* node = ClippingNode::create();
    node->retain();
    node->setStencil(stencil);
    stencil->release();
    EXPECT_FALSE(stencil->isRunning());

    // Entering the clipping node enters its stencil, and its scheduled update then ticks.
    node->onEnter();
    EXPECT_TRUE(stencil->isRunning());
    scheduler.update(0.1f);
    EXPECT_EQ(stencil->ticks, 1);

    // Exiting stops the stencil's update, so the tick count stays at 1.
    node->onExit();
    EXPECT_FALSE(stencil->isRunning());
    scheduler.update(0.1f);
    EXPECT_EQ(stencil->ticks, 1);

    // Kept alive past its clipping node: nothing of it runs any more.
    stencil->retain();
    node->onEnter();
    node->release();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    scheduler.update(0.1f);
    EXPECT_EQ(stencil->ticks, 1);
    stencil->release();
}
