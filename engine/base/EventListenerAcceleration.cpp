/*
 * Listener for acceleration events: create builds and autoreleases it, init wraps the user
 * callback into the general event callback, and clone builds a fresh listener from the same
 * callback.
 */
#include "base/EventListenerAcceleration.h"

#include "base/EventAcceleration.h"

namespace kaze {

const EventListener::ListenerID EventListenerAcceleration::LISTENER_ID = "__kz_acceleration";

// Answers null, after deleting the half-built listener, when init fails.
EventListenerAcceleration* EventListenerAcceleration::create(const std::function<void(Acceleration*, Event*)>& callback)
{
    auto* listener = new EventListenerAcceleration();
    if (listener->init(callback)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback)
{
    // Registered even without a callback, so the wrapper must not assume one.
    auto wrapper = [this](Event* event) {
        if (_onAccelerationEvent)
            _onAccelerationEvent(static_cast<EventAcceleration*>(event)->getAcceleration(), event);
    };
    // The user callback is stored only after the base accepts the type and id.
    if (!EventListener::init(Type::ACCELERATION, LISTENER_ID, wrapper))
        return false;
    _onAccelerationEvent = callback;
    return true;
}

bool EventListenerAcceleration::checkAvailable()
{
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::clone()
{
    return create(_onAccelerationEvent);
}

} // namespace kaze
