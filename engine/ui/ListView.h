#pragma once

#include "ui/ScrollView.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kaze::ui {

// A scroll view whose widget children are items laid out one after another, vertically or
// horizontally, a fixed margin apart and placed across by a common gravity. The inner container
// is sized to the items at the next layout pass after a change, so several changes in a frame
// cost one refresh. Reports which item a touch started or ended on. Created by class name as
// "ListView".
class ListView : public ScrollView
{
public:
    // LEFT, RIGHT and CENTER_HORIZONTAL place the items of a vertical list; TOP, BOTTOM and
    // CENTER_VERTICAL those of a horizontal one. Any other gravity leaves the items' own.
    enum class Gravity : int { LEFT = 0, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };
    enum class EventType : int { SELECTED_ITEM_START = 0, SELECTED_ITEM_END };

    using SelectionCallback = std::function<void(Ref* sender, EventType type)>;
    using SelectionSelector = void (Ref::*)(Ref* sender, EventType type);

    // A new autoreleased vertical list; null when its init fails.
    static ListView* create();

    bool init() override;
    std::string getDescription() const override;

    // The template widget; retained, shared by clones. Null is ignored.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return _model; }
    // Gives the item the layout parameter its place needs and appends it.
    void pushBackCustomItem(Widget* item);
    // The items, in order: the list's widget children.
    const Vector<Widget*>& getItems() const { return _items; }
    // The index of the item the last touch started or ended on; -1 when it was on none.
    int64_t getCurSelectedIndex() const { return _curSelectedIndex; }

    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }

    // VERTICAL and HORIZONTAL also set the layout type; any other direction is ignored.
    void setDirection(Direction direction) override;

    // Called first with every selection event: selector on target. The target is not
    // retained: it must outlive the list, or be replaced (a null target) before it goes.
    void setSelectionTarget(Ref* target, SelectionSelector selector)
    {
        _selectionTarget = target;
        _selectionSelector = selector;
    }
    // Called second.
    void setSelectionCallback(const SelectionCallback& callback) { _selectionCallback = callback; }

    // Every way of adding a child adds a widget child to the items too; removing takes it off.
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    void addChildWithName(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Re-indexes the items and sizes the inner container after a change.
    void doLayout() override;
    // Sets the selected index, and reports a selection while the touched widget is pressed.
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

protected:
    ListView();
    ~ListView() override;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    // The margin of the item's place and the list's gravity, on its current layout parameter
    // (a new linear one when it has none).
    void remedyLayoutParameter(Widget* item);
    void refreshView();
    void selectedItemEvent(TouchEventType type);

    Widget* _model = nullptr; // retained
    Vector<Widget*> _items;
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    float _itemsMargin = 0.0f;
    int64_t _curSelectedIndex = 0;
    bool _refreshViewDirty = true;
    Ref* _selectionTarget = nullptr; // not retained
    SelectionSelector _selectionSelector = nullptr;
    SelectionCallback _selectionCallback;
};

} // namespace kaze::ui
