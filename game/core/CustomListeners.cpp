/*
 * Registers custom-event listeners on one event dispatcher and keeps each listener it gets back,
 * so removeAll, called by hand or by the destructor, hands exactly those back to that dispatcher,
 * and the callback, which takes no event, is wrapped so the event itself is ignored.
 */
#include "core/CustomListeners.h"

#include "2d/EventDispatcher.h"
#include "base/EventListenerCustom.h"

#include <stdexcept>

CustomListeners::~CustomListeners()
{
    removeAll();
}

void CustomListeners::add(kaze::EventDispatcher* dispatcher, const std::string& name, std::function<void()> callback)
{
    if (dispatcher == nullptr)
        throw std::logic_error("a custom listener needs the event dispatcher");
    // removeAll sends every recorded listener to the single stored dispatcher, so mixing
    // dispatchers is refused here; the first add fixes it.
    if (_dispatcher != nullptr && _dispatcher != dispatcher)
        throw std::logic_error("one object's custom listeners belong to one event dispatcher");
    _dispatcher = dispatcher;
    _listeners.push_back(dispatcher->addCustomEventListener(name, [callback](kaze::EventCustom*) { callback(); }));
}

// After removal the dispatcher stays recorded, so later adds must still use it; with nothing added
// the loop never touches the null dispatcher.
void CustomListeners::removeAll()
{
    for (kaze::EventListenerCustom* listener : _listeners)
        _dispatcher->removeEventListener(listener);
    _listeners.clear();
}
