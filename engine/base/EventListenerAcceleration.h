/*
 * Declares a listener for acceleration events that passes each event's acceleration, along with
 * the event, to one callback; the listener is accepted even when that callback is empty.
 */
#pragma once

#include "base/EventListener.h"

namespace kaze {

class Acceleration;

class EventListenerAcceleration : public EventListener
{
public:
    static const ListenerID LISTENER_ID;

    static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);

    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

protected:
    EventListenerAcceleration() = default;
    bool init(const std::function<void(Acceleration*, Event*)>& callback);

private:
    std::function<void(Acceleration*, Event*)> _onAccelerationEvent;
};

} // namespace kaze
