/*
 * Builds a menu from items and runs a one-touch state machine. It moves from WAITING to
 * TRACKING_TOUCH when a touch begins on an item, and back on end, cancel or exit. Its listener is
 * created once in initWithArray, bypassing Layer::setTouchEnabled. _selectedItem is an unretained
 * child pointer. removeChild and onExit clear it so it never points at a removed item.
 */
#include "2d/Menu.h"

#include "2d/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"

#include <cstdarg>

namespace kaze {

Menu* Menu::create(MenuItem* item, ...)
{
    Vector<MenuItem*> items;
    va_list args;
    va_start(args, item);
    // The arguments must end with a null. A null first item gives an empty menu.
    for (MenuItem* next = item; next; next = va_arg(args, MenuItem*))
        items.pushBack(next);
    va_end(args);
    return createWithArray(items);
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& items)
{
    auto* menu = new Menu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::init()
{
    return initWithArray(Vector<MenuItem*>());
}

bool Menu::initWithArray(const Vector<MenuItem*>& items)
{
    if (!Layer::init())
        return false;
    _enabled = true;
    // Layer::init has sized the menu by the window.
    const Size size = _contentSize;
    // The same anchor settings as Layer's constructor. The position centres the menu in the
    // window.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    setPosition(Vec2(size.width / 2, size.height / 2));

    int z = 0;
    // z rises with the index, so later items stack above earlier ones.
    for (MenuItem* item : items)
        addChildAtZ(item, z++);

    _selectedItem = nullptr;
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    if (_eventDispatcher)
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

std::string Menu::getDescription() const
{
    return "<Menu | Tag = " + std::to_string(_tag) + ">";
}

bool Menu::onTouchBegan(Touch* touch, Event*)
{
    // Returning false lets the touch pass on. Any hidden ancestor, up to the root, also disables
    // the menu.
    if (_state != State::WAITING || !_visible || !_enabled)
        return false;
    for (Node* ancestor = _parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible())
            return false;
    }
    _selectedItem = getItemForTouch(touch);
    if (!_selectedItem)
        return false;
    _state = State::TRACKING_TOUCH;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*)
{
    MenuItem* current = getItemForTouch(touch);
    if (current == _selectedItem)
        return;
    if (_selectedItem)
        _selectedItem->unselected();
    _selectedItem = current;
    if (_selectedItem)
        _selectedItem->selected();
}

void Menu::onTouchEnded(Touch*, Event*)
{
    // The item's callback may take the menu out of the scene.
    retain();
    if (_selectedItem) {
        _selectedItem->unselected();
        _selectedItem->activate();
    }
    _state = State::WAITING;
    release();
}

void Menu::onTouchCancelled(Touch*, Event*)
{
    // A cancelled touch unselects without activating.
    retain();
    if (_selectedItem)
        _selectedItem->unselected();
    _state = State::WAITING;
    release();
}

MenuItem* Menu::getItemForTouch(Touch* touch)
{
    const Vec2 location = touch->getLocation();
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        // Non-MenuItem children are skipped. The touch is converted into each item's own space and
        // tested against (0,0,width,height); for a 100×40 item, (100,40) still hits.
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        const Vec2 local = item->convertToNodeSpace(location);
        const Size& size = item->getContentSize();
        if (Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local))
            return item;
    }
    return nullptr;
}

void Menu::removeChild(Node* child, bool cleanup)
{
    // Cleared before removal so the pointer never outlives the child.
    if (child == _selectedItem)
        _selectedItem = nullptr;
    Node::removeChild(child, cleanup);
}

void Menu::onExit()
{
    // A menu that re-enters starts WAITING, with no item left highlighted.
    if (_state == State::TRACKING_TOUCH) {
        if (_selectedItem) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = State::WAITING;
    }
    Node::onExit();
}

} // namespace kaze
