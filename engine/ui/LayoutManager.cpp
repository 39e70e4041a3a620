/*
 * Computes positions for a container's children from their layout parameters. The two linear
 * managers walk the container's elements once, in order, placing each widget that has a linear
 * parameter from a running edge; the previous widget's boundary and margin advance that edge. The
 * relative manager collects the widgets that have a relative parameter, then runs as many passes
 * as it collected, each pass placing every widget whose named sibling is already placed. Each
 * alignment maps through a table to a horizontal and a vertical rule, and the margin is applied
 * afterwards on the side the widget is placed from. The relative manager's list, count and current
 * widget return to empty after each arrangement.
 */
#include "ui/LayoutManager.h"
#include "ui/internal/Autoreleased.h"

#include "ui/LayoutParameter.h"

namespace kaze::ui {

namespace {

using Gravity = LinearLayoutParameter::Gravity;

// Calls place(widget, parameter) for each element that is a widget whose current layout
// parameter is a linear one, in order.
template <class Place>
void forEachLinear(LayoutProtocol* layout, Place place)
{
    // Elements that are not widgets, or whose parameter is of another kind, are skipped and leave
    // the running edge unchanged.
    for (Node* node : layout->getLayoutElements()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (!widget)
            continue;
        if (auto* parameter = dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter()))
            place(widget, parameter);
    }
}

// Where a relative alignment puts a widget across and along, and so which margin it takes.
enum class Across { PARENT_LEFT, PARENT_CENTER, PARENT_RIGHT, ALIGN_LEFT, ALIGN_CENTER, ALIGN_RIGHT, LEFT_OF, RIGHT_OF };
enum class Along { PARENT_TOP, PARENT_MIDDLE, PARENT_BOTTOM, ABOVE, ALIGN_TOP, ALIGN_MIDDLE, ALIGN_BOTTOM, BELOW };

// Holds one alignment's rule for each axis. kPlacements is indexed by the alignment's integer
// value, and 0 is given the same rule as 1.
struct Placement
{
    Across across;
    Along along;
};

// By alignment, 0 to 21.
constexpr Placement kPlacements[] = {
    {Across::PARENT_LEFT, Along::PARENT_TOP},      {Across::PARENT_LEFT, Along::PARENT_TOP},
    {Across::PARENT_CENTER, Along::PARENT_TOP},    {Across::PARENT_RIGHT, Along::PARENT_TOP},
    {Across::PARENT_LEFT, Along::PARENT_MIDDLE},   {Across::PARENT_CENTER, Along::PARENT_MIDDLE},
    {Across::PARENT_RIGHT, Along::PARENT_MIDDLE},  {Across::PARENT_LEFT, Along::PARENT_BOTTOM},
    {Across::PARENT_CENTER, Along::PARENT_BOTTOM}, {Across::PARENT_RIGHT, Along::PARENT_BOTTOM},
    {Across::ALIGN_LEFT, Along::ABOVE},            {Across::ALIGN_CENTER, Along::ABOVE},
    {Across::ALIGN_RIGHT, Along::ABOVE},           {Across::LEFT_OF, Along::ALIGN_TOP},
    {Across::LEFT_OF, Along::ALIGN_MIDDLE},        {Across::LEFT_OF, Along::ALIGN_BOTTOM},
    {Across::RIGHT_OF, Along::ALIGN_TOP},          {Across::RIGHT_OF, Along::ALIGN_MIDDLE},
    {Across::RIGHT_OF, Along::ALIGN_BOTTOM},       {Across::ALIGN_LEFT, Along::BELOW},
    {Across::ALIGN_CENTER, Along::BELOW},          {Across::ALIGN_RIGHT, Along::BELOW},
};
// Alignments from this value up are placed against a sibling, and that sibling must be placed
// first.
constexpr int kSiblingAlignments = 10;
// The table has 22 entries, so any alignment value from 22 up, or below 0, is out of range.
constexpr int kAlignments = static_cast<int>(sizeof(kPlacements) / sizeof(kPlacements[0]));

} // namespace

// ---- Linear -------------------------------------------------------------------------------

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create()
{
    return autoreleased(new LinearVerticalLayoutManager());
}

// Example for a container 200 wide and a child 50 wide with anchor x 0.5: gravity NONE puts x at
// 25, RIGHT at 175 and CENTER_HORIZONTAL at 100, each before the left margin is added. Gravities
// meant for the other axis fall to the left edge.
void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size size = layout->getLayoutContentSize();
    // The running top edge starts at the container's top, so the first child hangs from it.
    float top = size.height;
    forEachLinear(layout, [&](Widget* child, LinearLayoutParameter* parameter) {
        const Vec2& ap = child->getAnchorPoint();
        const Size& cs = child->getContentSize();
        float x = ap.x * cs.width;
        if (parameter->getGravity() == Gravity::RIGHT)
            x = size.width - (1.0f - ap.x) * cs.width;
        else if (parameter->getGravity() == Gravity::CENTER_HORIZONTAL)
            x = size.width / 2.0f - cs.width * (0.5f - ap.x);
        float y = top - (1.0f - ap.y) * cs.height;
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // The next child's top margin is measured from below this child's bottom margin.
        top = child->getBottomBoundary() - margin.bottom;
    });
}

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create()
{
    return autoreleased(new LinearHorizontalLayoutManager());
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size size = layout->getLayoutContentSize();
    float left = 0.0f;
    forEachLinear(layout, [&](Widget* child, LinearLayoutParameter* parameter) {
        const Vec2& ap = child->getAnchorPoint();
        const Size& cs = child->getContentSize();
        float x = left + ap.x * cs.width;
        // y defaults to the top edge. BOTTOM puts the anchor ap.y times the height above 0, and
        // CENTER_VERTICAL centres it. The top margin is subtracted whatever the gravity.
        float y = size.height - (1.0f - ap.y) * cs.height;
        if (parameter->getGravity() == Gravity::BOTTOM)
            y = ap.y * cs.height;
        else if (parameter->getGravity() == Gravity::CENTER_VERTICAL)
            y = size.height / 2.0f - cs.height * (0.5f - ap.y);
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // The next child starts right of this child's right margin, with its own left margin
        // added.
        left = child->getRightBoundary() + margin.right;
    });
}

// ---- Relative -----------------------------------------------------------------------------

RelativeLayoutManager* RelativeLayoutManager::create()
{
    return autoreleased(new RelativeLayoutManager());
}

static RelativeLayoutParameter* relativeParameterOf(const Widget* widget)
{
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

// Appends to any widgets already listed and adds to the count, so the list starts empty only
// because doLayout clears it.
void RelativeLayoutManager::collectWidgets(LayoutProtocol* layout)
{
    for (Node* node : layout->getLayoutElements()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (!widget)
            continue;
        if (RelativeLayoutParameter* parameter = relativeParameterOf(widget)) {
            _widgetChildren.pushBack(widget);
            parameter->_put = false;
            ++_unlayoutChildCount;
        }
    }
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout)
{
    collectWidgets(layout);
    // While a chain of siblings remains resolvable, each pass places at least one more widget.
    // Example: A is placed against B, with order [A, B]; pass one skips A and places B, and pass
    // two places A.
    while (_unlayoutChildCount > 0) {
        for (Widget* child : _widgetChildren) {
            _widget = child;
            RelativeLayoutParameter* parameter = relativeParameterOf(child);
            // placeByAlign also returns true for an out-of-range alignment or a missing sibling,
            // so such a widget is positioned too.
            if (parameter->_put || !placeByAlign(layout))
                continue;
            applyMargin();
            child->setPosition(Vec2(_finalPositionX, _finalPositionY));
            parameter->_put = true;
        }
        // Counts passes, not placed widgets.
        --_unlayoutChildCount;
    }
    _widgetChildren.clear();
    _widget = nullptr;
}

Widget* RelativeLayoutManager::findRelativeWidget()
{
    // An empty name means no sibling, and _relativeWidgetLP is then left as it was.
    const std::string& name = relativeParameterOf(_widget)->getRelativeToWidgetName();
    if (name.empty())
        return nullptr;
    for (Widget* sibling : _widgetChildren) {
        RelativeLayoutParameter* parameter = relativeParameterOf(sibling);
        // The first listed match wins, and it can be the widget itself.
        if (parameter->getRelativeName() == name) {
            _relativeWidgetLP = parameter;
            return sibling;
        }
    }
    return nullptr;
}

bool RelativeLayoutManager::placeByAlign(LayoutProtocol* layout)
{
    // Reset first, so an out-of-range alignment leaves the widget at the container's origin.
    _finalPositionX = 0.0f;
    _finalPositionY = 0.0f;
    const int align = static_cast<int>(relativeParameterOf(_widget)->getAlign());
    Widget* sibling = findRelativeWidget();
    if (align < 0 || align >= kAlignments)
        return true;
    if (align >= kSiblingAlignments) {
        // A sibling alignment whose named sibling isn't found keeps the zero position, to which
        // applyMargin then adds the margin.
        if (!sibling)
            return true;
        // _relativeWidgetLP was set for this sibling by findRelativeWidget just above.
        if (!_relativeWidgetLP->_put)
            return false;
    }

    const Size parent = layout->getLayoutContentSize();
    const Vec2& ap = _widget->getAnchorPoint();
    const float w = _widget->getContentSize().width;
    const float h = _widget->getContentSize().height;
    // The sibling's edges and size; only read for the sibling alignments.
    const float l = sibling ? sibling->getLeftBoundary() : 0.0f;
    const float b = sibling ? sibling->getBottomBoundary() : 0.0f;
    const float r = sibling ? sibling->getRightBoundary() : 0.0f;
    const float t = sibling ? sibling->getTopBoundary() : 0.0f;
    const Size rs = sibling ? sibling->getContentSize() : Size::ZERO;

    const Placement placement = kPlacements[align];
    switch (placement.across) {
    case Across::PARENT_LEFT: _finalPositionX = ap.x * w; break;
    // Example: parent 200 wide and widget 50 wide with anchor 0.25 give 100 - 50 * 0.25 = 87.5,
    // which puts the widget's left edge at 75 and its center at 100.
    case Across::PARENT_CENTER: _finalPositionX = parent.width / 2.0f - w * (0.5f - ap.x); break;
    case Across::PARENT_RIGHT: _finalPositionX = parent.width - (1.0f - ap.x) * w; break;
    case Across::ALIGN_LEFT: _finalPositionX = l + ap.x * w; break;
    // Example: sibling left edge 100 and width 80, widget width 20 with anchor 0.5: 100 + 40 + 10
    // - 10 = 140, the sibling's center.
    case Across::ALIGN_CENTER: _finalPositionX = l + rs.width / 2.0f + ap.x * w - w / 2.0f; break;
    case Across::ALIGN_RIGHT: _finalPositionX = r - (1.0f - ap.x) * w; break;
    case Across::LEFT_OF: _finalPositionX = l - (1.0f - ap.x) * w; break;
    case Across::RIGHT_OF: _finalPositionX = r + ap.x * w; break;
    }
    switch (placement.along) {
    case Along::PARENT_TOP: _finalPositionY = parent.height - (1.0f - ap.y) * h; break;
    case Along::PARENT_MIDDLE: _finalPositionY = parent.height / 2.0f - h * (0.5f - ap.y); break;
    case Along::PARENT_BOTTOM: _finalPositionY = ap.y * h; break;
    case Along::ABOVE: _finalPositionY = t + ap.y * h; break;
    case Along::ALIGN_TOP: _finalPositionY = t - (1.0f - ap.y) * h; break;
    case Along::ALIGN_MIDDLE: _finalPositionY = b + rs.height / 2.0f + ap.y * h - h / 2.0f; break;
    case Along::ALIGN_BOTTOM: _finalPositionY = b + ap.y * h; break;
    case Along::BELOW: _finalPositionY = b - (1.0f - ap.y) * h; break;
    }
    return true;
}

void RelativeLayoutManager::applyMargin()
{
    const int align = static_cast<int>(relativeParameterOf(_widget)->getAlign());
    // The same range check as placeByAlign, so an out-of-range alignment gets no margin.
    if (align < 0 || align >= kAlignments)
        return;
    const Margin& margin = relativeParameterOf(_widget)->getMargin();
    // Only the widget's own margin, on the side it is placed from.
    switch (kPlacements[align].across) {
    case Across::PARENT_LEFT:
    case Across::ALIGN_LEFT:
    case Across::RIGHT_OF: _finalPositionX += margin.left; break;
    case Across::PARENT_RIGHT:
    case Across::ALIGN_RIGHT:
    case Across::LEFT_OF: _finalPositionX -= margin.right; break;
    case Across::PARENT_CENTER:
    case Across::ALIGN_CENTER: break;
    }
    switch (kPlacements[align].along) {
    case Along::PARENT_TOP:
    case Along::ALIGN_TOP:
    case Along::BELOW: _finalPositionY -= margin.top; break;
    case Along::PARENT_BOTTOM:
    case Along::ABOVE:
    case Along::ALIGN_BOTTOM: _finalPositionY += margin.bottom; break;
    case Along::PARENT_MIDDLE:
    case Along::ALIGN_MIDDLE: break;
    }
}

} // namespace kaze::ui
