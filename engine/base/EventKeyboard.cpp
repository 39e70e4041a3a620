/*
 * Builds a keyboard event carrying its key code and direction.
 */
#include "base/EventKeyboard.h"

namespace kaze {

EventKeyboard::EventKeyboard(KeyCode keyCode, bool isPressed)
    : Event(Type::KEYBOARD)
    , _keyCode(keyCode)
    , _isPressed(isPressed)
{
}

} // namespace kaze
