/*
 * Keeps the list's widget children, in order, in _items by overriding every child add and remove.
 * Setters that change spacing, gravity, items or size only raise _refreshViewDirty. doLayout then
 * runs refreshView once, after the base layout. refreshView gives each item a z-order equal to its
 * index, reapplies its margin and gravity, and sizes the inner container to the items. Touches
 * report the touched item through a target-selector pair first and a std::function second. Cloning
 * copies the settings and clones each item.
 */
#include "ui/ListView.h"

#include "base/ObjectFactory.h"
#include "ui/internal/RetainScope.h"

namespace kaze::ui {

namespace {

Ref* createListView()
{
    return ListView::create();
}

// A namespace-scope constant, so it is constructed during static initialisation of this
// translation unit.
const ObjectFactory::TypeEntry g_listViewEntry("ListView", &createListView);

} // namespace

ListView* ListView::create()
{
    auto* view = new ListView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    // The view was never autoreleased on this path, so it is deleted directly.
    delete view;
    return nullptr;
}

ListView::ListView()
{
    setTouchEnabled(true);
}

ListView::~ListView()
{
    // Balances the retain taken by setItemModel.
    safeRelease(_model);
}

bool ListView::init()
{
    if (!ScrollView::init())
        return false;
    setLayoutType(Type::VERTICAL);
    return true;
}

std::string ListView::getDescription() const
{
    return "ListView";
}

void ListView::setItemModel(Widget* model)
{
    if (model)
        safeAssign(_model, model);
}

void ListView::pushBackCustomItem(Widget* item)
{
    // Runs before addChild, so the item is not in _items yet and is never taken as first here. On
    // an empty list it first gets the non-zero margin. The refresh that follows recomputes it as
    // first, with a zero margin.
    remedyLayoutParameter(item);
    addChild(item);
    _refreshViewDirty = true;
}

void ListView::setGravity(Gravity gravity)
{
    // Unchanged values return early so they do not force a refresh.
    if (gravity == _gravity)
        return;
    _gravity = gravity;
    _refreshViewDirty = true;
}

void ListView::setItemsMargin(float margin)
{
    if (margin == _itemsMargin)
        return;
    _itemsMargin = margin;
    _refreshViewDirty = true;
}

void ListView::setDirection(Direction direction)
{
    if (direction == Direction::VERTICAL)
        setLayoutType(Type::VERTICAL);
    else if (direction == Direction::HORIZONTAL)
        setLayoutType(Type::HORIZONTAL);
    else
        return;
    // Reached only for the two supported directions, so the base direction always matches the
    // layout type.
    ScrollView::setDirection(direction);
}

// ---- Items --------------------------------------------------------------------------------

void ListView::addChildWithTag(Node* child, int localZOrder, int tag)
{
    ScrollView::addChildWithTag(child, localZOrder, tag);
    // Only Widget children become items; other nodes are plain children.
    if (auto* widget = dynamic_cast<Widget*>(child))
        _items.pushBack(widget);
}

void ListView::addChildWithName(Node* child, int localZOrder, const std::string& name)
{
    ScrollView::addChildWithName(child, localZOrder, name);
    if (auto* widget = dynamic_cast<Widget*>(child))
        _items.pushBack(widget);
}

void ListView::removeChild(Node* child, bool cleanup)
{
    // The cast and erase run before the base removal, while the child is still attached.
    if (auto* widget = dynamic_cast<Widget*>(child))
        _items.eraseObject(widget);
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup)
{
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    _items.clear();
}

void ListView::remedyLayoutParameter(Widget* item)
{
    using LinearGravity = LinearLayoutParameter::Gravity;
    // True only when the item is already at index 0. Example: margin 8 in a vertical list gives
    // the second item Margin(0, 8, 0, 0) and the first Margin::ZERO, so gaps fall only between
    // items.
    const bool first = !_items.empty() && _items.at(0) == item;
    Margin margin;
    LinearGravity gravity = LinearGravity::NONE;
    bool mapped = true;
    if (_direction == Direction::VERTICAL) {
        margin = first ? Margin::ZERO : Margin(0.0f, _itemsMargin, 0.0f, 0.0f);
        switch (_gravity) {
        case Gravity::LEFT: gravity = LinearGravity::LEFT; break;
        case Gravity::RIGHT: gravity = LinearGravity::RIGHT; break;
        case Gravity::CENTER_HORIZONTAL: gravity = LinearGravity::CENTER_HORIZONTAL; break;
        // A gravity for the other axis, such as the default CENTER_VERTICAL in a vertical list,
        // leaves mapped false, and the item keeps its own gravity.
        default: mapped = false; break;
        }
    } else if (_direction == Direction::HORIZONTAL) {
        margin = first ? Margin::ZERO : Margin(_itemsMargin, 0.0f, 0.0f, 0.0f);
        switch (_gravity) {
        case Gravity::TOP: gravity = LinearGravity::TOP; break;
        case Gravity::BOTTOM: gravity = LinearGravity::BOTTOM; break;
        case Gravity::CENTER_VERTICAL: gravity = LinearGravity::CENTER_VERTICAL; break;
        default: mapped = false; break;
        }
    } else {
        // Any other direction leaves the item's layout parameter untouched.
        return;
    }

    // An existing parameter always gets the margin, but gets the gravity only when it is linear
    // and the gravity was mapped.
    if (LayoutParameter* parameter = item->getLayoutParameter()) {
        parameter->setMargin(margin);
        auto* linear = dynamic_cast<LinearLayoutParameter*>(parameter);
        if (linear && mapped)
            linear->setGravity(gravity);
        return;
    }
    LinearLayoutParameter* parameter = LinearLayoutParameter::create();
    if (mapped)
        parameter->setGravity(gravity);
    parameter->setMargin(margin);
    item->setLayoutParameter(parameter);
}

void ListView::refreshView()
{
    float total = 0.0f;
    for (ptrdiff_t i = 0; i < _items.size(); ++i) {
        Widget* item = _items.at(i);
        // The z-order follows the item order, so drawing order matches list order.
        item->setLocalZOrder(static_cast<int>(i));
        remedyLayoutParameter(item);
        const Size& size = item->getContentSize();
        total += _direction == Direction::HORIZONTAL ? size.width : size.height;
    }
    if (!_items.empty())
        total += _itemsMargin * static_cast<float>(_items.size() - 1);
    // The cross-axis size is the view's own, which is why onSizeChanged marks the view dirty.
    if (_direction == Direction::VERTICAL)
        setInnerContainerSize(Size(_contentSize.width, total));
    else if (_direction == Direction::HORIZONTAL)
        setInnerContainerSize(Size(total, _contentSize.height));
}

void ListView::doLayout()
{
    ScrollView::doLayout();
    if (_refreshViewDirty) {
        // The flag is cleared only after the refresh has run.
        refreshView();
        _refreshViewDirty = false;
    }
}

void ListView::onSizeChanged()
{
    ScrollView::onSizeChanged();
    _refreshViewDirty = true;
}

// ---- Selection ----------------------------------------------------------------------------

void ListView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch)
{
    ScrollView::interceptTouchEvent(type, sender, touch);
    // Moves never change the selection or fire events.
    if (type == TouchEventType::MOVED)
        return;
    // The item is the ancestor of the touched widget that sits in the inner container.
    for (Widget* widget = sender; widget;) {
        Node* parent = widget->getParent();
        if (parent == _innerContainer) {
            // The ancestor whose parent is the inner container is the item itself.
            _curSelectedIndex = _items.getIndex(widget);
            break;
        }
        widget = dynamic_cast<Widget*>(parent);
    }
    // Fires only while the touched widget is highlighted.
    if (sender->isHighlighted())
        selectedItemEvent(type);
}

void ListView::selectedItemEvent(TouchEventType type)
{
    const RetainScope keep(this);
    // BEGAN maps to START; every other non-move type maps to END.
    const EventType event = type == TouchEventType::BEGAN ? EventType::SELECTED_ITEM_START : EventType::SELECTED_ITEM_END;
    if (_selectionTarget && _selectionSelector)
        (_selectionTarget->*_selectionSelector)(this, event);
    if (_selectionCallback) {
        // Calls a copy, so a handler that replaces _selectionCallback does not destroy the
        // function while it runs.
        const SelectionCallback callback = _selectionCallback;
        callback(this, event);
    }
}

// ---- Cloning ------------------------------------------------------------------------------

Widget* ListView::createCloneInstance()
{
    return create();
}

void ListView::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<ListView*>(widget);
    // A model that is not a ListView copies nothing, not even the base properties.
    if (!model)
        return;
    ScrollView::copySpecialProperties(widget);
    // The clone shares the model's template widget rather than copying it.
    setItemModel(model->_model);
    setItemsMargin(model->_itemsMargin);
    setGravity(model->_gravity);
    _selectionTarget = model->_selectionTarget;
    _selectionSelector = model->_selectionSelector;
    _selectionCallback = model->_selectionCallback;
}

void ListView::copyClonedWidgetChildren(Widget* widget)
{
    auto* model = dynamic_cast<ListView*>(widget);
    if (!model)
        return;
    for (Widget* item : model->_items) {
        Widget* copy = item->clone();
        // An item whose clone fails is skipped.
        if (!copy)
            continue;
        remedyLayoutParameter(copy);
        addChild(copy);
    }
    // The next layout pass recomputes margins and the container size for the cloned items.
    _refreshViewDirty = true;
}

} // namespace kaze::ui
