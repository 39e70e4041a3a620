#include "FontTestSupport.h"

#include "2d/ClippingNode.h"
#include "2d/Label.h"
#include "2d/ProtectedNode.h"
#include "2d/SpriteBatchNode.h"
#include "renderer/Texture2D.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace kaze;

namespace {

using Stack = MatrixStacks::MatrixStackType;

bool sameMatrix(const Mat4& a, const Mat4& b)
{
    return std::equal(a.m, a.m + 16, b.m);
}

// A node of the kind `Base` that notes, whenever it draws, whether the model-view stack's top
// is its own model-view matrix: what drawing through the stacks (draw primitives, programs with
// the model-view uniform) reads.
template <typename Base>
class TopCheck : public Base
{
public:
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        const Mat4& top = EngineContext::current()->getMatrixStacks()->getMatrix(Stack::MODELVIEW);
        drawnOnOwnTop.push_back(sameMatrix(top, this->getModelViewTransform()));
        Base::draw(renderer, transform, flags);
    }

    std::vector<bool> drawnOnOwnTop;
};

template <typename Base>
TopCheck<Base>* made(TopCheck<Base>* node, const std::function<bool(TopCheck<Base>*)>& init)
{
    EXPECT_TRUE(init(node));
    node->autorelease();
    return node;
}

class VisitStackTest : public FontTest
{
protected:
    // A matrix no visit computes, pushed before the visit: it must be the top again after it,
    // and popping it must leave the projection's identity model-view, so the visit pushed and
    // popped the same number of times.
    static Mat4 sentinel()
    {
        Mat4 m;
        m.m[12] = 1234.0f;
        m.m[13] = -99.0f;
        return m;
    }

    void visitBetweenSentinels(Node* node)
    {
        stacks.pushMatrix(Stack::MODELVIEW);
        stacks.loadMatrix(Stack::MODELVIEW, sentinel());
        node->visit(renderer.get(), Mat4::IDENTITY, 0);
        EXPECT_TRUE(sameMatrix(stacks.getMatrix(Stack::MODELVIEW), sentinel())) << "the visit left its push behind";
        stacks.popMatrix(Stack::MODELVIEW);
        EXPECT_TRUE(sameMatrix(stacks.getMatrix(Stack::MODELVIEW), Mat4::IDENTITY)) << "the visit popped too much";
        renderer->render();
    }
};

} // namespace

// Every kind of node that visits through the matrix stacks draws on its own model-view matrix
// and leaves the stack as it found it, whichever way its visit goes.
TEST_F(VisitStackTest, EveryKindDrawsOnItsOwnTopAndLeavesTheStackAsItWas)
{
    Texture2D* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(std::vector<Color4B>(4, Color4B::WHITE).data(), 16, PixelFormat::RGBA8888, 2, 2,
                                      Size(2, 2)));
    texture->autorelease();

    struct Case
    {
        const char* name;
        std::function<Node*(std::vector<bool>*&)> make;
        // How many draws the visit makes of the node itself.
        size_t draws;
    };
    const Case cases[] = {
        {"node with children",
         [](std::vector<bool>*& seen) {
             auto* node = made<Node>(new TopCheck<Node>(), [](auto* n) { return n->init(); });
             node->addChildAtZ(Node::create(), -1);
             node->addChild(Node::create());
             seen = &node->drawnOnOwnTop;
             return node;
         },
         1},
        {"protected node",
         [](std::vector<bool>*& seen) {
             auto* node = made<ProtectedNode>(new TopCheck<ProtectedNode>(), [](auto* n) { return n->init(); });
             node->addProtectedChild(Node::create());
             node->addChildAtZ(Node::create(), -1);
             seen = &node->drawnOnOwnTop;
             return node;
         },
         1},
        {"clipping node with a stencil",
         [](std::vector<bool>*& seen) {
             auto* node = made<ClippingNode>(new TopCheck<ClippingNode>(),
                                             [](auto* n) { return n->initWithStencil(Node::create()); });
             node->addChild(Node::create());
             seen = &node->drawnOnOwnTop;
             return node;
         },
         1},
        {"clipping node without a stencil",
         [](std::vector<bool>*& seen) {
             auto* node = made<ClippingNode>(new TopCheck<ClippingNode>(), [](auto* n) { return n->init(); });
             seen = &node->drawnOnOwnTop;
             return node;
         },
         1},
        {"sprite batch node",
         [texture](std::vector<bool>*& seen) {
             auto* node = made<SpriteBatchNode>(new TopCheck<SpriteBatchNode>(),
                                                [texture](auto* n) { return n->initWithTexture(texture, 4); });
             seen = &node->drawnOnOwnTop;
             return node;
         },
         1},
        {"label with text",
         [](std::vector<bool>*& seen) {
             auto* node = made<Label>(new TopCheck<Label>(), [](auto* n) {
                 return n->setTTFConfig(TTFConfig(dejaVuSans(), 20));
             });
             node->setString("Ab");
             seen = &node->drawnOnOwnTop;
             return node;
         },
         1},
        {"label without text",
         [](std::vector<bool>*& seen) {
             auto* node = made<Label>(new TopCheck<Label>(), [](auto*) { return true; });
             seen = &node->drawnOnOwnTop;
             return node;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool>* seen = nullptr;
        Node* node = c.make(seen);
        node->setPosition(Vec2(30, 40));
        node->setRotation(15);
        visitBetweenSentinels(node);
        EXPECT_EQ(*seen, std::vector<bool>(c.draws, true));

        seen->clear();
        node->setVisible(false);
        visitBetweenSentinels(node);
        EXPECT_TRUE(seen->empty()) << "hidden";
    }
}
