/*
 * Checks how focus moves between widgets inside linear layouts when asked for the next widget in a
 * direction. FocusListener writes each focus event into the fixture's events vector as "lost ->
 * gained" names, and SetUp registers a fresh one for every test. The leaf and linear helpers build
 * the widget tree, and start puts it on screen, runs frames so the layouts arrange it, and gives
 * the first widget the focus. Each test then calls findNextFocusedWidget and checks the widget it
 * returns, the focus flags, the global current focused widget and the journal. The checks also
 * cover looping, skipped children, entering a nested layout by distance, a user hook and the
 * change callbacks.
 */
#include "ui/Layout.h"

#include "2d/EventDispatcher.h"
#include "base/EventFocus.h"
#include "base/EventListener.h"
#include "ui/UiTestSupport.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace kaze;
using namespace kaze::ui;
using namespace uitest;
using Direction = Widget::FocusDirection;

namespace {

// Hears the focus events: who lost, who gained, by name.
class FocusListener : public EventListener
{
public:
    // The lambda keeps the raw journal pointer, so the vector must outlive the listener. The
    // fixture's events member does, because the listener is registered once per test.
    static FocusListener* create(std::vector<std::string>* journal)
    {
        auto* listener = new FocusListener();
        listener->init(Type::UNKNOWN, EventDispatcher::FOCUS_LISTENER_ID, [journal](Event* event) {
            // The static cast assumes every event sent to the focus listener id is an EventFocus.
            auto* focus = static_cast<EventFocus*>(event);
            // A null side prints as "none", so gaining focus when nothing had it reads "none ->
            // name".
            auto nameOf = [](Widget* w) { return w ? w->getName() : std::string("none"); };
            journal->push_back(nameOf(focus->getWidgetLoseFocus()) + " -> " + nameOf(focus->getWidgetGetFocus()));
        });
        listener->autorelease();
        return listener;
    }
    bool checkAvailable() override { return true; }
    EventListener* clone() override { return nullptr; }
};

class FocusTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The listener is registered with a fixed priority rather than attached to a node, so it
        // hears focus changes from any widget in the scene.
        director->getEventDispatcher()->addEventListenerWithFixedPriority(FocusListener::create(&events), 1);
    }

    // A 40 x 40 widget named `name`.
    static Widget* leaf(const char* name)
    {
        Widget* w = Widget::create();
        // With ignore-size off, the 40 x 40 set next stays the widget's size.
        w->ignoreContentAdaptWithSize(false);
        w->setContentSize(Size(40, 40));
        w->setName(name);
        return w;
    }

    // Children are added in the order given, and that order is the order focus steps through along
    // the layout's axis.
    static Layout* linear(Layout::Type type, const char* name, std::vector<Widget*> children)
    {
        Layout* layout = Layout::create();
        layout->setName(name);
        layout->setLayoutType(type);
        layout->setContentSize(Size(200, 200));
        for (Widget* child : children)
            layout->addChild(child);
        return layout;
    }

    // Puts the tree into the scene, arranges it and gives `first` the focus.
    void start(Layout* root, Widget* first)
    {
        scene->addChild(root);
        // The frames must run before focus is asked for, because the search picks widgets by where
        // they were placed.
        frames();
        first->requestFocus();
        // requestFocus sends its own event. Clearing after it leaves only the events caused by the
        // moves the test makes.
        events.clear();
    }

    // Focus events as "lost -> gained" strings, in the order they arrived.
    std::vector<std::string> events;
};

} // namespace

TEST_F(FocusTest, StepsThroughALinearLayoutAndStopsAtItsEnd)
{
    Widget* a = leaf("a");
    Widget* b = leaf("b");
    Widget* c = leaf("c");
    Layout* column = linear(Layout::Type::VERTICAL, "column", {a, b, c});
    start(column, b);
    ASSERT_EQ(Widget::getCurrentFocusedWidget(), b);

    EXPECT_EQ(b->findNextFocusedWidget(Direction::DOWN, b), c);
    EXPECT_THAT(events, ::testing::ElementsAre("b -> c"));
    EXPECT_TRUE(c->isFocused());
    EXPECT_FALSE(b->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), c);

    // At the end, with nothing around to leave for: the focus stays and nothing is said.
    events.clear();
    // c is the last child, the column does not loop and nothing encloses it. DOWN returns c
    // itself, and so does LEFT, which lies off the column's axis.
    EXPECT_EQ(c->findNextFocusedWidget(Direction::DOWN, c), c);
    EXPECT_EQ(c->findNextFocusedWidget(Direction::LEFT, c), c);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(c->isFocused());

    EXPECT_EQ(c->findNextFocusedWidget(Direction::UP, c), b);
    EXPECT_EQ(b->findNextFocusedWidget(Direction::UP, b), a);
    // a is first, so UP returns a and adds no event; the journal holds exactly the two real moves.
    EXPECT_EQ(a->findNextFocusedWidget(Direction::UP, a), a);
    EXPECT_THAT(events, ::testing::ElementsAre("c -> b", "b -> a"));
}

TEST_F(FocusTest, LoopsAndSkipsWidgetsThatTakeNoFocus)
{
    // Any from other than "a" starts at c. middleEnabled switches b's focus on or off before b
    // joins the column.
    struct Case
    {
        const char* name;
        bool loop;
        bool middleEnabled;
        const char* from;
        Direction direction;
        const char* to;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"wraps forward", true, true, "c", Direction::DOWN, "a", {"c -> a"}},
        {"wraps back", true, true, "a", Direction::UP, "c", {"a -> c"}},
        {"skips a disabled child", false, false, "a", Direction::DOWN, "c", {"a -> c"}},
        {"skips it going back", false, false, "c", Direction::UP, "a", {"c -> a"}},
        {"skips it while wrapping", true, false, "c", Direction::DOWN, "a", {"c -> a"}},
        {"stays at the end", false, false, "c", Direction::DOWN, "c", {}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        Widget* a = leaf("a");
        Widget* b = leaf("b");
        Widget* c = leaf("c");
        // With b's focus off, a step from a or c passes over it to the child beyond, as the
        // disabled-child cases expect.
        b->setFocusEnabled(cs.middleEnabled);
        Layout* column = linear(Layout::Type::VERTICAL, "column", {a, b, c});
        column->setLoopFocus(cs.loop);
        Widget* from = std::string(cs.from) == "a" ? a : c;
        start(column, from);
        // In the "stays at the end" case, with no loop and b skipped, DOWN from c returns c and
        // the journal stays empty.
        Widget* to = from->findNextFocusedWidget(cs.direction, from);
        ASSERT_NE(to, nullptr);
        EXPECT_EQ(to->getName(), cs.to);
        EXPECT_THAT(events, ::testing::ElementsAreArray(cs.events));
        // Removing the column keeps each case to its own tree. The listener stays registered, and
        // start clears its journal.
        column->removeFromParent();
    }
}

TEST_F(FocusTest, HorizontalLayoutsStepSidewaysAndLeaveUpAndDown)
{
    // A column of: top, a row (x, y), bottom.
    Widget* top = leaf("top");
    Widget* x = leaf("x");
    Widget* y = leaf("y");
    Widget* bottom = leaf("bottom");
    Layout* row = linear(Layout::Type::HORIZONTAL, "row", {x, y});
    // At 100 x 40 the row is one 40-high band in the column, between top and bottom.
    row->setContentSize(Size(100, 40));
    Layout* column = linear(Layout::Type::VERTICAL, "column", {top, row, bottom});
    start(column, x);

    EXPECT_EQ(x->findNextFocusedWidget(Direction::RIGHT, x), y);
    // DOWN is off the row's axis, so the step leaves the row for the column, where the child after
    // the row is bottom.
    EXPECT_EQ(y->findNextFocusedWidget(Direction::DOWN, y), bottom);
    EXPECT_THAT(events, ::testing::ElementsAre("x -> y", "y -> bottom"));
    // Back up into the row: the focus goes on to one of its children, never to the row itself.
    events.clear();
    // Going UP into the row lands on whichever child the distance search picks. Either is
    // accepted, but exactly one event must follow and the row itself must not be focused.
    Widget* entered = bottom->findNextFocusedWidget(Direction::UP, bottom);
    ASSERT_NE(entered, nullptr);
    EXPECT_NE(entered, row);
    EXPECT_TRUE(entered == x || entered == y);
    EXPECT_FALSE(row->isFocused());
    EXPECT_EQ(events.size(), 1u);
    // Past the row's end sideways, with nothing looping above: it stays.
    events.clear();
    y->requestFocus();
    events.clear();
    // RIGHT past y has nowhere to go: the row does not loop and the column around it lies on the
    // other axis.
    EXPECT_EQ(y->findNextFocusedWidget(Direction::RIGHT, y), y);
    EXPECT_TRUE(events.empty());
    // With the column looping, up from its first child wraps around to its last.
    column->setLoopFocus(true);
    top->requestFocus();
    events.clear();
    // With looping on, UP from top, the first child, wraps around to bottom, the last.
    EXPECT_EQ(top->findNextFocusedWidget(Direction::UP, top), bottom);
    EXPECT_THAT(events, ::testing::ElementsAre("top -> bottom"));
}

TEST_F(FocusTest, EnteringALayoutPicksTheNearestChildAndTheEarlierOfTwoEqual)
{
    // A row of: a widget at the left, then a column of two widgets beside it. The column's two
    // children lie equally far from the left widget's centre.
    Widget* left = leaf("left");
    Widget* upper = leaf("upper");
    Widget* lower = leaf("lower");
    Layout* column = linear(Layout::Type::VERTICAL, "column", {upper, lower});
    // The column is 40 x 80, so upper fills 40 to 80 and lower fills 0 to 40 in its height, with
    // centres at y 60 and 20.
    column->setContentSize(Size(40, 80));
    Layout* row = linear(Layout::Type::HORIZONTAL, "row", {left, column});
    row->setContentSize(Size(200, 80));
    auto* leftParameter = static_cast<LinearLayoutParameter*>(left->getLayoutParameter());
    // Centred in the 80-high row, left spans y 20 to 60 with its centre at 40. The assert checks
    // that point, (20, 20) in left's own space. Both column children are then 20 away, and the tie
    // goes to upper, the earlier one.
    leftParameter->setGravity(LinearLayoutParameter::Gravity::CENTER_VERTICAL);
    start(row, left);
    ASSERT_FLOAT_EQ(left->convertToWorldSpace(Vec2(20, 20)).y, 40);

    EXPECT_EQ(left->findNextFocusedWidget(Direction::RIGHT, left), upper);
    EXPECT_THAT(events, ::testing::ElementsAre("left -> upper"));

    // Move the left widget down: the lower child is now the nearer.
    left->requestFocus();
    // With bottom gravity, left spans 0 to 40 with its centre at 20, level with lower, so lower
    // becomes the nearer child.
    leftParameter->setGravity(LinearLayoutParameter::Gravity::BOTTOM);
    // requestDoLayout marks the row for a new arrangement. The frame that follows is what moves
    // left.
    row->requestDoLayout();
    frames();
    events.clear();
    EXPECT_EQ(left->findNextFocusedWidget(Direction::RIGHT, left), lower);
    EXPECT_THAT(events, ::testing::ElementsAre("left -> lower"));
}

TEST_F(FocusTest, AUserChoiceOverridesTheSearch)
{
    Widget* a = leaf("a");
    Widget* b = leaf("b");
    Widget* elsewhere = leaf("elsewhere");
    Layout* column = linear(Layout::Type::VERTICAL, "column", {a, b});
    // elsewhere becomes the column's third child, so a plain search DOWN from a would reach b.
    // Only the hook sends focus to elsewhere.
    column->addChild(elsewhere);
    start(column, a);
    int calls = 0;
    // The hook answers DOWN with elsewhere and any other direction with null, and counts how often
    // it is asked.
    a->onNextFocusedWidget = [&](Direction direction) -> Widget* {
        ++calls;
        return direction == Direction::DOWN ? elsewhere : nullptr;
    };
    EXPECT_EQ(a->findNextFocusedWidget(Direction::DOWN, a), elsewhere);
    // The test expects the hook to be asked twice for this single step. A change in how often the
    // search consults it shows up here.
    EXPECT_EQ(calls, 2);
    EXPECT_THAT(events, ::testing::ElementsAre("a -> elsewhere"));
    EXPECT_TRUE(elsewhere->isFocused());
    // An empty answer leaves the search to the layouts.
    calls = 0;
    a->requestFocus();
    events.clear();
    // The hook answers null for UP, so the layouts decide. a is first and the column does not
    // loop, so a stays, after one call.
    EXPECT_EQ(a->findNextFocusedWidget(Direction::UP, a), a);
    EXPECT_EQ(calls, 1);
}

TEST_F(FocusTest, ChangesOfFocusRunBothCallbacksAndForgetADestroyedWidget)
{
    Widget* a = leaf("a");
    Widget* b = leaf("b");
    Layout* column = linear(Layout::Type::VERTICAL, "column", {a, b});
    start(column, a);
    std::vector<std::string> calls;
    // Each recorder notes "who: lost -> got" and then calls onFocusChange on the gaining widget
    // itself.
    auto note = [&calls](const char* who) {
        return [&calls, who](Widget* lost, Widget* got) {
            calls.push_back(std::string(who) + ": " + lost->getName() + " -> " + got->getName());
            got->onFocusChange(lost, got);
        };
    };
    a->onFocusChanged = note("a");
    b->onFocusChanged = note("b");
    a->findNextFocusedWidget(Direction::DOWN, a);
    // The gaining widget's callback runs before the losing widget's.
    EXPECT_THAT(calls, ::testing::ElementsAre("b: a -> b", "a: a -> b"));

    // The same widget losing and gaining: nothing happens.
    calls.clear();
    // When the lost and gained widgets are the same, dispatchFocusEvent runs neither callback.
    b->dispatchFocusEvent(b, b);
    EXPECT_TRUE(calls.empty());

    b->removeFromParent();
    frames();
    // Once the focused b leaves the tree and frames run, the global current focused widget reads
    // null.
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
}
