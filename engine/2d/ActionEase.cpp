/*
 * Wraps an interval action and reshapes its progress. The wrapper copies the inner action's
 * duration, starts and stops the inner action alongside itself, and on each update hands the inner
 * action a curved value of t instead of t. Each ease kind's create, clone, reverse and update come
 * from one of two macros; the elastic one also carries a period through clone and reverse. Reverse
 * wraps the inner action's reverse in a paired ease kind. The Bezier ease keeps four control
 * values, which its reverse swaps end to end.
 */
#include "2d/ActionEase.h"

#include "base/TweenFunction.h"

namespace kaze {

// Gives back the one reference taken in initWithAction.
ActionEase::~ActionEase()
{
    safeRelease(_inner);
}

// The duration is copied once, so later changes to the inner action's duration are not followed.
// initWithDuration stores 0 as FLT_EPSILON. The create functions return before this for a null
// action.
bool ActionEase::initWithAction(ActionInterval* action)
{
    ActionInterval::initWithDuration(action->getDuration());
    action->retain();
    _inner = action;
    return true;
}

// The inner action is started on the same target, so its update acts on that node.
void ActionEase::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

// The inner action is stopped first, then the wrapper's own target is cleared.
void ActionEase::stop()
{
    _inner->stop();
    ActionInterval::stop();
}

// With no curve, t passes through unchanged.
void ActionEase::update(float t)
{
    _inner->update(t);
}

// A null action gives null without allocating a wrapper.
EaseBezierAction* EaseBezierAction::create(ActionInterval* action)
{
    return action ? wrap(new EaseBezierAction(), action) : nullptr;
}

EaseBezierAction* EaseBezierAction::clone() const
{
    EaseBezierAction* ease = create(_inner->clone());
    // The clone keeps the same control values.
    ease->setBezierParams(_p0, _p1, _p2, _p3);
    return ease;
}

// The inner reverse can be null, and then create returns null and no values are set. Otherwise the
// values are mirrored; for example, (0, 0.2, 0.9, 1) becomes (1, 0.9, 0.2, 0).
EaseBezierAction* EaseBezierAction::reverse() const
{
    EaseBezierAction* ease = create(_inner->reverse());
    if (ease)
        ease->setBezierParams(_p3, _p2, _p1, _p0);
    return ease;
}

void EaseBezierAction::update(float t)
{
    // t is reshaped by tweenBezier over the four control values before reaching the inner action.
    _inner->update(tweenBezier(_p0, _p1, _p2, _p3, t));
}

void EaseBezierAction::setBezierParams(float p0, float p1, float p2, float p3)
{
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

// Name is the kind, Reverse the kind its reverse is made of, and curve maps t to the inner
// action's progress.
#define KAZE_DEFINE_EASE(Name, Reverse, curve)                                                  \
    Name* Name::create(ActionInterval* action)                                                  \
    {                                                                                           \
        return action ? wrap(new Name(), action) : nullptr;                                     \
    }                                                                                           \
    Name* Name::clone() const { return create(_inner->clone()); }                               \
    ActionEase* Name::reverse() const { return Reverse::create(_inner->reverse()); }            \
    void Name::update(float t) { _inner->update(curve(t)); }

// Like the plain macro, but curve also takes _period, and clone and reverse pass the same period
// on through createWithPeriod.
#define KAZE_DEFINE_ELASTIC_EASE(Name, Reverse, curve)                                          \
    Name* Name::create(ActionInterval* action)                                                  \
    {                                                                                           \
        return action ? wrap(new Name(), action) : nullptr;                                     \
    }                                                                                           \
    Name* Name::createWithPeriod(ActionInterval* action, float period)                          \
    {                                                                                           \
        Name* ease = create(action);                                                            \
        if (ease)                                                                               \
            ease->setPeriod(period);                                                            \
        return ease;                                                                            \
    }                                                                                           \
    Name* Name::clone() const { return createWithPeriod(_inner->clone(), _period); }            \
    ActionEase* Name::reverse() const                                                           \
    {                                                                                           \
        return Reverse::createWithPeriod(_inner->reverse(), _period);                           \
    }                                                                                           \
    void Name::update(float t) { _inner->update(curve(t, _period)); }

// Exponential, Sine, Elastic, Bounce and Back reverse In into Out and Out into In. Their InOut
// kinds and the remaining kinds reverse into their own kind.
KAZE_DEFINE_EASE(EaseExponentialIn, EaseExponentialOut, tweenExpoIn)
KAZE_DEFINE_EASE(EaseExponentialOut, EaseExponentialIn, tweenExpoOut)
KAZE_DEFINE_EASE(EaseExponentialInOut, EaseExponentialInOut, tweenExpoInOut)
KAZE_DEFINE_EASE(EaseSineIn, EaseSineOut, tweenSineIn)
KAZE_DEFINE_EASE(EaseSineOut, EaseSineIn, tweenSineOut)
KAZE_DEFINE_EASE(EaseSineInOut, EaseSineInOut, tweenSineInOut)
KAZE_DEFINE_ELASTIC_EASE(EaseElasticIn, EaseElasticOut, tweenElasticIn)
KAZE_DEFINE_ELASTIC_EASE(EaseElasticOut, EaseElasticIn, tweenElasticOut)
KAZE_DEFINE_ELASTIC_EASE(EaseElasticInOut, EaseElasticInOut, tweenElasticInOut)
KAZE_DEFINE_EASE(EaseBounceIn, EaseBounceOut, tweenBounceIn)
KAZE_DEFINE_EASE(EaseBounceOut, EaseBounceIn, tweenBounceOut)
KAZE_DEFINE_EASE(EaseBounceInOut, EaseBounceInOut, tweenBounceInOut)
KAZE_DEFINE_EASE(EaseBackIn, EaseBackOut, tweenBackIn)
KAZE_DEFINE_EASE(EaseBackOut, EaseBackIn, tweenBackOut)
KAZE_DEFINE_EASE(EaseBackInOut, EaseBackInOut, tweenBackInOut)
KAZE_DEFINE_EASE(EaseQuadraticActionIn, EaseQuadraticActionIn, tweenQuadIn)
KAZE_DEFINE_EASE(EaseQuadraticActionOut, EaseQuadraticActionOut, tweenQuadOut)
KAZE_DEFINE_EASE(EaseQuadraticActionInOut, EaseQuadraticActionInOut, tweenQuadInOut)
KAZE_DEFINE_EASE(EaseQuarticActionIn, EaseQuarticActionIn, tweenQuartIn)
KAZE_DEFINE_EASE(EaseQuarticActionInOut, EaseQuarticActionInOut, tweenQuartInOut)
KAZE_DEFINE_EASE(EaseQuinticActionIn, EaseQuinticActionIn, tweenQuintIn)
KAZE_DEFINE_EASE(EaseQuinticActionOut, EaseQuinticActionOut, tweenQuintOut)
KAZE_DEFINE_EASE(EaseQuinticActionInOut, EaseQuinticActionInOut, tweenQuintInOut)
KAZE_DEFINE_EASE(EaseCircleActionIn, EaseCircleActionIn, tweenCircIn)
KAZE_DEFINE_EASE(EaseCircleActionOut, EaseCircleActionOut, tweenCircOut)
KAZE_DEFINE_EASE(EaseCircleActionInOut, EaseCircleActionInOut, tweenCircInOut)
KAZE_DEFINE_EASE(EaseCubicActionIn, EaseCubicActionIn, tweenCubicIn)
KAZE_DEFINE_EASE(EaseCubicActionOut, EaseCubicActionOut, tweenCubicOut)
KAZE_DEFINE_EASE(EaseCubicActionInOut, EaseCubicActionInOut, tweenCubicInOut)

#undef KAZE_DEFINE_EASE
#undef KAZE_DEFINE_ELASTIC_EASE

} // namespace kaze
