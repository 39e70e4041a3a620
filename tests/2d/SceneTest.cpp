/*
 * Checks a Scene's default geometry and how a PhysicsBody tracks the node it is attached to, both
 * with no physics world and inside a scene that owns one. WorldScene gives a scene a PhysicsWorld,
 * which Scene::create leaves null. The world tests build node trees, attach bodies at various
 * depths, and then move, rotate or scale ancestors. They compare the body's pose with the node's
 * position converted to world space.
 */
#include "2d/Node.h"
#include "2d/PhysicsBody.h"
#include "2d/PhysicsWorld.h"
#include "2d/Scene.h"
#include "support/EngineContextFixture.h"

#include <functional>

using namespace kaze;

namespace {

// A scene that carries a physics world from the start.
class WorldScene : public Scene
{
public:
    static WorldScene* create()
    {
        auto* scene = new WorldScene();
        scene->init();
        scene->autorelease();
        return scene;
    }

private:
    // The world is set in the constructor, so it already exists when create calls init.
    WorldScene() { _physicsWorld = new PhysicsWorld(); }
};

using SceneTest = EngineContextTest;

} // namespace

TEST_F(SceneTest, FillsTheWindowAroundItsCentre)
{
    Scene* scene = Scene::create();
    EXPECT_FLOAT_EQ(scene->getAnchorPoint().x, 0.5f);
    EXPECT_FLOAT_EQ(scene->getAnchorPoint().y, 0.5f);
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    EXPECT_FLOAT_EQ(scene->getContentSize().width, 320);
    EXPECT_FLOAT_EQ(scene->getContentSize().height, 480);
    // A scene is its own scene, and the default tag shows as -1 in its description.
    EXPECT_EQ(scene->getScene(), scene);
    EXPECT_EQ(scene->getPhysicsWorld(), nullptr);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");
    // Placed by its origin: the window's origin.
    EXPECT_FLOAT_EQ(scene->getNodeToParentTransform().m[12], 0);
    EXPECT_FLOAT_EQ(scene->getNodeToParentTransform().m[13], 0);
}

TEST_F(SceneTest, BodyFollowsItsNodeWithoutAWorld)
{
    Node* node = Node::create();
    // Scale 2 before attaching becomes the body's reference scale; later node scales are reported
    // relative to it.
    node->setScale(2);
    PhysicsBody* body = PhysicsBody::create();
    node->setPhysicsBody(body);
    EXPECT_EQ(body->getNode(), node);
    EXPECT_FLOAT_EQ(node->getAnchorPoint().x, 0.5f) << "a body turns about the centre";

    node->setAnchorPoint(Vec2(0, 0));
    EXPECT_FLOAT_EQ(node->getAnchorPoint().x, 0.5f) << "refused while the node has a body";

    node->setPosition(Vec2(30, 40));
    node->setRotation(15);
    // 4 now over 2 at attachment gives the body a scale of 2.
    node->setScale(4);
    EXPECT_FLOAT_EQ(body->getPosition().x, 30);
    EXPECT_FLOAT_EQ(body->getPosition().y, 40);
    EXPECT_FLOAT_EQ(body->getRotation(), 15);
    EXPECT_FLOAT_EQ(body->getScaleX(), 2) << "relative to the scale at attachment";

    // With the reset tag set, changes to the node's position are no longer copied to the body,
    // which stays at (30, 40).
    body->setPositionResetTag(true);
    node->setPosition(Vec2(1, 1));
    EXPECT_FLOAT_EQ(body->getPosition().x, 30);

    Node* other = Node::create();
    // A body belongs to one node, so attaching it elsewhere detaches it from the first.
    other->setPhysicsBody(body);
    EXPECT_EQ(node->getPhysicsBody(), nullptr);
    EXPECT_EQ(body->getNode(), other);
    other->setPhysicsBody(nullptr);
    EXPECT_EQ(body->getNode(), nullptr);
}

TEST_F(SceneTest, BodiesJoinAndLeaveTheScenesWorld)
{
    WorldScene* scene = WorldScene::create();
    Node* layer = Node::create();
    layer->setPosition(Vec2(100, 0));
    layer->setRotation(10);
    Node* node = Node::create();
    PhysicsBody* body = PhysicsBody::create();
    node->setPhysicsBody(body);
    node->setPosition(Vec2(5, 0));
    layer->addChild(node);
    // Outside a scene that has a world, the body belongs to no world.
    EXPECT_EQ(body->getWorld(), nullptr);

    // Adding the layer joins the bodies in its subtree to the scene's world.
    scene->addChild(layer);
    EXPECT_EQ(body->getWorld(), scene->getPhysicsWorld());
    EXPECT_EQ(scene->getPhysicsWorld()->getBodies().size(), 1);
    EXPECT_FLOAT_EQ(body->getRotation(), 10) << "the ancestors' rotations add up in the world";

    node->setPosition(Vec2(10, 0));
    // The expected position is the node's position mapped through the layer's translation and its
    // 10-degree rotation.
    const Vec2 expected = layer->convertToWorldSpace(Vec2(10, 0));
    EXPECT_NEAR(body->getPosition().x, expected.x, 1e-4f);
    EXPECT_NEAR(body->getPosition().y, expected.y, 1e-4f);

    // Leaving the scene takes the body out of the world but not off its node.
    node->removeFromParent();
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_TRUE(scene->getPhysicsWorld()->getBodies().empty());
    EXPECT_EQ(node->getPhysicsBody(), body) << "the node keeps its body";
}

TEST_F(SceneTest, BodiesDeepInTheTreeFollowTheirAncestorsThroughChanges)
{
    WorldScene* scene = WorldScene::create();
    Node* layer = Node::create();
    scene->addChild(layer);
    Node* branch = Node::create();
    Node* leaf = Node::create();
    leaf->setPosition(Vec2(5, 0));
    branch->addChild(Node::create());
    branch->addChild(leaf);
    PhysicsBody* body = PhysicsBody::create();
    // Moves the layer; the body must sit where its node's position is in the scene.
    auto expectFollows = [&](float x) {
        layer->setPosition(Vec2(x, 0));
        const Vec2 expected = leaf->getParent()->convertToWorldSpace(leaf->getPosition());
        EXPECT_NEAR(body->getPosition().x, expected.x, 1e-4f);
        EXPECT_NEAR(body->getPosition().y, expected.y, 1e-4f);
    };

    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    // Each step changes the tree in a different way, and expectFollows then moves the layer a
    // further 10 points, so the body must track both the structural change and the move.
    const Step steps[] = {
        {"a body given to a node outside the scene", [&] { leaf->setPhysicsBody(body); }},
        {"its subtree attached below the layer", [&] { layer->addChild(branch); }},
        {"a sibling without a body removed", [&] { branch->removeChild(branch->getChildren().at(0)); }},
        {"the body's node emptied of children without bodies",
         [&] {
             // Adding and removing a child that carries no body must not disturb the leaf's body.
             leaf->addChild(Node::create());
             leaf->removeAllChildren();
         }},
        {"the subtree detached and attached again",
         [&] {
             // Retained so the branch survives the moment it has no parent.
             branch->retain();
             branch->removeFromParent();
             layer->addChild(branch);
             branch->release();
         }},
        {"the body moved to a node attached deeper",
         [&] {
             Node* deeper = Node::create();
             deeper->setPosition(Vec2(7, 0));
             leaf->addChild(deeper);
             deeper->setPhysicsBody(body);
             // The lambdas capture leaf by reference, so the expectations that follow read the
             // deeper node.
             leaf = deeper;
         }},
    };
    float x = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        expectFollows(x += 10);
    }
    // Six steps leave the layer at x 60; the body sits 5 further under the leaf and 7 more under
    // the deeper node, giving 72.
    EXPECT_FLOAT_EQ(body->getPosition().x, 60 + 5 + 7);

    layer->setRotation(90);
    EXPECT_FLOAT_EQ(body->getRotation(), 90) << "turning an ancestor turns the body";
    layer->setRotation(0);
    layer->setScale(2);
    EXPECT_FLOAT_EQ(body->getScaleX(), 2) << "scaling an ancestor scales the body";
}
