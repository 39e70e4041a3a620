/*
 * Builds an empty touch event, reserving room for five touches.
 */
#include "base/EventTouch.h"

namespace kaze {

EventTouch::EventTouch()
    : Event(Type::TOUCH)
{
    _touches.reserve(MAX_TOUCHES);
}

} // namespace kaze
