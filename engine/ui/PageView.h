#pragma once

#include "ui/Layout.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kaze::ui {

// A clipping row of pages, each a layout as large as the view, shown one at a time. A drag
// moves every page with the finger (never past the first or last page); on release the view
// settles on the nearest page in 0.2 s and reports the turn when it comes to rest. A drag that
// starts on a widget inside a page is taken over once it has gone more than 5 points sideways.
// Created by class name as "PageView".
class PageView : public Layout
{
public:
    enum class EventType : int { TURNING = 0 };

    using PageCallback = std::function<void(Ref* sender, EventType type)>;
    using PageSelector = void (Ref::*)(Ref* sender, EventType type);

    // A new autoreleased, clipping page view; null when its init fails.
    static PageView* create();

    bool init() override;
    std::string getDescription() const override;

    // Appends the page (a child, sized and placed by the next layout pass); null, or a page
    // already there, is ignored.
    void addPage(Layout* page);
    // Settles on that page in 0.2 s; an index outside the pages is ignored.
    void scrollToPage(int64_t index);
    const Vector<Layout*>& getPages() const { return _pages; }
    int64_t getCurrentPageIndex() const { return _curPageIdx; }

    // Called first with every page turn: selector on target. The target is not retained: it
    // must outlive the view, or be replaced (a null target) before it goes.
    void setPageTarget(Ref* target, PageSelector selector)
    {
        _pageTarget = target;
        _pageSelector = selector;
    }
    // Called second.
    void setPageCallback(const PageCallback& callback) { _pageCallback = callback; }

    // Removing a page, as a child, takes it off the pages too.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Pages are placed by the view itself: the layout type is always ABSOLUTE.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override { return Type::ABSOLUTE; }
    // Places the pages side by side around the current one and sizes them to the view.
    void doLayout() override;

    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    // Takes a child's drag over past the child focus cancel offset; never passed further up.
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    // Schedules the settling.
    void onEnter() override;
    void update(float dt) override;

protected:
    enum class Side : int { LEFT = 0, RIGHT };

    PageView();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    // Clones of the model's pages only.
    void copyClonedWidgetChildren(Widget* model) override;

    // Moves every page sideways by `offset`, stopping the first or last page at the view's
    // edge in the direction of the last finger movement; false when it was stopped.
    virtual bool scrollPages(float offset);
    virtual void handleMoveLogic(Touch* touch);
    // Settles on the next or previous page when the current one is more than half out of view,
    // else back on it.
    virtual void handleReleaseLogic(Touch* touch);

    void movePages(float offset);
    void updateBoundaryPages();
    void pageTurningEvent();

    bool _isAutoScrolling = false;
    float _autoScrollDistance = 0.0f;
    float _autoScrollSpeed = 0.0f;
    Side _autoScrollDirection = Side::LEFT;
    int64_t _curPageIdx = 0;
    Vector<Layout*> _pages;
    Side _touchMoveDirection = Side::LEFT;
    Widget* _leftBoundaryChild = nullptr;  // the first page; not retained
    Widget* _rightBoundaryChild = nullptr; // the last page; not retained
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _childFocusCancelOffset = 5.0f;
    Ref* _pageTarget = nullptr; // not retained
    PageSelector _pageSelector = nullptr;
    PageCallback _pageCallback;
};

} // namespace kaze::ui
