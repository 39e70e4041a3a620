#pragma once

#include "2d/Action.h"

namespace kaze {

// Wraps an interval action and changes its pace: the ease keeps its own time and hands the
// inner action its progress passed through a tween curve. The inner action is only updated,
// never stepped. The eased progress is not clamped: back and elastic curves overshoot 0 and 1.
class ActionEase : public ActionInterval
{
public:
    ~ActionEase() override;

    ActionEase* clone() const override = 0;
    ActionEase* reverse() const override = 0;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    virtual ActionInterval* getInnerAction() const { return _inner; }

protected:
    ActionEase() = default;
    // Retains the action, which must not be null; the ease lasts as long as it.
    bool initWithAction(ActionInterval* action);
    // Initialises a new ease around the action (not null) and autoreleases it.
    template <class Ease>
    static Ease* wrap(Ease* ease, ActionInterval* action)
    {
        static_cast<ActionEase*>(ease)->initWithAction(action);
        ease->autorelease();
        return ease;
    }

    ActionInterval* _inner = nullptr;
};

// The elastic eases, with the period of their oscillation (0.3 unless given).
class EaseElastic : public ActionEase
{
public:
    float getPeriod() const { return _period; }
    void setPeriod(float period) { _period = period; }

protected:
    float _period = 0.3f;
};

class EaseBounce : public ActionEase
{
};

// An ease along a one-dimensional cubic Bezier curve of four control values. Until they are set
// the curve is the straight line (0, 1/3, 2/3, 1).
class EaseBezierAction : public ActionEase
{
public:
    static EaseBezierAction* create(ActionInterval* action);

    EaseBezierAction* clone() const override;
    // The control values in reverse order, around the inner action's reverse.
    EaseBezierAction* reverse() const override;
    void update(float t) override;
    virtual void setBezierParams(float p0, float p1, float p2, float p3);

private:
    EaseBezierAction() = default;

    float _p0 = 0.0f;
    float _p1 = 1.0f / 3.0f;
    float _p2 = 2.0f / 3.0f;
    float _p3 = 1.0f;
};

// Each ease below passes its progress through the tween curve of its name. create returns null
// for a null action; reverse returns null when the inner action has no reverse.
#define KAZE_DECLARE_EASE(Name, Base)                                                           \
    class Name : public Base                                                                    \
    {                                                                                           \
    public:                                                                                     \
        static Name* create(ActionInterval* action);                                            \
        Name* clone() const override;                                                           \
        ActionEase* reverse() const override;                                                   \
        void update(float t) override;                                                          \
                                                                                                \
    private:                                                                                    \
        Name() = default;                                                                       \
    };

#define KAZE_DECLARE_ELASTIC_EASE(Name)                                                         \
    class Name : public EaseElastic                                                             \
    {                                                                                           \
    public:                                                                                     \
        static Name* create(ActionInterval* action);                                            \
        static Name* createWithPeriod(ActionInterval* action, float period);                    \
        Name* clone() const override;                                                           \
        ActionEase* reverse() const override;                                                   \
        void update(float t) override;                                                          \
                                                                                                \
    private:                                                                                    \
        Name() = default;                                                                       \
    };

// In and Out swap when reversed.
KAZE_DECLARE_EASE(EaseExponentialIn, ActionEase)
KAZE_DECLARE_EASE(EaseExponentialOut, ActionEase)
KAZE_DECLARE_EASE(EaseExponentialInOut, ActionEase)
KAZE_DECLARE_EASE(EaseSineIn, ActionEase)
KAZE_DECLARE_EASE(EaseSineOut, ActionEase)
KAZE_DECLARE_EASE(EaseSineInOut, ActionEase)
KAZE_DECLARE_ELASTIC_EASE(EaseElasticIn)
KAZE_DECLARE_ELASTIC_EASE(EaseElasticOut)
KAZE_DECLARE_ELASTIC_EASE(EaseElasticInOut)
KAZE_DECLARE_EASE(EaseBounceIn, EaseBounce)
KAZE_DECLARE_EASE(EaseBounceOut, EaseBounce)
KAZE_DECLARE_EASE(EaseBounceInOut, EaseBounce)
KAZE_DECLARE_EASE(EaseBackIn, ActionEase)
KAZE_DECLARE_EASE(EaseBackOut, ActionEase)
KAZE_DECLARE_EASE(EaseBackInOut, ActionEase)
// These keep their own class when reversed. There is no quartic Out ease.
KAZE_DECLARE_EASE(EaseQuadraticActionIn, ActionEase)
KAZE_DECLARE_EASE(EaseQuadraticActionOut, ActionEase)
KAZE_DECLARE_EASE(EaseQuadraticActionInOut, ActionEase)
KAZE_DECLARE_EASE(EaseQuarticActionIn, ActionEase)
KAZE_DECLARE_EASE(EaseQuarticActionInOut, ActionEase)
KAZE_DECLARE_EASE(EaseQuinticActionIn, ActionEase)
KAZE_DECLARE_EASE(EaseQuinticActionOut, ActionEase)
KAZE_DECLARE_EASE(EaseQuinticActionInOut, ActionEase)
KAZE_DECLARE_EASE(EaseCircleActionIn, ActionEase)
KAZE_DECLARE_EASE(EaseCircleActionOut, ActionEase)
KAZE_DECLARE_EASE(EaseCircleActionInOut, ActionEase)
KAZE_DECLARE_EASE(EaseCubicActionIn, ActionEase)
KAZE_DECLARE_EASE(EaseCubicActionOut, ActionEase)
KAZE_DECLARE_EASE(EaseCubicActionInOut, ActionEase)

#undef KAZE_DECLARE_EASE
#undef KAZE_DECLARE_ELASTIC_EASE

} // namespace kaze
