/*
 * Declares a keyboard listener with two public callbacks, chosen for each event by the key's
 * direction.
 */
#pragma once

#include "base/EventKeyboard.h"
#include "base/EventListener.h"

namespace kaze {

class EventListenerKeyboard : public EventListener
{
public:
    static const ListenerID LISTENER_ID;

    static EventListenerKeyboard* create();

    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    // Set at least one of these before registering; the dispatcher refuses a listener with
    // neither.
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

protected:
    EventListenerKeyboard() = default;
    bool init();
};

} // namespace kaze
