/*
 * Shows a clipping row of Layout pages, kept in _pages and also added as children. When flagged
 * dirty, doLayout places page i at (i − current) × width and sizes every page to the view. A drag
 * shifts all pages through scrollPages, which stops the first and last page at the view's edges.
 * On release, handleReleaseLogic picks a page, scrollToPage sets up an auto-scroll, and update
 * advances it each frame, firing the turning event when it ends. Drags that begin on a widget
 * inside a page reach the view through interceptTouchEvent.
 */
#include "ui/PageView.h"

#include "base/ObjectFactory.h"
#include "base/Touch.h"
#include "ui/internal/RetainScope.h"

#include <cmath>

namespace kaze::ui {

namespace {

Ref* createPageView()
{
    return PageView::create();
}

const ObjectFactory::TypeEntry g_pageViewEntry("PageView", &createPageView);

// A settle takes this long, whatever the distance.
constexpr float kSettleSeconds = 0.2f;

} // namespace

PageView* PageView::create()
{
    auto* view = new PageView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

PageView::PageView()
{
    setTouchEnabled(true);
}

bool PageView::init()
{
    if (!Layout::init())
        return false;
    // Clipping hides the neighbouring pages, which lie outside the view's width.
    setClippingEnabled(true);
    return true;
}

std::string PageView::getDescription() const
{
    return "PageView";
}

void PageView::onEnter()
{
    Layout::onEnter();
    // Settling advances only through this per-frame update.
    scheduleUpdate();
}

// ---- Pages --------------------------------------------------------------------------------

void PageView::addPage(Layout* page)
{
    if (!page || _pages.contains(page))
        return;
    addChild(page);
    _pages.pushBack(page);
    // The next doLayout sizes and places the new page.
    _layoutDirty = true;
}

void PageView::updateBoundaryPages()
{
    _leftBoundaryChild = _pages.empty() ? nullptr : _pages.front();
    _rightBoundaryChild = _pages.empty() ? nullptr : _pages.back();
}

void PageView::removeChild(Node* child, bool cleanup)
{
    // A page removed as a child is no page any more: the next layout pass must not size or
    // place it, and the drag must not stop at it.
    if (auto* page = dynamic_cast<Layout*>(child); page && _pages.contains(page)) {
        _pages.eraseObject(page);
        updateBoundaryPages();
    }
    Layout::removeChild(child, cleanup);
}

void PageView::removeAllChildrenWithCleanup(bool cleanup)
{
    // Clearing the pages also nulls both boundary pages, so scrollPages stops moving anything.
    _pages.clear();
    updateBoundaryPages();
    Layout::removeAllChildrenWithCleanup(cleanup);
}

void PageView::setLayoutType(Type)
{
}

void PageView::doLayout()
{
    if (!_layoutDirty)
        return;
    const ptrdiff_t count = _pages.size();
    // Clamps the current index. Example: 3 pages with index 5 give index 2. With index 1 and width
    // 300, the pages sit at x = −300, 0 and 300.
    if (count == 0)
        _curPageIdx = 0;
    else if (_curPageIdx > count - 1)
        _curPageIdx = count - 1;
    for (ptrdiff_t i = 0; i < count; ++i)
        _pages.at(i)->setPosition(Vec2(static_cast<float>(i - _curPageIdx) * _contentSize.width, 0.0f));
    for (Layout* page : _pages)
        page->setContentSize(_contentSize);
    updateBoundaryPages();
    _layoutDirty = false;
}

void PageView::onSizeChanged()
{
    Layout::onSizeChanged();
    // The left boundary stays at 0, so the view spans 0 to its width.
    _rightBoundary = _contentSize.width;
    _layoutDirty = true;
}

// ---- Moving -------------------------------------------------------------------------------

void PageView::scrollToPage(int64_t index)
{
    if (index < 0 || index >= _pages.size())
        return;
    _curPageIdx = index;
    const float x = _pages.at(index)->getPositionX();
    // Example: a page at x = −300 gives distance 300 and speed 1500 per second, moving right. At a
    // dt of 1/60 that is 12 steps of 25. A page already at 0 has speed 0 and ends on the first
    // update.
    _autoScrollDistance = -x;
    _autoScrollSpeed = std::fabs(x) / kSettleSeconds;
    _autoScrollDirection = x < 0.0f ? Side::RIGHT : Side::LEFT;
    _isAutoScrolling = true;
}

void PageView::update(float dt)
{
    if (!_isAutoScrolling)
        return;
    const float step = _autoScrollSpeed * dt;
    bool ended = false;
    if (_autoScrollDirection == Side::LEFT) {
        // The final step moves by the exact remainder, so the page lands at 0 without overshoot.
        if (_autoScrollDistance + step >= 0.0f) {
            scrollPages(_autoScrollDistance);
            ended = true;
        } else {
            _autoScrollDistance += step;
            scrollPages(-step);
        }
    } else {
        if (_autoScrollDistance - step <= 0.0f) {
            scrollPages(_autoScrollDistance);
            ended = true;
        } else {
            _autoScrollDistance -= step;
            scrollPages(step);
        }
    }
    if (ended) {
        _autoScrollDistance = 0.0f;
        _isAutoScrolling = false;
        // Fires even when the view settles back on the same page.
        pageTurningEvent();
    }
}

void PageView::movePages(float offset)
{
    for (Layout* page : _pages)
        page->setPosition(Vec2(page->getPositionX() + offset, page->getPositionY()));
}

bool PageView::scrollPages(float offset)
{
    // Without pages or boundary pages nothing moves.
    if (_pages.empty() || !_leftBoundaryChild || !_rightBoundaryChild)
        return false;
    if (_touchMoveDirection == Side::LEFT) {
        const float edge = _rightBoundaryChild->getRightBoundary();
        // Example: width 300, last page's right edge at 320 and an offset of −50 give 270, so the
        // pages move only −20, bringing that edge to 300.
        if (edge + offset <= _rightBoundary) {
            movePages(_rightBoundary - edge);
            return false;
        }
    } else {
        const float edge = _leftBoundaryChild->getLeftBoundary();
        if (edge + offset >= _leftBoundary) {
            movePages(_leftBoundary - edge);
            return false;
        }
    }
    movePages(offset);
    return true;
}

void PageView::handleMoveLogic(Touch* touch)
{
    const float offset = touch->getLocation().x - touch->getPreviousLocation().x;
    // A zero offset keeps the previous direction.
    if (offset < 0.0f)
        _touchMoveDirection = Side::LEFT;
    else if (offset > 0.0f)
        _touchMoveDirection = Side::RIGHT;
    scrollPages(offset);
}

void PageView::handleReleaseLogic(Touch*)
{
    if (_pages.empty() || _curPageIdx < 0 || _curPageIdx >= _pages.size())
        return;
    const float x = _pages.at(_curPageIdx)->getPositionX();
    const float w = _contentSize.width;
    const int64_t count = _pages.size();
    // Example: width 300 and the current page at −160 (more than half out) turns to the next page.
    // On the last page, −x is instead passed to scrollPages at once, without a settle or turning
    // event.
    if (x <= -0.5f * w) {
        if (_curPageIdx < count - 1)
            scrollToPage(_curPageIdx + 1);
        else
            scrollPages(-x);
    } else if (x >= 0.5f * w) {
        if (_curPageIdx > 0)
            scrollToPage(_curPageIdx - 1);
        else
            scrollPages(-x);
    } else {
        scrollToPage(_curPageIdx);
    }
}

// ---- Touches ------------------------------------------------------------------------------

void PageView::onTouchMoved(Touch* touch, Event*)
{
    const RetainScope keep(this);
    handleMoveLogic(touch);
    // The parent sees the move with this view as sender; the move event fires after it.
    if (Widget* parent = getWidgetParent())
        parent->interceptTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void PageView::onTouchEnded(Touch* touch, Event* event)
{
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(touch);
}

void PageView::onTouchCancelled(Touch* touch, Event* event)
{
    Layout::onTouchCancelled(touch, event);
    handleReleaseLogic(touch);
}

void PageView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch)
{
    switch (type) {
    case TouchEventType::BEGAN: break;
    case TouchEventType::MOVED:
        // Example: a touch that began at x 100 and is now at 106 has moved 6 > 5, so the child
        // loses its highlight and the pages follow.
        if (std::fabs(sender->getTouchBeganPosition().x - touch->getLocation().x) > _childFocusCancelOffset) {
            sender->setHighlighted(false);
            handleMoveLogic(touch);
        }
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED: handleReleaseLogic(touch); break;
    }
}

void PageView::pageTurningEvent()
{
    const RetainScope keep(this);
    if (_pageTarget && _pageSelector)
        (_pageTarget->*_pageSelector)(this, EventType::TURNING);
    if (_pageCallback) {
        // Calls a copy, so a handler that replaces _pageCallback does not destroy the function
        // while it runs.
        const PageCallback callback = _pageCallback;
        callback(this, EventType::TURNING);
    }
}

// ---- Cloning ------------------------------------------------------------------------------

Widget* PageView::createCloneInstance()
{
    return create();
}

void PageView::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model)
        return;
    Layout::copySpecialProperties(widget);
    _pageCallback = model->_pageCallback;
    // Handlers are shared; the target is still not retained.
    _pageTarget = model->_pageTarget;
    _pageSelector = model->_pageSelector;
}

void PageView::copyClonedWidgetChildren(Widget* widget)
{
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model)
        return;
    // Iterates a copy of the model's page list. A clone that is not a Layout is dropped, and
    // addPage marks the layout dirty.
    const Vector<Layout*> pages = model->_pages;
    for (Layout* page : pages) {
        if (auto* copy = dynamic_cast<Layout*>(page->clone()))
            addPage(copy);
    }
}

} // namespace kaze::ui
