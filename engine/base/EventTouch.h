#pragma once

#include "base/Event.h"

#include <vector>

namespace kaze {

class Touch;

// One phase of one or more fingers. The producer fills the code and the touches (which the
// event does not retain) before it dispatches.
class EventTouch : public Event
{
public:
    static constexpr int MAX_TOUCHES = 5;

    enum class EventCode : int {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    EventTouch();

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode code) { _eventCode = code; }

    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

} // namespace kaze
