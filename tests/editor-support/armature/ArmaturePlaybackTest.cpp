// The playback clock, movements with their events, and the bones' tweens.
#include "ArmatureFixture.h"

#include "base/TweenFunction.h"
#include "support/LogCapture.h"

#include <cmath>

using namespace kazestudio;
using namespace armaturetest;

namespace {

// Movement events as "type:movement@frame" and frame events as "event(origin,current)@frame".
struct EventLog : kaze::Ref
{
    void onMovement(Armature*, MovementEventType type, const std::string& movement)
    {
        lines.push_back("target " + std::to_string(type) + ":" + movement + "@" + std::to_string(frame));
    }
    std::vector<std::string> lines;
    int frame = 0;
};

af::Tree walker()
{
    std::vector<af::Tree> moves = {
        movement("loop", 30, 10, true, {track("b", {keyframe(0), keyframe(15)})}),
        movement("once", 30, 0, false, {track("b", {keyframe(0), keyframe(29)})}),
        movement("once2", 20, 0, false, {track("b", {keyframe(0), keyframe(19)})}),
        movement("still", 0, 0, true, {track("b", {keyframe(0)})}),
        movement("fast", 30, 0, true, {track("b", {keyframe(0), keyframe(10)})}, 1.5),
        movement("eleven", 11, 0, false, {track("b", {keyframe(0, {af::number("x", 0)}), keyframe(10, {af::number("x", 100)})})}),
        movement("other", 10, 0, true, {track("c", {keyframe(0), keyframe(5)})}),
    };
    return file("walker", 0.3, {bone("b", ""), bone("c", "", {}, {af::spriteDisplay("part0.png", {})})}, std::move(moves));
}

} // namespace

// Movement events: a looping movement starts once its blend-in ends and completes a loop at the
// end of every pass; a single pass blended in over no frames starts before play returns and
// completes at its end; a still pose never does either. The target's member function hears
// each event before the function, and a frame longer than a second moves nothing.
TEST_F(ArmatureTest, MovementEventsFollowTheClock)
{
    Armature* armature = build(walker(), "walker");
    ASSERT_NE(armature, nullptr);
    ArmatureAnimation* animation = armature->getAnimation();
    auto* log = new EventLog();
    animation->setMovementEventCallFunc(log, static_cast<MovementEventSelector>(&EventLog::onMovement));
    animation->setMovementEventCallFunc([log](Armature*, MovementEventType type, const std::string& movement) {
        log->lines.push_back("function " + std::to_string(type) + ":" + movement + "@" + std::to_string(log->frame));
    });
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            ++log->frame;
            armature->update(1.0f / 60);
        }
    };

    animation->play("loop");
    run(9);
    EXPECT_TRUE(log->lines.empty());
    run(1);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"target 0:loop@10", "function 0:loop@10"}));
    armature->update(1.5f);
    run(29);
    EXPECT_EQ(log->lines.size(), 2u) << "a frame of 1.5 s is dropped";
    run(1);
    EXPECT_EQ(log->lines.back(), "function 2:loop@40");
    run(30);
    EXPECT_EQ(log->lines.back(), "function 2:loop@70");

    log->lines.clear();
    animation->play("once");
    EXPECT_EQ(log->lines, (std::vector<std::string>{"target 0:once@70", "function 0:once@70"}));
    run(29);
    EXPECT_EQ(log->lines.size(), 2u);
    run(1);
    EXPECT_EQ(log->lines.back(), "function 1:once@100");
    EXPECT_TRUE(animation->isComplete());
    run(10);
    EXPECT_EQ(log->lines.size(), 4u);

    log->lines.clear();
    animation->play("still");
    run(100);
    EXPECT_TRUE(log->lines.empty());
    EXPECT_FALSE(animation->isComplete());
    log->release();
}

// A list plays each movement once, one after the other, and starts over only when looping;
// unknown names and indexes are left out with a log line.
TEST_F(ArmatureTest, ListPlaysEachMovementOnce)
{
    Armature* armature = build(walker(), "walker");
    ArmatureAnimation* animation = armature->getAnimation();
    std::vector<std::string> events;
    animation->setMovementEventCallFunc([&](Armature*, MovementEventType type, const std::string& movement) {
        events.push_back(std::to_string(type) + movement);
    });
    LogCapture log;
    animation->playWithNames({"once", "nothing", "once2"}, -1, false);
    EXPECT_TRUE(log.contains("nothing"));
    advance(armature, 200);
    EXPECT_EQ(events, (std::vector<std::string>{"0once", "1once", "0once2", "1once2"}));

    events.clear();
    animation->playWithIndexes({1, 2, 99}, -1, true);
    EXPECT_TRUE(log.contains("index 99"));
    advance(armature, 99);
    EXPECT_EQ(events, (std::vector<std::string>{"0once", "1once", "0once2", "1once2", "0once", "1once", "0once2"}));

    // Nothing to play: no name, no index, nothing registered.
    events.clear();
    animation->play("missing");
    animation->playWithIndex(-1);
    animation->playWithIndex(7);
    EXPECT_TRUE(events.empty());
}

// The speed scale multiplies into every tween with the movement's own scale; jumps stay inside
// the movement.
TEST_F(ArmatureTest, SpeedScaleAndJumps)
{
    Armature* armature = build(walker(), "walker");
    ArmatureAnimation* animation = armature->getAnimation();
    animation->play("fast");
    animation->setSpeedScale(2.0f);
    EXPECT_FLOAT_EQ(animation->getProcessScale(), 3.0f);
    for (Bone* bone : armature->getBoneList())
        EXPECT_FLOAT_EQ(bone->getTween()->getProcessScale(), 3.0f);

    animation->play("eleven");
    animation->gotoAndPlay(11);
    EXPECT_EQ(animation->getCurrentPercent(), 0.0f) << "the movement's duration is past its end";
    animation->gotoAndPlay(5);
    EXPECT_FLOAT_EQ(animation->getCurrentPercent(), 0.5f);
    EXPECT_FLOAT_EQ(armature->getBone("b")->getTween()->getCurrentPercent(), 0.5f);
    EXPECT_FLOAT_EQ(armature->getBone("b")->getTweenData()->x, 50.0f);
    animation->gotoAndPlay(0);
    EXPECT_EQ(animation->getCurrentPercent(), 0.0f);
    animation->gotoAndPause(3);
    EXPECT_TRUE(animation->isPause());
    EXPECT_TRUE(armature->getBone("b")->getTween()->isPause());

    // A bone without a track in the movement hides its display and stops, unless told otherwise.
    animation->play("loop");
    Bone* c = armature->getBone("c");
    EXPECT_EQ(c->getDisplayRenderNode(), nullptr);
    EXPECT_TRUE(c->getTween()->isComplete());
    animation->play("other");
    EXPECT_NE(c->getDisplayRenderNode(), nullptr);
    c->setIgnoreMovementBoneData(true);
    animation->play("loop");
    EXPECT_NE(c->getDisplayRenderNode(), nullptr);
}

// Between two keyframes the pose follows the span's curve; at the last keyframe it holds.
TEST_F(ArmatureTest, TweenInterpolatesBetweenKeyframes)
{
    Armature* armature = build(walker(), "walker");
    ArmatureAnimation* animation = armature->getAnimation();
    animation->play("eleven");
    Tween* tween = armature->getBone("b")->getTween();
    FrameData* pose = armature->getBone("b")->getTweenData();
    EXPECT_FLOAT_EQ(tween->updateFrameData(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(tween->tweenNodeTo(0.5f)->x, 50.0f);
    EXPECT_EQ(tween->updateFrameData(1.0f), 0.0f) << "the span after the last keyframe does not move";
    tween->tweenNodeTo(0.0f);
    EXPECT_EQ(pose->x, 100.0f);
    tween->gotoAndPlay(5);
    EXPECT_FLOAT_EQ(tween->getCurrentPercent(), 0.5f);
}

// Blending in: from the pose the bone had to the first keyframe along an ease-out sine.
TEST_F(ArmatureTest, TweenBlendsInFromTheCurrentPose)
{
    const af::Tree tree = file("blend", 0.3, {bone("b", "")},
                               {movement("a", 10, 0, true, {track("b", {keyframe(0, {af::number("x", 60)}), keyframe(9, {af::number("x", 60)})})}),
                                movement("b", 10, 6, true, {track("b", {keyframe(0, {af::number("x", 0)}), keyframe(9, {af::number("x", 0)})})})});
    Armature* armature = build(tree, "blend");
    armature->getAnimation()->play("a");
    FrameData* pose = armature->getBone("b")->getTweenData();
    EXPECT_FLOAT_EQ(pose->x, 60.0f);
    armature->getAnimation()->play("b");
    for (int frame = 1; frame <= 5; ++frame) {
        armature->update(1.0f / 60);
        // The bone's update turns the relative pose into an absolute one; x has no rest offset.
        EXPECT_NEAR(pose->x, 60.0f * (1.0f - std::sin(frame / 6.0f * 1.5707964f)), 1e-3) << frame;
    }
    advance(armature, 1);
    EXPECT_NEAR(pose->x, 0.0f, 1e-4);
}

// Keyframes' discrete effects: frame events of every keyframe passed (also when a frame skips
// one), no events during a jump, a span that holds (no tween), a snap (no interpolation) and a
// display switched on without moving.
TEST_F(ArmatureTest, KeyframesRaiseEventsAndApplyTheirEffects)
{
    auto evt = [](const char* name) { return af::text("evt", name); };
    const af::Tree tree = file(
        "keys", 0.3, {bone("b", "", {}, {af::spriteDisplay("part0.png", {}), af::spriteDisplay("part1.png", {}), af::spriteDisplay("part2.png", {})})},
        {movement("events", 11, 0, false, {track("b", {keyframe(0, {evt("a")}), keyframe(5, {evt("b")}), keyframe(10, {evt("c")})})}),
         movement("hold", 11, 0, false, {track("b", {keyframe(0, {af::number("x", 0), af::number("twE", 10000)}), keyframe(10, {af::number("x", 100)})})}),
         movement("snap", 11, 0, false, {track("b", {keyframe(0, {af::number("x", 30), af::boolean("tweenFrame", false)}), keyframe(10, {af::number("x", 100)})})}),
         movement("show", 11, 0, false, {track("b", {keyframe(0, {af::number("x", 0), af::number("dI", -1)}), keyframe(10, {af::number("x", 100), af::number("dI", 2)})})})});
    Armature* armature = build(tree, "keys");
    ArmatureAnimation* animation = armature->getAnimation();
    Bone* b = armature->getBone("b");
    std::vector<std::string> events;
    animation->setFrameEventCallFunc([&](Bone* bone, const std::string& name, int origin, int current) {
        events.push_back(bone->getName() + name + std::to_string(origin) + "," + std::to_string(current));
    });
    animation->play("events");
    EXPECT_EQ(events, std::vector<std::string>{"ba0,0"});
    // Play times are frames of the pass times 10/11: 4 frames make 3.6, 9 frames 8.2, so one
    // step of 5 frames passes over the keyframe at 5.
    advance(armature, 4);
    EXPECT_EQ(events.size(), 1u);
    armature->update(5.0f / 60);
    EXPECT_EQ(events.back(), "bb5,8");
    events.clear();
    animation->gotoAndPlay(10);
    EXPECT_TRUE(events.empty()) << "jumps raise no frame events";

    animation->play("hold");
    advance(armature, 5);
    EXPECT_EQ(b->getTweenData()->x, 0.0f);

    animation->play("snap");
    advance(armature, 5);
    EXPECT_EQ(b->getTweenData()->x, 30.0f);
    EXPECT_TRUE(b->getTweenData()->isTween);

    // A span out of a hidden display holds the pose of its end; the display shows when its
    // keyframe is reached.
    animation->play("show");
    advance(armature, 5);
    EXPECT_EQ(b->getTweenData()->x, 100.0f);
    EXPECT_EQ(b->getDisplayManager()->getCurrentDisplayIndex(), -1);
    advance(armature, 6);
    EXPECT_EQ(b->getDisplayManager()->getCurrentDisplayIndex(), 2);
    EXPECT_EQ(b->getTweenData()->x, 100.0f);
}

// Easing parameters reach the curve only when there are as many as it reads.
TEST_F(ArmatureTest, EasingTakesParametersOnlyWhenThereAreEnough)
{
    auto params = [](int count) {
        std::vector<af::Tree> values;
        for (int i = 0; i < count; ++i)
            values.push_back(af::number("", 0.9));
        return af::array("twEP", values);
    };
    struct Case
    {
        int curve;
        int count;
        float expected; // the eased progress at the middle of the span
    } const cases[] = {
        {-1, 2, 0.5f},  // the custom curve reads eight: without them, progress as it is
        {-1, 8, 0.9f},  // eight control values of 0.9
        {23, 0, -1.0f}, // the elastic curve with its own period (checked against the curve below)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curve * 100 + c.count);
        const af::Tree tree = file("ease", 0.3, {bone("b", "")},
                                   {movement("m", 11, 0, false, {track("b", {keyframe(0, {af::number("twE", c.curve), params(c.count)}), keyframe(10)})})});
        Armature* armature = build(tree, "ease");
        armature->getAnimation()->play("m");
        const float progress = armature->getBone("b")->getTween()->updateFrameData(0.5f);
        EXPECT_FLOAT_EQ(progress, c.expected < 0 ? kaze::tweenByType(0.5f, 23, nullptr) : c.expected);
        manager->removeArmatureFileInfo(files.back());
    }
}
