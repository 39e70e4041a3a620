/*
 * Tests ListView layout, selection, cloning and factory creation against a 200 x 100 list placed
 * at (20, 40). makeList configures a list, records selection events in `selections` and adds the
 * list to the scene. item makes plain widgets of fixed size. centre and marginOf read back what
 * the layout produced. Most checks run only after frames(), because the list applies item margins
 * and gravity and resizes its content at the next frame, not when an item is added.
 */
#include "ui/ListView.h"

#include "base/ObjectFactory.h"
#include "ui/UiTestSupport.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace kaze;
using namespace kaze::ui;
using namespace uitest;
using Gravity = ListView::Gravity;
using Direction = ScrollView::Direction;
using Selection = ListView::EventType;

namespace {

// A list of 200 x 100 at (20, 40).
class ListViewTest : public UiTest
{
protected:
    ListView* makeList(Direction direction, Gravity gravity, float margin)
    {
        ListView* list = ListView::create();
        list->setContentSize(Size(200, 100));
        list->setPosition(Vec2(20, 40));
        list->setDirection(direction);
        list->setGravity(gravity);
        list->setItemsMargin(margin);
        // Any selection event other than SELECTED_ITEM_START is journalled as "end".
        list->setSelectionCallback([this](Ref*, Selection type) {
            selections.push_back(type == Selection::SELECTED_ITEM_START ? "start" : "end");
        });
        scene->addChild(list);
        return list;
    }

    static Widget* item(Size size)
    {
        Widget* w = Widget::create();
        // Turned off before the size is set, so the size given here is the one the list lays out.
        w->ignoreContentAdaptWithSize(false);
        w->setContentSize(size);
        return w;
    }

    // The item's centre in the inner container.
    static Vec2 centre(Widget* w)
    {
        // The midpoint of the item's boundaries, in the coordinates of the list's inner container
        // rather than the window.
        return Vec2((w->getLeftBoundary() + w->getRightBoundary()) / 2, (w->getBottomBoundary() + w->getTopBoundary()) / 2);
    }

    std::vector<std::string> selections;
};

void expectVec(const Vec2& actual, const Vec2& expected)
{
    // A tolerance of 1e-3 absorbs float rounding in the layout arithmetic. Both coordinates go
    // into each failure message.
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << "(" << actual.x << ", " << actual.y << ")";
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << "(" << actual.x << ", " << actual.y << ")";
}

Margin marginOf(Widget* w)
{
    // With no layout parameter it returns (-1, -1, -1, -1), which equals no margin the tests
    // expect, not even ZERO.
    return w->getLayoutParameter() ? w->getLayoutParameter()->getMargin() : Margin(-1, -1, -1, -1);
}

} // namespace

TEST_F(ListViewTest, VerticalItemsStackWithTheirMarginsAndSizeTheContent)
{
    ListView* list = makeList(Direction::VERTICAL, Gravity::CENTER_HORIZONTAL, 10);
    Widget* a = item(Size(100, 40));
    Widget* b = item(Size(60, 60));
    Widget* c = item(Size(80, 50));
    for (Widget* w : {a, b, c})
        list->pushBackCustomItem(w);
    frames();
    // Heights 40 + 10 + 60 + 10 + 50 give 170. The first item gets no margin, and each later item
    // gets the margin on its top side.
    EXPECT_TRUE(list->getInnerContainerSize().equals(Size(200, 170)));
    EXPECT_TRUE(marginOf(a).equals(Margin::ZERO));
    EXPECT_TRUE(marginOf(b).equals(Margin(0, 10, 0, 0)));
    EXPECT_TRUE(marginOf(c).equals(Margin(0, 10, 0, 0)));
    // With 170 of content, a fills 130 to 170, b fills 60 to 120 and c fills 0 to 50. Centring
    // across the width of 200 puts each at x 100.
    expectVec(centre(a), Vec2(100, 150));
    expectVec(centre(b), Vec2(100, 90));
    expectVec(centre(c), Vec2(100, 25));
    // The item's index in the list, here 2 for the third item.
    EXPECT_EQ(c->getLocalZOrder(), 2);
    // The content's top at the list's top.
    EXPECT_FLOAT_EQ(list->getInnerContainer()->getTopBoundary(), 100);

    // Several changes, one refresh at the next frame.
    list->setItemsMargin(0);
    // The item list shrinks at once, but margins and positions wait for the next frame.
    list->removeChild(b);
    EXPECT_EQ(list->getItems().size(), 2);
    frames();
    // 40 + 50 is 90, which is below the view's 100, so the content keeps the view's height. a then
    // fills 60 to 100 and c fills 10 to 60, putting c's centre at 35.
    EXPECT_TRUE(list->getInnerContainerSize().equals(Size(200, 100))); // 90, never below the view
    expectVec(centre(c), Vec2(100, 35));
}

TEST_F(ListViewTest, HorizontalItemsLineUpAndTakeTheGravity)
{
    ListView* list = makeList(Direction::HORIZONTAL, Gravity::BOTTOM, 5);
    Widget* a = item(Size(100, 40));
    Widget* b = item(Size(150, 30));
    list->pushBackCustomItem(a);
    list->pushBackCustomItem(b);
    frames();
    // Widths 100 + 5 + 150 give 255. The margin sits on the left of b only.
    EXPECT_TRUE(list->getInnerContainerSize().equals(Size(255, 100)));
    EXPECT_TRUE(marginOf(b).equals(Margin(5, 0, 0, 0)));
    // BOTTOM gravity rests each item on y 0, so a's centre is at half of 40 and b's at half of 30.
    // b starts at x 105, so its centre is 105 + 75.
    expectVec(centre(a), Vec2(50, 20));
    expectVec(centre(b), Vec2(180, 15));
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(b->getLayoutParameter());
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->getGravity(), LinearLayoutParameter::Gravity::BOTTOM);
}

TEST_F(ListViewTest, GravityAndDirectionOnlyTakeWhatFitsTheList)
{
    // The default gravity of a vertical list maps to nothing: the items keep their own.
    ListView* list = makeList(Direction::VERTICAL, Gravity::CENTER_VERTICAL, 0);
    Widget* a = item(Size(50, 20));
    list->pushBackCustomItem(a);
    // Set by hand after the push, to show that a later refresh keeps it.
    static_cast<LinearLayoutParameter*>(a->getLayoutParameter())->setGravity(LinearLayoutParameter::Gravity::RIGHT);
    list->setItemsMargin(1); // a refresh
    frames();
    EXPECT_EQ(static_cast<LinearLayoutParameter*>(a->getLayoutParameter())->getGravity(),
              LinearLayoutParameter::Gravity::RIGHT);
    // RIGHT puts the 50-wide item at 150 to 200. The content is the view's 100 high with the item
    // at the top, at 80 to 100.
    expectVec(centre(a), Vec2(175, 90));

    // Both ways, or none, is not a list's direction.
    list->setDirection(Direction::BOTH);
    // BOTH is refused, and the list keeps its vertical direction and layout type.
    EXPECT_EQ(list->getDirection(), Direction::VERTICAL);
    EXPECT_EQ(list->getLayoutType(), Layout::Type::VERTICAL);
    list->setDirection(Direction::HORIZONTAL);
    EXPECT_EQ(list->getLayoutType(), Layout::Type::HORIZONTAL);

    // An empty list's content is the view's size whatever the margin.
    ListView* empty = makeList(Direction::VERTICAL, Gravity::LEFT, 30);
    frames();
    EXPECT_TRUE(empty->getInnerContainerSize().equals(Size(200, 100)));
}

TEST_F(ListViewTest, PlainlyAddedWidgetsBecomeItemsAndGetTheirMarginAtTheRefresh)
{
    ListView* list = makeList(Direction::VERTICAL, Gravity::LEFT, 8);
    Widget* a = item(Size(50, 20));
    Widget* b = item(Size(50, 20));
    list->addChild(a);
    // Widgets added by either addChild form join the items.
    list->addChildWithName(b, 0, "b");
    list->addChild(Node::create()); // not a widget: no item
    ASSERT_EQ(list->getItems().size(), 2);
    // Zero until the next frame applies the 8 top margin and the list's gravity.
    EXPECT_TRUE(marginOf(b).equals(Margin::ZERO)); // the parameter the layout gave it
    frames();
    EXPECT_TRUE(marginOf(b).equals(Margin(0, 8, 0, 0)));
    EXPECT_EQ(static_cast<LinearLayoutParameter*>(b->getLayoutParameter())->getGravity(),
              LinearLayoutParameter::Gravity::LEFT);
    list->removeAllChildren();
    EXPECT_TRUE(list->getItems().empty());
}

TEST_F(ListViewTest, ReportsTheItemATouchStartsAndEndsOn)
{
    struct Case
    {
        const char* name;
        float drag; // upwards, before the release
        std::vector<std::string> selections;
    };
    // The button spans 20 units in height. A 4-unit slip ends inside it, while 12 units ends
    // outside, so only the start is reported.
    const Case cases[] = {
        {"tap", 0, {"start", "end"}},
        {"small slip", 4, {"start", "end"}},
        {"dragged off the button", 12, {"start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selections.clear();
        // A fresh list for each case, removed at the end of the loop so that cases do not overlap
        // on the scene.
        ListView* list = makeList(Direction::VERTICAL, Gravity::LEFT, 0);
        std::vector<Widget*> items;
        for (int i = 0; i < 4; ++i) {
            // Each item a layout holding a button.
            Layout* row = Layout::create();
            row->setContentSize(Size(200, 30));
            // 40 x 20 and centred at (100, 15) in its row, so it spans x 80 to 120 and y 5 to 25
            // within the row, which in the window is x 100 to 140.
            auto* button = ProbeWidget::create(nullptr, Size(40, 20));
            button->setPosition(Vec2(100, 15));
            row->addChild(button);
            list->pushBackCustomItem(row);
            items.push_back(button);
        }
        frames();
        // The content (120 high) reaches from 20 to 140 in the window; the third row's button
        // spans 55 to 75.
        press(120, 65);
        // The touch start alone sets the selected index to the row holding the touched button, and
        // the release does not change it.
        EXPECT_EQ(list->getCurSelectedIndex(), 2);
        frames();
        if (c.drag > 0)
            moveTo(120, 65 + c.drag);
        release(120, 65 + c.drag);
        EXPECT_THAT(selections, ::testing::ElementsAreArray(c.selections));
        EXPECT_EQ(list->getCurSelectedIndex(), 2);
        list->removeFromParent();
    }
}

TEST_F(ListViewTest, CloneCopiesTheItemsAndTheSettings)
{
    ListView* model = makeList(Direction::HORIZONTAL, Gravity::TOP, 6);
    Widget* template_ = item(Size(10, 10));
    // The item model is set so the test can check below that the clone refers to the same object.
    model->setItemModel(template_);
    Widget* a = item(Size(40, 30));
    a->setActionTag(1);
    Widget* b = item(Size(40, 30));
    b->setActionTag(2);
    model->pushBackCustomItem(a);
    model->pushBackCustomItem(b);
    frames();

    // The copy's items must be new objects (compared by pointer) carrying the originals' action
    // tags and settings.
    auto* copy = dynamic_cast<ListView*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), Direction::HORIZONTAL);
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::HORIZONTAL);
    EXPECT_EQ(copy->getGravity(), Gravity::TOP);
    EXPECT_FLOAT_EQ(copy->getItemsMargin(), 6);
    EXPECT_EQ(copy->getItemModel(), template_); // shared
    ASSERT_EQ(copy->getItems().size(), 2);
    EXPECT_NE(copy->getItems().at(0), a);
    EXPECT_EQ(copy->getItems().at(0)->getActionTag(), 1);
    EXPECT_EQ(copy->getItems().at(1)->getActionTag(), 2);
    copy->setPosition(Vec2(20, 200));
    scene->addChild(copy);
    frames();
    // 40 + 6 + 40 is 86, which is narrower than the view, so the content keeps 200 x 100.
    EXPECT_TRUE(copy->getInnerContainerSize().equals(Size(200, 100)));
    // b lies at x 46 to 86, giving a centre of 66. TOP gravity places it at y 70 to 100, giving
    // 85.
    expectVec(centre(copy->getItems().at(1)), Vec2(66, 85));

    EXPECT_NE(dynamic_cast<ListView*>(ObjectFactory::getInstance()->createObject("ListView")), nullptr);
}
