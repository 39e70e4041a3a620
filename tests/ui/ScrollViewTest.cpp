/*
 * Checks ScrollView by dragging it and reading its inner container's boundaries. It covers
 * clamping at the edges without bounce, the pull and spring-back with bounce, and the inertial
 * glide and its speed cap. It also covers taking a drag over from a child, the HORIZONTAL, BOTH
 * and NONE directions, the inner container's minimum size, where children live, clones, and
 * scissor clipping inside scrolled content. makeView builds each view and records every scroll
 * event in events as its name() text, clearing what the first frame recorded. count tallies one
 * event, and drag leaves its last point in lastFinger for the release.
 */
#include "ui/ScrollView.h"

#include "base/ObjectFactory.h"
#include "ui/UiTestSupport.h"

#include <gmock/gmock.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace kaze;
using namespace kaze::ui;
using namespace uitest;
using Direction = ScrollView::Direction;
using Scroll = ScrollView::EventType;

namespace {

// Gives each event type the text the tests count, and "?" for any value outside the listed ones.
const char* name(Scroll type)
{
    switch (type) {
    case Scroll::TOP_REACHED: return "top reached";
    case Scroll::BOTTOM_REACHED: return "bottom reached";
    case Scroll::LEFT_REACHED: return "left reached";
    case Scroll::RIGHT_REACHED: return "right reached";
    case Scroll::SCROLLING: return "scrolling";
    case Scroll::TOP_BOUNCED: return "top bounced";
    case Scroll::BOTTOM_BOUNCED: return "bottom bounced";
    case Scroll::LEFT_BOUNCED: return "left bounced";
    case Scroll::RIGHT_BOUNCED: return "right bounced";
    }
    return "?";
}

// A view of 200 x 100 at (20, 40) onto content of `inner`, its events in a journal.
class ScrollViewTest : public UiTest
{
protected:
    // The default inner size is 300 high in a 100-high view, which leaves 200 points to scroll.
    ScrollView* makeView(Direction direction, bool bounce, Size inner = Size(200, 300))
    {
        ScrollView* view = ScrollView::create();
        view->setContentSize(Size(200, 100));
        view->setPosition(Vec2(20, 40));
        view->setDirection(direction);
        view->setBounceEnabled(bounce);
        view->setInnerContainerSize(inner);
        view->setScrollCallback([this](Ref*, Scroll type) { events.push_back(name(type)); });
        scene->addChild(view);
        frames();
        // The frame lays the view out first. Clearing afterwards keeps events from that setup out
        // of the counts.
        events.clear();
        return view;
    }

    // Drags one finger from `from` by `step` per move, a frame between moves.
    void drag(Vec2 from, Vec2 step, int moves)
    {
        press(from.x, from.y);
        Vec2 at = from;
        for (int i = 0; i < moves; ++i) {
            frames();
            at = at + step;
            moveTo(at.x, at.y);
        }
        lastFinger = at;
    }

    // The top boundary is read in the view's coordinates: 100 while the content's top is at the
    // view's top.
    static float top(ScrollView* view) { return view->getInnerContainer()->getTopBoundary(); }

    int count(const char* event) const
    {
        // Building a std::string makes std::count compare text, not pointers.
        return static_cast<int>(std::count(events.begin(), events.end(), std::string(event)));
    }

    std::vector<std::string> events;
    Vec2 lastFinger;
};

} // namespace

TEST_F(ScrollViewTest, DragsClampAtTheEdgesWithoutBounce)
{
    ScrollView* view = makeView(Direction::VERTICAL, false);
    EXPECT_FLOAT_EQ(top(view), 100); // the content's top at the view's top

    // Down past the top: the content stays, each clamped move says so.
    drag(Vec2(100, 90), Vec2(0, -10), 3);
    release(lastFinger.x, lastFinger.y);
    EXPECT_FLOAT_EQ(top(view), 100);
    // Each of the three moves is clamped, and each reports both "top reached" and "scrolling".
    EXPECT_EQ(count("top reached"), 3);
    EXPECT_EQ(count("scrolling"), 3);

    // Up: the content follows until its bottom reaches the view's bottom.
    events.clear();
    // The content has 200 points to travel upward. Three moves of 60 take 180, and the fourth hits
    // the bottom.
    drag(Vec2(100, 50), Vec2(0, 60), 5);
    release(lastFinger.x, lastFinger.y);
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getBottomBoundary(), 0);
    EXPECT_EQ(count("bottom reached"), 2); // the fourth move is cut short, the fifth goes nowhere
    EXPECT_EQ(count("top reached"), 0);
    frames(70);
    // Without bounce nothing moves after the release, even over 70 frames.
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getBottomBoundary(), 0);
}

TEST_F(ScrollViewTest, PulledPastAnEdgeByAThirdAndSpringsBackInAFifthOfASecond)
{
    ScrollView* view = makeView(Direction::VERTICAL, true);
    drag(Vec2(100, 90), Vec2(0, -10), 6);
    // Pulled down by at most a third of the view.
    EXPECT_FLOAT_EQ(top(view), 100.0f - 100.0f / 3.0f);
    EXPECT_EQ(count("top reached"), 3);
    events.clear();
    release(lastFinger.x, lastFinger.y);
    EXPECT_EQ(count("top reached"), 1); // from the check at the release

    frames(11); // 0.183 s
    EXPECT_LT(top(view), 100.0f);
    // Partway through the spring-back, the top lies between 95 and 100.
    EXPECT_GT(top(view), 95.0f);
    EXPECT_EQ(count("top bounced"), 0);
    // Two more frames pass 0.2 s. The top is then back at 100, and "top bounced" is reported once.
    frames(2);
    EXPECT_FLOAT_EQ(top(view), 100);
    EXPECT_EQ(count("top bounced"), 1);
    frames(5);
    // Later frames bring no second bounce event.
    EXPECT_EQ(count("top bounced"), 1);
    EXPECT_FLOAT_EQ(top(view), 100);
}

TEST_F(ScrollViewTest, GlidesOnlyAfterALongEnoughPressAndNeverFasterThanTheCap)
{
    struct Case
    {
        const char* name;
        double pressSeconds; // one frame of this length
        bool glides;
    };
    // The press must last longer than 0.016 s before the move for a glide to start. A press with
    // no frame between it and the move never glides.
    const Case cases[] = {{"no frame pressed", 0, false}, {"pressed for 0.016 s", 0.016, false},
                          {"pressed for 0.017 s", 0.017, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* view = makeView(Direction::VERTICAL, false, Size(200, 5000));
        press(100, 50);
        if (c.pressSeconds > 0)
            frames(1, c.pressSeconds);
        moveTo(100, 80);
        release(100, 80);
        const float released = top(view);
        frames(3);
        // A glide shows as the top still rising after the release.
        EXPECT_EQ(top(view) > released, c.glides);
        view->removeFromParent();
    }

    // A flick of 300 points in 0.1 s would start at 3000 points a second: it starts at 1000,
    // and stops within a second, having gone 500 points.
    ScrollView* view = makeView(Direction::VERTICAL, false, Size(200, 5000));
    drag(Vec2(100, 50), Vec2(0, 50), 6);
    release(lastFinger.x, lastFinger.y);
    const float released = top(view);
    frames(1);
    // Starting at 1000 points a second and stopping after one second means slowing by 1000 points
    // per second squared. The first frame then covers 1000/60 − 1000/(2 × 3600) = 16.667 − 0.139 =
    // 16.53 points.
    EXPECT_NEAR(top(view) - released, 1000.0f / 60 - 500.0f / 3600, 0.01f);
    frames(60);
    const float stopped = top(view);
    // Over those 60 frames, one second, the glide covers 1000 × 1 / 2 = 500 points.
    EXPECT_NEAR(stopped - released, 500.0f, 1.0f);
    frames(10);
    // The glide has stopped: ten more frames leave the top where it was.
    EXPECT_FLOAT_EQ(top(view), stopped);
}

TEST_F(ScrollViewTest, TakesADragOverFromAChildPastFivePoints)
{
    struct Case
    {
        const char* name;
        float distance;
        bool childKeepsThePress;
    };
    // The threshold lies between 4.9 and 6 points. Below it the button keeps the press; past it
    // the view scrolls and the button is cancelled.
    const Case cases[] = {{"4.9 points", 4.9f, true}, {"6 points", 6.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* view = makeView(Direction::VERTICAL, false);
        std::vector<std::string> journal;
        auto* button = ProbeWidget::create(&journal, Size(60, 60));
        button->setPosition(Vec2(100, 200)); // the inner container spans 0 to 300
        view->addChild(button);
        frames();
        journal.clear();
        const float startTop = top(view);
        // The button's centre is at (120, 40 + 100 - 300 + 200) = (120, 40) in the window.
        press(120, 50);
        frames();
        moveTo(120, 50 + c.distance);
        // isHighlighted shows whether the button still holds the press.
        EXPECT_EQ(button->isHighlighted(), c.childKeepsThePress);
        // Touches reach the view in design points through the view's projection: a few
        // hundredths of a point off.
        EXPECT_NEAR(top(view), c.childKeepsThePress ? startTop : startTop + c.distance, 0.05f);
        release(120, 50 + c.distance);
        // The guard keeps back() off an empty journal.
        const std::string last = journal.empty() ? "" : journal.back();
        EXPECT_EQ(last, c.childKeepsThePress ? "callback ended" : "callback canceled");
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ACancelledTouchOnAChildEndsTheDrag)
{
    ScrollView* view = makeView(Direction::VERTICAL, true);
    std::vector<std::string> journal;
    auto* button = ProbeWidget::create(&journal, Size(200, 300));
    // With a zero anchor the button covers the whole 200 x 300 inner container, so the drag starts
    // on it.
    button->setAnchorPoint(Vec2::ZERO);
    view->addChild(button);
    frames();
    drag(Vec2(100, 90), Vec2(0, -10), 4);
    // With bounce on, four moves of -10 pull the top below 100.
    EXPECT_LT(top(view), 100.0f);
    cancel(lastFinger.x, lastFinger.y);
    EXPECT_EQ(journal.back(), "callback canceled");
    // The view is no longer held: the content springs back, and a later frame does not hold it
    // as pressed.
    frames(15);
    EXPECT_FLOAT_EQ(top(view), 100);
    // The spring-back after the cancel ends with exactly one "top bounced".
    EXPECT_EQ(count("top bounced"), 1);
}

TEST_F(ScrollViewTest, DirectionNoneMovesNothingAndSaysNothing)
{
    ScrollView* view = makeView(Direction::NONE, true);
    const Vec2 before = view->getInnerContainer()->getPosition();
    // With NONE the view ignores both components of the drag, even with bounce enabled.
    drag(Vec2(100, 90), Vec2(7, -10), 4);
    release(lastFinger.x, lastFinger.y);
    frames(20);
    EXPECT_TRUE(view->getInnerContainer()->getPosition().equals(before));
    EXPECT_TRUE(events.empty());
}

TEST_F(ScrollViewTest, HorizontalAndBothClampOnTheirSides)
{
    struct Case
    {
        const char* name;
        Direction direction;
        Vec2 step;
        Vec2 position; // of the inner container after four moves
        std::vector<std::string> reached;
    };
    // 400 x 300 content in the 200 x 100 view, at (0, -200) to begin with.
    const Case cases[] = {
        {"horizontal, to the left", Direction::HORIZONTAL, Vec2(-60, 30), Vec2(-200, -200), {"right reached"}},
        {"horizontal, to the right", Direction::HORIZONTAL, Vec2(60, 0), Vec2(0, -200), {"left reached"}},
        {"both, up and left", Direction::BOTH, Vec2(-60, 60), Vec2(-200, 0), {"right reached", "bottom reached"}},
        {"both, down and right", Direction::BOTH, Vec2(10, -10), Vec2(0, -200), {"left reached", "top reached"}},
    };
    // HORIZONTAL ignores the vertical step. Four moves of -60 make -240, clamped at -200 where the
    // content's right edge meets the view's. BOTH with (-60, 60) clamps x at -200 and y at 0, the
    // 240 upward cut to 200. The two other cases start against their edges already, so they stay
    // at (0, -200).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* view = makeView(c.direction, false, Size(400, 300));
        drag(Vec2(100, 90), c.step, 4);
        release(lastFinger.x, lastFinger.y);
        EXPECT_TRUE(view->getInnerContainer()->getPosition().equals(c.position))
            << view->getInnerContainer()->getPositionX() << ", " << view->getInnerContainer()->getPositionY();
        for (const std::string& event : c.reached)
            EXPECT_GE(count(event.c_str()), 1) << event;
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, InnerContainerIsNeverSmallerThanTheViewAndKeepsItsTop)
{
    ScrollView* view = makeView(Direction::VERTICAL, false, Size(50, 20));
    // The content is grown to the view's 200 x 100, never smaller.
    EXPECT_TRUE(view->getInnerContainerSize().equals(Size(200, 100)));
    EXPECT_FLOAT_EQ(top(view), 100);
    view->setInnerContainerSize(Size(200, 400));
    EXPECT_FLOAT_EQ(top(view), 100);
    // Growing the content keeps its top at 100, so its bottom reaches 100 − 400 = −300.
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getBottomBoundary(), -300);
    // Growing the view keeps the content at least as large, its top at the view's top.
    view->setContentSize(Size(200, 500));
    EXPECT_TRUE(view->getInnerContainerSize().equals(Size(200, 500)));
    EXPECT_FLOAT_EQ(top(view), 500);
}

TEST_F(ScrollViewTest, ChildrenLiveInTheInnerContainer)
{
    ScrollView* view = makeView(Direction::VERTICAL, false);
    Widget* a = Widget::create();
    Widget* b = Widget::create();
    Node* plain = Node::create();
    // Children added through the view go to the inner container. A plain Node goes there as well
    // as a Widget.
    view->addChildWithTag(a, 0, 5);
    view->addChildWithName(b, 0, "b");
    view->addChild(plain);
    Layout* inner = view->getInnerContainer();
    EXPECT_EQ(a->getParent(), inner);
    EXPECT_EQ(plain->getParent(), inner);
    EXPECT_EQ(view->getChildrenCount(), 3);
    // The view's own child queries report what the inner container holds.
    EXPECT_EQ(view->getChildren().size(), 3);
    EXPECT_EQ(view->getChildByTag(5), a);
    EXPECT_EQ(view->getChildByName("b"), b);
    view->removeChild(a);
    EXPECT_EQ(view->getChildrenCount(), 2);
    view->removeAllChildren();
    // removeAllChildren empties the inner container.
    EXPECT_EQ(inner->getChildrenCount(), 0);
    // The layout type is the inner container's.
    view->setLayoutType(Layout::Type::VERTICAL);
    EXPECT_EQ(inner->getLayoutType(), Layout::Type::VERTICAL);
    EXPECT_EQ(view->getLayoutType(), Layout::Type::VERTICAL);
}

TEST_F(ScrollViewTest, CloneCopiesTheScrollingSetupAndTheContent)
{
    ScrollView* model = makeView(Direction::HORIZONTAL, true, Size(500, 100));
    model->setLayoutType(Layout::Type::HORIZONTAL);
    model->setInertiaScrollEnabled(false);
    Widget* child = Widget::create();
    child->setActionTag(3);
    model->addChild(child);

    auto* copy = dynamic_cast<ScrollView*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), Direction::HORIZONTAL);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_FALSE(copy->isInertiaScrollEnabled());
    EXPECT_TRUE(copy->getInnerContainerSize().equals(Size(500, 100)));
    // The copy takes the model's settings, including the inner container's size and layout type,
    // and its child.
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::HORIZONTAL);
    EXPECT_TRUE(copy->isClippingEnabled());
    ASSERT_EQ(copy->getChildrenCount(), 1);
    EXPECT_EQ(copy->getInnerContainer()->getChildrenCount(), 1);
    // The child was created as a Widget, so the static_cast holds.
    EXPECT_EQ(static_cast<Widget*>(copy->getChildren().at(0))->getActionTag(), 3);
    // The callback came along.
    events.clear();
    scene->addChild(copy);
    frames();
    drag(Vec2(100, 90), Vec2(-10, 0), 1);
    release(lastFinger.x, lastFinger.y);
    // A single horizontal move of -10 reaches this test's events, so the copy kept the model's
    // callback.
    EXPECT_GE(count("scrolling"), 1);

    // The factory can also create a ScrollView by that name.
    EXPECT_NE(dynamic_cast<ScrollView*>(ObjectFactory::getInstance()->createObject("ScrollView")), nullptr);
}

TEST_F(ScrollViewTest, ScissorLayoutsInsideTheContentClipWhereTheyAreNow)
{
    ScrollView* view = makeView(Direction::VERTICAL, false, Size(200, 300));
    Layout* clip = Layout::create();
    clip->setContentSize(Size(40, 40));
    clip->setPosition(Vec2(10, 200)); // in the inner container: the window's (30, 40) to (70, 80)
    clip->setClippingType(Layout::ClippingType::SCISSOR);
    clip->setClippingEnabled(true);
    // The square reaches far past the clip, so only the clip's 40 x 40 can show red.
    clip->addChild(colorSquare(Color4B(255, 0, 0, 255), -100, -100, 300, 300));
    view->addChild(clip);
    frames();
    EXPECT_TRUE(sameColor(pixel(50, 60), Color4B(255, 0, 0, 255)));
    // (50, 60) lies inside the clip and (50, 100) above it.
    EXPECT_TRUE(sameColor(pixel(50, 100), Color4B(0, 0, 0, 255)));

    drag(Vec2(100, 50), Vec2(0, 10), 4); // the content goes up by 40
    frames();
    // The clip now spans the window's 80..120 high. It clips where it is now, while the finger
    // still presses, so 60 is black and 100 is red.
    EXPECT_TRUE(sameColor(pixel(50, 60), Color4B(0, 0, 0, 255))) << describe(pixel(50, 60));
    EXPECT_TRUE(sameColor(pixel(50, 100), Color4B(255, 0, 0, 255))) << describe(pixel(50, 100));
    release(lastFinger.x, lastFinger.y);
}
