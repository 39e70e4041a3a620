/*
 * One-by-one touch listener whose touch callbacks the dispatcher calls directly; create and clone
 * both leave it autoreleased.
 */
#include "base/EventListenerTouchOneByOne.h"

namespace kaze {

const EventListener::ListenerID EventListenerTouchOneByOne::LISTENER_ID = "__kz_touch_one_by_one";

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    auto* listener = new EventListenerTouchOneByOne();
    if (listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchOneByOne::init()
{
    // The dispatcher calls the touch callbacks itself, so the general callback stays empty.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

bool EventListenerTouchOneByOne::checkAvailable()
{
    // Only onTouchBegan is required: without it no touch is ever claimed, so the other callbacks
    // could never run.
    return static_cast<bool>(onTouchBegan);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone()
{
    auto* copy = new EventListenerTouchOneByOne();
    if (!copy->init()) {
        delete copy;
        return nullptr;
    }
    copy->autorelease();
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    // Besides the callbacks, the copy starts with the same claimed touches and swallow setting as
    // the original.
    copy->_claimedTouches = _claimedTouches;
    copy->_needSwallow = _needSwallow;
    return copy;
}

} // namespace kaze
