/*
 * Routes events to registered listeners. Each listener ID maps to an EventListenerVector that
 * splits its listeners into scene-graph ones (fixed priority 0, tied to a node) and fixed-priority
 * ones. Delivery calls negative fixed priorities first, then scene-graph listeners from the
 * topmost node down, then positive fixed priorities, and stops when a callback stops the event or
 * a touch is swallowed. While _inDispatch is above zero, additions wait in _toAddedListeners and
 * removals only unregister; updateListeners at the end of the outermost delivery compacts the
 * lists and adds the waiting listeners. Sorting is lazy: changes set per-ID dirty flags or mark
 * nodes, and an ID is re-sorted just before it is delivered.
 */
#include "2d/EventDispatcher.h"

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/internal/EngineServices.h"
#include "base/EventCustom.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"

#include <algorithm>

namespace kaze {

// getListenerID returns these for mouse, focus and controller events, so those events reach only
// the vectors filed under them.
const EventListener::ListenerID EventDispatcher::MOUSE_LISTENER_ID = "__kz_mouse";
const EventListener::ListenerID EventDispatcher::FOCUS_LISTENER_ID = "__kz_focus_event";
const EventListener::ListenerID EventDispatcher::CONTROLLER_LISTENER_ID = "__kz_controller";

namespace {

// Capacity hints only: new listener lists and the waiting list start with room for this many, and
// nothing caps the counts.
constexpr size_t kListenersReserved = 100;
constexpr size_t kWaitingListenersReserved = 50;

// Gives the map key an event is delivered under: a fixed ID for each built-in type, or the event's
// own name for custom events. Touch yields an empty ID because touch events go through
// dispatchTouchEvent, which looks up both touch listener IDs itself.
EventListener::ListenerID getListenerID(Event* event)
{
    switch (event->getType()) {
    case Event::Type::KEYBOARD:
        return EventListenerKeyboard::LISTENER_ID;
    case Event::Type::ACCELERATION:
        return EventListenerAcceleration::LISTENER_ID;
    case Event::Type::MOUSE:
        return EventDispatcher::MOUSE_LISTENER_ID;
    case Event::Type::FOCUS:
        return EventDispatcher::FOCUS_LISTENER_ID;
    case Event::Type::GAME_CONTROLLER:
        return EventDispatcher::CONTROLLER_LISTENER_ID;
    case Event::Type::CUSTOM:
        return static_cast<EventCustom*>(event)->getEventName();
    case Event::Type::TOUCH:
        break;
    }
    return {};
}

// Counts a nesting level of delivery for as long as it lives.
class DispatchGuard
{
public:
    // Being RAII, the count drops on every return path of dispatchEvent, early ones included, so
    // _inDispatch is back at 0 once the outermost delivery ends.
    explicit DispatchGuard(int& count)
        : _count(count)
    {
        ++_count;
    }
    ~DispatchGuard() { --_count; }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    int& _count;
};

// Marks a listener vector as being walked for as long as it lives.
template <typename V>
class WalkGuard
{
public:
    // A null vector is accepted so a caller can guard a list that may not exist, as
    // dispatchTouchEvent does when only one kind of touch listener is present.
    explicit WalkGuard(V* vector)
        : _vector(vector)
    {
        if (_vector)
            _vector->beginWalk();
    }
    ~WalkGuard()
    {
        if (_vector)
            _vector->endWalk();
    }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    V* _vector;
};

// Removals made during a delivery leave unregistered listeners in the lists, and the registered
// check keeps them from being called again before compaction.
bool isCallable(EventListener* listener)
{
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

} // namespace

// ---- EventListenerVector ------------------------------------------------------------------

size_t EventDispatcher::EventListenerVector::size() const
{
    size_t count = 0;
    if (_sceneGraphListeners)
        count += _sceneGraphListeners->size();
    if (_fixedListeners)
        count += _fixedListeners->size();
    return count;
}

// A missing list counts as empty; push_back creates lists lazily and compaction frees emptied
// ones, so both cases occur.
bool EventDispatcher::EventListenerVector::empty() const
{
    return (!_sceneGraphListeners || _sceneGraphListeners->empty()) && (!_fixedListeners || _fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener)
{
    // Fixed priority 0 is reserved for scene-graph listeners, so it decides the list; any other
    // value, negative or positive, goes to the fixed list, which sortEventListenersOfFixedPriority
    // orders later.
    std::unique_ptr<List>& list = listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (!list) {
        list = std::make_unique<List>();
        list->reserve(kListenersReserved);
    }
    list->push_back(listener);
}

// ---- Registration -------------------------------------------------------------------------

EventDispatcher::EventDispatcher()
{
    // removeAllEventListeners skips listeners under these custom event names.
    _toAddedListeners.reserve(kWaitingListenersReserved);
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher()
{
    // Emptying the exempt set first makes removeAllEventListeners remove every ID, so each
    // registered listener gets its release.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
    // Nothing waits outside a delivery, but a dispatcher torn down from inside one must not
    // leak the waiting listeners' references.
    for (EventListener* listener : _toAddedListeners) {
        listener->setRegistered(false);
        listener->release();
    }
    _toAddedListeners.clear();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    // Nothing changes when the listener or node is null or the listener fails its own
    // checkAvailable.
    if (!listener || !node || !listener->checkAvailable())
        return;
    // Priority 0 is what files it in the scene-graph list; its paused state stays as it is until
    // forceAddEventListener resumes it for a running node.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    // 0 is refused because it would file the listener among the scene-graph ones with no node.
    if (!listener || fixedPriority == 0 || !listener->checkAvailable())
        return;
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    // Fixed listeners do not follow a node's running state, so they start unpaused.
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (!listener)
        return nullptr;
    // Priority 1 places custom listeners in the positive fixed section, after any scene-graph
    // listeners of the same name.
    addEventListenerWithFixedPriority(listener, 1);
    // A refused listener lives only in the autorelease pool; handing it out would leave the
    // caller a pointer that dies with the pool.
    return listener->isRegistered() ? listener : nullptr;
}

void EventDispatcher::addEventListener(EventListener* listener)
{
    // Inside a delivery the lists being walked must not grow, so the listener waits for
    // updateListeners at the end of the outermost delivery. It is already registered, so a removal
    // before then finds it in _toAddedListeners.
    if (_inDispatch == 0)
        forceAddEventListener(listener);
    else
        _toAddedListeners.push_back(listener);
    // The dispatcher's own reference, released when the listener leaves a list or the waiting
    // vector.
    listener->retain();
}

void EventDispatcher::forceAddEventListener(EventListener* listener)
{
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    // The first listener of an ID creates its vector; removal or updateListeners drops vectors
    // left empty.
    auto it = _listenerMap.find(listenerID);
    if (it == _listenerMap.end())
        it = _listenerMap.emplace(listenerID, std::make_unique<EventListenerVector>()).first;
    it->second->push_back(listener);

    // Fixed listeners only need re-sorting; scene-graph ones are also linked to their node.
    if (listener->getFixedPriority() != 0) {
        setDirty(listenerID, FIXED_PRIORITY);
        return;
    }
    setDirty(listenerID, SCENE_GRAPH_PRIORITY);
    Node* node = listener->getAssociatedNode();
    associateNodeAndEventListener(node, listener);
    // A listener on a node already running is unpaused and its node marked for re-ordering at
    // once; otherwise this waits until resumeEventListenersForTarget runs for the node.
    if (node->isRunning())
        resumeEventListenersForTarget(node);
}

EventDispatcher::EventListenerVector* EventDispatcher::getListeners(const EventListener::ListenerID& listenerID) const
{
    auto it = _listenerMap.find(listenerID);
    return it == _listenerMap.end() ? nullptr : it->second.get();
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener)
{
    // operator[] creates the node's entry on its first listener.
    auto& listeners = _nodeListenersMap[node];
    if (!listeners)
        listeners = std::make_unique<std::vector<EventListener*>>();
    listeners->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto it = _nodeListenersMap.find(node);
    if (it == _nodeListenersMap.end())
        return;
    auto& listeners = *it->second;
    auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase(found);
    // Dropping the entry once it is empty keeps _nodeListenersMap.count(node) meaning the node has
    // listeners, which resume, setDirtyForNode and visitTarget rely on.
    if (listeners.empty())
        _nodeListenersMap.erase(it);
}

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag)
{
    // Flags accumulate: a fixed and a scene-graph change before the next delivery leave both bits,
    // and sortEventListeners handles each.
    _priorityDirtyFlagMap[listenerID] |= flag;
}

// ---- Removal ------------------------------------------------------------------------------

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (!listener)
        return;

    // isFound ends the map walk after the first vector that holds the listener.
    bool isFound = false;
    auto removeFromList = [&](EventListenerVector::List* listeners) {
        if (!listeners)
            return;
        auto it = std::find(listeners->begin(), listeners->end(), listener);
        if (it == listeners->end())
            return;
        isFound = true;
        // Extra reference so the listener outlives the release on erase below while its flags and
        // vector are still handled; it is dropped just before returning.
        listener->retain();
        listener->setRegistered(false);
        if (Node* node = listener->getAssociatedNode()) {
            dissociateNodeAndEventListener(node, listener);
            listener->setAssociatedNode(nullptr);
        }
        // Outside a delivery the listener leaves at once. Inside one it stays in place,
        // unregistered and so never called again, and updateListeners erases and releases it.
        if (_inDispatch == 0) {
            listeners->erase(it);
            listener->release();
        } else {
            _hasDeferredRemovals = true;
        }
    };

    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        EventListenerVector* listeners = it->second.get();
        removeFromList(listeners->getSceneGraphPriorityListeners());
        // The scene-graph list is searched first; the fixed list of the same ID is searched only
        // if the listener was not there.
        if (isFound) {
            setDirty(it->first, SCENE_GRAPH_PRIORITY);
        } else {
            removeFromList(listeners->getFixedPriorityListeners());
            if (isFound)
                setDirty(it->first, FIXED_PRIORITY);
        }
        // A delivery may hold any of these vectors; empty ones are dropped when it ends.
        if (_inDispatch == 0 && listeners->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
        if (isFound) {
            listener->release();
            return;
        }
    }

    // Not in any list: it may still be waiting, having been registered during a delivery.
    auto waiting = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (waiting != _toAddedListeners.end()) {
        _toAddedListeners.erase(waiting);
        listener->setRegistered(false);
        listener->release();
    }
}

void EventDispatcher::removeListenersInList(EventListenerVector::List* listeners)
{
    if (!listeners)
        return;
    // Same steps per listener as removeEventListener, without the map search; during a delivery
    // every listener stays in place, unregistered, for updateListeners to release.
    for (auto it = listeners->begin(); it != listeners->end();) {
        EventListener* listener = *it;
        listener->setRegistered(false);
        if (Node* node = listener->getAssociatedNode()) {
            dissociateNodeAndEventListener(node, listener);
            listener->setAssociatedNode(nullptr);
        }
        if (_inDispatch == 0) {
            it = listeners->erase(it);
            listener->release();
        } else {
            _hasDeferredRemovals = true;
            ++it;
        }
    }
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID)
{
    auto it = _listenerMap.find(listenerID);
    if (it != _listenerMap.end()) {
        EventListenerVector* listeners = it->second.get();
        removeListenersInList(listeners->getSceneGraphPriorityListeners());
        removeListenersInList(listeners->getFixedPriorityListeners());
        // The flag goes even during a delivery, because every listener left in the vector is now
        // unregistered.
        _priorityDirtyFlagMap.erase(listenerID);
        // During a delivery the vector must survive, since a walk may hold it; updateListeners
        // drops it once it is empty.
        if (_inDispatch == 0)
            _listenerMap.erase(it);
    }

    // Waiting listeners of this ID are dropped too, so none of them is added after this call.
    for (auto waiting = _toAddedListeners.begin(); waiting != _toAddedListeners.end();) {
        EventListener* listener = *waiting;
        if (listener->getListenerID() == listenerID) {
            listener->setRegistered(false);
            listener->release();
            waiting = _toAddedListeners.erase(waiting);
        } else {
            ++waiting;
        }
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName)
{
    removeEventListenersForListenerID(customEventName);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    // The node's rank and its pending re-order mark go first, so neither set keeps a stale entry
    // for it.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        // Copied because removeEventListener dissociates each listener, which shrinks this vector
        // and erases it with its map entry once empty.
        const std::vector<EventListener*> listeners = *it->second;
        for (EventListener* listener : listeners)
            removeEventListener(listener);
    }

    for (auto waiting = _toAddedListeners.begin(); waiting != _toAddedListeners.end();) {
        EventListener* listener = *waiting;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            listener->release();
            waiting = _toAddedListeners.erase(waiting);
        } else {
            ++waiting;
        }
    }

    // With recursive, every descendant is handled the same way.
    if (recursive) {
        for (Node* child : target->getChildren())
            removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeAllEventListeners()
{
    // cleanMap stays true only when no exempt custom ID has listeners; otherwise the map keeps
    // their entries.
    bool cleanMap = true;
    std::vector<EventListener::ListenerID> listenerIDs;
    listenerIDs.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first))
            cleanMap = false;
        else
            listenerIDs.push_back(entry.first);
    }
    // IDs are gathered first because removing an ID outside a delivery erases its map entry, which
    // would break a walk over _listenerMap.
    for (const auto& listenerID : listenerIDs)
        removeEventListenersForListenerID(listenerID);
    if (_inDispatch == 0 && cleanMap)
        _listenerMap.clear();
}

// ---- Pausing and ordering -----------------------------------------------------------------

void EventDispatcher::setPausedForTarget(Node* target, bool paused)
{
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        for (EventListener* listener : *it->second)
            listener->setPaused(paused);
    }
    // Waiting listeners of the node are set too, so the state holds once they are added.
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target)
            listener->setPaused(paused);
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    setPausedForTarget(target, true);
    if (recursive) {
        for (Node* child : target->getChildren())
            pauseEventListenersForTarget(child, true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    setPausedForTarget(target, false);
    // A node resumes when it enters the scene, maybe at a new place: its listeners are
    // re-ordered. Its descendants resume (and are marked) each on its own, so marking its
    // whole subtree here would make entering a deep tree quadratic.
    if (_nodeListenersMap.count(target))
        _dirtyNodes.insert(target);
    if (recursive) {
        for (Node* child : target->getChildren())
            resumeEventListenersForTarget(child, true);
    }
}

// Marks the node and each descendant that has listeners; the marks become dirty flags at the start
// of the next dispatchEvent.
void EventDispatcher::setDirtyForNode(Node* node)
{
    if (_nodeListenersMap.count(node))
        _dirtyNodes.insert(node);
    for (Node* child : node->getChildren())
        setDirtyForNode(child);
}

void EventDispatcher::updateDirtyFlagForSceneGraph()
{
    // Each marked node sets the scene-graph flag on every listener ID it has a listener under. A
    // node that lost all its listeners since being marked is skipped.
    for (Node* node : _dirtyNodes) {
        auto it = _nodeListenersMap.find(node);
        if (it == _nodeListenersMap.end())
            continue;
        for (EventListener* listener : *it->second)
            setDirty(listener->getListenerID(), SCENE_GRAPH_PRIORITY);
    }
    _dirtyNodes.clear();
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID)
{
    // A missing flag or NONE means the order is current.
    auto flagIt = _priorityDirtyFlagMap.find(listenerID);
    if (flagIt == _priorityDirtyFlagMap.end() || flagIt->second == NONE)
        return;
    // A delivery further out is walking these lists: keep its order, sort next time.
    EventListenerVector* listeners = getListeners(listenerID);
    if (listeners && listeners->isWalked())
        return;

    // The flag is cleared before sorting; only a missing running scene puts the scene-graph bit
    // back, so that sort is retried at the next delivery.
    const int flag = flagIt->second;
    flagIt->second = NONE;
    if (flag & FIXED_PRIORITY)
        sortEventListenersOfFixedPriority(listenerID);
    if (flag & SCENE_GRAPH_PRIORITY) {
        // Scene-graph order is draw order within the running scene; with no scene there is nothing
        // to number nodes against.
        if (Node* root = engineServices::runningScene())
            sortEventListenersOfSceneGraphPriority(listenerID, root);
        else
            _priorityDirtyFlagMap[listenerID] = SCENE_GRAPH_PRIORITY;
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID)
{
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners)
        return;
    EventListenerVector::List* fixed = listeners->getFixedPriorityListeners();
    if (!fixed)
        return;
    // stable_sort keeps registration order among equal priorities. Example: priorities 5, -2, 1,
    // -7 become -7, -2, 1, 5.
    std::stable_sort(fixed->begin(), fixed->end(), [](EventListener* a, EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    // gt0Index counts the negative priorities, 2 in the example; delivery calls those before the
    // scene-graph listeners and the rest after. Priority 0 never occurs here, so the loop breaks
    // at the first positive one.
    ptrdiff_t index = 0;
    for (EventListener* listener : *fixed) {
        if (listener->getFixedPriority() >= 0)
            break;
        ++index;
    }
    listeners->setGt0Index(index);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode)
{
    EventListenerVector* listeners = getListeners(listenerID);
    if (!listeners)
        return;
    EventListenerVector::List* sceneGraph = listeners->getSceneGraphPriorityListeners();
    if (!sceneGraph)
        return;

    // Numbering restarts for each sort, and visitTarget fills _nodePriorityMap afresh from the
    // running scene.
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);

    // Nodes outside the running scene get no number and count as 0, after every numbered node.
    // Each listener's key is looked up once, not at every comparison.
    std::vector<std::pair<int, EventListener*>> keyed;
    keyed.reserve(sceneGraph->size());
    // operator[] also stores the 0 key in _nodePriorityMap for any node that got no number.
    for (EventListener* listener : *sceneGraph)
        keyed.emplace_back(_nodePriorityMap[listener->getAssociatedNode()], listener);
    // Descending: the highest number, the node drawn last and so on top, is called first; ties
    // keep registration order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Written back in place, so the list object owned by the EventListenerVector stays the same.
    for (size_t i = 0; i < keyed.size(); ++i)
        (*sceneGraph)[i] = keyed[i].second;
}

// Walks nodes in draw order: children with negative local z, then the node, then the other
// children. Only nodes with listeners are collected, bucketed by global z.
void EventDispatcher::visitTarget(Node* node, bool isRootNode)
{
    auto& children = node->getChildren();
    const ptrdiff_t childrenCount = children.size();
    ptrdiff_t i = 0;
    // Children behind their parent (negative local z) are drawn first, so they rank lower.
    for (; i < childrenCount; ++i) {
        Node* child = children.at(i);
        // The first child with local z of 0 or more ends this loop, so only the leading negative
        // ones count as behind; a null child ends it too and is skipped in the second loop.
        if (!child || child->getLocalZOrder() >= 0)
            break;
        visitTarget(child, false);
    }

    if (_nodeListenersMap.count(node))
        _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);

    for (; i < childrenCount; ++i) {
        if (Node* child = children.at(i))
            visitTarget(child, false);
    }

    // Numbering happens once, at the root, after the whole tree has been bucketed.
    if (!isRootNode)
        return;

    // Keys are sorted so lower global z gets lower numbers, and within one global z visit order
    // decides. Example: a root with children A (local z -1) and B (local z 1), all with listeners
    // and global z 0, is visited A, root, B and numbered 1, 2, 3, so B's listeners are called
    // first; with global z 5, A would be numbered 3.
    std::vector<float> globalZOrders;
    globalZOrders.reserve(_globalZOrderNodeMap.size());
    for (const auto& entry : _globalZOrderNodeMap)
        globalZOrders.push_back(entry.first);
    std::sort(globalZOrders.begin(), globalZOrders.end());
    for (float globalZ : globalZOrders) {
        for (Node* numbered : _globalZOrderNodeMap[globalZ])
            _nodePriorityMap[numbered] = ++_nodePriorityIndex;
    }
    // Cleared so the next sort starts from empty buckets.
    _globalZOrderNodeMap.clear();
}

// ---- Delivery -----------------------------------------------------------------------------

template <typename OnEvent>
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners, OnEvent& onEvent)
{
    // While the vector is marked walked, sortEventListeners and updateListeners' compaction leave
    // it alone.
    WalkGuard<EventListenerVector> walking(listeners);

    // The lists cannot grow, shrink or be re-ordered while walked (see isWalked), but they are
    // read afresh after every call all the same.
    ptrdiff_t i = 0;
    EventListenerVector::List* fixed = listeners->getFixedPriorityListeners();
    if (fixed && !fixed->empty()) {
        // i stops at gt0Index or at the list's end, whichever comes first, and the third loop
        // resumes from there; both bounds count because compaction can shorten the list after
        // gt0Index was set.
        for (; i < listeners->getGt0Index() && i < static_cast<ptrdiff_t>(fixed->size()); ++i) {
            EventListener* listener = (*fixed)[static_cast<size_t>(i)];
            // A true return (stopped event or swallowed touch) ends the whole delivery, later
            // sections included.
            if (isCallable(listener) && onEvent(listener))
                return;
        }
    }

    // Scene-graph listeners are called between the two fixed sections.
    if (EventListenerVector::List* sceneGraph = listeners->getSceneGraphPriorityListeners()) {
        for (size_t k = 0; k < sceneGraph->size(); ++k) {
            EventListener* listener = (*sceneGraph)[k];
            if (isCallable(listener) && onEvent(listener))
                return;
        }
    }

    if (fixed) {
        const ptrdiff_t size = static_cast<ptrdiff_t>(fixed->size());
        for (; i < size; ++i) {
            EventListener* listener = (*fixed)[static_cast<size_t>(i)];
            if (isCallable(listener) && onEvent(listener))
                return;
        }
    }
}

void EventDispatcher::dispatchEvent(Event* event)
{
    // A disabled dispatcher drops events without touching any state.
    if (!_isEnabled)
        return;

    // Runs before the count rises; nested deliveries run it too, so marks made by callbacks take
    // effect there.
    updateDirtyFlagForSceneGraph();
    // The guard stays alive through updateListeners below, so there an _inDispatch of 1 means the
    // outermost delivery.
    DispatchGuard guard(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    const EventListener::ListenerID listenerID = getListenerID(event);
    // Only the ID being delivered is sorted, and only if it is flagged.
    sortEventListeners(listenerID);
    if (EventListenerVector* listeners = getListeners(listenerID)) {
        // The current target is the listener's node, null for fixed listeners; a stopped event
        // ends the delivery.
        auto onEvent = [event](EventListener* listener) {
            event->setCurrentTarget(listener->getAssociatedNode());
            listener->_onEvent(event);
            return event->isStopped();
        };
        dispatchEventToListeners(listeners, onEvent);
    }
    // Compacts deferred removals and, at the outermost level, adds the waiting listeners.
    updateListeners(event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData)
{
    // The event lives on the stack for this call only; the user data pointer is passed through and
    // not owned.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    // Reset at the start of each touch delivery; if it becomes true during this one, claimed
    // touches from then on go to onTouchCancelled whatever the event's code.
    _cancelClaimedTouches = false;
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);

    EventListenerVector* oneByOneListeners = getListeners(EventListenerTouchOneByOne::LISTENER_ID);
    EventListenerVector* allAtOnceListeners = getListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (!oneByOneListeners && !allAtOnceListeners)
        return;

    // Both touch lists stay whole until this delivery is over; the clean-up runs after it.
    {
        WalkGuard<EventListenerVector> walkingOneByOne(oneByOneListeners);
        WalkGuard<EventListenerVector> walkingAllAtOnce(allAtOnceListeners);

        // Swallowed touches are removed only when all-at-once listeners will see the remaining
        // set.
        const bool needsMutableSet = oneByOneListeners && allAtOnceListeners;
        // The loop walks this copy, so erasing swallowed touches from mutableTouches does not
        // disturb it.
        const std::vector<Touch*> originalTouches = event->getTouches();
        std::vector<Touch*> mutableTouches = originalTouches;

        if (oneByOneListeners) {
            // mutableIndex is the current touch's position in mutableTouches and advances only
            // when the touch is kept. Example: touches t0, t1, t2 with t1 swallowed: t0 moves the
            // index to 1, t1 is erased at 1, and t2, now at 1, is found there.
            size_t mutableIndex = 0;
            for (Touch* touch : originalTouches) {
                bool isSwallowed = false;
                auto onTouchEvent = [&](EventListener* l) {
                    auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                    if (!listener->isRegistered())
                        return false;
                    event->setCurrentTarget(listener->getAssociatedNode());

                    bool isClaimed = false;
                    auto& claimed = listener->_claimedTouches;
                    const EventTouch::EventCode code = event->getEventCode();
                    // Only BEGAN can create a claim, and only when onTouchBegan returns true; a
                    // listener without that callback never claims.
                    if (code == EventTouch::EventCode::BEGAN) {
                        if (listener->onTouchBegan) {
                            isClaimed = listener->onTouchBegan(touch, event);
                            if (isClaimed && listener->isRegistered())
                                claimed.push_back(touch);
                        }
                    } else if (std::find(claimed.begin(), claimed.end(), touch) != claimed.end()) {
                        // Later phases go only to listeners that claimed this touch at BEGAN.
                        isClaimed = true;
                        const EventTouch::EventCode phase =
                            _cancelClaimedTouches ? EventTouch::EventCode::CANCELLED : code;
                        // Runs after the callback, so it searches again, because the callback may
                        // have changed the claimed list; a listener unregistered by its own
                        // callback keeps its claims.
                        auto releaseClaim = [&]() {
                            if (!listener->isRegistered())
                                return;
                            auto found = std::find(claimed.begin(), claimed.end(), touch);
                            if (found != claimed.end())
                                claimed.erase(found);
                        };
                        switch (phase) {
                        case EventTouch::EventCode::MOVED:
                            if (listener->onTouchMoved)
                                listener->onTouchMoved(touch, event);
                            break;
                        case EventTouch::EventCode::ENDED:
                            if (listener->onTouchEnded)
                                listener->onTouchEnded(touch, event);
                            releaseClaim();
                            break;
                        case EventTouch::EventCode::CANCELLED:
                            if (listener->onTouchCancelled)
                                listener->onTouchCancelled(touch, event);
                            releaseClaim();
                            break;
                        case EventTouch::EventCode::BEGAN:
                            break;
                        }
                    }

                    if (event->isStopped())
                        return true;
                    // A swallowing listener that claimed the touch ends this touch's delivery; the
                    // touch leaves the all-at-once set only when both kinds of listener exist.
                    if (isClaimed && listener->isRegistered() && listener->_needSwallow) {
                        if (needsMutableSet && mutableIndex < mutableTouches.size()) {
                            mutableTouches.erase(mutableTouches.begin() + static_cast<ptrdiff_t>(mutableIndex));
                            isSwallowed = true;
                        }
                        return true;
                    }
                    return false;
                };
                dispatchEventToListeners(oneByOneListeners, onTouchEvent);
                // A stopped event ends the loop over touches and skips the all-at-once listeners
                // below.
                if (event->isStopped())
                    break;
                if (!isSwallowed)
                    ++mutableIndex;
            }
        }

        // All-at-once listeners get one call with the touches left after swallowing, and none if
        // every touch was swallowed.
        if (allAtOnceListeners && !mutableTouches.empty() && !event->isStopped()) {
            auto onTouchesEvent = [&](EventListener* l) {
                auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
                if (!listener->isRegistered())
                    return false;
                event->setCurrentTarget(listener->getAssociatedNode());
                switch (event->getEventCode()) {
                case EventTouch::EventCode::BEGAN:
                    if (listener->onTouchesBegan)
                        listener->onTouchesBegan(mutableTouches, event);
                    break;
                case EventTouch::EventCode::MOVED:
                    if (listener->onTouchesMoved)
                        listener->onTouchesMoved(mutableTouches, event);
                    break;
                case EventTouch::EventCode::ENDED:
                    if (listener->onTouchesEnded)
                        listener->onTouchesEnded(mutableTouches, event);
                    break;
                case EventTouch::EventCode::CANCELLED:
                    if (listener->onTouchesCancelled)
                        listener->onTouchesCancelled(mutableTouches, event);
                    break;
                }
                return event->isStopped();
            };
            dispatchEventToListeners(allAtOnceListeners, onTouchesEvent);
        }
    }

    // Runs after the block, so both walk guards are gone and compaction can reach the touch lists.
    updateListeners(event);
}

void EventDispatcher::updateListeners(Event* event)
{
    // Erases unregistered listeners, gives back the dispatcher's reference for each, and frees
    // lists left empty.
    auto compact = [](EventListenerVector* listeners) {
        // A delivery further out is still walking these lists; its own clean-up compacts them.
        if (!listeners || listeners->isWalked())
            return;
        auto eraseUnregistered = [](EventListenerVector::List* list) {
            // stable_partition keeps the survivors in their sorted order, so no re-sort is needed.
            auto kept = std::stable_partition(list->begin(), list->end(),
                                              [](EventListener* l) { return l->isRegistered(); });
            for (auto it = kept; it != list->end(); ++it)
                (*it)->release();
            list->erase(kept, list->end());
        };
        if (auto* sceneGraph = listeners->getSceneGraphPriorityListeners()) {
            eraseUnregistered(sceneGraph);
            if (sceneGraph->empty())
                listeners->clearSceneGraphListeners();
        }
        if (auto* fixed = listeners->getFixedPriorityListeners()) {
            eraseUnregistered(fixed);
            if (fixed->empty())
                listeners->clearFixedListeners();
        }
    };

    // Only removals made during a delivery leave unregistered listeners in the lists.
    if (_hasDeferredRemovals) {
        // Nested: only this event's lists are compacted, and _hasDeferredRemovals stays set so the
        // outermost delivery still sweeps every ID.
        if (_inDispatch > 1) {
            if (event->getType() == Event::Type::TOUCH) {
                compact(getListeners(EventListenerTouchOneByOne::LISTENER_ID));
                compact(getListeners(EventListenerTouchAllAtOnce::LISTENER_ID));
            } else {
                compact(getListeners(getListenerID(event)));
            }
        } else {
            // The outermost delivery lets go of every listener removed while it ran, whatever
            // its type: waiting for the next event of that type could hold it for good.
            for (auto& entry : _listenerMap)
                compact(entry.second.get());
            _hasDeferredRemovals = false;
        }
    }

    // Dropping vectors and adding waiting listeners happen only at the outermost level, where no
    // walk is in progress.
    if (_inDispatch > 1)
        return;

    // Vectors emptied by removals or compaction leave the map together with their dirty flags.
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        if (it->second->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
    }

    if (!_toAddedListeners.empty()) {
        // Adding may not re-enter here, but take the list first all the same.
        std::vector<EventListener*> waiting;
        waiting.swap(_toAddedListeners);
        // No list is being walked now, so each listener is added directly; it keeps the reference
        // taken when it was queued.
        for (EventListener* listener : waiting)
            forceAddEventListener(listener);
        // swap left the member with no capacity, so the hint is restored.
        _toAddedListeners.reserve(kWaitingListenersReserved);
    }
}

} // namespace kaze
