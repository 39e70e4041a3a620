// The focus search inside a layout: steps between the children of a linear layout, leaving
// for the enclosing layout or wrapping at the ends, and the choice of the child that takes the
// focus when it comes into a layout.
#include "ui/Layout.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace kaze::ui {

namespace {

// A dynamic_cast test, so any subclass of Layout counts as a layout.
bool isLayout(const Widget* widget)
{
    return dynamic_cast<const Layout*>(widget) != nullptr;
}

// Distances are compared as whole points: truncated, saturating at the ends of int.
float truncatedDistance(float distance)
{
    // NaN compares as 0. Finite values truncate toward zero, so 12.9 becomes 12 and -3.7 becomes
    // -3. Values past the int range clamp to INT_MAX or INT_MIN instead of overflowing the cast.
    if (std::isnan(distance))
        return 0.0f;
    if (distance >= static_cast<float>(INT_MAX))
        return static_cast<float>(INT_MAX);
    if (distance <= static_cast<float>(INT_MIN))
        return static_cast<float>(INT_MIN);
    return static_cast<float>(static_cast<int>(distance));
}

} // namespace

// Works in two modes. When a caller has set _focusPassing, or this layout itself holds the focus,
// focus is arriving here: it goes into a child if _passFocusToChild is set, and otherwise up to
// the parent layout. In any other case current is a child being left, and the search steps along
// this layout's axis or hands off through leaveRule.
Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    if (_focusPassing || isFocused()) {
        auto* parent = dynamic_cast<Layout*>(_parent);
        // Cleared before any recursion, so a later search that reaches this layout with a child as
        // current takes the stepping branch.
        _focusPassing = false;
        if (_passFocusToChild) {
            Widget* w = passFocusIntoChildren(direction, current);
            if (!w)
                return nullptr;
            // A layout coming back from passFocusIntoChildren means no focus-enabled widget was
            // found inside, as when a layout with no focus-enabled child returns itself. The
            // search then continues from the parent, with this layout as the one being left.
            if (isLayout(w) && parent) {
                parent->_focusPassing = true;
                return parent->findNextFocusedWidget(direction, this);
            }
            return w;
        }
        if (parent) {
            parent->_focusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        // With no enclosing layout to pass to, the layout keeps the focus.
        return this;
    }
    if (!current)
        return nullptr;
    // A current that neither holds the focus nor is a layout is returned unchanged.
    if (!current->isFocused() && !isLayout(current))
        return current;

    const Type type = getLayoutType();
    const bool vertical = type == Type::VERTICAL;
    // Only vertical and horizontal layouts step between children; any other type leaves current
    // where it is.
    if (!vertical && type != Type::HORIZONTAL)
        return current;
    const FocusDirection back = vertical ? FocusDirection::UP : FocusDirection::LEFT;
    const FocusDirection forth = vertical ? FocusDirection::DOWN : FocusDirection::RIGHT;
    // Along the stacking axis the search steps among siblings. Across it, for example LEFT in a
    // vertical layout, the search goes to leaveRule.
    if (direction == back)
        return previousFocusedWidget(direction, current);
    if (direction == forth)
        return nextFocusedWidget(direction, current);
    return leaveRule(direction, current);
}

Widget* Layout::leaveRule(FocusDirection direction, Widget* current)
{
    // Focus stays put when this layout touches the far edge of every enclosing linear layout in
    // that direction and no ancestor of current loops on that axis. Otherwise the generic widget
    // search runs from this layout.
    if (isAtContainerEdge(this, direction) && !hasLoopingAncestor(current, direction))
        return current;
    return Widget::findNextFocusedWidget(direction, this);
}

Widget* Layout::focusOrEnter(FocusDirection direction, Widget* current, Widget* w)
{
    // A layout is entered rather than focused: the flag makes its findNextFocusedWidget pick one
    // of its children. A plain widget gets the focus event from current and is returned.
    if (auto* layout = dynamic_cast<Layout*>(w)) {
        layout->_focusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, w);
    return w;
}

Widget* Layout::nextFocusedWidget(FocusDirection direction, Widget* current)
{
    return stepPastOrTo(direction, current, true);
}

Widget* Layout::previousFocusedWidget(FocusDirection direction, Widget* current)
{
    return stepPastOrTo(direction, current, false);
}

Widget* Layout::stepPastOrTo(FocusDirection direction, Widget* current, bool forward)
{
    const ptrdiff_t count = _children.size();
    // Children that are not widgets can send the walk back and forth; each child is reached at
    // most twice by a walk that gets anywhere.
    for (ptrdiff_t steps = 0; steps <= 2 * count + 1; ++steps) {
        // The index is recomputed on each step because current moves onto skipped children. A null
        // current gives -1, so a forward walk starts at child 0 and a backward one is at once past
        // the start.
        const ptrdiff_t index = current ? _children.getIndex(current) : -1;
        // Example with three children: forward from index 2 is past the end (3 >= 3), and backward
        // from index 0 is past the start.
        const bool pastTheEnd = forward ? index + 1 >= count : index <= 0;
        Widget* w = nullptr;
        if (!pastTheEnd) {
            // getWidgetChildFrom skips non-widget children and wraps round, so the widget found
            // may lie behind the step direction.
            w = getWidgetChildFrom(forward ? index + 1 : index - 1);
        } else if (_loopFocus) {
            // With nothing in the layout able to take focus, wrapping would only spin. A layout
            // current is kept; otherwise the globally focused widget stays.
            if (!hasFocusEnabledChild())
                return isLayout(current) ? current : s_focusedWidget;
            w = getWidgetChildFrom(forward ? 0 : count - 1);
        } else {
            // The same edge rule as leaveRule, but tested from current, with this layout's
            // ancestors checked for looping.
            if (isAtContainerEdge(current, direction) && !hasLoopingAncestor(this, direction))
                return isLayout(current) ? current : s_focusedWidget;
            return Widget::findNextFocusedWidget(direction, this);
        }
        if (!w)
            return current;
        if (w->isFocusEnabled())
            return focusOrEnter(direction, current, w);
        // A child that cannot take focus becomes the new position, and the walk steps on from it.
        current = w;
    }
    // Reached only once the step bound runs out; the last child visited is returned.
    return current;
}

Widget* Layout::passFocusIntoChildren(FocusDirection direction, Widget* current)
{
    // Returning the layout itself tells findNextFocusedWidget that nothing inside can take focus.
    if (!hasFocusEnabledChild())
        return this;
    // Distances are measured from the widget that globally holds the focus, not from current.
    Widget* base = s_focusedWidget;
    chooseChildSearch(direction, base);
    // chooseChildSearch has just installed the callback unless base was null. With no callback at
    // all, child 0 is the starting point.
    const int index = onPassFocusToChild ? onPassFocusToChild(direction, base) : 0;
    // The index is only a starting point: the first widget child at or after it is taken, wrapping
    // round.
    Widget* w = getWidgetChildFrom(index);
    // A nested layout is entered in turn, so the focus lands on a leaf widget, or a layout comes
    // back that could not take it.
    if (auto* layout = dynamic_cast<Layout*>(w)) {
        layout->_focusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, w);
    return w;
}

void Layout::chooseChildSearch(FocusDirection direction, Widget* base)
{
    if (!base)
        return;
    // The layout's first leaf, found depth-first, stands for the layout's position.
    const Widget* leaf = firstLeafWidget();
    // With no leaf to measure from, the nearest child takes the focus.
    bool farthest = false;
    if (leaf) {
        const Vec2 p = getWorldCenter(base);
        const Vec2 q = getWorldCenter(const_cast<Widget*>(leaf));
        switch (direction) {
        // Example: focus at x 100 moving LEFT into a layout whose first leaf is at x 300 picks the
        // farthest child; with the leaf at x 50 it picks the nearest.
        case FocusDirection::LEFT: farthest = p.x <= q.x; break;
        case FocusDirection::RIGHT: farthest = p.x > q.x; break;
        case FocusDirection::UP: farthest = q.y <= p.y; break;
        case FocusDirection::DOWN: farthest = p.y <= q.y; break;
        }
    }
    // The callback is replaced on each call, so any chooser set before is overwritten whenever a
    // focused widget exists.
    if (farthest)
        onPassFocusToChild = [this](FocusDirection d, Widget* b) { return farthestChildIndex(d, b); };
    else
        onPassFocusToChild = [this](FocusDirection d, Widget* b) { return nearestChildIndex(d, b); };
}

int Layout::nearestChildIndex(FocusDirection, Widget* base)
{
    return childIndexByDistance(base, true);
}

int Layout::farthestChildIndex(FocusDirection, Widget* base)
{
    return childIndexByDistance(base, false);
}

int Layout::childIndexByDistance(Widget* base, bool nearest)
{
    // Without a distinct starting widget, the first focus-enabled child is chosen.
    if (!base || base == this)
        return firstFocusEnabledChildIndex();
    float best = nearest ? FLT_MAX : -FLT_MAX;
    int found = 0;
    const Vec2 from = getWorldCenter(base);
    for (ptrdiff_t i = 0; i < _children.size(); ++i) {
        auto* w = dynamic_cast<Widget*>(_children.at(i));
        if (!w || !w->isFocusEnabled())
            continue;
        auto* layout = dynamic_cast<Layout*>(w);
        // A nested layout is scored by its nearest or farthest descendant, truncated. A plain
        // child is scored by the untruncated distance between centers.
        const float distance = layout ? layout->distanceTo(base, nearest) : (getWorldCenter(w) - from).length();
        // Strictly better: of two as near (or far), the earlier child.
        if (nearest ? distance < best : distance > best) {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    // Returns 0 when no child is focus-enabled. Example: nearest over distances 40.5, 30 and 30
    // gives index 1.
    return found;
}

int Layout::firstFocusEnabledChildIndex() const
{
    for (ptrdiff_t i = 0; i < _children.size(); ++i) {
        auto* w = dynamic_cast<Widget*>(_children.at(i));
        if (w && w->isFocusEnabled())
            return static_cast<int>(i);
    }
    // Also 0 when no child qualifies, the same result as a first child that does.
    return 0;
}

float Layout::nearestDistanceTo(Widget* base) const
{
    return distanceTo(base, true);
}

float Layout::farthestDistanceTo(Widget* base) const
{
    return distanceTo(base, false);
}

// Recurses through nested layouts whatever their own focus state, counting only focus-enabled leaf
// widgets. With no such leaf the starting FLT_MAX or -FLT_MAX comes back. Inside an enclosing
// layout, a nested layout's FLT_MAX is clamped to INT_MAX by truncation.
float Layout::distanceTo(Widget* base, bool nearest) const
{
    float best = nearest ? FLT_MAX : -FLT_MAX;
    auto take = [&](float distance) {
        const float whole = truncatedDistance(distance);
        best = nearest ? std::min(best, whole) : std::max(best, whole);
    };
    const Vec2 from = getWorldCenter(base);
    for (Node* child : _children) {
        if (auto* layout = dynamic_cast<Layout*>(child))
            take(layout->distanceTo(base, nearest));
        else if (auto* w = dynamic_cast<Widget*>(child); w && w->isFocusEnabled())
            take((getWorldCenter(w) - from).length());
    }
    return best;
}

Vec2 Layout::getWorldCenter(Widget* widget)
{
    const auto* layout = dynamic_cast<const Layout*>(widget);
    // A layout's own content size is ignored in favour of the estimate built from its children.
    // The center is the middle of that size, measured from the widget's local origin and converted
    // to world space.
    const Size size = layout ? layout->getAccumulatedChildrenSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}

// Adds each widget's content size plus half its horizontal and vertical margins, and adds nested
// layouts' estimates whole.
Size Layout::getAccumulatedChildrenSize() const
{
    Size size;
    int widgets = 0;
    for (Node* child : _children) {
        if (const auto* layout = dynamic_cast<const Layout*>(child)) {
            const Size inner = layout->getAccumulatedChildrenSize();
            size.width += inner.width;
            size.height += inner.height;
        } else if (const auto* w = dynamic_cast<const Widget*>(child)) {
            ++widgets;
            const LayoutParameter* parameter = w->getLayoutParameter();
            const Margin margin = parameter ? parameter->getMargin() : Margin::ZERO;
            size.width += w->getContentSize().width + (margin.left + margin.right) * 0.5f;
            size.height += w->getContentSize().height + (margin.top + margin.bottom) * 0.5f;
        }
    }
    // Across the stacking direction the children overlap: one child's share. Without a widget
    // of its own the sum stands.
    const Type type = getLayoutType();
    // Example: a vertical layout with widgets 100 and 60 wide sums to 160 and keeps 160 - 80 = 80,
    // the mean width. Nested layouts' widths are in the sum but not in the count.
    if (widgets > 0 && type == Type::VERTICAL)
        size.width -= size.width / static_cast<float>(widgets) * static_cast<float>(widgets - 1);
    else if (widgets > 0 && type == Type::HORIZONTAL)
        size.height -= size.height / static_cast<float>(widgets) * static_cast<float>(widgets - 1);
    return size;
}

// Returns the first widget child at the index or after it, else the first one before it, so the
// search wraps once. A negative index starts at 0, and an index past the end searches all children
// from 0. Example: children [node, widget, node] with index 2 find the widget at 1.
Widget* Layout::getWidgetChildFrom(ptrdiff_t index) const
{
    const ptrdiff_t count = _children.size();
    for (ptrdiff_t i = std::max<ptrdiff_t>(index, 0); i < count; ++i) {
        if (auto* w = dynamic_cast<Widget*>(_children.at(i)))
            return w;
    }
    for (ptrdiff_t i = 0; i < std::min(index, count); ++i) {
        if (auto* w = dynamic_cast<Widget*>(_children.at(i)))
            return w;
    }
    return nullptr;
}

Widget* Layout::firstLeafWidget() const
{
    for (Node* child : _children) {
        // Nested layouts are searched depth-first and are never leaves themselves; an empty one is
        // passed over.
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (Widget* leaf = layout->firstLeafWidget())
                return leaf;
        } else if (auto* w = dynamic_cast<Widget*>(child)) {
            return w;
        }
    }
    return nullptr;
}

bool Layout::hasFocusEnabledChild() const
{
    // Checks direct children only; a nested layout counts if it is itself focus-enabled.
    for (Node* child : _children) {
        auto* w = dynamic_cast<Widget*>(child);
        if (w && w->isFocusEnabled())
            return true;
    }
    return false;
}

// True when each enclosing linear layout has the widget, or the layout holding it, as its first
// child going back or its last going forward; across the axis the test passes up unchanged.
// Reaching a parent that isn't a layout ends with true, and a layout of any other type ends with
// false.
bool Layout::isAtContainerEdge(Widget* widget, FocusDirection direction)
{
    auto* parent = widget ? dynamic_cast<Layout*>(widget->getParent()) : nullptr;
    if (!parent)
        return true;
    // Indices count all children, widgets or not.
    const ptrdiff_t index = parent->_children.getIndex(widget);
    const ptrdiff_t last = parent->_children.size() - 1;
    const Type type = parent->getLayoutType();
    if (type != Type::VERTICAL && type != Type::HORIZONTAL)
        return false;
    const bool vertical = type == Type::VERTICAL;
    const FocusDirection back = vertical ? FocusDirection::UP : FocusDirection::LEFT;
    const FocusDirection forth = vertical ? FocusDirection::DOWN : FocusDirection::RIGHT;
    if (direction == back)
        return index == 0 && isAtContainerEdge(parent, direction);
    if (direction == forth)
        return index == last && isAtContainerEdge(parent, direction);
    return isAtContainerEdge(parent, direction);
}

// Walks up from the widget's parent and ends with false at the first non-layout node. A looping
// vertical layout answers UP and DOWN, and a looping horizontal one answers LEFT and RIGHT. A
// looping layout on the other axis is passed over, and a looping one of another type ends the walk
// with false.
bool Layout::hasLoopingAncestor(Widget* widget, FocusDirection direction)
{
    const bool upOrDown = direction == FocusDirection::UP || direction == FocusDirection::DOWN;
    for (Node* node = widget ? widget->getParent() : nullptr; node; node = node->getParent()) {
        auto* layout = dynamic_cast<Layout*>(node);
        if (!layout)
            return false;
        if (!layout->isLoopFocus())
            continue;
        const Type type = layout->getLayoutType();
        if (type == Type::VERTICAL) {
            if (upOrDown)
                return true;
        } else if (type == Type::HORIZONTAL) {
            if (!upOrDown)
                return true;
        } else {
            return false;
        }
    }
    return false;
}

} // namespace kaze::ui
