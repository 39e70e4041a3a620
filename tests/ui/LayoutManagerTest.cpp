/*
 * Checks where the linear and relative layout managers place children, calling doLayout directly
 * with no rendering and no frame. The fixture builds a layout of a given type and size and adds
 * sized, anchored children; each child gets a layout parameter of the layout's kind. Helpers fetch
 * a child's linear parameter or set its relative alignment and names. expectAt compares positions
 * within 1e-4. TearDown clears the autorelease pool, because no frame runs to drain it. Margins
 * are written Margin(left, top, right, bottom).
 */
#include "ui/Layout.h"
#include "ui/LayoutManager.h"
#include "ui/LayoutParameter.h"

#include "base/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kaze;
using namespace kaze::ui;
using Gravity = LinearLayoutParameter::Gravity;
using Align = RelativeLayoutParameter::RelativeAlign;

namespace {

// Managers place; nothing here draws or runs a frame.
class LayoutManagerTest : public ::testing::Test
{
protected:
    // Releases the objects each test made with create(); with no frame run, nothing else drains
    // the pool.
    void TearDown() override { AutoreleasePoolStack::getInstance()->getCurrentPool()->clear(); }

    static Layout* layout(Layout::Type type, Size size)
    {
        Layout* l = Layout::create();
        l->setContentSize(size);
        l->setLayoutType(type);
        return l;
    }

    // With a zero anchor, a child's position is its bottom-left corner, which the expected
    // positions below rely on.
    static Widget* child(Layout* parent, Size size, Vec2 anchor = Vec2::ZERO)
    {
        Widget* w = Widget::create();
        w->ignoreContentAdaptWithSize(false);
        w->setContentSize(size);
        w->setAnchorPoint(anchor);
        parent->addChild(w);
        return w;
    }

    static LinearLayoutParameter* linear(Widget* w)
    {
        return dynamic_cast<LinearLayoutParameter*>(w->getLayoutParameter());
    }

    // name is the widget's own name for relative placement, and to is the sibling it aligns
    // against; an empty to means the parent.
    static RelativeLayoutParameter* relative(Widget* w, Align align, const std::string& name,
                                             const std::string& to = "")
    {
        auto* p = dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
        p->setAlign(align);
        p->setRelativeName(name);
        p->setRelativeToWidgetName(to);
        return p;
    }
};

void expectAt(const Widget* w, float x, float y)
{
    // Both coordinates are printed on failure, so one report shows the whole position.
    EXPECT_NEAR(w->getPosition().x, x, 1e-4f) << "(" << w->getPosition().x << ", " << w->getPosition().y << ")";
    EXPECT_NEAR(w->getPosition().y, y, 1e-4f) << "(" << w->getPosition().x << ", " << w->getPosition().y << ")";
}

} // namespace

TEST_F(LayoutManagerTest, ParametersCloneWhatTheirKindCarries)
{
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    relative->setMargin(Margin(1, 2, 3, 4));
    relative->setAlign(Align::LOCATION_BELOW_CENTER);
    relative->setRelativeName("me");
    relative->setRelativeToWidgetName("you");
    auto* copy = dynamic_cast<RelativeLayoutParameter*>(relative->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, relative);
    EXPECT_TRUE(copy->getMargin().equals(Margin(1, 2, 3, 4)));
    EXPECT_EQ(copy->getAlign(), Align::LOCATION_BELOW_CENTER);
    EXPECT_EQ(copy->getRelativeName(), "me");
    EXPECT_EQ(copy->getRelativeToWidgetName(), "you");
    EXPECT_EQ(copy->getLayoutType(), LayoutParameter::Type::RELATIVE);

    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setGravity(Gravity::CENTER_VERTICAL);
    // A linear parameter copies the margin from a relative model, and only that.
    linear->copyProperties(relative);
    EXPECT_TRUE(linear->getMargin().equals(Margin(1, 2, 3, 4)));
    EXPECT_EQ(linear->getGravity(), Gravity::CENTER_VERTICAL);
    auto* linearCopy = dynamic_cast<LinearLayoutParameter*>(linear->clone());
    ASSERT_NE(linearCopy, nullptr);
    EXPECT_EQ(linearCopy->getGravity(), Gravity::CENTER_VERTICAL);
}

TEST_F(LayoutManagerTest, VerticalStacksFromTheTopWithMarginsAndGravity)
{
    struct Case
    {
        const char* name;
        Gravity gravity;
        Margin margin; // of the second child
        Vec2 anchor;   // of the second child
        Vec2 second;
        Vec2 third;
    };
    // A 100 x 100 layout; children 20 high, the second 30 wide, the others 40.
    const Case cases[] = {
        {"plain", Gravity::NONE, Margin(), Vec2::ZERO, Vec2(0, 60), Vec2(0, 40)},
        {"top margin", Gravity::NONE, Margin(0, 5, 0, 0), Vec2::ZERO, Vec2(0, 55), Vec2(0, 35)},
        {"bottom margin pushes the next", Gravity::NONE, Margin(0, 0, 0, 7), Vec2::ZERO, Vec2(0, 60), Vec2(0, 33)},
        {"right gravity, the left margin still added", Gravity::RIGHT, Margin(4, 0, 0, 0), Vec2::ZERO, Vec2(74, 60),
         Vec2(0, 40)},
        {"right gravity, centred anchor", Gravity::RIGHT, Margin(), Vec2(0.5f, 0.5f), Vec2(85, 70), Vec2(0, 40)},
        {"centre", Gravity::CENTER_HORIZONTAL, Margin(), Vec2::ZERO, Vec2(35, 60), Vec2(0, 40)},
        {"left gravity with a left margin", Gravity::LEFT, Margin(3, 0, 0, 0), Vec2::ZERO, Vec2(3, 60), Vec2(0, 40)},
        {"a gravity of the other axis is the left edge", Gravity::BOTTOM, Margin(), Vec2::ZERO, Vec2(0, 60),
         Vec2(0, 40)},
    };
    // Children stack down from the top edge, each margin adding to the gap before and after that
    // child. For example, with a 5 top margin, second sits at 100 - 20 - 5 - 20 = 55 and third at
    // 35. Right gravity puts the 30-wide second at 100 - 30 = 70, and a 4 left margin still adds
    // to that, giving 74. With a centred anchor the same gravity gives x 85 and y 70.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* l = layout(Layout::Type::VERTICAL, Size(100, 100));
        Widget* first = child(l, Size(40, 20));
        Widget* second = child(l, Size(30, 20), c.anchor);
        Widget* third = child(l, Size(40, 20));
        ASSERT_NE(linear(second), nullptr);
        linear(second)->setGravity(c.gravity);
        linear(second)->setMargin(c.margin);
        l->doLayout();
        // first always starts the stack at 100 - 20 = 80, whatever is set on second.
        expectAt(first, 0, 80);
        expectAt(second, c.second.x, c.second.y);
        expectAt(third, c.third.x, c.third.y);
    }
}

TEST_F(LayoutManagerTest, HorizontalLinesUpFromTheLeftWithMarginsAndGravity)
{
    struct Case
    {
        const char* name;
        Gravity gravity;
        Margin margin; // of the first child
        Vec2 anchor;   // of the first child
        Vec2 first;
        Vec2 second;
    };
    // A 200 x 100 layout; children 40 x 20.
    const Case cases[] = {
        {"plain, along the top", Gravity::NONE, Margin(), Vec2::ZERO, Vec2(0, 80), Vec2(40, 80)},
        {"a right margin pushes the next", Gravity::NONE, Margin(0, 0, 10, 0), Vec2::ZERO, Vec2(0, 80),
         Vec2(50, 80)},
        {"left and top margins", Gravity::NONE, Margin(5, 6, 0, 0), Vec2::ZERO, Vec2(5, 74), Vec2(45, 80)},
        {"bottom", Gravity::BOTTOM, Margin(), Vec2(0, 0.5f), Vec2(0, 10), Vec2(40, 80)},
        {"bottom, the top margin still taken off", Gravity::BOTTOM, Margin(0, 3, 0, 0), Vec2::ZERO, Vec2(0, -3),
         Vec2(40, 80)},
        {"centre", Gravity::CENTER_VERTICAL, Margin(), Vec2::ZERO, Vec2(0, 40), Vec2(40, 80)},
    };
    // Children line up from the left along the top, at y 100 - 20 = 80. With margins (5, 6, 0, 0),
    // first sits at (5, 74), and its left margin shifts second to x 45. Bottom gravity with anchor
    // (0, 0.5) gives y 10, and the top margin is still subtracted, giving -3 in the next case.
    // Centre gives (100 - 20) / 2 = 40.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* l = layout(Layout::Type::HORIZONTAL, Size(200, 100));
        Widget* first = child(l, Size(40, 20), c.anchor);
        Widget* second = child(l, Size(40, 20));
        linear(first)->setGravity(c.gravity);
        linear(first)->setMargin(c.margin);
        l->doLayout();
        expectAt(first, c.first.x, c.first.y);
        expectAt(second, c.second.x, c.second.y);
    }
}

TEST_F(LayoutManagerTest, LinearManagersSkipChildrenWithoutALinearParameter)
{
    Layout* l = layout(Layout::Type::VERTICAL, Size(100, 100));
    Widget* first = child(l, Size(40, 20));
    Widget* other = child(l, Size(40, 20));
    Widget* third = child(l, Size(40, 20));
    other->setPosition(Vec2(7, 7));
    other->setLayoutParameter(RelativeLayoutParameter::create());
    // The child with a relative parameter keeps its hand-set (7, 7) and takes no place in the
    // stack, so third moves up to 60.
    l->doLayout();
    expectAt(first, 0, 80);
    expectAt(other, 7, 7);
    expectAt(third, 0, 60);
}

TEST_F(LayoutManagerTest, RelativePlacesInsideTheParentByAlignment)
{
    struct Case
    {
        Align align;
        Vec2 at; // a 20 x 10 child with anchor (0.5, 0.5) and margin (1, 2, 3, 4) in 100 x 50
    };
    const Case cases[] = {
        {Align::NONE, Vec2(11, 43)},
        {Align::PARENT_TOP_LEFT, Vec2(11, 43)},
        {Align::PARENT_TOP_CENTER_HORIZONTAL, Vec2(50, 43)},
        {Align::PARENT_TOP_RIGHT, Vec2(87, 43)},
        {Align::PARENT_LEFT_CENTER_VERTICAL, Vec2(11, 25)},
        {Align::CENTER_IN_PARENT, Vec2(50, 25)},
        {Align::PARENT_RIGHT_CENTER_VERTICAL, Vec2(87, 25)},
        {Align::PARENT_LEFT_BOTTOM, Vec2(11, 9)},
        {Align::PARENT_BOTTOM_CENTER_HORIZONTAL, Vec2(50, 9)},
        {Align::PARENT_RIGHT_BOTTOM, Vec2(87, 9)},
        {static_cast<Align>(22), Vec2(0, 0)},
    };
    // In the 100 x 50 layout, top-left gives x 1 + 10 = 11 and y 50 - 2 - 5 = 43. Right gives 100
    // - 3 - 10 = 87, and bottom gives 4 + 5 = 9. A centred axis ignores the margins on it. The
    // alignment value the cases do not name leaves the child at (0, 0).
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Layout* l = layout(Layout::Type::RELATIVE, Size(100, 50));
        Widget* w = child(l, Size(20, 10), Vec2(0.5f, 0.5f));
        relative(w, c.align, "w")->setMargin(Margin(1, 2, 3, 4));
        l->doLayout();
        expectAt(w, c.at.x, c.at.y);
    }
}

TEST_F(LayoutManagerTest, RelativePlacesAgainstASiblingInAnyOrder)
{
    struct Case
    {
        Align align;
        Vec2 at; // a 20 x 10 child, anchor (0, 0), margin (1, 2, 3, 4), against a 40 x 30 sibling at (100, 100)
    };
    const Case cases[] = {
        {Align::LOCATION_ABOVE_LEFTALIGN, Vec2(101, 134)},   {Align::LOCATION_ABOVE_CENTER, Vec2(110, 134)},
        {Align::LOCATION_ABOVE_RIGHTALIGN, Vec2(117, 134)},  {Align::LOCATION_LEFT_OF_TOPALIGN, Vec2(77, 118)},
        {Align::LOCATION_LEFT_OF_CENTER, Vec2(77, 110)},     {Align::LOCATION_LEFT_OF_BOTTOMALIGN, Vec2(77, 104)},
        {Align::LOCATION_RIGHT_OF_TOPALIGN, Vec2(141, 118)}, {Align::LOCATION_RIGHT_OF_CENTER, Vec2(141, 110)},
        {Align::LOCATION_RIGHT_OF_BOTTOMALIGN, Vec2(141, 104)}, {Align::LOCATION_BELOW_LEFTALIGN, Vec2(101, 88)},
        {Align::LOCATION_BELOW_CENTER, Vec2(110, 88)},       {Align::LOCATION_BELOW_RIGHTALIGN, Vec2(117, 88)},
    };
    for (const Case& c : cases) {
        // The sibling is added before w in one run and after it in the other, so the placement
        // must not depend on child order.
        for (bool siblingFirst : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.align)) + (siblingFirst ? " sibling first" : " sibling last"));
            Layout* l = layout(Layout::Type::RELATIVE, Size(300, 300));
            Widget* sibling = nullptr;
            if (siblingFirst)
                sibling = child(l, Size(40, 30));
            Widget* w = child(l, Size(20, 10));
            if (!siblingFirst)
                sibling = child(l, Size(40, 30));
            // The sibling's own margin plays no part.
            RelativeLayoutParameter* s = relative(sibling, Align::PARENT_LEFT_BOTTOM, "s");
            // The 100 left and 100 bottom margins put the sibling at (100, 100), so it spans 100
            // to 140 across and 100 to 130 up.
            s->setMargin(Margin(100, 0, 0, 100));
            relative(w, c.align, "w", "s")->setMargin(Margin(1, 2, 3, 4));
            l->doLayout();
            expectAt(sibling, 100, 100);
            // Above the sibling, y is 130 plus w's bottom margin 4, which is 134. Left of it, x is
            // 100 - 20 - 3 = 77, and right of it, x is 140 + 1 = 141. Below it, y is 100 - 10 - 2
            // = 88. The centred forms put w's centre on the sibling's centre, for example 120 - 10
            // = 110.
            expectAt(w, c.at.x, c.at.y);
        }
    }
}

TEST_F(LayoutManagerTest, RelativeLeavesUnresolvableWidgetsAndUsesMarginsForMissingSiblings)
{
    Layout* l = layout(Layout::Type::RELATIVE, Size(300, 300));
    Widget* a = child(l, Size(20, 20));
    Widget* b = child(l, Size(20, 20));
    Widget* self = child(l, Size(20, 20));
    Widget* lost = child(l, Size(20, 20));
    Widget* chained = child(l, Size(20, 20));
    a->setPosition(Vec2(5, 5));
    b->setPosition(Vec2(6, 6));
    self->setPosition(Vec2(7, 7));
    relative(a, Align::LOCATION_ABOVE_LEFTALIGN, "a", "b");
    relative(b, Align::LOCATION_ABOVE_LEFTALIGN, "b", "a");
    relative(self, Align::LOCATION_BELOW_CENTER, "self", "self");
    relative(lost, Align::LOCATION_ABOVE_LEFTALIGN, "lost", "nobody")->setMargin(Margin(3, 0, 0, 4));
    // Depends on a widget that can never be placed: never placed either.
    chained->setPosition(Vec2(8, 8));
    relative(chained, Align::LOCATION_RIGHT_OF_TOPALIGN, "chained", "a");
    // a and b point at each other and self points at itself, so none of them is moved. lost names
    // a sibling that does not exist and gets its margins alone, left 3 and bottom 4.
    l->doLayout();
    expectAt(a, 5, 5);
    expectAt(b, 6, 6);
    expectAt(self, 7, 7);
    expectAt(lost, 3, 4);
    expectAt(chained, 8, 8);
}

TEST_F(LayoutManagerTest, ArrangesOnlyAfterAChange)
{
    Layout* l = layout(Layout::Type::VERTICAL, Size(100, 100));
    Widget* w = child(l, Size(40, 20));
    // A freshly filled layout arranges on its first doLayout.
    l->doLayout();
    expectAt(w, 0, 80);
    w->setPosition(Vec2(1, 1));
    // Without a new request, doLayout leaves the hand-set position as it is.
    l->doLayout();
    expectAt(w, 1, 1);
    // requestDoLayout marks the layout changed, so the next doLayout moves w back to the top.
    l->requestDoLayout();
    l->doLayout();
    expectAt(w, 0, 80);
    // Absolute: no manager, nothing moves.
    l->setLayoutType(Layout::Type::ABSOLUTE);
    w->setPosition(Vec2(2, 2));
    l->doLayout();
    expectAt(w, 2, 2);
}
