/*
 * Marks the event custom and keeps a copy of its name.
 */
#include "base/EventCustom.h"

namespace kaze {

EventCustom::EventCustom(const std::string& eventName)
    : Event(Type::CUSTOM)
    , _eventName(eventName)
{
}

} // namespace kaze
