/*
 * Stores the event's kind; it starts unstopped with no target.
 */
#include "base/Event.h"

namespace kaze {

Event::Event(Type type)
    : _type(type)
{
}

Event::~Event() = default;

} // namespace kaze
