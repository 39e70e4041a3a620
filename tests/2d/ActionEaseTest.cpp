/*
 * Tests the easing wrappers around interval actions. Most tests wrap an ActionProbe, which records
 * each progress value it is updated with and counts its stops; each test then checks that value
 * against the matching curve in TweenFunction. Other tests wrap real moves, fades and tints and
 * read the node afterwards, covering overshoot, reversal, cloning, stopping and the clamping of
 * byte-valued properties. EngineContextTest supplies the engine context that Node::create and the
 * actions need.
 */
#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "2d/ActionProbe.h"
#include "2d/Node.h"
#include "base/TweenFunction.h"
#include "support/EngineContextFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kaze;

namespace {

using ActionEaseTest = EngineContextTest;

// Starts the ease on the node and updates it once at t; returns what its inner probe received.
float innerProgressAt(ActionEase* ease, ActionProbe* probe, Node* node, float t)
{
    // Reads only the last recorded update, so a probe reused across calls yields the value from
    // this update alone.
    ease->startWithTarget(node);
    ease->update(t);
    return probe->updates.back();
}

} // namespace

TEST_F(ActionEaseTest, EveryEasePassesItsProgressThroughItsCurve)
{
    // Each case has a trace name, a factory that wraps a given inner action, and the reference
    // curve the wrapper must follow.
    struct Case
    {
        const char* name;
        std::function<ActionEase*(ActionInterval*)> make;
        float (*curve)(float);
    };
    const Case cases[] = {
        {"ExponentialIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); }, tweenExpoIn},
        {"ExponentialOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, tweenExpoOut},
        {"ExponentialInOut", [](ActionInterval* a) { return EaseExponentialInOut::create(a); }, tweenExpoInOut},
        {"SineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, tweenSineIn},
        {"SineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, tweenSineOut},
        {"SineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }, tweenSineInOut},
        {"ElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a); }, [](float t) { return tweenElasticIn(t, 0.3f); }},
        {"ElasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a); }, [](float t) { return tweenElasticOut(t, 0.3f); }},
        {"ElasticInOut", [](ActionInterval* a) { return EaseElasticInOut::create(a); }, [](float t) { return tweenElasticInOut(t, 0.3f); }},
        {"BounceIn", [](ActionInterval* a) { return EaseBounceIn::create(a); }, tweenBounceIn},
        {"BounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }, tweenBounceOut},
        {"BounceInOut", [](ActionInterval* a) { return EaseBounceInOut::create(a); }, tweenBounceInOut},
        {"BackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }, tweenBackIn},
        {"BackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }, tweenBackOut},
        {"BackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); }, tweenBackInOut},
        {"QuadraticIn", [](ActionInterval* a) { return EaseQuadraticActionIn::create(a); }, tweenQuadIn},
        {"QuadraticOut", [](ActionInterval* a) { return EaseQuadraticActionOut::create(a); }, tweenQuadOut},
        {"QuadraticInOut", [](ActionInterval* a) { return EaseQuadraticActionInOut::create(a); }, tweenQuadInOut},
        {"QuarticIn", [](ActionInterval* a) { return EaseQuarticActionIn::create(a); }, tweenQuartIn},
        {"QuarticInOut", [](ActionInterval* a) { return EaseQuarticActionInOut::create(a); }, tweenQuartInOut},
        {"QuinticIn", [](ActionInterval* a) { return EaseQuinticActionIn::create(a); }, tweenQuintIn},
        {"QuinticOut", [](ActionInterval* a) { return EaseQuinticActionOut::create(a); }, tweenQuintOut},
        {"QuinticInOut", [](ActionInterval* a) { return EaseQuinticActionInOut::create(a); }, tweenQuintInOut},
        {"CircleIn", [](ActionInterval* a) { return EaseCircleActionIn::create(a); }, tweenCircIn},
        {"CircleOut", [](ActionInterval* a) { return EaseCircleActionOut::create(a); }, tweenCircOut},
        {"CircleInOut", [](ActionInterval* a) { return EaseCircleActionInOut::create(a); }, tweenCircInOut},
        {"CubicIn", [](ActionInterval* a) { return EaseCubicActionIn::create(a); }, tweenCubicIn},
        {"CubicOut", [](ActionInterval* a) { return EaseCubicActionOut::create(a); }, tweenCubicOut},
        {"CubicInOut", [](ActionInterval* a) { return EaseCubicActionInOut::create(a); }, tweenCubicInOut},
    };
    Node* node = Node::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (float t : {0.25f, 0.5f, 0.75f}) {
            // A fresh probe for each t keeps every check apart from the earlier updates.
            ActionProbe* probe = ActionProbe::create(2.0f);
            ActionEase* ease = c.make(probe);
            // The ease takes on the 2-second duration of the probe it wraps.
            EXPECT_FLOAT_EQ(ease->getDuration(), 2.0f);
            EXPECT_FLOAT_EQ(innerProgressAt(ease, probe, node, t), c.curve(t)) << "at " << t;
        }
        // Each factory answers null when given no inner action.
        EXPECT_EQ(c.make(nullptr), nullptr);
    }
}

TEST_F(ActionEaseTest, TheBezierEaseFollowsItsControlValuesAndReversesThem)
{
    Node* node = Node::create();
    ActionProbe* probe = ActionProbe::create(1.0f);
    EaseBezierAction* ease = EaseBezierAction::create(probe);
    // Before setBezierParams, the bezier ease passes progress through unchanged: 0.3 in, 0.3 out.
    EXPECT_FLOAT_EQ(innerProgressAt(ease, probe, node, 0.3f), 0.3f) << "a straight line until set";
    ease->setBezierParams(0.0f, 0.5f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(innerProgressAt(ease, probe, node, 0.5f), tweenBezier(0.0f, 0.5f, 1.0f, 1.0f, 0.5f));

    auto* reversed = ease->reverse();
    auto* reversedProbe = static_cast<ActionProbe*>(reversed->getInnerAction());
    // The reverse reads its control values in the opposite order, so (0, 0.5, 1, 1) becomes (1, 1,
    // 0.5, 0).
    EXPECT_FLOAT_EQ(innerProgressAt(reversed, reversedProbe, node, 0.5f), tweenBezier(1.0f, 1.0f, 0.5f, 0.0f, 0.5f));
}

TEST_F(ActionEaseTest, SineOutOfAMoveHasCoveredMostOfTheWayAtHalfTime)
{
    Node* node = Node::create();
    auto* ease = EaseSineOut::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    ease->startWithTarget(node);
    ease->update(0.5f);
    // sin(0.5 * pi / 2) = sin(pi / 4) is about 0.7071, so the 100-point move stands near 70.71.
    EXPECT_NEAR(node->getPositionX(), 70.71f, 0.01f);
}

TEST_F(ActionEaseTest, BackAndElasticEasesOvershootTheirMove)
{
    Node* node = Node::create();
    auto* back = EaseBackIn::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    back->startWithTarget(node);
    back->update(0.2f);
    EXPECT_LT(node->getPositionX(), 0.0f) << "backs off first";
    // The back ease is stopped and the node reset before the elastic one reuses it, since MoveBy
    // moves from wherever the node starts.
    back->stop();

    node->setPosition(Vec2::ZERO);
    auto* elastic = EaseElasticOut::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
    elastic->startWithTarget(node);
    elastic->update(0.2f);
    EXPECT_GT(node->getPositionX(), 100.0f) << "overshoots";
    elastic->update(1.0f);
    // At full progress the elastic curve gives exactly 1, so the move ends at its full 100 points.
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f) << "and settles";
}

TEST_F(ActionEaseTest, ReversesSwapInAndOutOnlyForTheirOwnFamilies)
{
    Node* node = Node::create();
    const Vec2 delta(10.0f, 0.0f);

    ActionEase* swapped = EaseExponentialIn::create(MoveBy::create(1.0f, delta))->reverse();
    // Reversing an exponential-in gives an exponential-out. The cubic-out and the quadratic-in
    // below keep their own type.
    EXPECT_NE(dynamic_cast<EaseExponentialOut*>(swapped), nullptr);
    ActionEase* kept = EaseCubicActionOut::create(MoveBy::create(1.0f, delta))->reverse();
    EXPECT_NE(dynamic_cast<EaseCubicActionOut*>(kept), nullptr);
    ActionEase* quadratic = EaseQuadraticActionIn::create(MoveBy::create(1.0f, delta))->reverse();
    EXPECT_NE(dynamic_cast<EaseQuadraticActionIn*>(quadratic), nullptr);

    // Around the reversed move.
    for (ActionEase* ease : {swapped, kept}) {
        node->setPosition(Vec2::ZERO);
        ease->startWithTarget(node);
        ease->update(1.0f);
        // Reversing a MoveBy negates its delta, so both moves end 10 points left of where they
        // started.
        EXPECT_FLOAT_EQ(node->getPositionX(), -10.0f);
    }
    // No reverse inside, none outside.
    EXPECT_EQ(EaseSineIn::create(RotateTo::create(1.0f, 90.0f))->reverse(), nullptr);
}

TEST_F(ActionEaseTest, AnElasticPeriodSurvivesCloneAndReverse)
{
    auto* ease = EaseElasticIn::createWithPeriod(DelayTime::create(1.0f), 0.45f);
    // The clone keeps the custom period, while a plain create falls back to 0.3.
    EXPECT_FLOAT_EQ(ease->clone()->getPeriod(), 0.45f);
    auto* reversed = dynamic_cast<EaseElasticOut*>(ease->reverse());
    ASSERT_NE(reversed, nullptr);
    EXPECT_FLOAT_EQ(reversed->getPeriod(), 0.45f);
    EXPECT_FLOAT_EQ(EaseElasticOut::create(DelayTime::create(1.0f))->getPeriod(), 0.3f);
}

TEST_F(ActionEaseTest, StoppingAnEaseStopsItsInnerAction)
{
    Node* node = Node::create();
    ActionProbe* probe = ActionProbe::create(1.0f);
    auto* ease = EaseSineIn::create(probe);
    ease->startWithTarget(node);
    // Starting the ease starts the probe on the same node, and stopping it stops the probe once
    // and clears its target.
    EXPECT_EQ(probe->getTarget(), node);
    ease->stop();
    EXPECT_EQ(probe->stops, 1);
    EXPECT_EQ(probe->getTarget(), nullptr);
}

TEST_F(ActionEaseTest, OvershootingEasesKeepOpacityAndColourWithinTheirBytes)
{
    // Eased progress below 0 or above 1 must not wrap a byte around (-11 into 245, 286 into 30).
    struct Case
    {
        const char* name;
        std::function<ActionInterval*()> make;
        uint8_t startOpacity;
        Color3B startColor;
        uint8_t opacity;
        Color3B color;
    };
    const Color3B black(0, 0, 0);
    const Case cases[] = {
        {"fade backing off below 0", [] { return EaseBackIn::create(FadeIn::create(1.0f)); }, 0, black, 0, black},
        {"fade overshooting 255", [] { return EaseElasticOut::create(FadeTo::create(1.0f, 255)); }, 0, black, 255, black},
        {"tint backing off below 0", [] { return EaseBackIn::create(TintTo::create(1.0f, 255, 255, 255)); },
         0, black, 0, black},
        {"tint overshooting 255", [] { return EaseElasticOut::create(TintTo::create(1.0f, 255, 250, 0)); },
         0, Color3B(200, 200, 0), 0, Color3B(255, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = Node::create();
        // Opacity and colour are set before the action starts, since fades and tints work from the
        // node's values at start.
        node->setOpacity(c.startOpacity);
        node->setColor(c.startColor);
        ActionInterval* action = c.make();
        action->startWithTarget(node);
        action->update(0.2f); // back-in is near -0.05 here, elastic-out near 1.125
        EXPECT_EQ(node->getOpacity(), c.opacity);
        EXPECT_EQ(node->getColor(), c.color);
    }
}
