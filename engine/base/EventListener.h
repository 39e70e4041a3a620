#pragma once

#include "base/Ref.h"

#include <functional>
#include <string>

namespace kaze {

class Event;
class Node;

// Receives events from the event dispatcher. The dispatcher keeps one list of listeners per
// listener id and retains each listener while it is registered.
class EventListener : public Ref
{
public:
    enum class Type : int {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        KEYBOARD = 3,
        ACCELERATION = 5,
        CUSTOM = 8,
    };

    using ListenerID = std::string;

    ~EventListener() override;

    // Whether the listener has the callbacks it needs; the dispatcher refuses it otherwise.
    virtual bool checkAvailable() = 0;
    // A new, unregistered listener of the same kind with the same callbacks (autoreleased).
    virtual EventListener* clone() = 0;

    // A disabled listener receives nothing, whatever its node does.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }
    bool isRegistered() const { return _isRegistered; }
    bool isPaused() const { return _paused; }
    // 0 for a listener ordered by the scene graph.
    int getFixedPriority() const { return _fixedPriority; }
    Node* getAssociatedNode() const { return _node; }

protected:
    EventListener();
    // Stores the callback, type and id; the listener starts unregistered, paused and enabled.
    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    void setPaused(bool paused) { _paused = paused; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    void setFixedPriority(int fixedPriority) { _fixedPriority = fixedPriority; }
    void setAssociatedNode(Node* node) { _node = node; }

    std::function<void(Event*)> _onEvent;
    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    bool _isRegistered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;
    bool _paused = true;
    bool _isEnabled = true;

    friend class EventDispatcher;
};

} // namespace kaze
