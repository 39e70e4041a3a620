/*
 * Tests the Widget base class, and some subclasses, on the UiTest fixture. ProbeWidget's journal
 * shows the order in which looks, the callback and the legacy target hear a touch, and eventsOnly
 * strips the look lines when only events matter. Other tests cover when a touch is claimed at all
 * and how percent sizes and positions follow the parent. Further tests cover what ignoring the
 * content size does, how layout parameters and clones behave, how action-tag search walks the tree
 * and whether delivery outlives a widget removed mid-touch. The last test builds deep chains of
 * Counting widgets to show that one size change lays each level out once.
 */
#include "ui/Button.h"
#include "ui/Helper.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"
#include "ui/Widget.h"

#include "base/ObjectFactory.h"
#include "ui/UiTestSupport.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace kaze;
using namespace kaze::ui;
using namespace uitest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

using WidgetTest = UiTest;

// The touch journal without the looks.
std::vector<std::string> eventsOnly(const std::vector<std::string>& journal)
{
    std::vector<std::string> events;
    for (const std::string& line : journal) {
        // rfind starting at 0 can only match at position 0, so this asks whether the line starts
        // with "look".
        if (line.rfind("look", 0) != 0)
            events.push_back(line);
    }
    return events;
}

} // namespace

TEST_F(WidgetTest, TouchPathsDeliverTheirEventsToTheCallbackThenTheTarget)
{
    struct Step
    {
        const char* phase;
        float x;
        float y;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> journal;
    };
    // The widget covers (80, 80) to (120, 120).
    const Case cases[] = {
        {"tap",
         {{"began", 100, 100}, {"ended", 101, 100}},
         {"look pressed", "callback began", "target began", "look normal", "callback ended", "target ended"}},
        {"press, leave, let go outside",
         {{"began", 100, 100}, {"moved", 110, 100}, {"moved", 150, 100}, {"ended", 150, 100}},
         {"look pressed", "callback began", "target began", "callback moved", "target moved", "look normal",
          "callback moved", "target moved", "callback canceled", "target canceled"}},
        {"leave and come back",
         {{"began", 100, 100}, {"moved", 150, 100}, {"moved", 119, 119}, {"ended", 119, 119}},
         {"look pressed", "callback began", "target began", "look normal", "callback moved", "target moved",
          "look pressed", "callback moved", "target moved", "look normal", "callback ended", "target ended"}},
        {"cancelled by the platform",
         {{"began", 100, 100}, {"cancelled", 100, 100}},
         {"look pressed", "callback began", "target began", "look normal", "callback canceled", "target canceled"}},
        {"touch beside the widget", {{"began", 121, 100}, {"ended", 100, 100}}, {}},
    };
    // Across the cases, a look change comes before the callback and the callback before the
    // target. Leaving the widget turns the look normal, but moves are still reported, and letting
    // go outside ends the touch as canceled. Coming back to (119, 119) shows the pressed look
    // again, and the release there ends normally. A touch that begins at (121, 100) is never
    // claimed, so ending it inside reports nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        auto* widget = ProbeWidget::create(&journal);
        widget->setPosition(Vec2(100, 100));
        // The widget is its own target, so the target lines come from ProbeWidget::onTouch.
        widget->setTouchTarget(widget, static_cast<Widget::TouchSelector>(&ProbeWidget::onTouch));
        scene->addChild(widget);
        // Drops the looks written while creating and entering the scene, so only the steps are
        // compared.
        journal.clear();
        for (const Step& s : c.steps)
            touch(s.phase, s.x, s.y);
        EXPECT_THAT(journal, ElementsAreArray(c.journal));
        // Every path ends with the widget unhighlighted and in the NORMAL style.
        EXPECT_FALSE(widget->isHighlighted());
        EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::NORMAL);
        widget->removeFromParent();
    }
}

TEST_F(WidgetTest, TouchIsClaimedOnlyWhenEveryConditionHolds)
{
    struct Case
    {
        const char* name;
        // Each builder places the widget under the nodes its case needs and returns the topmost.
        // Only that node is added to and removed from the scene.
        std::function<Node*(Widget* target)> build; // returns the node added to the scene
        Vec2 at;
        bool claimed;
    };
    // Adds the child and returns the parent, so nested wraps build from the inside out.
    auto wrap = [](Node* parent, Node* child) {
        parent->addChild(child);
        return parent;
    };
    // A disabled widget or an invisible node anywhere above blocks the claim, even through a plain
    // node. A clipping layout 105 wide rejects x = 110, which is inside the widget's 80..120, but
    // only as the widget's direct parent: with a plain node between, the same point is claimed.
    const Case cases[] = {
        {"plain", [](Widget* w) { return w; }, Vec2(100, 100), true},
        {"just inside the corner", [](Widget* w) { return w; }, Vec2(119.5f, 119.5f), true},
        {"invisible", [](Widget* w) { w->setVisible(false); return w; }, Vec2(100, 100), false},
        {"disabled", [](Widget* w) { w->setEnabled(false); return w; }, Vec2(100, 100), false},
        {"disabled widget grandparent over a plain node",
         [&](Widget* w) {
             Widget* grandparent = Widget::create();
             grandparent->setEnabled(false);
             return wrap(grandparent, wrap(Node::create(), w));
         },
         Vec2(100, 100), false},
        {"invisible plain ancestor",
         [&](Widget* w) {
             Node* node = Node::create();
             node->setVisible(false);
             return wrap(Node::create(), wrap(node, w));
         },
         Vec2(100, 100), false},
        {"outside an enclosing clipping layout",
         [&](Widget* w) {
             Layout* clip = Layout::create();
             clip->setContentSize(Size(105, 200));
             clip->setClippingEnabled(true);
             return wrap(clip, w);
         },
         Vec2(110, 100), false},
        {"inside an enclosing clipping layout",
         [&](Widget* w) {
             Layout* clip = Layout::create();
             clip->setContentSize(Size(105, 200));
             clip->setClippingEnabled(true);
             return wrap(clip, w);
         },
         Vec2(100, 100), true},
        {"clipping layout above a plain node is not asked",
         [&](Widget* w) {
             Layout* clip = Layout::create();
             clip->setContentSize(Size(105, 200));
             clip->setClippingEnabled(true);
             return wrap(clip, wrap(Node::create(), w));
         },
         Vec2(110, 100), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        auto* widget = ProbeWidget::create(&journal);
        widget->setPosition(Vec2(100, 100));
        Node* root = c.build(widget);
        scene->addChild(root);
        journal.clear();
        press(c.at.x, c.at.y);
        release(c.at.x, c.at.y);
        const std::vector<std::string> events = eventsOnly(journal);
        // A claimed tap gives exactly began and ended; an unclaimed one gives no event at all.
        if (c.claimed)
            EXPECT_THAT(events, ElementsAre("callback began", "callback ended"));
        else
            EXPECT_TRUE(events.empty());
        root->removeFromParent();
    }
}

TEST_F(WidgetTest, HitTestIncludesTheEdges)
{
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(40, 40));
    widget->setPosition(Vec2(100, 100));
    scene->addChild(widget);
    // A 40 x 40 widget centred at (100, 100) spans 80..120 on both axes, and both ends count as
    // inside.
    EXPECT_TRUE(widget->hitTest(Vec2(80, 80)));
    EXPECT_TRUE(widget->hitTest(Vec2(120, 120)));
    EXPECT_FALSE(widget->hitTest(Vec2(120.01f, 100)));
    EXPECT_FALSE(widget->hitTest(Vec2(100, 79.99f)));
}

TEST_F(WidgetTest, LooksFollowBrightAndHighlight)
{
    std::vector<std::string> journal;
    auto* widget = ProbeWidget::create(&journal);
    journal.clear();

    // The repeated true changes nothing, so it adds no look.
    widget->setHighlighted(true);
    widget->setHighlighted(true);
    widget->setHighlighted(false);
    EXPECT_THAT(journal, ElementsAre("look pressed", "look normal"));

    // Not bright: each change of the flag shows the disabled look; the style stays.
    journal.clear();
    // Clearing bright writes the first disabled look. Each of the two highlight changes writes
    // another, while the style stays NORMAL.
    widget->setBright(false);
    widget->setHighlighted(true);
    widget->setHighlighted(false);
    EXPECT_THAT(journal, ElementsAre("look disabled", "look disabled", "look disabled"));
    EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::NORMAL);

    journal.clear();
    widget->setBright(true);
    EXPECT_THAT(journal, ElementsAre("look normal"));
}

TEST_F(WidgetTest, SizesAndPositionsInPercentFollowTheParent)
{
    struct Case
    {
        const char* name;
        Size parent;
        Widget::SizeType sizeType;
        Vec2 sizePercent;
        Size customSize;
        Widget::PositionType positionType;
        Vec2 positionPercent;
        Vec2 position;
        Size expectedSize;
        Vec2 expectedSizePercent;
        Vec2 expectedPosition;
        Vec2 expectedPositionPercent;
    };
    using ST = Widget::SizeType;
    using PT = Widget::PositionType;
    // Worked: in a 200 x 100 parent, 0.5 x 0.25 gives 100 x 25, and fractions (0.5, 1) give
    // position (100, 100). The other way round, an absolute 50 x 50 at (20, 10) gives fractions
    // (0.25, 0.5) and (0.1, 0.1). A zero side gives fraction 0 instead of a division by zero. With
    // height zero, the size fraction in x is still 30 / 60 = 0.5, yet both position fractions are
    // 0, although 6 / 60 would be 0.1.
    const Case cases[] = {
        {"percent", Size(200, 100), ST::PERCENT, Vec2(0.5f, 0.25f), Size(), PT::PERCENT, Vec2(0.5f, 1.0f), Vec2(),
         Size(100, 25), Vec2(0.5f, 0.25f), Vec2(100, 100), Vec2(0.5f, 1.0f)},
        {"absolute gives its fractions", Size(200, 100), ST::ABSOLUTE, Vec2(), Size(50, 50), PT::ABSOLUTE, Vec2(),
         Vec2(20, 10), Size(50, 50), Vec2(0.25f, 0.5f), Vec2(20, 10), Vec2(0.1f, 0.1f)},
        {"percent of a zero width", Size(0, 100), ST::PERCENT, Vec2(0.5f, 0.5f), Size(), PT::PERCENT,
         Vec2(0.5f, 0.5f), Vec2(), Size(0, 50), Vec2(0.5f, 0.5f), Vec2(0, 50), Vec2(0.5f, 0.5f)},
        {"absolute in a zero-sized parent", Size(0, 0), ST::ABSOLUTE, Vec2(), Size(30, 40), PT::ABSOLUTE, Vec2(),
         Vec2(7, 8), Size(30, 40), Vec2(0, 0), Vec2(7, 8), Vec2(0, 0)},
        {"absolute in a parent of zero height", Size(60, 0), ST::ABSOLUTE, Vec2(), Size(30, 40), PT::ABSOLUTE,
         Vec2(), Vec2(6, 8), Size(30, 40), Vec2(0.5f, 0), Vec2(6, 8), Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* parent = Layout::create();
        parent->setContentSize(c.parent);
        Widget* child = Widget::create();
        child->ignoreContentAdaptWithSize(false);
        child->setSizeType(c.sizeType);
        child->setSizePercent(c.sizePercent);
        // Custom size and position are set only for absolute types, so percent cases depend on the
        // parent alone.
        if (c.sizeType == ST::ABSOLUTE)
            child->setContentSize(c.customSize);
        child->setPositionType(c.positionType);
        child->setPositionPercent(c.positionPercent);
        if (c.positionType == PT::ABSOLUTE)
            child->setPosition(c.position);
        parent->addChild(child);
        scene->addChild(parent); // entering applies both types

        EXPECT_TRUE(child->getContentSize().equals(c.expectedSize))
            << child->getContentSize().width << " x " << child->getContentSize().height;
        EXPECT_NEAR(child->getSizePercent().x, c.expectedSizePercent.x, 1e-6f);
        EXPECT_NEAR(child->getSizePercent().y, c.expectedSizePercent.y, 1e-6f);
        EXPECT_NEAR(child->getPosition().x, c.expectedPosition.x, 1e-4f);
        EXPECT_NEAR(child->getPosition().y, c.expectedPosition.y, 1e-4f);
        EXPECT_NEAR(child->getPositionPercent().x, c.expectedPositionPercent.x, 1e-6f);
        EXPECT_NEAR(child->getPositionPercent().y, c.expectedPositionPercent.y, 1e-6f);

        // A running parent that changes size takes its percent children with it.
        if (c.sizeType == ST::PERCENT && c.parent.width > 0) {
            // Doubling a running parent doubles a percent child: 100 x 25 becomes 200 x 50 and x =
            // 100 becomes 200. Cases with a zero-width parent are skipped.
            parent->setContentSize(Size(c.parent.width * 2, c.parent.height * 2));
            EXPECT_TRUE(child->getContentSize().equals(Size(c.expectedSize.width * 2, c.expectedSize.height * 2)));
            EXPECT_NEAR(child->getPosition().x, c.expectedPosition.x * 2, 1e-4f);
        }
        parent->removeFromParent();
    }
}

TEST_F(WidgetTest, IgnoringTheContentSizeKeepsTheCustomSizeAside)
{
    // A widget whose renderer is 30 x 20, whatever size it is asked for.
    class Fixed : public Widget
    {
    public:
        static Fixed* make()
        {
            auto* w = new Fixed();
            w->init();
            w->autorelease();
            return w;
        }
        // The only override: the renderer's size is fixed, whatever content size is asked for.
        Size getVirtualRendererSize() const override { return Size(30, 20); }
    };
    Fixed* widget = Fixed::make();
    // Ignoring is on from init, so setContentSize only records the custom size while the content
    // size stays the renderer's.
    EXPECT_TRUE(widget->isIgnoreContentAdaptWithSize());
    widget->setContentSize(Size(100, 50));
    EXPECT_TRUE(widget->getContentSize().equals(Size(30, 20)));
    EXPECT_TRUE(widget->getCustomSize().equals(Size(100, 50)));
    widget->ignoreContentAdaptWithSize(false);
    EXPECT_TRUE(widget->getContentSize().equals(Size(100, 50)));
    // Turning it on again sets the renderer's size, the custom size with it.
    widget->ignoreContentAdaptWithSize(true);
    EXPECT_TRUE(widget->getCustomSize().equals(Size(30, 20)));
}

TEST_F(WidgetTest, BoundariesAreTheContentRectangleInTheParent)
{
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(40, 20));
    widget->setAnchorPoint(Vec2(0.25f, 0.5f));
    widget->setPosition(Vec2(100, 50));
    // Worked: the anchor sits 0.25 x 40 = 10 from the left and 0.5 x 20 = 10 from the bottom. So
    // left = 100 - 10 = 90, right = 90 + 40 = 130, bottom = 50 - 10 = 40 and top = 40 + 20 = 60.
    EXPECT_FLOAT_EQ(widget->getLeftBoundary(), 90);
    EXPECT_FLOAT_EQ(widget->getRightBoundary(), 130);
    EXPECT_FLOAT_EQ(widget->getBottomBoundary(), 40);
    EXPECT_FLOAT_EQ(widget->getTopBoundary(), 60);
}

TEST_F(WidgetTest, KeepsOneLayoutParameterPerKindAndReturnsTheCurrentOne)
{
    Widget* widget = Widget::create();
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);
    // Setting null while none is set leaves none.
    widget->setLayoutParameter(nullptr);
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);

    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    widget->setLayoutParameter(linear);
    // Each kind has its own slot. The last one set is current, and the other stays reachable by
    // its type.
    widget->setLayoutParameter(relative);
    EXPECT_EQ(widget->getLayoutParameter(), relative);
    EXPECT_EQ(widget->getLayoutParameterOfType(LayoutParameter::Type::LINEAR), linear);

    LinearLayoutParameter* replacement = LinearLayoutParameter::create();
    // A new linear parameter replaces the old one and becomes current, leaving the relative one in
    // place.
    widget->setLayoutParameter(replacement);
    EXPECT_EQ(widget->getLayoutParameter(), replacement);
    EXPECT_EQ(widget->getLayoutParameterOfType(LayoutParameter::Type::RELATIVE), relative);
}

TEST_F(WidgetTest, CloneCopiesTheWidgetAndItsWidgetChildren)
{
    // Whichever kind was set last is current; the clone must keep that kind whatever order
    // its parameters are copied in.
    for (LayoutParameter::Type current : {LayoutParameter::Type::LINEAR, LayoutParameter::Type::RELATIVE}) {
        // The enum is cast to int only for the trace message.
        SCOPED_TRACE(static_cast<int>(current));
        Widget* model = Widget::create();
        model->ignoreContentAdaptWithSize(false);
        model->setContentSize(Size(60, 30));
        model->setPosition(Vec2(12, 34));
        model->setAnchorPoint(Vec2(0.2f, 0.8f));
        model->setScaleX(2);
        model->setRotation(15);
        model->setTag(7);
        model->setName("model");
        model->setActionTag(99);
        model->setColor(Color3B(10, 20, 30));
        model->setOpacity(100);
        model->setEnabled(false);
        model->setTouchEnabled(true);
        model->setFlippedX(true);
        model->setFocusEnabled(false);
        model->setSizeType(Widget::SizeType::PERCENT);
        model->setSizePercent(Vec2(0.5f, 0.25f));
        LinearLayoutParameter* linear = LinearLayoutParameter::create();
        linear->setGravity(LinearLayoutParameter::Gravity::RIGHT);
        linear->setMargin(Margin(1, 2, 3, 4));
        RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
        relative->setAlign(RelativeLayoutParameter::RelativeAlign::CENTER_IN_PARENT);
        relative->setRelativeName("a");
        // The order decides which kind is current: the one set last.
        if (current == LayoutParameter::Type::LINEAR) {
            model->setLayoutParameter(relative);
            model->setLayoutParameter(linear);
        } else {
            model->setLayoutParameter(linear);
            model->setLayoutParameter(relative);
        }
        Widget* child = Widget::create();
        child->setActionTag(5);
        model->addChild(child);
        model->addChild(Node::create());

        Widget* copy = model->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->getContentSize().equals(Size(60, 30)));
        EXPECT_TRUE(copy->getPosition().equals(Vec2(12, 34)));
        EXPECT_TRUE(copy->getAnchorPoint().equals(Vec2(0.2f, 0.8f)));
        EXPECT_FLOAT_EQ(copy->getScaleX(), 2);
        EXPECT_FLOAT_EQ(copy->getRotation(), 15);
        EXPECT_EQ(copy->getTag(), 7);
        EXPECT_EQ(copy->getName(), "model");
        EXPECT_EQ(copy->getActionTag(), 99);
        EXPECT_TRUE(copy->getColor() == Color3B(10, 20, 30));
        EXPECT_EQ(copy->getOpacity(), 100);
        EXPECT_FALSE(copy->isEnabled());
        EXPECT_TRUE(copy->isTouchEnabled());
        EXPECT_TRUE(copy->isFlippedX());
        EXPECT_FALSE(copy->isFocusEnabled());
        EXPECT_EQ(copy->getSizeType(), Widget::SizeType::PERCENT);
        EXPECT_TRUE(copy->getSizePercent().equals(Vec2(0.5f, 0.25f)));

        ASSERT_NE(copy->getLayoutParameter(), nullptr);
        EXPECT_EQ(copy->getLayoutParameter()->getLayoutType(), current);
        auto* copiedLinear =
            dynamic_cast<LinearLayoutParameter*>(copy->getLayoutParameterOfType(LayoutParameter::Type::LINEAR));
        ASSERT_NE(copiedLinear, nullptr);
        // The clone's parameters are new objects carrying copied values, not the model's own.
        EXPECT_NE(copiedLinear, linear);
        EXPECT_EQ(copiedLinear->getGravity(), LinearLayoutParameter::Gravity::RIGHT);
        EXPECT_TRUE(copiedLinear->getMargin().equals(Margin(1, 2, 3, 4)));
        auto* copiedRelative =
            dynamic_cast<RelativeLayoutParameter*>(copy->getLayoutParameterOfType(LayoutParameter::Type::RELATIVE));
        ASSERT_NE(copiedRelative, nullptr);
        EXPECT_EQ(copiedRelative->getRelativeName(), "a");

        // The plain Node child is not cloned. Only the Widget child is, as a new object with its
        // action tag.
        ASSERT_EQ(copy->getChildrenCount(), 1); // the widget child only
        auto* copiedChild = dynamic_cast<Widget*>(copy->getChildren().at(0));
        ASSERT_NE(copiedChild, nullptr);
        EXPECT_NE(copiedChild, child);
        EXPECT_EQ(copiedChild->getActionTag(), 5);
    }
}

TEST_F(WidgetTest, SeekByActionTagSearchesDepthFirstFromTheRoot)
{
    Widget* root = Widget::create();
    Widget* a = Widget::create();
    Widget* a1 = Widget::create();
    Widget* b = Widget::create();
    root->setActionTag(1);
    a->setActionTag(2);
    a1->setActionTag(3);
    b->setActionTag(3);
    a->setTag(3);
    a->addChild(a1);
    root->addChild(a);
    root->addChild(b);

    EXPECT_EQ(Helper::seekWidgetByActionTag(nullptr, 1), nullptr);
    EXPECT_EQ(Helper::seekWidgetByActionTag(root, 1), root);
    // a matches by node tag but not by action tag. The search goes into a before b and finds a1
    // first, though b also has action tag 3.
    EXPECT_EQ(Helper::seekWidgetByActionTag(root, 3), a1); // depth first, not by node tag
    EXPECT_EQ(Helper::seekWidgetByActionTag(root, 4), nullptr);
    // A child with the root's action tag does not win over the root.
    b->setActionTag(1);
    // The root is checked before any child, so it wins when both match.
    EXPECT_EQ(Helper::seekWidgetByActionTag(root, 1), root);
}

TEST_F(WidgetTest, ListenersAreNeverCalledOnAWidgetThatIsGone)
{
    // Removed and released while pressed: the rest of the touch reaches nobody.
    {
        std::vector<std::string> journal;
        auto* widget = ProbeWidget::create(&journal);
        widget->setPosition(Vec2(100, 100));
        // The extra reference keeps the widget through the pool clear; after removal and release
        // the test holds no reference to it.
        widget->retain();
        scene->addChild(widget);
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        press(100, 100);
        widget->removeFromParent();
        widget->release();
        journal.clear();
        moveTo(101, 100);
        release(101, 100);
        // The move and the release of that touch write nothing into the journal.
        EXPECT_TRUE(journal.empty());
    }
    // The callback removes the widget, whose parent held the last reference: the widget lives
    // until its delivery is over, and the target is still called after the callback.
    {
        std::vector<std::string> journal;
        auto* widget = ProbeWidget::create(&journal);
        widget->setPosition(Vec2(100, 100));
        widget->setTouchTarget(widget, static_cast<Widget::TouchSelector>(&ProbeWidget::onTouch));
        // Replaces the callback ProbeWidget set, capturing the journal by reference; on ENDED it
        // removes its own sender.
        widget->setTouchCallback([&journal](Ref* sender, Widget::TouchEventType type) {
            journal.push_back(std::string("callback ") + name(type));
            if (type == Widget::TouchEventType::ENDED)
                static_cast<Widget*>(sender)->removeFromParent();
        });
        scene->addChild(widget);
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        // After the pool clear only the scene's child list holds the widget, so removing it drops
        // the last reference held outside the delivery.
        ASSERT_EQ(widget->getReferenceCount(), 1u);
        journal.clear();
        press(100, 100);
        release(100, 100);
        EXPECT_THAT(eventsOnly(journal),
                    ElementsAre("callback began", "target began", "callback ended", "target ended"));
        press(100, 100);
        // A new press at the same spot reaches nothing: the journal keeps its four events.
        EXPECT_EQ(eventsOnly(journal).size(), 4u);
        // Ends that press so no touch is left open.
        release(100, 100);
    }
}

TEST_F(WidgetTest, FactoryCreatesTheRegisteredContainersByName)
{
    Ref* layout = ObjectFactory::getInstance()->createObject("Layout");
    ASSERT_NE(dynamic_cast<Layout*>(layout), nullptr);
    EXPECT_EQ(static_cast<Layout*>(layout)->getDescription(), "Layout");
    // The plain widget is not registered.
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("Widget"), nullptr);
}

namespace {

// A widget of class W that counts its size changes.
template <class W>
class Counting : public W
{
public:
    // The counter pointer is set before init, so a size change during init already has somewhere
    // to be counted.
    static Counting* make(int* sizeChanges)
    {
        auto* widget = new Counting();
        widget->_sizeChanges = sizeChanges;
        widget->init();
        widget->autorelease();
        return widget;
    }

protected:
    // Counts first, then runs the base class's own reaction.
    void onSizeChanged() override
    {
        ++*_sizeChanges;
        W::onSizeChanged();
    }

private:
    int* _sizeChanges = nullptr;
};

// A chain of `depth` counting widgets, each 90 % of its parent's size and placed at its
// parent's centre; counts[k] counts the size changes of the widget at level k.
template <class W>
std::vector<Widget*> nestedChain(int depth, std::vector<int>& counts)
{
    // counts gets its final size before any pointer into it is taken and is never resized
    // afterwards. Each counts[k] pointer therefore stays valid while the widgets live.
    counts.assign(static_cast<size_t>(depth), 0);
    std::vector<Widget*> chain;
    for (int level = 0; level < depth; ++level) {
        Widget* widget = Counting<W>::make(&counts[static_cast<size_t>(level)]);
        widget->ignoreContentAdaptWithSize(false);
        if (level == 0) {
            widget->setContentSize(Size(200, 100));
        } else {
            widget->setSizeType(Widget::SizeType::PERCENT);
            widget->setSizePercent(Vec2(0.9f, 0.9f));
            widget->setPositionType(Widget::PositionType::PERCENT);
            widget->setPositionPercent(Vec2(0.5f, 0.5f));
            // Each new level becomes a child of the one before, so the chain is a single path down
            // from level 0.
            chain.back()->addChild(widget);
        }
        chain.push_back(widget);
    }
    return chain;
}

} // namespace

// Every level of a nested tree is laid out once when a size above it changes, whatever the
// class: a widget that re-laid its subtree twice made each level cost twice the one below.
TEST_F(WidgetTest, ASizeChangeLaysOutEachWidgetOfANestedTreeOnce)
{
    // At 24 levels, re-laying a subtree twice per level would make the bottom counts grow as a
    // power of two in the depth, far past the bounds below.
    constexpr int kDepth = 24;
    struct Case
    {
        const char* name;
        std::function<std::vector<Widget*>(std::vector<int>&)> build;
    };
    const Case cases[] = {
        {"Layout", [](std::vector<int>& counts) { return nestedChain<Layout>(kDepth, counts); }},
        {"ImageView", [](std::vector<int>& counts) { return nestedChain<ImageView>(kDepth, counts); }},
        {"Button", [](std::vector<int>& counts) { return nestedChain<Button>(kDepth, counts); }},
        {"ScrollView", [](std::vector<int>& counts) { return nestedChain<ScrollView>(kDepth, counts); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> counts;
        const std::vector<Widget*> chain = c.build(counts);
        // Counts from building the chain are discarded, so only entering the scene is measured.
        // Level k may count up to 2(k + 1): 2 at the root, 48 at level 23.
        std::fill(counts.begin(), counts.end(), 0);
        scene->addChild(chain.front());

        // Entering lays out each widget once for itself and once for each widget above it.
        for (size_t level = 0; level < counts.size(); ++level)
            EXPECT_LE(counts[level], 2 * static_cast<int>(level + 1)) << "level " << level;

        // Resetting again isolates the one resize of the root from 200 x 100 to 400 x 200.
        std::fill(counts.begin(), counts.end(), 0);
        chain.front()->setContentSize(Size(400, 200));
        for (size_t level = 0; level < counts.size(); ++level)
            EXPECT_EQ(counts[level], 1) << "level " << level;

        // Sizes and places as before: 90 % of the parent, at its centre.
        float width = 400;
        // Worked: level 1 is 360 x 180 at x = 200, the centre of the 400-wide root; level 2 is 324
        // x 162 at x = 180. Tolerances are 0.1 % of the width.
        float height = 200;
        for (size_t level = 1; level < chain.size(); ++level) {
            width *= 0.9f;
            height *= 0.9f;
            const Widget* widget = chain[level];
            EXPECT_NEAR(widget->getContentSize().width, width, 1e-3f * width) << "level " << level;
            EXPECT_NEAR(widget->getContentSize().height, height, 1e-3f * height) << "level " << level;
            EXPECT_NEAR(widget->getPosition().x, width / 0.9f / 2, 1e-3f * width) << "level " << level;
        }
        chain.front()->removeFromParent();
    }
}
