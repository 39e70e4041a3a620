#pragma once

#include "2d/Layer.h"
#include "2d/MenuItem.h"
#include "base/Vector.h"

namespace kaze {

class EventListenerTouchOneByOne;

// A window-sized layer of MenuItems with a swallowing one-touch listener of its own: a touch
// that begins on a visible, enabled item selects it, the selection follows the finger from item
// to item (or to none), and lifting the finger activates the item then selected. A touch that
// no item claims goes on to the listeners below.
class Menu : public Layer
{
public:
    enum class State { WAITING = 0, TRACKING_TOUCH = 1 };

    // The items up to the first null; null when the menu cannot be initialised.
    static Menu* create(MenuItem* item, ...);
    static Menu* createWithArray(const Vector<MenuItem*>& items);

    std::string getDescription() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }
    bool init() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // A disabled menu starts tracking no touch; one tracked already goes on.
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }

    // Each item becomes a child with its index as local z.
    bool initWithArray(const Vector<MenuItem*>& items);
    // The topmost visible, enabled item whose rectangle, edges included, holds the touch.
    MenuItem* getItemForTouch(Touch* touch);

    State getState() const { return _state; }
    MenuItem* getSelectedItem() const { return _selectedItem; }

protected:
    Menu() = default;

    bool _enabled = false;
    State _state = State::WAITING;
    MenuItem* _selectedItem = nullptr; // a child: not retained
};

} // namespace kaze
