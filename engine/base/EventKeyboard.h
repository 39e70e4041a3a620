#pragma once

#include "base/Event.h"

namespace kaze {

// A key going down or up. Nothing on this platform produces keyboard events; listeners can
// still be registered for them.
class EventKeyboard : public Event
{
public:
    // Platform key numbers; any int value may travel in an event.
    enum class KeyCode : int {
        KEY_NONE = 0,
    };

    EventKeyboard(KeyCode keyCode, bool isPressed);

    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

private:
    KeyCode _keyCode;
    bool _isPressed;
};

} // namespace kaze
