/*
 * Checks the event dispatcher's listener order, pausing with nodes, registration and removal,
 * changes made while an event is being delivered, and touch routing. The fixture builds custom
 * "ping" listeners that append their name to a shared log, plus a retained running scene to which
 * scene-graph listeners attach. Each test registers listeners, dispatches custom or touch events,
 * and compares the log with the expected order of calls. The touch fixture adds two retained
 * touches and helpers that log every phase a listener hears. The engine and dispatcher come from
 * the base engine-context fixture.
 */
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "base/Vector.h"
#include "support/EngineContextFixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace kaze;

namespace {

using Log = std::vector<std::string>;

// Fixture shared by every test here; its log collects what listeners hear and its scene is
// released in TearDown.
class EventDispatcherTest : public EngineContextTest
{
protected:
    // A custom listener for "ping" that writes its name.
    EventListenerCustom* logging(const std::string& name)
    {
        // The closure captures the fixture pointer, so the listener may only be dispatched while
        // the fixture is alive.
        return EventListenerCustom::create("ping", [this, name](EventCustom*) { log.push_back(name); });
    }

    void TearDown() override
    {
        // The scene is released before the base class tears down the engine context it was created
        // in.
        safeRelease(scene);
        EngineContextTest::TearDown();
    }

    // A running scene to attach scene-graph listeners to; the fixture keeps it alive.
    Scene* runScene()
    {
        // Drops a scene from an earlier call, so tests that loop over cases can call this again
        // without leaking.
        safeRelease(scene);
        scene = Scene::create();
        // The extra retain keeps the scene alive across autorelease pool clears until TearDown or
        // the next call.
        scene->retain();
        // Marking the scene as running lets the dispatcher sort scene-graph listeners; onEnter
        // makes its children count as running, so listeners added on them are not paused.
        engine->runningScene = scene;
        scene->onEnter();
        return scene;
    }

    Node* child(Node* parent, int localZ = 0)
    {
        // The node is autoreleased, and the parent's reference is what keeps it alive.
        Node* node = Node::create();
        parent->addChildAtZ(node, localZ);
        return node;
    }

    // Names in the order listeners were called; tests clear it between phases.
    Log log;
    Scene* scene = nullptr;
};

} // namespace

// ---- Ordering ---------------------------------------------------------------------------------

TEST_F(EventDispatcherTest, FixedPrioritiesFrameTheSceneGraphListeners)
{
    // Two siblings at the same local z; b is added later, so it is drawn later.
    runScene();
    Node* a = child(scene);
    Node* b = child(scene);
    for (int priority : {5, -3, 1, -7})
        dispatcher->addEventListenerWithFixedPriority(logging(std::to_string(priority)), priority);
    dispatcher->addEventListenerWithSceneGraphPriority(logging("a"), a);
    dispatcher->addEventListenerWithSceneGraphPriority(logging("b"), b);

    dispatcher->dispatchCustomEvent("ping");
    // Negative fixed priorities come first in ascending order, then scene-graph listeners with the
    // later-drawn b before a, then positive fixed priorities ascending.
    EXPECT_EQ(log, (Log{"-7", "-3", "b", "a", "1", "5"}));
}

TEST_F(EventDispatcherTest, EqualKeysKeepTheOrderOfRegistration)
{
    runScene();
    Node* node = child(scene);
    for (const char* name : {"f1", "f2", "f3"})
        dispatcher->addEventListenerWithFixedPriority(logging(name), 2);
    for (const char* name : {"n1", "n2", "n3"})
        dispatcher->addEventListenerWithSceneGraphPriority(logging(name), node);
    // Registering more listeners re-sorts the lists; equal keys must not move.
    dispatcher->addEventListenerWithFixedPriority(logging("f0"), 1);
    // The node at local z -1 is drawn before the shared node, so its listener is heard after n1 to
    // n3.
    dispatcher->addEventListenerWithSceneGraphPriority(logging("other"), child(scene, -1));
    scene->sortAllChildren();

    dispatcher->dispatchCustomEvent("ping");
    // f0 at priority 1 comes before the priority-2 group, and each group of equal keys keeps its
    // registration order despite the re-sort.
    EXPECT_EQ(log, (Log{"n1", "n2", "n3", "other", "f0", "f1", "f2", "f3"}));
}

TEST_F(EventDispatcherTest, SceneGraphOrderIsTheReverseOfDrawingOrder)
{
    struct Case
    {
        const char* what;
        int firstLocalZ;
        float firstGlobalZ;
        int childLocalZ;
        Log expected;
    };
    // Case 1 draws first, second, then child (z 0 under second), so the reverse is child, second,
    // first. Case 2 gives first a global z of 1, which draws it after everything at 0. Case 3
    // draws child at z -1 before second, giving second, child, first.
    const Case cases[] = {
        {"the sibling drawn later hears first", 0, 0.0f, 0, {"child", "second", "first"}},
        {"a higher global z beats local z", 0, 1.0f, 0, {"first", "child", "second"}},
        {"a child behind its parent hears after it", 0, 0.0f, -1, {"second", "child", "first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // Clears the previous case's listeners before runScene swaps in a new scene.
        dispatcher->removeAllEventListeners();
        runScene();
        // first: local z given, second: local z 1, child of second: local z given.
        Node* first = child(scene, c.firstLocalZ);
        Node* second = child(scene, 1);
        Node* grandChild = child(second, c.childLocalZ);
        first->setGlobalZOrder(c.firstGlobalZ);
        dispatcher->addEventListenerWithSceneGraphPriority(logging("first"), first);
        dispatcher->addEventListenerWithSceneGraphPriority(logging("second"), second);
        dispatcher->addEventListenerWithSceneGraphPriority(logging("child"), grandChild);
        // The dispatcher walks the children in the order the parents hold them after a draw.
        scene->sortAllChildren();
        second->sortAllChildren();

        dispatcher->dispatchCustomEvent("ping");
        EXPECT_EQ(log, c.expected);
        // Takes the finished case's scene out of the running state before the next case replaces
        // it.
        scene->onExit();
    }
}

TEST_F(EventDispatcherTest, ReordersWhenANodeChangesItsZ)
{
    runScene();
    Node* a = child(scene);
    Node* b = child(scene);
    dispatcher->addEventListenerWithSceneGraphPriority(logging("a"), a);
    dispatcher->addEventListenerWithSceneGraphPriority(logging("b"), b);
    dispatcher->dispatchCustomEvent("ping");
    // Both nodes share local z 0, so the later-added b is drawn last and heard first.
    EXPECT_EQ(log, (Log{"b", "a"}));

    log.clear();
    // A local z of 5 draws a after b once the scene re-sorts, which reverses the order.
    a->setLocalZOrder(5);
    scene->sortAllChildren();
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (Log{"a", "b"}));
}

TEST_F(EventDispatcherTest, SubtreeEnteringTheSceneIsOrderedByItsNewPlace)
{
    runScene();
    // top -> middle -> bottom, plus middle's sibling drawn before it; built outside the scene.
    Node* top = Node::create();
    Node* behind = child(top, -1);
    Node* middle = child(top);
    Node* bottom = child(middle);
    const std::pair<const char*, Node*> listeners[] = {{"top", top}, {"behind", behind}, {"middle", middle}, {"bottom", bottom}};
    for (const auto& [name, node] : listeners)
        dispatcher->addEventListenerWithSceneGraphPriority(logging(name), node);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_TRUE(log.empty()) << "sorted while nothing runs";

    // Adding the subtree enters it, which resumes its listeners; sorting top places behind (z -1)
    // before top in drawing order.
    scene->addChild(top);
    top->sortAllChildren();
    dispatcher->dispatchCustomEvent("ping");
    // Drawing order is behind, top, middle, bottom; the dispatcher calls them in reverse.
    EXPECT_EQ(log, (Log{"bottom", "middle", "top", "behind"})) << "the node drawn last hears first";
}

TEST_F(EventDispatcherTest, WithoutARunningSceneTheSceneGraphOrderWaits)
{
    // The root is entered but not set as the engine's running scene.
    Scene* root = Scene::create();
    Node* a = Node::create();
    Node* b = Node::create();
    root->addChild(a);
    root->addChild(b);
    root->onEnter();
    dispatcher->addEventListenerWithSceneGraphPriority(logging("a"), a);
    dispatcher->addEventListenerWithSceneGraphPriority(logging("b"), b);

    dispatcher->dispatchCustomEvent("ping");
    // b would be drawn after a, yet it is heard second, because no sort has happened yet.
    EXPECT_EQ(log, (Log{"a", "b"})) << "unsorted: order of registration";

    log.clear();
    // Once the root is the running scene, the next dispatch sorts by drawing order.
    engine->runningScene = root;
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (Log{"b", "a"})) << "sorted once a scene runs";
}

// ---- Pausing with the node ----------------------------------------------------------------------

TEST_F(EventDispatcherTest, SceneGraphListenersHearOnlyWhileTheirNodeRuns)
{
    runScene();
    // A node outside the scene, so the listener registered on it starts paused.
    Node* node = Node::create();
    dispatcher->addEventListenerWithSceneGraphPriority(logging("early"), node);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_TRUE(log.empty()) << "the node is not in the running scene yet";

    scene->addChild(node);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (Log{"early"}));

    log.clear();
    // Cleanup is off, so this exercises the exit path and not removal of the listener.
    node->removeFromParentAndCleanup(false);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_TRUE(log.empty()) << "exit pauses the node's listeners";
}

TEST_F(EventDispatcherTest, AddingToARunningNodeResumesAllItsListeners)
{
    runScene();
    Node* node = child(scene);
    EventListenerCustom* first = logging("first");
    dispatcher->addEventListenerWithSceneGraphPriority(first, node);
    // Pauses by hand while the node is still running.
    dispatcher->pauseEventListenersForTarget(node);
    EXPECT_TRUE(first->isPaused());

    // Registering on a running node resumes every listener of that node, including the one paused
    // by hand.
    dispatcher->addEventListenerWithSceneGraphPriority(logging("second"), node);
    EXPECT_FALSE(first->isPaused());
    dispatcher->dispatchCustomEvent("ping");
    // Listeners on the same node are heard in registration order.
    EXPECT_EQ(log, (Log{"first", "second"}));
}

TEST_F(EventDispatcherTest, RecursivePauseReachesDescendantsAndWaitingListeners)
{
    runScene();
    Node* parent = child(scene);
    Node* grandChild = child(parent);
    dispatcher->addEventListenerWithSceneGraphPriority(logging("parent"), parent);
    EventListenerCustom* waiting = logging("waiting");
    // Records whether the recursive pause reached the listener that was added mid-delivery.
    bool pausedWhileWaiting = false;
    // Added during a delivery, the listener waits until the delivery ends.
    auto* pauser = EventListenerCustom::create("ping", [&](EventCustom*) {
        // The listener added here is held back until this delivery ends; resuming its node clears
        // the paused flag even so.
        dispatcher->addEventListenerWithSceneGraphPriority(waiting, grandChild);
        dispatcher->resumeEventListenersForTarget(grandChild);
        EXPECT_FALSE(waiting->isPaused());
        // The recursive pause covers grandChild and the held-back listener, and it happens before
        // the parent's scene-graph turn, so the parent stays silent.
        dispatcher->pauseEventListenersForTarget(parent, true);
        pausedWhileWaiting = waiting->isPaused();
    });
    // Priority -1 makes the pauser run before every scene-graph listener.
    dispatcher->addEventListenerWithFixedPriority(pauser, -1);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_TRUE(pausedWhileWaiting);
    EXPECT_TRUE(log.empty()) << "the parent's listener was paused before its turn";

    dispatcher->removeEventListener(pauser);
    // The recursive resume reaches the parent, its grandchild and the listener that was waiting.
    dispatcher->resumeEventListenersForTarget(parent, true);
    dispatcher->dispatchCustomEvent("ping");
    // grandChild is drawn after its parent, so its listener is heard first.
    EXPECT_EQ(log, (Log{"waiting", "parent"}));
}

// ---- Registration and removal -------------------------------------------------------------------

TEST_F(EventDispatcherTest, RefusedCustomListenerIsNotHandedOut)
{
    // A listener without a callback is refused and nothing is returned.
    EXPECT_EQ(dispatcher->addCustomEventListener("ping", nullptr), nullptr);
    EventListenerCustom* accepted = dispatcher->addCustomEventListener("ping", [&](EventCustom*) { log.push_back("ok"); });
    ASSERT_NE(accepted, nullptr);
    EXPECT_TRUE(accepted->isRegistered());
    // Custom listeners added through this shortcut get fixed priority 1.
    EXPECT_EQ(accepted->getFixedPriority(), 1);
    // The dispatcher holds its own reference: the listener outlives the pool.
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    // After the pool is cleared, the only reference left is the dispatcher's.
    EXPECT_EQ(accepted->getReferenceCount(), 1u);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (Log{"ok"}));
}

TEST_F(EventDispatcherTest, RefusesListenersItCouldNotOrder)
{
    EventListenerCustom* zero = logging("zero");
    // Priority 0 is refused as a fixed priority; scene-graph listeners sit between negative and
    // positive fixed ones.
    dispatcher->addEventListenerWithFixedPriority(zero, 0);
    EventListenerCustom* nodeless = logging("nodeless");
    // A scene-graph listener with no node has nowhere to sit in the order and is refused.
    dispatcher->addEventListenerWithSceneGraphPriority(nodeless, nullptr);
    EXPECT_FALSE(zero->isRegistered());
    EXPECT_FALSE(nodeless->isRegistered());
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_TRUE(log.empty());
}

TEST_F(EventDispatcherTest, RemovalDetachesAndReleases)
{
    runScene();
    Node* node = child(scene);
    EventListenerCustom* listener = logging("gone");
    // Our own reference keeps the listener inspectable after the dispatcher lets go.
    listener->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    EXPECT_EQ(listener->getReferenceCount(), 3u) << "ours, the pool's and the dispatcher's";

    dispatcher->removeEventListener(listener);
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);
    // Removal drops only the dispatcher's reference; ours and the pool's remain.
    EXPECT_EQ(listener->getReferenceCount(), 2u);
    dispatcher->removeEventListener(listener); // not registered anywhere: nothing happens
    dispatcher->removeEventListener(nullptr);
    // Repeated removal and a null listener leave the count unchanged.
    EXPECT_EQ(listener->getReferenceCount(), 2u);
    listener->release();
}

TEST_F(EventDispatcherTest, RemovingByTargetByIdAndAll)
{
    runScene();
    Node* parent = child(scene);
    Node* kid = child(parent);
    dispatcher->addEventListenerWithSceneGraphPriority(logging("parent"), parent);
    dispatcher->addEventListenerWithSceneGraphPriority(logging("kid"), kid);
    dispatcher->addEventListenerWithFixedPriority(logging("fixed"), 1);
    dispatcher->addCustomEventListener("event_come_to_foreground", [&](EventCustom*) { log.push_back("internal"); });
    dispatcher->addCustomEventListener("other", [&](EventCustom*) { log.push_back("other"); });

    // Without recursion only the parent's listener goes; the kid's scene-graph listener and the
    // fixed one stay.
    dispatcher->removeEventListenersForTarget(parent, false);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (Log{"kid", "fixed"}));

    log.clear();
    // The recursive form also reaches the kid; fixed listeners are not tied to a target and
    // survive.
    dispatcher->removeEventListenersForTarget(parent, true);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (Log{"fixed"}));

    log.clear();
    // Removing by event name drops every remaining "ping" listener, the fixed one included.
    dispatcher->removeCustomEventListeners("ping");
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_TRUE(log.empty());

    dispatcher->removeAllEventListeners();
    dispatcher->dispatchCustomEvent("other");
    dispatcher->dispatchCustomEvent("event_come_to_foreground");
    // Removing everything keeps the listener for this engine event name but drops the one for
    // "other".
    EXPECT_EQ(log, (Log{"internal"})) << "the engine's own custom events keep their listeners";
}

TEST_F(EventDispatcherTest, DestroyedNodeTakesItsListenersAlong)
{
    runScene();
    Node* node = child(scene);
    EventListenerCustom* listener = logging("node");
    // Retained so that the listener can still be inspected after its node is destroyed.
    listener->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    node->removeFromParent();
    // Clearing the pool frees the removed node, which takes its listeners out of the dispatcher.
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();

    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_TRUE(log.empty());
    listener->release();
}

// ---- Changes during a delivery ------------------------------------------------------------------

TEST_F(EventDispatcherTest, ListenerRemovedDuringDeliveryIsSkippedAndKeptUntilItEnds)
{
    // Retained so that reference counts can be read after removal.
    EventListenerCustom* third = logging("third");
    third->retain();
    dispatcher->addEventListenerWithFixedPriority(logging("first"), 1);
    // All three listeners share priority 1, so they are heard in registration order and the second
    // acts before the third's turn.
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("ping",
                                                                              [&](EventCustom*) {
                                                                                  log.push_back("second");
                                                                                  dispatcher->removeEventListener(third);
                                                                                  log.push_back("refs " + std::to_string(third->getReferenceCount()));
                                                                              }),
                                                  1);
    dispatcher->addEventListenerWithFixedPriority(third, 1);
    // After this clear, the listeners are held only by the dispatcher, plus our reference to
    // third.
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();

    dispatcher->dispatchCustomEvent("ping");
    // During the walk, third still has our reference and the dispatcher's, yet it is skipped.
    EXPECT_EQ(log, (Log{"first", "second", "refs 2"})) << "still listed while the delivery runs";
    EXPECT_EQ(third->getReferenceCount(), 1u) << "dropped when it ended";
    third->release();
}

TEST_F(EventDispatcherTest, ListenerRemovedWhileAnotherTypeIsDeliveredGoesWhenTheDeliveryEnds)
{
    runScene();
    // What the listeners below do when they hear their event; set for each case.
    std::function<void()> removal = [] {};
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("ping", [&](EventCustom*) { removal(); }), 1);
    dispatcher->addEventListenerWithFixedPriority(
        EventListenerCustom::create("pong", [&](EventCustom*) { dispatcher->dispatchCustomEvent("ping"); }), 1);
    auto* touchListener = EventListenerTouchAllAtOnce::create();
    touchListener->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { removal(); };
    // Lets a touch delivery trigger the same removal as a custom event.
    dispatcher->addEventListenerWithFixedPriority(touchListener, 1);

    auto ping = [&] { dispatcher->dispatchCustomEvent("ping"); };
    auto touch = [&] {
        // Touch and event live on the stack for the length of one dispatch.
        Touch finger;
        EventTouch event;
        event.setEventCode(EventTouch::EventCode::BEGAN);
        event.setTouches({&finger});
        dispatcher->dispatchEvent(&event);
    };
    auto removeItself = [&](EventListener* listener, Node*) { dispatcher->removeEventListener(listener); };
    struct Case
    {
        const char* what;
        std::function<void()> deliver;
        std::function<void(EventListener*, Node*)> remove;
    };
    const Case cases[] = {
        {"removed by itself", ping, removeItself},
        {"removed with its node's listeners", ping, [&](EventListener*, Node* node) { dispatcher->removeEventListenersForTarget(node); }},
        {"removed with its id's listeners", ping, [&](EventListener*, Node*) { dispatcher->removeCustomEventListeners("other"); }},
        {"removed in a nested delivery", [&] { dispatcher->dispatchCustomEvent("pong"); }, removeItself},
        {"removed during a touch", touch, removeItself},
        {"removed with every listener", ping, [&](EventListener*, Node*) { dispatcher->removeAllEventListeners(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* node = child(scene);
        // The extra retain keeps captured alive across pool clears, so its count shows only
        // whether the closure still holds it.
        Node* captured = Node::create();
        captured->retain();
        Vector<Node*> held;
        held.pushBack(captured);
        // Capturing held by value copies the Vector, so the closure owns a reference to captured;
        // clearing held then leaves the closure's reference and ours.
        EventListenerCustom* other = EventListenerCustom::create("other", [held](EventCustom*) {});
        held.clear();
        // Attached to a fresh node in each case, so target-based removal reaches only this
        // listener.
        dispatcher->addEventListenerWithSceneGraphPriority(other, node);
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        // The count of 2 is ours plus the closure's; the pool's references have been cleared.
        ASSERT_EQ(captured->getReferenceCount(), 2u) << "ours and the closure's";

        // Each case removes the "other" listener while a different event type is being delivered.
        removal = [&] { c.remove(other, node); };
        c.deliver();
        removal = [] {};
        // A count of 1 shows the listener and its closure were freed once the delivery ended.
        EXPECT_EQ(captured->getReferenceCount(), 1u) << "the listener and its closure were let go";
        captured->release();
    }
}

TEST_F(EventDispatcherTest, ListenerRemovingItselfSurvivesItsOwnCall)
{
    EventListenerCustom* self = nullptr;
    // Only the dispatcher holds this listener after the pool clear, so it must outlive its own
    // removal until the call returns.
    self = EventListenerCustom::create("ping", [&](EventCustom* event) {
        dispatcher->removeEventListener(self);
        // The event name is read after the removal, which shows the event is still valid at that
        // point.
        log.push_back(static_cast<EventCustom*>(event)->getEventName());
    });
    dispatcher->addEventListenerWithFixedPriority(self, 1);
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    dispatcher->dispatchCustomEvent("ping");
    dispatcher->dispatchCustomEvent("ping");
    // The second dispatch hears nothing because the self-removal took effect.
    EXPECT_EQ(log, (Log{"ping"}));
}

TEST_F(EventDispatcherTest, ListenerAddedDuringDeliveryHearsFromTheNextEvent)
{
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("ping",
                                                                              [&](EventCustom*) {
                                                                                  log.push_back("adder");
                                                                                  // Guards the add so it runs only on the first
                                                                                  // delivery; on the second, log already holds two
                                                                                  // entries when the adder runs.
                                                                                  if (log.size() == 1)
                                                                                      dispatcher->addEventListenerWithFixedPriority(logging("late"), -1);
                                                                              }),
                                                  1);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (Log{"adder"}));
    dispatcher->dispatchCustomEvent("ping");
    // The late listener was held back during the first delivery; at -1 it is heard before the
    // adder on the next one.
    EXPECT_EQ(log, (Log{"adder", "late", "adder"}));
}

TEST_F(EventDispatcherTest, NestedDeliveryOfTheSameEventKeepsTheOuterWalkIntact)
{
    EventListenerCustom* second = logging("second");
    int depth = 0;
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("ping",
                                                                              [&](EventCustom*) {
                                                                                  // depth is incremented after the check, so the outer
                                                                                  // call sees 0, enters the nested dispatch, and the
                                                                                  // inner call sees 1 and does not recurse.
                                                                                  log.push_back("first@" + std::to_string(depth));
                                                                                  if (depth++ == 0) {
                                                                                      // Removes second before the nested dispatch, so
                                                                                      // neither the nested walk nor the outer walk calls
                                                                                      // it.
                                                                                      dispatcher->removeEventListener(second);
                                                                                      dispatcher->dispatchCustomEvent("ping");
                                                                                  }
                                                                              }),
                                                  1);
    dispatcher->addEventListenerWithFixedPriority(second, 2);
    dispatcher->addEventListenerWithFixedPriority(logging("third"), 3);

    dispatcher->dispatchCustomEvent("ping");
    // The nested walk runs first@1 then third, and the outer walk resumes with third; second never
    // speaks.
    EXPECT_EQ(log, (Log{"first@0", "first@1", "third", "third"}));

    log.clear();
    depth = 5;
    dispatcher->dispatchCustomEvent("ping");
    // With depth at 5 there is no nesting, and second stays removed.
    EXPECT_EQ(log, (Log{"first@5", "third"}));
}

TEST_F(EventDispatcherTest, StoppedEventReachesNoFurtherListener)
{
    dispatcher->addEventListenerWithFixedPriority(logging("first"), -1);
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("ping",
                                                                              [&](EventCustom* event) {
                                                                                  log.push_back("stopper");
                                                                                  // Stopping here lets the -1 listener finish first
                                                                                  // and keeps the priority-2 listener silent.
                                                                                  event->stopPropagation();
                                                                              }),
                                                  1);
    dispatcher->addEventListenerWithFixedPriority(logging("last"), 2);
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (Log{"first", "stopper"}));
}

TEST_F(EventDispatcherTest, DisabledDispatcherDropsEventsAndQueuesNothing)
{
    dispatcher->addEventListenerWithFixedPriority(logging("heard"), 1);
    dispatcher->setEnabled(false);
    // The event is dropped, not queued, so re-enabling the dispatcher replays nothing.
    dispatcher->dispatchCustomEvent("ping");
    dispatcher->setEnabled(true);
    EXPECT_TRUE(log.empty());
    dispatcher->dispatchCustomEvent("ping");
    EXPECT_EQ(log, (Log{"heard"}));
}

TEST_F(EventDispatcherTest, DisabledListenerAndCurrentTarget)
{
    runScene();
    Node* node = child(scene);
    std::vector<Node*> targets;
    auto* fixed = EventListenerCustom::create("ping", [&](EventCustom* e) { targets.push_back(e->getCurrentTarget()); });
    auto* graph = EventListenerCustom::create("ping", [&](EventCustom* e) { targets.push_back(e->getCurrentTarget()); });
    auto* disabled = logging("disabled");
    // A disabled listener stays registered but is skipped during delivery.
    disabled->setEnabled(false);
    dispatcher->addEventListenerWithFixedPriority(fixed, 1);
    dispatcher->addEventListenerWithSceneGraphPriority(graph, node);
    dispatcher->addEventListenerWithFixedPriority(disabled, 2);
    dispatcher->dispatchCustomEvent("ping");
    // The scene-graph listener (between negative and positive fixed priorities) runs before the
    // priority-1 one; the current target is its node, or null for a fixed listener.
    EXPECT_EQ(targets, (std::vector<Node*>{node, nullptr}));
    EXPECT_TRUE(log.empty());
}

// ---- Touches --------------------------------------------------------------------------------------

namespace {

// Adds two touches and logging helpers for one-by-one and all-at-once touch listeners.
class TouchDispatchTest : public EventDispatcherTest
{
protected:
    void SetUp() override
    {
        EventDispatcherTest::SetUp();
        for (int i = 0; i < 2; ++i) {
            // Created with new and released in TearDown; touch i has id i and x position 10 times
            // i.
            touches[i] = new Touch();
            touches[i]->setTouchInfo(i, 10.0f * i, 0.0f);
        }
    }
    void TearDown() override
    {
        EventDispatcherTest::TearDown();
        for (Touch* touch : touches)
            touch->release();
    }

    // A one-by-one listener that writes "<name> <phase> <touch id>" for every call.
    EventListenerTouchOneByOne* oneByOne(const std::string& name, bool claims, bool swallows = false)
    {
        // claims decides what onTouchBegan returns; only claimed touches reach the moved, ended
        // and cancelled callbacks.
        auto* listener = EventListenerTouchOneByOne::create();
        auto note = [this, name](const char* phase, Touch* t) { log.push_back(name + " " + phase + " " + std::to_string(t->getID())); };
        listener->onTouchBegan = [note, claims](Touch* t, Event*) {
            note("began", t);
            return claims;
        };
        listener->onTouchMoved = [note](Touch* t, Event*) { note("moved", t); };
        listener->onTouchEnded = [note](Touch* t, Event*) { note("ended", t); };
        listener->onTouchCancelled = [note](Touch* t, Event*) { note("cancelled", t); };
        listener->setSwallowTouches(swallows);
        return listener;
    }

    EventListenerTouchAllAtOnce* allAtOnce(const std::string& name)
    {
        auto* listener = EventListenerTouchAllAtOnce::create();
        // Joins the ids of the delivered touches, so touches 0 and 1 log as "01".
        auto note = [this, name](const char* phase, const std::vector<Touch*>& ts) {
            std::string ids;
            for (Touch* t : ts)
                ids += std::to_string(t->getID());
            log.push_back(name + " " + phase + " " + ids);
        };
        listener->onTouchesBegan = [note](const std::vector<Touch*>& ts, Event*) { note("began", ts); };
        listener->onTouchesMoved = [note](const std::vector<Touch*>& ts, Event*) { note("moved", ts); };
        // No cancel callback is set on this listener.
        listener->onTouchesEnded = [note](const std::vector<Touch*>& ts, Event*) { note("ended", ts); };
        return listener;
    }

    void send(EventTouch::EventCode code, std::vector<Touch*> which)
    {
        // The event lives on the stack for the length of one dispatch.
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(which);
        dispatcher->dispatchEvent(&event);
    }

    Touch* touches[2] = {};
};

// Short names for the touch phases used by the tests below.
constexpr auto BEGAN = EventTouch::EventCode::BEGAN;
constexpr auto MOVED = EventTouch::EventCode::MOVED;
constexpr auto ENDED = EventTouch::EventCode::ENDED;
constexpr auto CANCELLED = EventTouch::EventCode::CANCELLED;

} // namespace

TEST_F(TouchDispatchTest, ClaimingAndSwallowing)
{
    struct Case
    {
        bool aSwallows;
        Log expected;
    };
    // Both listeners claim the touch; A, at -1, goes first, and when it swallows, B never sees the
    // began phase and so holds no claim for the later phases.
    const Case cases[] = {
        {false, {"A began 0", "B began 0", "A moved 0", "B moved 0", "A ended 0", "B ended 0"}},
        {true, {"A began 0", "A moved 0", "A ended 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aSwallows ? "A swallows" : "A shares");
        log.clear();
        dispatcher->removeAllEventListeners();
        dispatcher->addEventListenerWithFixedPriority(oneByOne("A", true, c.aSwallows), -1);
        dispatcher->addEventListenerWithFixedPriority(oneByOne("B", true), 1);
        send(BEGAN, {touches[0]});
        send(MOVED, {touches[0]});
        send(ENDED, {touches[0]});
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(TouchDispatchTest, UnclaimedTouchHearsNoLaterPhase)
{
    EventListenerTouchOneByOne* listener = oneByOne("A", false);
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    send(BEGAN, {touches[0]});
    send(MOVED, {touches[0]});
    send(ENDED, {touches[0]});
    // Returning false from began leaves the touch unclaimed, so moved and ended are not delivered.
    EXPECT_EQ(log, (Log{"A began 0"}));
    EXPECT_TRUE(listener->getClaimedTouches().empty());
}

TEST_F(TouchDispatchTest, AllAtOnceListenersGetWhatWasNotSwallowed)
{
    // The swallower claims touch 1 only.
    auto* swallower = EventListenerTouchOneByOne::create();
    // Claims only touch 1; swallowing then keeps that touch from every listener after it.
    swallower->onTouchBegan = [](Touch* t, Event*) { return t->getID() == 1; };
    swallower->setSwallowTouches(true);
    dispatcher->addEventListenerWithFixedPriority(swallower, -1);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);

    send(BEGAN, {touches[0], touches[1]});
    // The all-at-once listener receives only the touches that were not swallowed.
    EXPECT_EQ(log, (Log{"all began 0"}));

    log.clear();
    send(BEGAN, {touches[1]});
    // When every touch in the event is swallowed, the all-at-once callback is not called at all.
    EXPECT_TRUE(log.empty()) << "every touch swallowed: not called at all";

    log.clear();
    send(MOVED, {touches[0], touches[1]});
    // Touch 1 stays claimed and swallowed in the moved phase even though the swallower has no
    // moved callback.
    EXPECT_EQ(log, (Log{"all moved 0"}));
}

TEST_F(TouchDispatchTest, StopInBeganEndsTheWholeEvent)
{
    auto* stopper = EventListenerTouchOneByOne::create();
    stopper->onTouchBegan = [this](Touch* t, Event* e) {
        log.push_back("stop " + std::to_string(t->getID()));
        // Stopping while the first touch is handled means touch 1 is never handled, and no later
        // listener is called.
        e->stopPropagation();
        return true;
    };
    dispatcher->addEventListenerWithFixedPriority(stopper, -1);
    dispatcher->addEventListenerWithFixedPriority(oneByOne("later", true), 1);
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    send(BEGAN, {touches[0], touches[1]});
    EXPECT_EQ(log, (Log{"stop 0"}));
}

TEST_F(TouchDispatchTest, CancelledTouchesEndTheClaim)
{
    EventListenerTouchOneByOne* listener = oneByOne("A", true);
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    send(BEGAN, {touches[0], touches[1]});
    // Cancelling touch 0 removes it from the claim, so only touch 1 stays claimed.
    send(CANCELLED, {touches[0]});
    EXPECT_EQ(listener->getClaimedTouches(), (std::vector<Touch*>{touches[1]}));
    send(MOVED, {touches[0], touches[1]});
    // The moved phase reaches only touch 1, the one still claimed.
    EXPECT_EQ(log, (Log{"A began 0", "A began 1", "A cancelled 0", "A moved 1"}));
}

TEST_F(TouchDispatchTest, ScrollingCancelsTheTouchForListenersCalledAfter)
{
    // A scroll view at a negative priority over a menu item that also claims the touch.
    runScene();
    Node* item = child(scene);
    auto* scroller = EventListenerTouchOneByOne::create();
    scroller->onTouchBegan = [](Touch*, Event*) { return true; };
    scroller->onTouchMoved = [this](Touch*, Event*) {
        log.push_back("scroll");
        // Cancels the touch for claimants called after this listener; those receive cancelled
        // instead of moved.
        dispatcher->cancelClaimedTouches();
    };
    scroller->onTouchEnded = [this](Touch*, Event*) { log.push_back("scroll ended"); };
    dispatcher->addEventListenerWithFixedPriority(scroller, -1);
    EventListenerTouchOneByOne* menu = oneByOne("menu", true);
    dispatcher->addEventListenerWithSceneGraphPriority(menu, item);

    send(BEGAN, {touches[0]});
    send(MOVED, {touches[0]});
    send(ENDED, {touches[0]});
    // The scroller logs no began; the menu gets cancelled in place of moved and loses its claim,
    // while the scroller still receives ended.
    EXPECT_EQ(log, (Log{"menu began 0", "scroll", "menu cancelled 0", "scroll ended"}));
    EXPECT_TRUE(menu->getClaimedTouches().empty());
}

TEST_F(TouchDispatchTest, SceneGraphTouchListenersGoTopmostFirst)
{
    runScene();
    Node* below = child(scene, 0);
    Node* above = child(scene, 1);
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("below", true), below);
    // The node above is drawn later, so its listener is called first, and because it swallows, the
    // one below hears nothing.
    dispatcher->addEventListenerWithSceneGraphPriority(oneByOne("above", true, true), above);
    scene->sortAllChildren();
    send(BEGAN, {touches[0]});
    EXPECT_EQ(log, (Log{"above began 0"}));
}

TEST_F(TouchDispatchTest, ListenersAddedOrRemovedDuringATouchWaitForItsEnd)
{
    EventListenerTouchOneByOne* second = oneByOne("second", true);
    second->retain();
    auto* first = EventListenerTouchOneByOne::create();
    first->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("first");
        // Removing second and adding late take effect only after this touch delivery ends.
        dispatcher->removeEventListener(second);
        // Priority 3 places late after second's slot; late is not called during this touch.
        dispatcher->addEventListenerWithFixedPriority(oneByOne("late", true), 3);
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(first, 1);
    dispatcher->addEventListenerWithFixedPriority(second, 2);
    send(BEGAN, {touches[0]});
    EXPECT_EQ(log, (Log{"first"}));
    EXPECT_FALSE(second->isRegistered());
    // The dispatcher's reference was dropped once the delivery ended; the pool has not been
    // cleared.
    EXPECT_EQ(second->getReferenceCount(), 2u) << "ours and the pool's";

    log.clear();
    dispatcher->removeEventListener(first);
    send(BEGAN, {touches[1]});
    // With first removed, only late remains to claim the new touch.
    EXPECT_EQ(log, (Log{"late began 1"}));
    second->release();
}
