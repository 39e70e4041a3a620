#pragma once

#include "2d/Action.h"
#include "2d/Node.h"

#include <functional>
#include <vector>

// An interval action that notes every progress it is updated with, counts its stops, can run a
// function from inside its update and its stop, and counts the probes alive (so a test sees when
// one dies).
class ActionProbe : public kaze::ActionInterval
{
public:
    static ActionProbe* create(float duration)
    {
        auto* probe = new ActionProbe();
        probe->initWithDuration(duration);
        probe->autorelease();
        return probe;
    }

    ActionProbe* clone() const override { return create(_duration); }
    ActionProbe* reverse() const override { return create(_duration); }

    void update(float t) override
    {
        updates.push_back(t);
        if (onUpdate)
            onUpdate(this);
    }
    void stop() override
    {
        ++stops;
        if (onStop)
            onStop(this);
        ActionInterval::stop();
    }

    ~ActionProbe() override { --alive; }

    std::vector<float> updates;
    int stops = 0;
    std::function<void(ActionProbe*)> onUpdate;
    std::function<void(ActionProbe*)> onStop;

    static inline int alive = 0;

private:
    ActionProbe() { ++alive; }
};
