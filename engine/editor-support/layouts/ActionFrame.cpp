/*
 * Turns the key frames of a layout timeline into engine tween actions. Each frame subclass creates
 * a "to" action for its property over a duration, then passes it through getEasingAction. That
 * method wraps the action in a Bezier ease for type -1, or in one of the thirty eases from the
 * kEases table for types 1 to 30. A local quartic ease-out class fills the one slot the engine's
 * eases lack. Only the rotation frame overrides getActionFrom, where it rotates by the angle
 * difference from a source frame.
 */
#include "editor-support/layouts/ActionFrame.h"

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "base/Log.h"
#include "base/TweenFunction.h"

namespace kazestudio {

using kaze::ActionInterval;

namespace {

// The quartic ease-out that the engine's eases lack: progress t becomes 1 - (t - 1)^4, the tween
// curve 11. Reversed, it is the quartic ease-in.
class EaseQuarticActionOut : public kaze::ActionEase
{
public:
    static EaseQuarticActionOut* create(ActionInterval* action)
    {
        // A null inner action gives null rather than an ease around nothing.
        return action ? wrap(new EaseQuarticActionOut(), action) : nullptr;
    }
    EaseQuarticActionOut* clone() const override { return create(_inner->clone()); }
    // Reversing yields the engine's quartic ease-in around the reversed inner action, so the curve
    // mirrors correctly.
    kaze::ActionEase* reverse() const override { return kaze::EaseQuarticActionIn::create(_inner->reverse()); }
    // The inner action receives the eased progress, not the raw t.
    void update(float t) override { _inner->update(kaze::tweenQuartOut(t)); }
};

// The ease of each easing type from 1 to 30, in the order of the tween curves.
using EaseCreate = ActionInterval* (*)(ActionInterval*);

// Adapts each ease class's create, which returns its own type, to the one function-pointer type
// the table holds.
template <class Ease>
ActionInterval* ease(ActionInterval* action)
{
    return Ease::create(action);
}

// Indexed by easing type minus one. Example: type 11 selects kEases[10], the local quartic
// ease-out, and type 22 selects EaseElasticIn.
const EaseCreate kEases[] = {
    ease<kaze::EaseSineIn>,              ease<kaze::EaseSineOut>,              ease<kaze::EaseSineInOut>,
    ease<kaze::EaseQuadraticActionIn>,   ease<kaze::EaseQuadraticActionOut>,   ease<kaze::EaseQuadraticActionInOut>,
    ease<kaze::EaseCubicActionIn>,       ease<kaze::EaseCubicActionOut>,       ease<kaze::EaseCubicActionInOut>,
    ease<kaze::EaseQuarticActionIn>,     ease<EaseQuarticActionOut>,           ease<kaze::EaseQuarticActionInOut>,
    ease<kaze::EaseQuinticActionIn>,     ease<kaze::EaseQuinticActionOut>,     ease<kaze::EaseQuinticActionInOut>,
    ease<kaze::EaseExponentialIn>,       ease<kaze::EaseExponentialOut>,       ease<kaze::EaseExponentialInOut>,
    ease<kaze::EaseCircleActionIn>,      ease<kaze::EaseCircleActionOut>,      ease<kaze::EaseCircleActionInOut>,
    ease<kaze::EaseElasticIn>,           ease<kaze::EaseElasticOut>,           ease<kaze::EaseElasticInOut>,
    ease<kaze::EaseBackIn>,              ease<kaze::EaseBackOut>,              ease<kaze::EaseBackInOut>,
    ease<kaze::EaseBounceIn>,            ease<kaze::EaseBounceOut>,            ease<kaze::EaseBounceInOut>,
};
// Thirty entries; getEasingAction uses this as the upper bound of the valid easing types.
constexpr int kEaseCount = static_cast<int>(sizeof(kEases) / sizeof(kEases[0]));

} // namespace

ActionInterval* ActionFrame::getAction(float)
{
    // The base frame has no property to animate, so it returns null. refreshActions skips null
    // actions.
    kaze::log("Need a definition of <getAction> for ActionFrame");
    return nullptr;
}

ActionInterval* ActionFrame::getActionFrom(float duration, ActionFrame*)
{
    // The default ignores the source and tweens to the absolute value.
    return getAction(duration);
}

void ActionFrame::setEasingParameter(const std::vector<float>& parameters)
{
    _easingParameter = parameters;
}

ActionInterval* ActionFrame::getEasingAction(ActionInterval* action)
{
    if (!action)
        return nullptr;
    // Missing Bezier parameters read as 0. Example: parameters {0.25, 0.1} give control values
    // (0.25, 0.1, 0, 0).
    if (_easingType == -1) {
        kaze::EaseBezierAction* bezier = kaze::EaseBezierAction::create(action);
        const auto parameter = [this](size_t i) { return i < _easingParameter.size() ? _easingParameter[i] : 0.0f; };
        bezier->setBezierParams(parameter(0), parameter(1), parameter(2), parameter(3));
        return bezier;
    }
    // Type 0 and any number outside 1 to 30 other than -1, such as 31 or -2, leave the action
    // unwrapped.
    if (_easingType >= 1 && _easingType <= kEaseCount)
        return kEases[_easingType - 1](action);
    return action;
}

ActionInterval* ActionMoveFrame::getAction(float duration)
{
    return getEasingAction(kaze::MoveTo::create(duration, _position));
}

ActionInterval* ActionScaleFrame::getAction(float duration)
{
    return getEasingAction(kaze::ScaleTo::create(duration, _scaleX, _scaleY));
}

ActionInterval* ActionRotationFrame::getAction(float duration)
{
    return getEasingAction(kaze::RotateTo::create(duration, _rotation));
}

ActionInterval* ActionRotationFrame::getActionFrom(float duration, ActionFrame* source)
{
    auto* from = dynamic_cast<ActionRotationFrame*>(source);
    if (!from)
        return getAction(duration);
    // Rotates by the difference, so the result is relative to the current angle. Example: source
    // 90 and this 30 give a rotation by -60.
    return getEasingAction(kaze::RotateBy::create(duration, _rotation - from->_rotation));
}

ActionInterval* ActionFadeFrame::getAction(float duration)
{
    // The stored float is truncated to int, then converted to uint8_t for the engine's opacity.
    return getEasingAction(kaze::FadeTo::create(duration, static_cast<uint8_t>(static_cast<int>(_opacity))));
}

ActionInterval* ActionTintFrame::getAction(float duration)
{
    return getEasingAction(kaze::TintTo::create(duration, _color.r, _color.g, _color.b));
}

} // namespace kazestudio
