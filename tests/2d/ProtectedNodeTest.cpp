/*
 * Drives a protected node, which keeps a second child list apart from the ordinary one, and checks
 * how the two lists are drawn, looked up, removed, entered, exited, cleaned up and cascaded.
 * Recorder and RecordingProtectedNode append to one shared Log when they draw or enter, so each
 * test reads order and timing from that vector. The fixture makes one RecordingProtectedNode per
 * test, wired to its log. visitOrder empties the log before each visit, so only that visit's
 * entries are compared.
 */
#include "2d/ProtectedNode.h"
#include "2d/Scene.h"
#include "support/EngineContextFixture.h"

#include <string>
#include <vector>

using namespace kaze;

namespace {

using Log = std::vector<std::string>;

// Writes its name when drawn and when it enters.
class Recorder : public Node
{
public:
    // The z is written through setLocalZOrderField before any parent exists, so the plain addChild
    // and addProtectedChild calls below still carry each node's z.
    static Recorder* create(Log* log, const std::string& name, int z = 0)
    {
        auto* node = new Recorder();
        node->_log = log;
        node->setName(name);
        node->setLocalZOrderField(z);
        node->autorelease();
        return node;
    }
    void draw(Renderer*, const Mat4&, uint32_t) override { _log->push_back(getName()); }
    void onEnter() override
    {
        Node::onEnter();
        // getParent() is dereferenced without a check, so a Recorder should only enter while it
        // has a parent; the yes or no shows whether that parent was already running when the child
        // entered.
        _log->push_back(getName() + " enters, parent running " + (getParent()->isRunning() ? "yes" : "no"));
    }

private:
    Log* _log = nullptr;
};

// A protected node that records its own drawing.
class RecordingProtectedNode : public ProtectedNode
{
public:
    static RecordingProtectedNode* create(Log* log)
    {
        auto* node = new RecordingProtectedNode();
        node->_log = log;
        node->autorelease();
        return node;
    }
    void draw(Renderer*, const Mat4&, uint32_t) override { _log->push_back("self"); }

private:
    Log* _log = nullptr;
};

class ProtectedNodeTest : public EngineContextTest
{
protected:
    // Visits with no renderer, an identity transform and no flags; every draw in this file ignores
    // the renderer and only logs, so nothing needs one.
    Log visitOrder()
    {
        log.clear();
        node->visit(nullptr, Mat4::IDENTITY, 0);
        return log;
    }

    void SetUp() override
    {
        EngineContextTest::SetUp();
        node = RecordingProtectedNode::create(&log);
    }

    Log log;
    RecordingProtectedNode* node = nullptr;
};

} // namespace

TEST_F(ProtectedNodeTest, VisitsMergeBothListsAroundTheNodeItself)
{
    // Added in an order that differs from the drawing order.
    node->addChild(Recorder::create(&log, "normal 1", 1));
    node->addProtectedChild(Recorder::create(&log, "protected 0", 0));
    node->addChild(Recorder::create(&log, "normal 0", 0));
    node->addProtectedChild(Recorder::create(&log, "protected -1", -1));
    node->addChild(Recorder::create(&log, "normal -5", -5));
    node->addProtectedChild(Recorder::create(&log, "protected 2", 2));

    // Each list is sorted by z and the two nest: ordinary children below zero, then protected ones
    // below zero, then the node itself, then protected ones at zero or above, then ordinary ones;
    // the shuffled add order plays no part.
    EXPECT_EQ(visitOrder(), (Log{"normal -5", "protected -1", "self", "protected 0", "protected 2", "normal 0",
                                 "normal 1"}));

    // Reordering a protected child takes effect at the next visit.
    node->reorderProtectedChild(node->getProtectedChildByTag(Node::INVALID_TAG), 5);
    // The lookup by the default tag finds "protected -1", the child that the expected order shows
    // moved; at z 5 it now follows "protected 2" and, being protected, still comes before every
    // ordinary child at zero or above.
    EXPECT_EQ(visitOrder(), (Log{"normal -5", "self", "protected 0", "protected 2", "protected -1", "normal 0",
                                 "normal 1"}));
}

TEST_F(ProtectedNodeTest, VisitResetsTheArrivalStampAndAnInvisibleNodeDrawsNothing)
{
    Node* parent = Node::create();
    parent->addChild(node);
    node->addProtectedChild(Recorder::create(&log, "protected"));
    // Being added to a parent stamps a nonzero arrival order, and one visit sets it back to zero.
    EXPECT_NE(node->getOrderOfArrival(), 0);
    visitOrder();
    EXPECT_EQ(node->getOrderOfArrival(), 0);

    // An invisible node logs nothing: neither it nor its protected child is drawn.
    node->setVisible(false);
    EXPECT_TRUE(visitOrder().empty());
}

TEST_F(ProtectedNodeTest, OrdinaryChildOperationsNeverSeeProtectedChildren)
{
    Node* part = Recorder::create(&log, "part");
    // Tag 7 goes to both a protected and an ordinary child, to show that the two tag lookups
    // search separate lists.
    node->addProtectedChildWithTag(part, 0, 7);
    Node* child = Node::create();
    child->setTag(7);
    node->addChild(child);

    EXPECT_EQ(part->getParent(), node);
    EXPECT_EQ(node->getChildrenCount(), 1);
    EXPECT_EQ(node->getChildByTag(7), child);
    EXPECT_EQ(node->getProtectedChildByTag(7), part);
    // Lookup by name also skips protected children.
    EXPECT_EQ(node->getChildByName("part"), nullptr);

    // Clearing the ordinary children leaves the protected child attached.
    node->removeAllChildren();
    EXPECT_EQ(node->getProtectedChildByTag(7), part);
    EXPECT_EQ(part->getParent(), node);

    // Holding its own reference keeps part usable for the parent check after the node lets go of
    // it.
    part->retain();
    node->removeProtectedChildByTag(7);
    EXPECT_EQ(node->getProtectedChildByTag(7), nullptr);
    EXPECT_EQ(part->getParent(), nullptr);
    part->release();
}

TEST_F(ProtectedNodeTest, ProtectedChildrenEnterAfterTheNodeRunsAndLeaveWithIt)
{
    Scene* scene = Scene::create();
    scene->addChild(node);
    // Added before anything runs, so it enters only when the scene does, and by then the node is
    // already running, as the log shows.
    node->addProtectedChild(Recorder::create(&log, "early"));
    scene->onEnter();
    EXPECT_EQ(log, (Log{"early enters, parent running yes"}));

    // Added to a running node: enters at once.
    log.clear();
    Node* late = Recorder::create(&log, "late");
    node->addProtectedChild(late);
    EXPECT_EQ(log, (Log{"late enters, parent running yes"}));
    EXPECT_TRUE(late->isRunning());

    // Exiting the scene stops the node and its protected child together.
    scene->onExit();
    EXPECT_FALSE(late->isRunning());
    EXPECT_FALSE(node->isRunning());

    // Removing from a running node makes the child exit.
    scene->onEnter();
    EXPECT_TRUE(late->isRunning());
    late->retain();
    node->removeProtectedChild(late);
    EXPECT_FALSE(late->isRunning());
    late->release();

    node->removeAllProtectedChildren();
    EXPECT_TRUE(node->getProtectedChildren().empty());
    scene->onExit();
}

TEST_F(ProtectedNodeTest, CleanupReachesProtectedChildren)
{
    // Counts each scheduled update, so the test can see whether cleanup unscheduled it.
    struct Ticker : Node
    {
        void update(float) override { ++ticks; }
        int ticks = 0;
    };
    auto* part = new Ticker();
    part->autorelease();
    node->addProtectedChild(part);
    part->scheduleUpdate();
    Scene* scene = Scene::create();
    scene->addChild(node);
    scene->onEnter();
    scheduler->update(0.1f);
    EXPECT_EQ(part->ticks, 1);

    // cleanup on the node also unschedules its protected child, so the next update leaves the
    // count at 1.
    node->cleanup();
    scheduler->update(0.1f);
    EXPECT_EQ(part->ticks, 1);
    scene->onExit();
}

TEST_F(ProtectedNodeTest, CascadingReachesProtectedChildrenUntilOpacityCascadingStops)
{
    Node* part = Node::create();
    Node* child = Node::create();
    node->addProtectedChild(part);
    node->addChild(child);

    node->setCascadeOpacityEnabled(true);
    node->setOpacity(128);
    EXPECT_EQ(part->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    // Turning it off gives the normal children full opacity only.
    node->setCascadeOpacityEnabled(false);
    // With opacity cascading off, the ordinary child is reset to 255 while the protected child
    // keeps 128.
    EXPECT_EQ(part->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);

    node->setCascadeColorEnabled(true);
    node->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(part->getDisplayedColor(), Color3B(255, 0, 0));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));
    // Colour behaves differently: turning its cascade off resets both lists to white.
    node->setCascadeColorEnabled(false);
    EXPECT_EQ(part->getDisplayedColor(), Color3B::WHITE);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);

    // A part added while colour cascades takes the colour at once.
    node->setCascadeColorEnabled(true);
    Node* later = Node::create();
    node->addProtectedChild(later);
    EXPECT_EQ(later->getDisplayedColor(), Color3B(255, 0, 0));
}
