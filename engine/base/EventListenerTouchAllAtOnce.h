#pragma once

#include "base/EventListener.h"

#include <vector>

namespace kaze {

class Touch;

// Hears every touch of an event at once (less those a one-by-one listener swallowed).
class EventListenerTouchAllAtOnce : public EventListener
{
public:
    static const ListenerID LISTENER_ID;

    static EventListenerTouchAllAtOnce* create();

    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce() = default;
    bool init();
};

} // namespace kaze
