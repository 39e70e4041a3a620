#pragma once

#include "base/EventListener.h"

#include <vector>

namespace kaze {

class Touch;

// Hears each touch on its own. A touch belongs to the listener from the moment onTouchBegan
// answers true until it ends or is cancelled; only claimed touches reach the other callbacks.
class EventListenerTouchOneByOne : public EventListener
{
public:
    static const ListenerID LISTENER_ID;

    static EventListenerTouchOneByOne* create();

    // A claimed touch is kept from the listeners that come after this one.
    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

protected:
    EventListenerTouchOneByOne() = default;
    bool init();

private:
    std::vector<Touch*> _claimedTouches;
    bool _needSwallow = false;

    friend class EventDispatcher;
};

} // namespace kaze
