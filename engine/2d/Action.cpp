#include "2d/Action.h"

#include "base/Formatter.h"

#include <algorithm>
#include <cfloat>

namespace kaze {

std::string Action::getDescription() const
{
    return formatString("<Action | Tag = %d", _tag);
}

void Action::startWithTarget(Node* target)
{
    _originalTarget = target;
    _target = target;
}

void Action::stop()
{
    _target = nullptr;
}

void Action::step(float)
{
}

void Action::update(float)
{
}

bool ActionInterval::initWithDuration(float duration)
{
    _duration = duration == 0.0f ? FLT_EPSILON : duration;
    _elapsed = 0.0f;
    _firstTick = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
}

void ActionInterval::step(float dt)
{
    // The time of the step that follows a start is not counted: the start frame shows 0.
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0.0f;
    } else {
        _elapsed += dt;
    }
    const float progress = _elapsed / std::max(_duration, FLT_EPSILON);
    // Written so that a progress that is not a number counts as the end.
    if (progress > 0.0f && progress < 1.0f)
        update(progress);
    else if (progress <= 0.0f)
        update(0.0f);
    else
        update(1.0f);
}

void ActionInstant::step(float)
{
    update(1.0f);
}

} // namespace kaze
