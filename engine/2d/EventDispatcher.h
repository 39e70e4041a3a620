#pragma once

#include "base/EventListener.h"
#include "base/Ref.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace kaze {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;

// Holds every registered listener and delivers events to them in order: fixed priorities below
// 0 (lowest first), then scene-graph listeners (the node drawn last hears first), then fixed
// priorities above 0. Listeners added or removed while a delivery runs take effect when it
// ends. Main thread only.
class EventDispatcher : public Ref
{
public:
    // Listener ids reserved for kinds of events that have no listener class here.
    static const EventListener::ListenerID MOUSE_LISTENER_ID;
    static const EventListener::ListenerID FOCUS_LISTENER_ID;
    static const EventListener::ListenerID CONTROLLER_LISTENER_ID;

    EventDispatcher();
    ~EventDispatcher() override;

    // Orders the listener by the node's place in the scene graph; it hears events only while
    // the node is running. A listener whose callbacks are missing, or a null node, is refused.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Orders the listener by a non-zero priority; 0 is reserved for scene-graph listeners and
    // is refused.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Registers a listener for the custom events of that name at fixed priority 1. Returns it
    // (owned by the dispatcher), or null when it was refused for want of a callback.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);
    void removeCustomEventListeners(const std::string& customEventName);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    // Leaves the listeners of the engine's own custom events in place.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // The node's (and its descendants') listeners are re-ordered before the next delivery.
    void setDirtyForNode(Node* node);

    // A disabled dispatcher drops every event.
    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    // For the rest of the touch delivery in progress, one-by-one listeners that hold the touch
    // get it as cancelled and give it up.
    void cancelClaimedTouches() { _cancelClaimedTouches = true; }

protected:
    // The listeners of one listener id, split by how they are ordered.
    class EventListenerVector
    {
    public:
        using List = std::vector<EventListener*>;

        size_t size() const;
        bool empty() const;
        void push_back(EventListener* listener);
        void clearSceneGraphListeners() { _sceneGraphListeners.reset(); }
        void clearFixedListeners() { _fixedListeners.reset(); }

        List* getFixedPriorityListeners() const { return _fixedListeners.get(); }
        List* getSceneGraphPriorityListeners() const { return _sceneGraphListeners.get(); }
        ptrdiff_t getGt0Index() const { return _gt0Index; }
        void setGt0Index(ptrdiff_t index) { _gt0Index = index; }

        // While any delivery walks these lists, they are neither re-ordered nor compacted.
        void beginWalk() { ++_walkers; }
        void endWalk() { --_walkers; }
        bool isWalked() const { return _walkers > 0; }

    private:
        int _walkers = 0;
        std::unique_ptr<List> _fixedListeners;
        std::unique_ptr<List> _sceneGraphListeners;
        ptrdiff_t _gt0Index = 0;
    };

    enum DirtyFlag : int {
        NONE = 0,
        FIXED_PRIORITY = 1 << 0,
        SCENE_GRAPH_PRIORITY = 1 << 1,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY,
    };

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    EventListenerVector* getListeners(const EventListener::ListenerID& listenerID) const;
    // Pauses or resumes the node's own listeners, those waiting to be added included.
    void setPausedForTarget(Node* target, bool paused);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    void setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag);
    void updateDirtyFlagForSceneGraph();
    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);
    // Calls the listeners in order until one answers true (the event is stopped, or a touch
    // was swallowed).
    // A template rather than a std::function: the touch delivery's call captures too much for
    // a function object to hold without allocating, once per touch. Defined in the source.
    template <typename OnEvent>
    void dispatchEventToListeners(EventListenerVector* listeners, OnEvent& onEvent);
    void dispatchTouchEvent(EventTouch* event);
    void updateListeners(Event* event);
    // Detaches every listener of the list and, outside a delivery, erases them.
    void removeListenersInList(EventListenerVector::List* listeners);

    std::unordered_map<EventListener::ListenerID, std::unique_ptr<EventListenerVector>> _listenerMap;
    std::unordered_map<EventListener::ListenerID, int> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::unique_ptr<std::vector<EventListener*>>> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    std::vector<EventListener*> _toAddedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    // A listener was removed during a delivery and is still in its list, to be let go when the
    // outermost delivery ends.
    bool _hasDeferredRemovals = false;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
    bool _cancelClaimedTouches = false;
};

} // namespace kaze
