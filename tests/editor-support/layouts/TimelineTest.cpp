/*
 * Tests timeline animations at two levels. Frame-level tests build move, rotation, fade, scale and
 * tint frames directly and check which action each easing type yields, how it eases, and what a
 * frame with unset values tweens to. Layout-level tests load an animation with a layout in each
 * form and fetch the one ActionObject that ActionManagerEx keeps for the file name. They check its
 * timing, how its ActionNodes sample or play frames on the widget with the matching action tag,
 * and that a node survives its tree and rebinds when the file is loaded again.
 */
#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "base/AutoreleasePool.h"
#include "editor-support/layouts/LayoutFiles.h"
#include "editor-support/layouts/ActionFrame.h"
#include "editor-support/layouts/ActionManagerEx.h"
#include "support/LogCapture.h"
#include "ui/UiTestSupport.h"

#include <functional>

using namespace layoutfiles;
using kaze::Color3B;
using kaze::Vec2;
using kaze::ui::Widget;
using kazestudio::ActionFadeFrame;
using kazestudio::ActionFrame;
using kazestudio::ActionManagerEx;
using kazestudio::ActionMoveFrame;
using kazestudio::ActionNode;
using kazestudio::ActionObject;
using kazestudio::ActionRotationFrame;
using kazestudio::ActionScaleFrame;
using kazestudio::ActionTintFrame;

namespace {

using csb::number;
using csb::text;

// Runs `action` on a fresh sprite from its start to `progress` of the way; the sprite.
kaze::Sprite* runTo(kaze::ActionInterval* action, float progress)
{
    // create() leaves the sprite autoreleased; startWithTarget records its start state, and
    // update(progress) jumps straight to that fraction with no scheduler involved.
    kaze::Sprite* sprite = kaze::Sprite::create();
    action->startWithTarget(sprite);
    action->update(progress);
    return sprite;
}

// A frame element: "frameid", "tweenType", then the frame's own keys.
Node frame(int index, std::vector<Node> keys, int tweenType = 0)
{
    // frameid and tweenType always come before the frame's own keys, since a binary frame is built
    // at its last key with what was read before it.
    std::vector<Node> members = {number("frameid", std::to_string(index)), number("tweenType", std::to_string(tweenType))};
    for (Node& key : keys)
        members.push_back(std::move(key));
    return csb::object("", "frame", std::move(members));
}

Node timelineTrack(int actionTag, std::vector<Node> frames)
{
    // ActionTag ties the track to the widget with that action tag; its frames go in
    // "actionframelist".
    return csb::object("", "track",
                       {number("ActionTag", std::to_string(actionTag)), csb::array("actionframelist", std::move(frames))});
}

// An animation of one object; `unitTime` empty leaves "unittime" out.
Node animation(std::vector<Node> tracks, const std::string& unitTime = "0.1")
{
    std::vector<Node> members = {text("name", "walk")};
    // An empty string leaves "unittime" out so a test can see the default.
    if (!unitTime.empty())
        members.push_back(number("unittime", unitTime));
    members.push_back(csb::array("actionnodelist", std::move(tracks)));
    // One action object named "walk", wrapped in the "actionlist" array.
    return csb::object("animation", "animation",
                       {csb::array("actionlist", {csb::object("", "actionobject", std::move(members))})});
}

// A layout whose image of action tag 5 the animation moves.
Node animatedLayout(Node animationNode)
{
    // The image's action tag 5 is what tracks with ActionTag 5 bind to; the animation goes in
    // beside the widget tree.
    return layout(widget("Layout", {number("width", "100"), number("height", "100")},
                         {widget("ImageView", {text("name", "mover"), number("actiontag", "5")})}),
                  {std::move(animationNode)});
}

ActionObject* onlyObject(const std::string& fileName)
{
    const kaze::Vector<ActionObject*>* objects = ActionManagerEx::getInstance()->getActionObjects(fileName);
    // nullptr when the file has no action objects or more than one, so tests expecting exactly one
    // can ASSERT on it.
    return objects && objects->size() == 1 ? objects->at(0) : nullptr;
}

class TimelineTest : public uitest::UiTest
{
protected:
    // A file name of its own for each load: the manager keeps every file's timeline for good.
    static std::string nextFile(Form form)
    {
        // A static counter shared by every test in the process, so names never repeat; the
        // extension follows the form.
        static int files = 0;
        return "timeline/" + std::to_string(++files) + (form == Form::JSON ? ".json" : ".csb");
    }
};

} // namespace

TEST(TimelineFrameTest, EasingTypesWrapTheFramesAction)
{
    using Check = std::function<bool(kaze::ActionInterval*)>;
    // The null sample pointer carries only its type; decltype turns it into the class the check
    // casts to.
    const auto is = [](auto* sample) {
        return Check([](kaze::ActionInterval* action) { return dynamic_cast<decltype(sample)>(action) != nullptr; });
    };
    // Passes only when the action is that ease class and its inner action is a MoveTo.
    const auto easedMove = [](auto* sample) {
        return Check([](kaze::ActionInterval* action) {
            auto* ease = dynamic_cast<decltype(sample)>(action);
            return ease && dynamic_cast<kaze::MoveTo*>(ease->getInnerAction());
        });
    };
    const struct
    {
        int type;
        Check check;
        // A negative value means the case gets no position check.
        float xAtHalf; // a move from 0 to 100
    } cases[] = {
        {0, is(static_cast<kaze::MoveTo*>(nullptr)), 50.0f},
        {5, easedMove(static_cast<kaze::EaseQuadraticActionOut*>(nullptr)), 75.0f},
        {11, easedMove(static_cast<kaze::ActionEase*>(nullptr)), 93.75f}, // 1 - (t - 1)^4
        {10, easedMove(static_cast<kaze::EaseQuarticActionIn*>(nullptr)), 6.25f},
        {28, easedMove(static_cast<kaze::EaseBounceIn*>(nullptr)), -1.0f},
        {-1, easedMove(static_cast<kaze::EaseBezierAction*>(nullptr)), -1.0f},
        {31, is(static_cast<kaze::MoveTo*>(nullptr)), 50.0f},
        {-2, is(static_cast<kaze::MoveTo*>(nullptr)), 50.0f},
    };
    for (const auto& c : cases) {
        auto* move = new ActionMoveFrame();
        move->autorelease();
        move->setPosition(Vec2(100, 0));
        move->setEasingType(c.type);
        move->setEasingParameter({0.5f}); // fewer than a curve needs: the rest are 0
        // A one-second action.
        kaze::ActionInterval* action = move->getAction(1.0f);
        ASSERT_NE(action, nullptr) << c.type;
        EXPECT_TRUE(c.check(action)) << "type " << c.type;
        if (c.xAtHalf >= 0.0f) {
            EXPECT_NEAR(runTo(action, 0.5f)->getPosition().x, c.xAtHalf, 0.01f) << "type " << c.type;
        }
    }
}

TEST(TimelineFrameTest, FramesTweenToTheirValuesOrTheirDefaults)
{
    auto* rotation = new ActionRotationFrame();
    rotation->autorelease();
    rotation->setRotation(90);
    auto* source = new ActionRotationFrame();
    source->autorelease();
    source->setRotation(30);
    // With a source frame at 30, the frame gives a RotateBy of 90 − 30 = 60, so a sprite starting
    // at 0 ends at 60.
    kaze::ActionInterval* by = rotation->getActionFrom(1.0f, source);
    EXPECT_NE(dynamic_cast<kaze::RotateBy*>(by), nullptr);
    EXPECT_FLOAT_EQ(runTo(by, 1.0f)->getRotation(), 60.0f);
    // Without a source, it rotates to the absolute 90.
    kaze::ActionInterval* to = rotation->getActionFrom(1.0f, nullptr);
    EXPECT_NE(dynamic_cast<kaze::RotateTo*>(to), nullptr);
    EXPECT_FLOAT_EQ(runTo(to, 1.0f)->getRotation(), 90.0f);

    auto* fade = new ActionFadeFrame();
    fade->autorelease();
    kaze::Sprite* faded = kaze::Sprite::create();
    // The sprite starts at opacity 0 so the default target of 255 is visible.
    faded->setOpacity(0);
    kaze::ActionInterval* fadeAction = fade->getAction(1.0f);
    fadeAction->startWithTarget(faded);
    fadeAction->update(1.0f);
    EXPECT_EQ(faded->getOpacity(), 255) << "a fade frame never set fades to 255";
    fade->setOpacity(128);
    EXPECT_EQ(runTo(fade->getAction(1.0f), 1.0f)->getOpacity(), 128);

    auto* scale = new ActionScaleFrame();
    scale->autorelease();
    kaze::Sprite* scaled = kaze::Sprite::create();
    // Scaled to 3 first, so returning both axes to 1 shows the default target.
    scaled->setScale(3.0f);
    kaze::ActionInterval* scaleAction = scale->getAction(1.0f);
    scaleAction->startWithTarget(scaled);
    scaleAction->update(1.0f);
    EXPECT_FLOAT_EQ(scaled->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(scaled->getScaleY(), 1.0f);

    auto* tint = new ActionTintFrame();
    tint->autorelease();
    kaze::Sprite* tinted = kaze::Sprite::create();
    // Black first, so the default tint target of white shows.
    tinted->setColor(Color3B(0, 0, 0));
    kaze::ActionInterval* tintAction = tint->getAction(1.0f);
    tintAction->startWithTarget(tinted);
    tintAction->update(1.0f);
    EXPECT_EQ(tinted->getColor(), Color3B::WHITE);

    // The easing parameters are replaced, not added to.
    scale->setEasingParameter({1, 2, 3});
    scale->setEasingParameter({4});
    EXPECT_EQ(scale->getEasingParameter(), std::vector<float>({4}));
    // These frames and sprites are autoreleased in a plain TEST; clearing the pool releases them
    // before the next test.
    kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}

TEST_F(TimelineTest, TracksAreSampledBetweenTheirFramesAndTimedByTheirSpan)
{
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        const std::string file = nextFile(form);
        const Node anim = animation(
            {timelineTrack(5, {frame(10, {number("positionx", "0"), number("positiony", "0")}),
                       frame(20, {number("positionx", "100"), number("positiony", "40")})}),
             timelineTrack(6, {frame(0, {number("rotation", "0")}), frame(30, {number("rotation", "90")})})});
        Widget* root = load(animatedLayout(anim), form, file);
        ASSERT_NE(root, nullptr);
        ActionObject* object = onlyObject(file);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getName(), "walk");
        // 30 frames × 0.1 s = 3 s, set by the longer track, 0 to 30.
        EXPECT_FLOAT_EQ(object->getTotalTime(), 3.0f);
        // Node 0 is the track of action tag 5, bound to the "mover" image.
        ActionNode* mover = object->getActionNodes().at(0);
        Widget* image = static_cast<Widget*>(root->getChildByName("mover"));
        ASSERT_EQ(mover->getActionTarget(), image);
        EXPECT_EQ(object->getActionNodes().at(1)->getActionTarget(), nullptr) << "no widget has action tag 6";

        // 1.5 s lies half way from frame 10 to frame 20.
        EXPECT_TRUE(mover->updateActionToTime(1.5f));
        EXPECT_LT(image->getPosition().distance(Vec2(50, 20)), 0.01f);
        // Before the first frame: that frame's state, and false.
        EXPECT_FALSE(mover->updateActionToTime(0.5f));
        EXPECT_LT(image->getPosition().distance(Vec2(0, 0)), 0.01f);
        // After the last frame: left alone.
        mover->updateActionToTime(5.0f);
        EXPECT_LT(image->getPosition().distance(Vec2(0, 0)), 0.01f);
    }
}

TEST_F(TimelineTest, TotalTimesAndUnitTimes)
{
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        // Both tracks target tag 5; their spans are 10 and 25 frames.
        const std::vector<Node> tracks = {
            timelineTrack(5, {frame(0, {number("opacity", "0")}), frame(10, {number("opacity", "255")})}),
            timelineTrack(5, {frame(5, {number("rotation", "0")}), frame(30, {number("rotation", "90")})})};
        std::string file = nextFile(form);
        load(animatedLayout(animation(tracks)), form, file);
        ASSERT_NE(onlyObject(file), nullptr);
        // 2.5 is the longer span, 30 − 5 = 25 frames, times 0.1 s; counting from frame 0 would
        // give 3.
        EXPECT_FLOAT_EQ(onlyObject(file)->getTotalTime(), 2.5f);
        // Without "unittime" the unit time stays 0.1.
        file = nextFile(form);
        load(animatedLayout(animation(tracks, "")), form, file);
        ASSERT_NE(onlyObject(file), nullptr);
        EXPECT_FLOAT_EQ(onlyObject(file)->getUnitTime(), 0.1f);
        EXPECT_FLOAT_EQ(onlyObject(file)->getTotalTime(), 2.5f);
    }
}

TEST_F(TimelineTest, FramesTakeTheirMissingComponents)
{
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        const std::string file = nextFile(form);
        // Binary tracks make a tint frame at "colorr", after the green and blue they kept.
        const Node anim = animation({timelineTrack(
            5, {frame(0, {number("positionx", "7"), number("colorb", "9"), number("colorg", "8"), number("colorr", "3")}),
                // A binary frame is made at its last key with the parameters read before it.
                frame(4, {csb::array("tweenParameter", {number("", "0.25"), number("", "0.75")}), number("scalex", "2"),
                          number("scaley", "3")},
                      -1)})});
        load(animatedLayout(anim), form, file);
        ASSERT_NE(onlyObject(file), nullptr);
        ActionNode* node = onlyObject(file)->getActionNodes().at(0);
        const auto& tints = node->getFrames(ActionFrame::TINT);
        ASSERT_EQ(tints.size(), 1);
        // (3, 8, 9): red from colorr, and green and blue from the keys before it.
        EXPECT_EQ(static_cast<ActionTintFrame*>(tints.at(0))->getColor(), Color3B(3, 8, 9));
        const auto& scales = node->getFrames(ActionFrame::SCALE);
        ASSERT_EQ(scales.size(), 1);
        // The scale frame keeps index 4, tween type −1 and both tween parameters read before its
        // keys.
        EXPECT_EQ(scales.at(0)->getFrameIndex(), 4);
        EXPECT_EQ(scales.at(0)->getEasingType(), -1);
        EXPECT_EQ(scales.at(0)->getEasingParameter(), std::vector<float>({0.25f, 0.75f}));
        if (form == Form::JSON) {
            // A JSON move frame without "positiony" moves to (x, 0).
            const auto& moves = node->getFrames(ActionFrame::MOVE);
            ASSERT_EQ(moves.size(), 1);
            EXPECT_EQ(static_cast<ActionMoveFrame*>(moves.at(0))->getPosition(), Vec2(7, 0));
        }
    }
}

TEST_F(TimelineTest, PlayingMovesTheWidgetFromItsFirstFrameAtOnce)
{
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        const std::string file = nextFile(form);
        Widget* root = load(animatedLayout(animation({timelineTrack(
                                5, {frame(5, {number("positionx", "0"), number("positiony", "0")}),
                                    frame(15, {number("positionx", "100"), number("positiony", "0")})})})),
                            form, file);
        ASSERT_NE(root, nullptr);
        // The root goes into the scene so the scheduler runs the played action frame by frame.
        scene->removeAllChildren();
        scene->addChild(root);
        ActionNode* node = onlyObject(file)->getActionNodes().at(0);
        node->playAction();
        EXPECT_FALSE(node->isActionDone());
        // Frames 5 to 15 at 0.1 s make a one-second move; after 30 frames it is expected about
        // half done.
        frames(30);
        Widget* image = static_cast<Widget*>(root->getChildByName("mover"));
        EXPECT_NEAR(image->getPosition().x, 50.0f, 2.0f) << "one second from frame 5 to 15, started at once";
        // 70 frames in all must reach the last frame's x of 100 and finish the action.
        frames(40);
        EXPECT_FLOAT_EQ(image->getPosition().x, 100.0f);
        EXPECT_TRUE(node->isActionDone());
    }
}

TEST_F(TimelineTest, TracksOutliveTheirTreeAndFollowItWhenLoadedAgain)
{
    const Node file = animatedLayout(animation(
        {timelineTrack(5, {frame(0, {number("positionx", "0"), number("positiony", "0")}),
                   frame(10, {number("positionx", "100"), number("positiony", "0")})})}));
    for (const Form form : allForms()) {
        SCOPED_TRACE(name(form));
        const std::string fileName = nextFile(form);
        Widget* first = load(file, form, fileName);
        ASSERT_NE(first, nullptr);
        scene->removeAllChildren();
        scene->addChild(first);
        ActionNode* node = onlyObject(fileName)->getActionNodes().at(0);
        node->playAction();
        frames(3);
        // The tree goes while its action runs; the track stays usable.
        scene->removeAllChildren();
        // Clearing the pool frees the removed tree while the node's action is still running.
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        frames(3);
        // Playing, seeking and stopping with the old target gone must not fail.
        node->playAction();
        node->updateActionToTime(0.5f);
        node->stopAction();
        frames(3);

        // Loaded again (under another folder: the same key), the file's tracks move the new tree.
        Widget* second = load(file, form, "again/" + fileName.substr(fileName.find('/') + 1));
        ASSERT_NE(second, nullptr);
        // The same node pointer: the second load adds no new timeline under that key.
        EXPECT_EQ(onlyObject(fileName)->getActionNodes().at(0), node) << "the first load's timeline is kept";
        // The kept node now targets the new tree's mover.
        EXPECT_EQ(node->getActionTarget(), second->getChildByName("mover"));
        node->updateActionToTime(0.5f);
        // 0.5 s is frame 5, half way from 0 to 100, so x is 50.
        EXPECT_FLOAT_EQ(second->getChildByName("mover")->getPosition().x, 50.0f);
    }
}
