/*
 * Tags the event as acceleration and copies the given sample.
 */
#include "base/EventAcceleration.h"

namespace kaze {

EventAcceleration::EventAcceleration(const Acceleration& acc)
    : Event(Type::ACCELERATION)
    , _acc(acc)
{
}

} // namespace kaze
