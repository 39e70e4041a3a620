#pragma once

#include "2d/Component.h"
#include "editor-support/components/InputDelegate.h"

namespace kazestudio {

// The scene component that carries behaviour: attached to a node it switches the node's
// per-frame update on and receives the node's updates, and as an input delegate it can take
// touches, keys and accelerometer samples. Its hooks do nothing here: a derived class supplies
// them. Registered with the object factory as "ComController".
class ComController : public kaze::Component, public InputDelegate
{
public:
    static ComController* create();
    // The object factory's create function.
    static kaze::Ref* createInstance();

    bool init() override { return true; }
    // Schedules the owner's per-frame update; removing the controller leaves it scheduled.
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool isEnabled() const override { return _enabled; }
    void setEnabled(bool enabled) override { _enabled = enabled; }

protected:
    ComController();
};

} // namespace kazestudio
