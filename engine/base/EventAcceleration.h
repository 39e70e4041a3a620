#pragma once

#include "base/Acceleration.h"
#include "base/Event.h"

namespace kaze {

// Carries its own copy of one accelerometer sample.
class EventAcceleration : public Event
{
public:
    explicit EventAcceleration(const Acceleration& acc);

    Acceleration* getAcceleration() { return &_acc; }

private:
    Acceleration _acc;
};

} // namespace kaze
