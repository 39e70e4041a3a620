/*
 * Keyboard listener: each event goes to onKeyPressed or onKeyReleased according to whether the key
 * went down, and either callback may be left empty.
 */
#include "base/EventListenerKeyboard.h"

namespace kaze {

const EventListener::ListenerID EventListenerKeyboard::LISTENER_ID = "__kz_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create()
{
    auto* listener = new EventListenerKeyboard();
    if (listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerKeyboard::init()
{
    // Reads the public callbacks each time an event arrives, so callbacks set after create still
    // take effect.
    auto wrapper = [this](Event* event) {
        auto* keyEvent = static_cast<EventKeyboard*>(event);
        if (keyEvent->isPressed()) {
            if (onKeyPressed)
                onKeyPressed(keyEvent->getKeyCode(), event);
        } else if (onKeyReleased) {
            onKeyReleased(keyEvent->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, wrapper);
}

bool EventListenerKeyboard::checkAvailable()
{
    // Accepted with only one of the two callbacks; with neither, registration is refused.
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone()
{
    auto* copy = create();
    if (copy) {
        copy->onKeyPressed = onKeyPressed;
        copy->onKeyReleased = onKeyReleased;
    }
    return copy;
}

} // namespace kaze
