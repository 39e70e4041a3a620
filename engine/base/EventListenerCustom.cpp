/*
 * Listener for the custom events of one name: create stores the callback and uses the name as the
 * listener id, and the general callback forwards each event, cast to EventCustom, to it.
 */
#include "base/EventListenerCustom.h"

#include "base/EventCustom.h"

namespace kaze {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, const std::function<void(EventCustom*)>& callback)
{
    auto* listener = new EventListenerCustom();
    if (listener->init(eventName, callback)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerCustom::init(const ListenerID& listenerId, const std::function<void(EventCustom*)>& callback)
{
    _onCustomEvent = callback;
    auto wrapper = [this](Event* event) {
        if (_onCustomEvent)
            _onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerId, wrapper);
}

// Besides the base's check, requires a callback, since with an empty one every event would do
// nothing.
bool EventListenerCustom::checkAvailable()
{
    return EventListener::checkAvailable() && _onCustomEvent;
}

EventListenerCustom* EventListenerCustom::clone()
{
    return create(_listenerID, _onCustomEvent);
}

} // namespace kaze
