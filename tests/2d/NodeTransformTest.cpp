/*
 * Checks how a Node turns its position, anchor, content size, scale, rotation, skew and extra
 * matrix into a node-to-parent matrix. It also checks that setters mark that matrix dirty only on
 * a real change, and that visit passes dirty flags and world matrices down the tree. Table-driven
 * cases build a fresh node for each row and compare selected matrix elements through
 * expectTransform. DrawRecorder is a Node whose draw logs its name, the flags it was given and
 * whether the model-view stack's top equals the matrix it was handed, so tests can check draw
 * order and stack handling together.
 */
#include "2d/Node.h"
#include "base/Touch.h"
#include "support/EngineContextFixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace kaze;

namespace {

// Short aliases so that case tables can spell the expected processParentFlags results as TRANSFORM
// or TRANSFORM | CONTENT.
constexpr uint32_t TRANSFORM = Node::FLAGS_TRANSFORM_DIRTY;
constexpr uint32_t CONTENT = Node::FLAGS_CONTENT_SIZE_DIRTY;

// The four 2-D elements and the translation of a node-to-parent matrix, in the order
// m[0], m[1], m[4], m[5], m[12], m[13], m[14].
struct Expected2D
{
    // tz is compared too, so a purely 2-D case must expect 0 unless the node was given a z.
    float a, b, c, d, tx, ty, tz;
};

void expectTransform(const Mat4& m, const Expected2D& e)
{
    // One tolerance serves every element, because the trigonometric cases, such as 2·cos 30° =
    // 1.7320508, are close but not equal in float.
    const float tolerance = 1e-5f;
    EXPECT_NEAR(m.m[0], e.a, tolerance);
    EXPECT_NEAR(m.m[1], e.b, tolerance);
    EXPECT_NEAR(m.m[4], e.c, tolerance);
    EXPECT_NEAR(m.m[5], e.d, tolerance);
    EXPECT_NEAR(m.m[12], e.tx, tolerance);
    EXPECT_NEAR(m.m[13], e.ty, tolerance);
    EXPECT_NEAR(m.m[14], e.tz, tolerance);
}

// Maps a 2-D point through the matrix, which lets tests see where the basis vectors (1, 0) and (0,
// 1) land.
Vec2 apply(const Mat4& m, float x, float y)
{
    return pointApplyTransform(Vec2(x, y), m);
}

// Writes its name, the flags and whether the model-view top matches what it is given.
class DrawRecorder : public Node
{
public:
    static DrawRecorder* create(const std::string& name, std::vector<std::string>* log)
    {
        // The recorder keeps a raw pointer to the caller's log, so that vector must outlive every
        // draw; autorelease leaves ownership with the pool or a later parent.
        auto* node = new DrawRecorder();
        node->setName(name);
        node->_log = log;
        node->autorelease();
        return node;
    }

    void draw(Renderer*, const Mat4& transform, uint32_t flags) override
    {
        std::string entry = getName() + " flags=" + std::to_string(flags);
        // Reads the engine context's model-view stack at draw time; 'top' is logged only when all
        // 16 floats equal the matrix visit passed in, showing that visit pushed the node's matrix
        // before drawing.
        const Mat4& top = EngineContext::current()->getMatrixStacks()->getMatrix(MatrixStacks::MatrixStackType::MODELVIEW);
        if (std::equal(top.m, top.m + 16, transform.m))
            entry += " top";
        _log->push_back(entry);
        // Kept so that a test can read, after visit returns, the world matrix the node was last
        // drawn with.
        lastTransform = transform;
    }

    Mat4 lastTransform;

private:
    std::vector<std::string>* _log = nullptr;
};

using NodeTransformTest = EngineContextTest;

} // namespace

// ---- The node-to-parent matrix --------------------------------------------------------------------

TEST_F(NodeTransformTest, NodeToParentMatrixFromGeometry)
{
    struct Case
    {
        const char* what;
        std::function<void(Node*)> set;
        Expected2D expected;
    };
    // Worked translations: content 20x10 puts a centred anchor at (10, 5) points, so the origin
    // lands at (100 - 10, 50 - 5) = (90, 45); after the quarter turn the anchor offset becomes (5,
    // -10), giving (95, 60); scale (2, 3) at 30° gives a = 2·cos30, b = -2·sin30, c = 3·sin30, d =
    // 3·cos30; the 45° skew about anchor (5, 5) moves the origin by -(5·1 + 5·0, 5·1 + 5·1) = (-5,
    // -10).
    const Case cases[] = {
        {"anchor at the centre", [](Node* n) { n->setPosition(Vec2(100, 50)); n->setAnchorPoint(Vec2(0.5f, 0.5f)); n->setContentSize(Size(20, 10)); },
         {1, 0, 0, 1, 90, 45, 0}},
        {"anchor ignored for position", [](Node* n) { n->setPosition(Vec2(100, 50)); n->setAnchorPoint(Vec2(0.5f, 0.5f)); n->setContentSize(Size(20, 10)); n->setIgnoreAnchorPointForPosition(true); },
         {1, 0, 0, 1, 100, 50, 0}},
        // Clockwise quarter turn about the anchor: (1, 0) points down, the anchor stays put.
        {"rotation about the anchor", [](Node* n) { n->setPosition(Vec2(100, 50)); n->setAnchorPoint(Vec2(0.5f, 0.5f)); n->setContentSize(Size(20, 10)); n->setRotation(90); },
         {0, -1, 1, 0, 95, 60, 0}},
        {"scale and rotation", [](Node* n) { n->setScaleXY(2, 3); n->setRotation(30); },
         {1.7320508f, -1.0f, 1.5f, 2.5980762f, 0, 0, 0}},
        {"rotation skew of the x angle only", [](Node* n) { n->setRotationSkewX(90); },
         {1, 0, 1, 0, 0, 0, 0}},
        {"skew about the anchor", [](Node* n) { n->setAnchorPoint(Vec2(0.5f, 0.5f)); n->setContentSize(Size(10, 10)); n->setSkewX(45); },
         {1, 1, 0, 1, -5, -10, 0}},
        {"vertex z", [](Node* n) { n->setPosition3D(Vec3(1, 2, 3)); },
         {1, 0, 0, 1, 1, 2, 3}},
        {"additional transform", [](Node* n) { Mat4 extra; extra.translate(3, 4, 0); n->setPosition(Vec2(10, 0)); n->setAdditionalTransform(&extra); },
         {1, 0, 0, 1, 13, 4, 0}},
    };
    // A new node for each row keeps the setters of earlier rows out of the matrix, and
    // SCOPED_TRACE names the row that fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        c.set(node);
        expectTransform(node->getNodeToParentTransform(), c.expected);
    }
}

TEST_F(NodeTransformTest, SkewAndThreeDimensionalRotation)
{
    // A 45° x skew sends (1, 0) to (1, 1) and leaves (0, 1) where it was, matching b = 1 in the
    // skew row of the table above.
    Node* skewed = Node::create();
    skewed->setSkewX(45);
    const Mat4& m = skewed->getNodeToParentTransform();
    EXPECT_NEAR(apply(m, 1, 0).x, 1, 1e-6f);
    EXPECT_NEAR(apply(m, 1, 0).y, 1, 1e-6f);
    EXPECT_NEAR(apply(m, 0, 1).x, 0, 1e-6f);
    EXPECT_NEAR(apply(m, 0, 1).y, 1, 1e-6f);

    // A quarter turn about the y axis through the anchor (5, 5): x goes into z.
    Node* turned = Node::create();
    turned->setAnchorPoint(Vec2(0.5f, 0.5f));
    turned->setContentSize(Size(10, 10));
    turned->setRotation3D(Vec3(0, 90, 0));
    // Worked: the turn sends the anchor (5, 5, 0) to (0, 5, -5), and the translation undoes that,
    // giving (0, -5, 5).
    const Mat4& r = turned->getNodeToParentTransform();
    EXPECT_NEAR(r.m[0], 0, 1e-6f);
    EXPECT_NEAR(r.m[2], -1, 1e-6f);
    EXPECT_NEAR(r.m[8], 1, 1e-6f);
    EXPECT_NEAR(r.m[12], 0, 1e-5f);
    EXPECT_NEAR(r.m[13], -5, 1e-5f);
    EXPECT_NEAR(r.m[14], 5, 1e-5f);
}

TEST_F(NodeTransformTest, RotationSettersShareTheAngles)
{
    Node* node = Node::create();
    // setRotation writes both skew angles. Setting one skew angle afterwards leaves the other
    // alone, and getRotation reads back the x angle (10).
    node->setRotation(30);
    EXPECT_EQ(node->getRotationSkewX(), 30);
    EXPECT_EQ(node->getRotationSkewY(), 30);
    node->setRotationSkewX(10);
    EXPECT_EQ(node->getRotationSkewY(), 30);
    EXPECT_EQ(node->getRotation(), 10);
    node->setRotation3D(Vec3(1, 2, 3));
    EXPECT_EQ(node->getRotation3D().x, 1);
    EXPECT_EQ(node->getRotation3D().y, 2);
    EXPECT_EQ(node->getRotationY(), 3) << "the 2-D y angle follows the z of the 3-D rotation";
}

// ---- Caches and dirty flags -----------------------------------------------------------------------

TEST_F(NodeTransformTest, SettersMarkTheTransformOnlyOnRealChange)
{
    struct Case
    {
        const char* what;
        std::function<void(Node*)> change;
        uint32_t flags;
    };
    // Every row starts from a node at (1, 2) with a 4x4 content size that a visit has just
    // cleaned, so 0 means the setter saw no change. That covers equal values, a difference below
    // the setters' epsilon such as 1e-8, a z passed through setPosition3D, and hiding. Showing the
    // node again dirties the transform, and a content-size change reports both bits.
    const Case cases[] = {
        {"same position", [](Node* n) { n->setPosition(Vec2(1, 2)); }, 0},
        {"position within epsilon", [](Node* n) { n->setPosition(Vec2(1 + 1e-8f, 2)); }, 0},
        {"new position", [](Node* n) { n->setPositionX(5); }, TRANSFORM},
        {"same scale", [](Node* n) { n->setScale(1); }, 0},
        {"new scale", [](Node* n) { n->setScaleY(2); }, TRANSFORM},
        {"same rotation and skew", [](Node* n) { n->setRotation(0); n->setSkewX(0); n->setSkewY(0); }, 0},
        {"new skew", [](Node* n) { n->setSkewY(1); }, TRANSFORM},
        {"new z through the 3-D position only", [](Node* n) { n->setPosition3D(Vec3(1, 2, 9)); }, 0},
        {"new z", [](Node* n) { n->setPositionZ(9); }, TRANSFORM},
        {"hidden", [](Node* n) { n->setVisible(false); }, 0},
        {"shown again", [](Node* n) { n->setVisible(false); n->processParentFlags(Mat4::IDENTITY, 0); n->setVisible(true); }, TRANSFORM},
        {"same content size", [](Node* n) { n->setContentSize(Size(4, 4)); }, 0},
        {"new content size", [](Node* n) { n->setContentSize(Size(5, 4)); }, TRANSFORM | CONTENT},
        {"same anchor", [](Node* n) { n->setAnchorPoint(Vec2(1e-8f, 0)); n->setIgnoreAnchorPointForPosition(false); }, 0},
        {"matrix set directly", [](Node* n) { n->setNodeToParentTransform(Mat4::IDENTITY); }, TRANSFORM},
        {"child added", [](Node* n) { n->addChild(Node::create()); }, TRANSFORM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = Node::create();
        node->setPosition(Vec2(1, 2));
        node->setContentSize(Size(4, 4));
        // The first pass clears whatever create and the two setters dirtied; the second pass
        // proves the node is clean before the row's change is applied.
        node->processParentFlags(Mat4::IDENTITY, 0);
        EXPECT_EQ(node->processParentFlags(Mat4::IDENTITY, 0), 0u) << "clean after a visit";
        c.change(node);
        EXPECT_EQ(node->processParentFlags(Mat4::IDENTITY, 0), c.flags);
    }
}

TEST_F(NodeTransformTest, PositionZAlsoSetsTheGlobalZ)
{
    Node* node = Node::create();
    // setPosition3D stores the z that getPositionZ returns without touching the global z order,
    // whereas setVertexZ sets both.
    node->setPosition3D(Vec3(0, 0, 4));
    EXPECT_EQ(node->getPositionZ(), 4);
    EXPECT_EQ(node->getGlobalZOrder(), 0) << "the 3-D position leaves the global z alone";
    node->setVertexZ(6);
    EXPECT_EQ(node->getVertexZ(), 6);
    EXPECT_EQ(node->getGlobalZOrder(), 6);
}

TEST_F(NodeTransformTest, ParentToNodeInverseFollowsTheCurrentMatrix)
{
    Node* node = Node::create();
    node->setPosition(Vec2(10, 0));
    // The inverse of a translation by 10 in x is a translation by -10.
    EXPECT_FLOAT_EQ(node->getParentToNodeTransform().m[12], -10);

    // No query of the node-to-parent matrix in between: the inverse must not be of a stale one.
    node->setPosition(Vec2(20, 0));
    EXPECT_FLOAT_EQ(node->getParentToNodeTransform().m[12], -20);
    EXPECT_FLOAT_EQ(node->getParentToNodeAffineTransform().tx, -20);

    Mat4 replaced;
    replaced.translate(5, 0, 0);
    // A matrix set by hand replaces the computed one, and the inverse follows it at once.
    node->setNodeToParentTransform(replaced);
    EXPECT_FLOAT_EQ(node->getParentToNodeTransform().m[12], -5);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], 5) << "a set matrix stays until the geometry changes";
}

TEST_F(NodeTransformTest, WorldTransformsChainTheAncestors)
{
    Node* root = Node::create();
    root->setPosition(Vec2(100, 0));
    root->setScale(2);
    Node* middle = Node::create();
    middle->setPosition(Vec2(10, 10));
    middle->setRotation(90);
    Node* leaf = Node::create();
    leaf->setPosition(Vec2(1, 0));
    root->addChild(middle);
    middle->addChild(leaf);

    // (1, 0) in the middle node turns to (0, -1), lands at (10, 9), is doubled and moved.
    const Vec2 world = leaf->convertToWorldSpace(Vec2::ZERO);
    EXPECT_NEAR(world.x, 120, 1e-4f);
    EXPECT_NEAR(world.y, 18, 1e-4f);
    // Converting back goes through the inverse chain, so the round trip must return the leaf's
    // origin.
    const Vec2 back = leaf->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 0, 1e-4f);
    EXPECT_NEAR(back.y, 0, 1e-4f);

    // The affine forms must agree with the Mat4 path: the leaf's origin in world space is the
    // affine translation (120, 18).
    const AffineTransform affine = leaf->getNodeToWorldAffineTransform();
    EXPECT_NEAR(affine.tx, 120, 1e-4f);
    EXPECT_NEAR(affine.ty, 18, 1e-4f);
    const Vec2 affineBack = pointApplyAffineTransform(Vec2(120, 18), leaf->getWorldToNodeAffineTransform());
    EXPECT_NEAR(affineBack.x, 0, 1e-4f);
    EXPECT_NEAR(affineBack.y, 0, 1e-4f);

    Touch touch;
    // A touch placed at the leaf's world origin must map to (0, 0) in the leaf, just as
    // convertToNodeSpace does.
    touch.setTouchInfo(0, 120, 18);
    const Vec2 touched = leaf->convertTouchToNodeSpace(&touch);
    EXPECT_NEAR(touched.x, 0, 1e-4f);
    EXPECT_NEAR(touched.y, 0, 1e-4f);
}

TEST_F(NodeTransformTest, BoundingBoxHoldsTheTransformedCorners)
{
    // Worked: taking the corners about the node's origin, the quarter turn maps (10, 0) to (0,
    // -10), (0, 20) to (20, 0) and (10, 20) to (20, -10). Moved by (5, 5), they span x from 5 to
    // 25 and y from -5 to 5, so the box has origin (5, -5) and size 20x10.
    Node* node = Node::create();
    node->setContentSize(Size(10, 20));
    node->setRotation(90);
    node->setPosition(Vec2(5, 5));
    const Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 5, 1e-4f);
    EXPECT_NEAR(box.origin.y, -5, 1e-4f);
    EXPECT_NEAR(box.size.width, 20, 1e-4f);
    EXPECT_NEAR(box.size.height, 10, 1e-4f);
}

// ---- Visiting ---------------------------------------------------------------------------------------

TEST_F(NodeTransformTest, VisitDrawsNegativeChildrenFirstAndSkipsHiddenSubtrees)
{
    std::vector<std::string> log;
    DrawRecorder* parent = DrawRecorder::create("parent", &log);
    // The children are added with z 1, 0 and -1 in that order, so the expected log proves that
    // draw order comes from z and not from the order of adding.
    parent->addChildAtZ(DrawRecorder::create("1", &log), 1);
    parent->addChildAtZ(DrawRecorder::create("0", &log), 0);
    parent->addChildAtZ(DrawRecorder::create("-1", &log), -1);
    DrawRecorder* hidden = DrawRecorder::create("hidden", &log);
    hidden->setVisible(false);
    hidden->addChild(DrawRecorder::create("under hidden", &log));
    // The hidden child has the highest z, yet neither it nor its child appears in the log: a
    // hidden node skips its whole subtree.
    parent->addChildAtZ(hidden, 2);

    // The model-view top is saved so that the test can check visit pops whatever it pushes.
    const Mat4 before = engine->ownStacks.getMatrix(MatrixStacks::MatrixStackType::MODELVIEW);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // On the first visit every node receives flags 3, because each starts dirty, and each draws
    // with the model-view top equal to its own matrix.
    EXPECT_EQ(log, (std::vector<std::string>{"-1 flags=3 top", "parent flags=3 top", "0 flags=3 top", "1 flags=3 top"}));
    expectTransform(engine->ownStacks.getMatrix(MatrixStacks::MatrixStackType::MODELVIEW),
                    {before.m[0], before.m[1], before.m[4], before.m[5], before.m[12], before.m[13], before.m[14]});

    log.clear();
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"-1 flags=0 top", "parent flags=0 top", "0 flags=0 top", "1 flags=0 top"}))
        << "nothing changed since the last visit";
}

TEST_F(NodeTransformTest, ParentChangesReachTheChildrenThroughTheFlags)
{
    std::vector<std::string> log;
    DrawRecorder* parent = DrawRecorder::create("parent", &log);
    DrawRecorder* child = DrawRecorder::create("child", &log);
    parent->addChild(child);
    child->setPosition(Vec2(5, 0));
    // This first visit cleans both nodes, so the next log shows only what the parent's move
    // causes.
    parent->visit(nullptr, Mat4::IDENTITY, 0);

    log.clear();
    parent->setPosition(Vec2(10, 0));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // Only the parent moved, yet the child receives the same flag, passed down from its parent,
    // and its world x becomes 10 + 5 = 15.
    EXPECT_EQ(log, (std::vector<std::string>{"parent flags=1 top", "child flags=1 top"}));
    EXPECT_FLOAT_EQ(child->lastTransform.m[12], 15);
    EXPECT_FLOAT_EQ(child->getModelViewTransform().m[12], 15);
}

TEST_F(NodeTransformTest, NormalizedPositionFollowsTheParentsContentSize)
{
    std::vector<std::string> log;
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    child->setNormalizedPosition(Vec2(0.5f, 0.5f));
    parent->visit(nullptr, Mat4::IDENTITY, 0);

    // Worked: half of 200x100 is (100, 50). The position is read after the visit that applies it.
    parent->setContentSize(Size(200, 100));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_FLOAT_EQ(child->getPosition().x, 100);
    EXPECT_FLOAT_EQ(child->getPosition().y, 50);
    EXPECT_FLOAT_EQ(child->getNodeToParentTransform().m[12], 100);

    // A new fraction applies at the next visit, though no content size changed.
    DrawRecorder* grandChild = DrawRecorder::create("grandChild", &log);
    child->addChild(grandChild);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // Worked: 0.25 of the width 200 is 50. The grandchild did not move itself, yet it is drawn at
    // x 50 because its parent's new position reaches it.
    child->setNormalizedPosition(Vec2(0.25f, 0.5f));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_FLOAT_EQ(child->getPosition().x, 50);
    EXPECT_FLOAT_EQ(child->getPosition().y, 50);
    EXPECT_FLOAT_EQ(child->getModelViewTransform().m[12], 50);
    EXPECT_FLOAT_EQ(grandChild->lastTransform.m[12], 50) << "the children move along";
    child->setNormalizedPosition(Vec2(0.25f, 0.25f));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_FLOAT_EQ(child->getPosition().y, 25);
    // Resizing the parent to 200x200 re-applies the stored fraction (0.25, 0.25), giving (50, 50).
    parent->setContentSize(Size(200, 200));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_FLOAT_EQ(child->getPosition().x, 50);
    EXPECT_FLOAT_EQ(child->getPosition().y, 50);

    child->setPosition(Vec2(1, 1));
    parent->setContentSize(Size(400, 400));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_FLOAT_EQ(child->getPosition().x, 1) << "a plain position ends the normalized one";
}
