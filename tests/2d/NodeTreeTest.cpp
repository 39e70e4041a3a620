/*
 * Exercises Node's tree handling: ordering children by local z and arrival stamp, what each
 * addChild form keeps, lookups and removals by tag and name, the reference counts of held objects,
 * name-pattern enumeration and the enter and exit lifecycle. NodeTreeTest adds helpers that make a
 * named node, list the children's names in their stored order, and collect the names
 * enumerateChildren visits, optionally stopping after a count. LifecycleProbe logs each lifecycle
 * hook and then forwards to Node, so the tree's behaviour is unchanged. Each of its log entries
 * also records whether the parent was running at that moment.
 */
#include "2d/Node.h"
#include "2d/Scene.h"
#include "renderer/GLProgramState.h"
#include "support/EngineContextFixture.h"

#include <string>
#include <vector>

using namespace kaze;

namespace {

using Names = std::vector<std::string>;

class NodeTreeTest : public EngineContextTest
{
protected:
    Node* named(const std::string& name)
    {
        Node* node = Node::create();
        node->setName(name);
        return node;
    }

    Names childNames(Node* parent)
    {
        Names names;
        // Lists the children in the order getChildren holds them; tests call sortAllChildren first
        // whenever order matters.
        for (Node* child : parent->getChildren())
            names.push_back(child->getName());
        return names;
    }

    Names enumerate(Node* root, const std::string& pattern, size_t stopAfter = 0)
    {
        Names found;
        // Returning true asks enumerateChildren to stop. With stopAfter 0 the walk runs to the
        // end; otherwise it stops once stopAfter names have been collected.
        root->enumerateChildren(pattern, [&](Node* node) {
            found.push_back(node->getName());
            return stopAfter != 0 && found.size() == stopAfter;
        });
        return found;
    }
};

// Notes every lifecycle call, and whether the node and its parent ran at that moment.
class LifecycleProbe : public Node
{
public:
    static LifecycleProbe* create(const std::string& name, Names* log)
    {
        auto* probe = new LifecycleProbe();
        probe->setName(name);
        probe->_log = log;
        probe->autorelease();
        return probe;
    }

    // Each hook logs before calling Node's version, so the entry shows the running state from
    // before the base call changes it.
    void onEnter() override
    {
        note("enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        note("finish");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        note("start-exit");
        Node::onExitTransitionDidStart();
    }
    void onExit() override
    {
        note("exit");
        Node::onExit();
    }
    void cleanup() override
    {
        note("cleanup");
        Node::cleanup();
    }

private:
    void note(const char* what)
    {
        std::string entry = getName() + " " + what;
        // A node without a parent logs no parent state, as with the root P in the lifecycle test.
        if (_parent)
            entry += _parent->isRunning() ? " (parent running)" : " (parent idle)";
        _log->push_back(entry);
    }

    // Raw pointer to the test's log, so the vector must outlive every call the probe makes,
    // including cleanup on removal.
    Names* _log = nullptr;
};

} // namespace

// ---- Child order ------------------------------------------------------------------------------

TEST_F(NodeTreeTest, ChildrenSortByZThenArrival)
{
    Node* parent = Node::create();
    parent->addChild(named("A"));
    parent->addChild(named("B"));
    parent->addChild(named("C"));
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (Names{"A", "B", "C"}));

    // Reordering to the same z of 0 still gives A a new arrival stamp, so among the equal-z
    // children it now sorts last.
    parent->reorderChild(parent->getChildByName("A"), 0);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (Names{"B", "C", "A"})) << "a reorder moves behind siblings of equal z";

    parent->addChildAtZ(named("back"), -1);
    parent->addChildAtZ(named("front"), 2);
    parent->addChildAtZ(named("mid"), 1);
    // Moving C to z 1 gives it a stamp newer than mid's, so C follows mid. The final order is z
    // -1, then the two z-0 nodes, then the two z-1 nodes by arrival, then z 2.
    parent->getChildByName("C")->setLocalZOrder(1);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (Names{"back", "B", "A", "mid", "C", "front"}));
}

TEST_F(NodeTreeTest, UnchangedLocalZHandsOutNoNewStamp)
{
    Node* parent = Node::create();
    Node* a = named("A");
    Node* b = named("B");
    parent->addChild(a);
    parent->addChild(b);
    parent->sortAllChildren();
    // Setting the same local z keeps the stamp, so A stays ahead of B; a real change to 3 takes a
    // stamp newer than B's.
    const int stamp = a->getOrderOfArrival();
    a->setLocalZOrder(0);
    EXPECT_EQ(a->getOrderOfArrival(), stamp);
    parent->sortAllChildren();
    EXPECT_EQ(childNames(parent), (Names{"A", "B"}));
    a->setZOrder(0);
    a->setLocalZOrder(3);
    EXPECT_GT(a->getOrderOfArrival(), b->getOrderOfArrival());
    EXPECT_EQ(a->getZOrder(), 3);
}

TEST_F(NodeTreeTest, AddFormsKeepWhatTheyDoNotSet)
{
    Node* parent = Node::create();
    Node* plain = named("plain");
    plain->setTag(4);
    // setLocalZOrderField sets only the stored z, and plain addChild uses that z instead of
    // resetting it.
    plain->setLocalZOrderField(6);
    parent->addChild(plain);
    EXPECT_EQ(plain->getLocalZOrder(), 6);
    EXPECT_EQ(plain->getTag(), 4);
    EXPECT_EQ(plain->getName(), "plain");
    EXPECT_EQ(plain->getParent(), parent);
    EXPECT_EQ(parent->getChildByName("plain"), plain) << "the name was stored again";

    Node* tagged = named("keeps name");
    // addChildWithTag sets the tag and z but keeps the node's name; addChildWithName below sets
    // the name and z but keeps the tag.
    parent->addChildWithTag(tagged, 2, 9);
    EXPECT_EQ(tagged->getTag(), 9);
    EXPECT_EQ(tagged->getName(), "keeps name");
    EXPECT_EQ(tagged->getLocalZOrder(), 2);

    Node* renamed = Node::create();
    renamed->setTag(11);
    parent->addChildWithName(renamed, -3, "new name");
    EXPECT_EQ(renamed->getTag(), 11);
    EXPECT_EQ(renamed->getName(), "new name");
    EXPECT_EQ(renamed->getLocalZOrder(), -3);
    EXPECT_EQ(parent->getChildrenCount(), 3);
}

TEST_F(NodeTreeTest, LooksUpChildrenByTagAndName)
{
    Node* parent = Node::create();
    Node* first = Node::create();
    Node* tagged = Node::create();
    Node* second = Node::create();
    parent->addChild(first);
    parent->addChildWithTag(tagged, 0, 5);
    parent->addChildWithName(second, 0, "twin");
    // The name is set after the node has joined, and name lookups still see it, so they read the
    // children's current names.
    first->setName("twin");

    EXPECT_EQ(parent->getChildByTag(5), tagged);
    // -1 matches the untagged first child, so -1 is the tag a newly created node carries.
    EXPECT_EQ(parent->getChildByTag(-1), first) << "the first child without a tag";
    EXPECT_EQ(parent->getChildByTag(6), nullptr);
    // With two children named twin, the first in child order wins. Names must match whole, so
    // 'twi' finds nothing, and the empty name finds the one child left unnamed.
    EXPECT_EQ(parent->getChildByName("twin"), first);
    EXPECT_EQ(parent->getChildByName("twi"), nullptr);
    EXPECT_EQ(parent->getChildByName(""), tagged);
}

TEST_F(NodeTreeTest, RemovingChildren)
{
    Node* parent = Node::create();
    for (const char* name : {"a", "b", "c", "d"})
        parent->addChild(named(name));
    parent->getChildByName("c")->setTag(3);
    Node* stranger = named("stranger");

    // Removing something that is not a child, or using a tag or name no child has, changes
    // nothing.
    parent->removeChild(stranger);
    parent->removeChildByTag(42);
    parent->removeChildByName("nobody");
    EXPECT_EQ(childNames(parent), (Names{"a", "b", "c", "d"}));

    Node* b = parent->getChildByName("b");
    // Worked count: creation's autoreleased reference is 1, the parent makes it 2 and this retain
    // makes it 3; removal brings it back to 2.
    b->retain();
    parent->removeChildByName("b");
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(b->getReferenceCount(), 2u) << "the parent let go of its reference";
    b->release();

    parent->removeChildByTag(3);
    parent->getChildByName("a")->removeFromParent();
    EXPECT_EQ(childNames(parent), (Names{"d"}));

    parent->addChild(named("e"));
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0);
}

TEST_F(NodeTreeTest, DescriptionAndScene)
{
    Node* node = Node::create();
    node->setTag(7);
    EXPECT_EQ(node->getDescription(), "<Node | Tag = 7");
    EXPECT_EQ(node->getScene(), nullptr);

    Scene* scene = Scene::create();
    Node* middle = Node::create();
    scene->addChild(middle);
    middle->addChild(node);
    EXPECT_EQ(node->getScene(), scene);
    // Removing the middle node from the scene leaves the grandchild without a scene, although its
    // own parent is unchanged.
    middle->removeFromParent();
    EXPECT_EQ(node->getScene(), nullptr);
}

TEST_F(NodeTreeTest, UserObjectIsRetained)
{
    Node* node = Node::create();
    Node* object = Node::create();
    // Worked: creation's reference of 1 plus the node's retain gives 2. Setting the same object
    // again does not retain it twice, and nullptr releases it back to 1.
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    node->setUserObject(object);
    EXPECT_EQ(object->getReferenceCount(), 2u);
    node->setUserObject(nullptr);
    EXPECT_EQ(object->getReferenceCount(), 1u);
}

TEST_F(NodeTreeTest, ProgramStateIsRetainedUntilReplacedOrDestroyed)
{
    // Made with new, so each starts at a count of 1 and is released by the test at the end.
    auto* first = new GLProgramState();
    auto* second = new GLProgramState();
    Node* node = Node::create();
    // The extra retain keeps the node alive until the release and pool clear below, which together
    // destroy it.
    node->retain();
    node->setGLProgramState(first);
    EXPECT_EQ(node->getGLProgramState(), first);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(node->getGLProgram(), nullptr) << "a state made without a program";

    node->setGLProgramState(second);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    // The release brings the node back to its autoreleased reference only. Clearing the pool then
    // destroys it, and the second state drops to 1.
    node->release();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(second->getReferenceCount(), 1u);
    first->release();
    second->release();
}

// ---- Name patterns ------------------------------------------------------------------------------

TEST_F(NodeTreeTest, EnumeratesChildrenByNamePattern)
{
    // root -> a -> b, a -> x ; root -> axb -> b ; root -> "" -> b ; root -> c -> a -> b
    Node* root = Node::create();
    Node* a = named("a");
    Node* axb = named("axb");
    Node* unnamed = named("");
    Node* c = named("c");
    root->addChild(a);
    root->addChild(axb);
    root->addChild(unnamed);
    root->addChild(c);
    unnamed->addChild(named("b"));
    a->addChild(named("b"));
    a->addChild(named("x"));
    axb->addChild(named("b"));
    Node* deepA = named("a");
    c->addChild(deepA);
    deepA->addChild(named("b"));

    struct Case
    {
        const char* pattern;
        Names expected;
    };
    // Names match whole and '.' stands for any character, so 'a' finds only a and 'a.b' finds only
    // axb. '/' steps to the children of the nodes matched so far, and a leading '//' searches
    // every depth. A pattern that is not a valid expression, such as '[' or '(', matches nothing.
    const Case cases[] = {
        {"a", {"a"}},
        {"", {""}},
        {"a.b", {"axb"}},
        {"a.*", {"a", "axb"}},
        {"a/b", {"b"}},
        {"a/.", {"b", "x"}},
        {"//a", {"a", "a"}},
        {"//a/b", {"b", "b"}},
        // "/.." looks one level down, below children with letters-and-digits names: the b
        // under the unnamed child is not found, and the matches come back, not their parents.
        {"b/..", {"b", "b"}},
        {"x/..", {"x"}},
        {"//b/..", {"b", "b", "b"}},
        {"[", {}},
        {"//(", {}},
        {"a/[", {}},
        {"q", {}},
    };
    for (const Case& row : cases)
        EXPECT_EQ(enumerate(root, row.pattern), row.expected) << row.pattern;

    EXPECT_EQ(enumerate(root, "//.*", 1), (Names{"a"})) << "a callback answering true ends the walk";
}

// ---- Lifecycle ----------------------------------------------------------------------------------

TEST_F(NodeTreeTest, EnterAndExitReachChildrenInOrder)
{
    Names log;
    LifecycleProbe* parent = LifecycleProbe::create("P", &log);
    parent->addChild(LifecycleProbe::create("A", &log));
    parent->addChild(LifecycleProbe::create("B", &log));
    int callbacks = 0;
    // The callback logs running=0: it runs inside onEnter after the node's own note, before the
    // children enter and before the node counts as running.
    parent->setOnEnterCallback([&] { log.push_back("P callback running=" + std::to_string(parent->isRunning())); ++callbacks; });

    parent->onEnter();
    parent->onEnterTransitionDidFinish();
    EXPECT_TRUE(parent->isRunning());
    parent->onExitTransitionDidStart();
    parent->onExit();
    EXPECT_FALSE(parent->isRunning());
    // Children see the parent idle while entering and exiting, and running during finish and
    // start-exit. So the parent becomes running only after its children have entered, and stops
    // running before they exit.
    EXPECT_EQ(log, (Names{
                       "P enter",
                       "P callback running=0",
                       "A enter (parent idle)",
                       "B enter (parent idle)",
                       "P finish",
                       "A finish (parent running)",
                       "B finish (parent running)",
                       "P start-exit",
                       "A start-exit (parent running)",
                       "B start-exit (parent running)",
                       "P exit",
                       "A exit (parent idle)",
                       "B exit (parent idle)",
                   }));
    EXPECT_EQ(callbacks, 1);
}

TEST_F(NodeTreeTest, ChildrenEnterAndExitWithTheirRunningParent)
{
    Names log;
    Node* parent = Node::create();
    LifecycleProbe* idle = LifecycleProbe::create("idle", &log);
    // Adding to and removing from a parent that is not running logs only cleanup, because removal
    // cleans up by default.
    parent->addChild(idle);
    parent->removeChild(idle);
    EXPECT_EQ(log, (Names{"idle cleanup (parent idle)"})) << "a parent that does not run calls no enter or exit";

    log.clear();
    parent->onEnter();
    // A child added between onEnter and onEnterTransitionDidFinish enters at once and gets its
    // finish when the parent finishes; a child added later gets both at once.
    parent->addChild(LifecycleProbe::create("early", &log));
    parent->onEnterTransitionDidFinish();
    parent->addChild(LifecycleProbe::create("late", &log));
    EXPECT_EQ(log, (Names{"early enter (parent running)", "early finish (parent running)", "late enter (parent running)",
                          "late finish (parent running)"}));

    log.clear();
    // Passing false skips cleanup, so early logs an exit but no cleanup, while removeAllChildren
    // does clean up late.
    parent->removeChildByName("early", false);
    parent->removeAllChildren();
    EXPECT_EQ(log, (Names{"early start-exit (parent running)", "early exit (parent running)",
                          "late start-exit (parent running)", "late exit (parent running)",
                          "late cleanup (parent running)"}));
}
