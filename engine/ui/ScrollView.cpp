/*
 * Runs a clipping view whose content sits in a protected inner container that is moved, never
 * resized, by drags, gliding and spring-back. Touches reach it through its own touch handlers or
 * through interceptTouchEvent when they start on a child; both feed handlePress, handleMove and
 * handleRelease. Every move goes through scrollInner, which clamps to the edge limits and reports
 * events through sendScrollEvent. Release either starts a constant-speed spring-back or a
 * decelerating glide, and update advances whichever is running once per frame. The limits are set
 * in onSizeChanged, so scrolling before the view has a size clamps against zero.
 */
#include "ui/ScrollView.h"

#include "base/ObjectFactory.h"
#include "base/Touch.h"
#include "ui/internal/RetainScope.h"

#include <algorithm>
#include <cmath>

namespace kaze::ui {

namespace {

Ref* createScrollView()
{
    return ScrollView::create();
}

// Registers the factory under "ScrollView" during static initialisation.
const ObjectFactory::TypeEntry g_scrollViewEntry("ScrollView", &createScrollView);

// Unit directions for a one-axis glide in endSlide.
const Vec2 kUp(0.0f, 1.0f);
const Vec2 kDown(0.0f, -1.0f);
const Vec2 kLeft(-1.0f, 0.0f);
const Vec2 kRight(1.0f, 0.0f);

// The inner container sits above the view's own background renderers.
constexpr int kInnerContainerZ = 1;
constexpr int kInnerContainerTag = 1;
// The spring-back takes this long, whatever the distance.
constexpr float kBounceSeconds = 0.2f;
// Caps a glide's starting speed and also sets how fast it decelerates, in points per second.
constexpr float kMaxAutoScrollSpeed = 1000.0f;
// A press must last longer than this to start gliding.
constexpr float kMinSlideTime = 0.016f;

} // namespace

ScrollView* ScrollView::create()
{
    auto* view = new ScrollView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView::ScrollView()
{
    setTouchEnabled(true);
}

// _innerContainer is created in initRenderer, so it must exist by the time Layout::init returns
// for the next lines to be valid.
bool ScrollView::init()
{
    if (!Layout::init())
        return false;
    setClippingEnabled(true);
    _innerContainer->setTouchEnabled(false);
    return true;
}

// Returns the fixed type string "ScrollView".
std::string ScrollView::getDescription() const
{
    return "ScrollView";
}

void ScrollView::initRenderer()
{
    Layout::initRenderer();
    _innerContainer = Layout::create();
    addProtectedChildWithTag(_innerContainer, kInnerContainerZ, kInnerContainerTag);
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    scheduleUpdate();
}

// ---- Size ---------------------------------------------------------------------------------

void ScrollView::onSizeChanged()
{
    Layout::onSizeChanged();
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    // The hard limits are the view's own edges; the bounce limits lie a third of the way in. With
    // h = 300: top 300, bottom 0, bounce top 200, bounce bottom 100, so the content's bottom may
    // rise to 100 and its top fall to 200 while dragged.
    _topBoundary = h;
    _bottomBoundary = 0.0f;
    _leftBoundary = 0.0f;
    _rightBoundary = w;
    _bounceTopBoundary = h - h / 3.0f;
    _bounceBottomBoundary = h / 3.0f;
    _bounceLeftBoundary = w / 3.0f;
    _bounceRightBoundary = w - w / 3.0f;
    const Size& inner = _innerContainer->getContentSize();
    // Content is never smaller than the view, then is pinned so its top meets the view's top: h =
    // 300 with inner height 800 gives y = -500.
    _innerContainer->setContentSize(Size(std::max(w, inner.width), std::max(h, inner.height)));
    _innerContainer->setPosition(Vec2(0.0f, h - _innerContainer->getContentSize().height));
}

const Size& ScrollView::getInnerContainerSize() const
{
    return _innerContainer->getContentSize();
}

void ScrollView::setInnerContainerSize(const Size& size)
{
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    // Growth is measured before clamping the content back, so the scroll below shifts by exactly
    // the change: 800 to 1000 high scrolls by -200, keeping the top edge where it was. That scroll
    // is itself clamped and sends SCROLLING and REACHED events.
    const Size before = _innerContainer->getContentSize();
    const Size after(std::max(w, size.width), std::max(h, size.height));
    _innerContainer->setContentSize(after);
    const bool rightInside = _innerContainer->getRightBoundary() <= w;
    switch (_direction) {
    case Direction::VERTICAL: scrollInner(0.0f, before.height - after.height); break;
    case Direction::HORIZONTAL:
        if (rightInside)
            scrollInner(before.width - after.width, 0.0f);
        break;
    case Direction::BOTH:
        scrollInner(rightInside ? before.width - after.width : 0.0f, before.height - after.height);
        break;
    case Direction::NONE: break;
    }

    // Back inside the view.
    const Vec2& anchor = _innerContainer->getAnchorPoint();
    // Each correction puts the offending edge exactly on the view's edge, allowing for the anchor:
    // anchor x 0.5 and width 400 gives x = 200, which puts the left edge on 0.
    if (_innerContainer->getLeftBoundary() > 0.0f)
        _innerContainer->setPositionX(anchor.x * after.width);
    if (_innerContainer->getRightBoundary() < w)
        _innerContainer->setPositionX(w - (1.0f - anchor.x) * after.width);
    if (_innerContainer->getPositionY() > 0.0f)
        _innerContainer->setPositionY(anchor.y * after.height);
    if (_innerContainer->getTopBoundary() < h)
        _innerContainer->setPositionY(h - (1.0f - anchor.y) * after.height);
}

// ---- Children -----------------------------------------------------------------------------

void ScrollView::addChild(Node* child)
{
    // Keeps the child's own z order and tag.
    addChildWithTag(child, child->getLocalZOrder(), child->getTag());
}

void ScrollView::addChildAtZ(Node* child, int localZOrder)
{
    addChildWithTag(child, localZOrder, child->getTag());
}

void ScrollView::addChildWithTag(Node* child, int localZOrder, int tag)
{
    _innerContainer->addChildWithTag(child, localZOrder, tag);
}

void ScrollView::addChildWithName(Node* child, int localZOrder, const std::string& name)
{
    _innerContainer->addChildWithName(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    _innerContainer->removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    _innerContainer->removeAllChildrenWithCleanup(cleanup);
}

// Every child query answers for the inner container, so callers never see the protected container
// itself.
Vector<Node*>& ScrollView::getChildren()
{
    return _innerContainer->getChildren();
}

const Vector<Node*>& ScrollView::getChildrenConst() const
{
    return _innerContainer->getChildrenConst();
}

const Vector<Node*>& ScrollView::getChildren() const
{
    return _innerContainer->getChildrenConst();
}

ptrdiff_t ScrollView::getChildrenCount() const
{
    return _innerContainer->getChildrenCount();
}

Node* ScrollView::getChildByTag(int tag) const
{
    return _innerContainer->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const
{
    return _innerContainer->getChildByName(name);
}

void ScrollView::setLayoutType(Type type)
{
    _innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const
{
    return _innerContainer->getLayoutType();
}

// Arranges nothing here; the content's layout belongs to the inner container, whose type
// setLayoutType sets.
void ScrollView::doLayout()
{
    _layoutDirty = false;
}

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    const Type type = getLayoutType();
    // Only linear layouts are searched inside the inner container; other types go to Widget's
    // search.
    if (type == Type::VERTICAL || type == Type::HORIZONTAL)
        return _innerContainer->findNextFocusedWidget(direction, current);
    return Widget::findNextFocusedWidget(direction, current);
}

// ---- Moving the content -------------------------------------------------------------------

void ScrollView::moveInnerContainer(float dx, float dy)
{
    _innerContainer->setPosition(_innerContainer->getPosition() + Vec2(dx, dy));
}

bool ScrollView::scrollInner(float dx, float dy)
{
    // SCROLLING is sent before any clamping, even for Direction::NONE, which then reports true
    // with nothing moved.
    sendScrollEvent(EventType::SCROLLING);
    switch (_direction) {
    case Direction::VERTICAL: return scrollVertically(dy);
    case Direction::HORIZONTAL: return scrollHorizontally(dx);
    case Direction::BOTH: return scrollBoth(dx, dy);
    case Direction::NONE: break;
    }
    return true;
}

// Positive dy moves the content up. Example, bounce off, h = 300, content 800 high at bottom -500,
// top 300: dy = -50 gives top 250 <= 300, so the move becomes 0, TOP_REACHED is sent and false
// returned; dy = 100 passes both checks and moves by 100.
bool ScrollView::scrollVertically(float dy)
{
    const float bottomLimit = _bounceEnabled ? _bounceBottomBoundary : _bottomBoundary;
    const float topLimit = _bounceEnabled ? _bounceTopBoundary : _topBoundary;
    bool moved = true;
    float ry = dy;
    if (_innerContainer->getBottomBoundary() + dy >= bottomLimit) {
        ry = bottomLimit - _innerContainer->getBottomBoundary();
        sendScrollEvent(EventType::BOTTOM_REACHED);
        moved = false;
    }
    // Checked after the bottom, so when both fire the top limit decides the move.
    if (_innerContainer->getTopBoundary() + dy <= topLimit) {
        ry = topLimit - _innerContainer->getTopBoundary();
        sendScrollEvent(EventType::TOP_REACHED);
        moved = false;
    }
    moveInnerContainer(0.0f, ry);
    return moved;
}

// Both sides are tested whatever the sign of dx; the left test runs last and wins when both fire.
bool ScrollView::scrollHorizontally(float dx)
{
    const float rightLimit = _bounceEnabled ? _bounceRightBoundary : _rightBoundary;
    const float leftLimit = _bounceEnabled ? _bounceLeftBoundary : _leftBoundary;
    bool moved = true;
    float rx = dx;
    if (_innerContainer->getRightBoundary() + dx <= rightLimit) {
        rx = rightLimit - _innerContainer->getRightBoundary();
        sendScrollEvent(EventType::RIGHT_REACHED);
        moved = false;
    }
    if (_innerContainer->getLeftBoundary() + dx >= leftLimit) {
        rx = leftLimit - _innerContainer->getLeftBoundary();
        sendScrollEvent(EventType::LEFT_REACHED);
        moved = false;
    }
    moveInnerContainer(rx, 0.0f);
    return moved;
}

// Unlike the single-axis versions, each axis tests only the edge it moves towards, so a move away
// from an edge is never clamped by it.
bool ScrollView::scrollBoth(float dx, float dy)
{
    const float leftLimit = _bounceEnabled ? _bounceLeftBoundary : _leftBoundary;
    const float rightLimit = _bounceEnabled ? _bounceRightBoundary : _rightBoundary;
    const float bottomLimit = _bounceEnabled ? _bounceBottomBoundary : _bottomBoundary;
    const float topLimit = _bounceEnabled ? _bounceTopBoundary : _topBoundary;
    bool moved = true;
    float rx = dx;
    float ry = dy;
    // Only the sides moved towards.
    if (dx > 0.0f && _innerContainer->getLeftBoundary() + dx >= leftLimit) {
        rx = leftLimit - _innerContainer->getLeftBoundary();
        sendScrollEvent(EventType::LEFT_REACHED);
        moved = false;
    } else if (dx < 0.0f && _innerContainer->getRightBoundary() + dx <= rightLimit) {
        rx = rightLimit - _innerContainer->getRightBoundary();
        sendScrollEvent(EventType::RIGHT_REACHED);
        moved = false;
    }
    if (dy > 0.0f && _innerContainer->getBottomBoundary() + dy >= bottomLimit) {
        ry = bottomLimit - _innerContainer->getBottomBoundary();
        sendScrollEvent(EventType::BOTTOM_REACHED);
        moved = false;
    } else if (dy < 0.0f && _innerContainer->getTopBoundary() + dy <= topLimit) {
        ry = topLimit - _innerContainer->getTopBoundary();
        sendScrollEvent(EventType::TOP_REACHED);
        moved = false;
    }
    moveInnerContainer(rx, ry);
    return moved;
}

// ---- Gliding and springing back -----------------------------------------------------------

void ScrollView::update(float dt)
{
    // A glide that ends here may start a spring-back, which then takes its first step in the same
    // frame.
    if (_autoScroll)
        autoScrollStep(dt);
    if (_bouncing)
        bounceStep(dt);
    // Press time only accumulates while a finger is down; endSlide divides by it.
    if (_pressed)
        _slideTime += dt;
}

void ScrollView::stopAutoScroll()
{
    _autoScroll = false;
    _autoScrollElapsed = 0.0f;
    _autoScrollStartSpeed = 0.0f;
}

void ScrollView::stopBounce()
{
    _bouncing = false;
    _bounceSpeed = 0.0f;
    _leftBounceNeeded = _topBounceNeeded = _rightBounceNeeded = _bottomBounceNeeded = false;
}

void ScrollView::autoScrollStep(float dt)
{
    const float before = _autoScrollElapsed;
    _autoScrollElapsed = before + dt;
    // Speed after the elapsed time under the constant (negative) acceleration.
    const float speed = _autoScrollStartSpeed + _autoScrollElapsed * _autoScrollAcceleration;
    if (speed <= 0.0f) {
        stopAutoScroll();
        startBounceIfNeeded();
        return;
    }
    // The distance of this frame under constant deceleration.
    const float distance = (_autoScrollStartSpeed + _autoScrollAcceleration * (2.0f * before + dt) * 0.5f) * dt;
    // A clamped move ends the glide at once; the content may then be past an edge within the
    // bounce limits and spring back.
    if (!scrollInner(distance * _autoScrollDirection.x, distance * _autoScrollDirection.y)) {
        stopAutoScroll();
        startBounceIfNeeded();
    }
}

void ScrollView::bounceStep(float dt)
{
    if (_bounceSpeed <= 0.0f)
        stopBounce();
    // Constant speed along a fixed direction, both chosen in startBounceIfNeeded.
    const Vec2 step = _bounceDir * (dt * _bounceSpeed);
    if (!bounceMove(step.x, step.y))
        stopBounce();
}

// Tests the hard limits, not the bounce limits, and sends a REACHED event for each edge the
// content is past.
void ScrollView::updateBounceFlags()
{
    _bottomBounceNeeded = _innerContainer->getBottomBoundary() > _bottomBoundary;
    if (_bottomBounceNeeded)
        sendScrollEvent(EventType::BOTTOM_REACHED);
    _topBounceNeeded = _innerContainer->getTopBoundary() < _topBoundary;
    if (_topBounceNeeded)
        sendScrollEvent(EventType::TOP_REACHED);
    _rightBounceNeeded = _innerContainer->getRightBoundary() < _rightBoundary;
    if (_rightBounceNeeded)
        sendScrollEvent(EventType::RIGHT_REACHED);
    _leftBounceNeeded = _innerContainer->getLeftBoundary() > _leftBoundary;
    if (_leftBounceNeeded)
        sendScrollEvent(EventType::LEFT_REACHED);
}

bool ScrollView::startBounceIfNeeded()
{
    if (!_bounceEnabled)
        return false;
    updateBounceFlags();
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    const float left = _innerContainer->getLeftBoundary();
    const float right = _innerContainer->getRightBoundary();
    const float bottom = _innerContainer->getBottomBoundary();
    const float top = _innerContainer->getTopBoundary();
    // From the content's offending corner or edge to where it belongs.
    Vec2 back;
    // Corners are handled first so a content past two edges returns along one straight diagonal.
    if (_topBounceNeeded && _rightBounceNeeded)
        back = Vec2(w - right, h - top);
    else if (_topBounceNeeded && _leftBounceNeeded)
        back = Vec2(-left, h - top);
    else if (_bottomBounceNeeded && _rightBounceNeeded)
        back = Vec2(w - right, -bottom);
    else if (_bottomBounceNeeded && _leftBounceNeeded)
        back = Vec2(-left, -bottom);
    else if (_topBounceNeeded)
        back = Vec2(0.0f, h - top);
    else if (_bottomBounceNeeded)
        back = Vec2(0.0f, -bottom);
    else if (_leftBounceNeeded)
        back = Vec2(-left, 0.0f);
    else if (_rightBounceNeeded)
        back = Vec2(w - right, 0.0f);
    else
        return false;
    // Speed is chosen so the trip takes kBounceSeconds whatever the distance: 50 points back gives
    // 250 points a second, about 4.2 points per frame at 60 frames a second.
    _bounceSpeed = back.length() / kBounceSeconds;
    _bounceDir = back.getNormalized();
    _bouncing = true;
    return true;
}

// Returns false, ending the spring-back, on the step that would reach or pass an edge; that step
// is shortened so the edge lands exactly on the view's edge.
bool ScrollView::bounceMove(float dx, float dy)
{
    bool moved = true;
    auto right = [&] {
        if (_innerContainer->getRightBoundary() + dx >= _rightBoundary) {
            dx = _rightBoundary - _innerContainer->getRightBoundary();
            sendScrollEvent(EventType::RIGHT_BOUNCED);
            moved = false;
        }
    };
    auto left = [&] {
        if (_innerContainer->getLeftBoundary() + dx <= _leftBoundary) {
            dx = _leftBoundary - _innerContainer->getLeftBoundary();
            sendScrollEvent(EventType::LEFT_BOUNCED);
            moved = false;
        }
    };
    auto top = [&] {
        if (_innerContainer->getTopBoundary() + dy >= _topBoundary) {
            dy = _topBoundary - _innerContainer->getTopBoundary();
            sendScrollEvent(EventType::TOP_BOUNCED);
            moved = false;
        }
    };
    auto bottom = [&] {
        if (_innerContainer->getBottomBoundary() + dy <= _bottomBoundary) {
            dy = _bottomBoundary - _innerContainer->getBottomBoundary();
            sendScrollEvent(EventType::BOTTOM_BOUNCED);
            moved = false;
        }
    };
    // Only the edge the step moves towards is tested: moving right means the content's right edge
    // was inside the view.
    if (dx > 0.0f)
        right();
    else if (dx < 0.0f)
        left();
    if (dy > 0.0f)
        top();
    else if (dy < 0.0f)
        bottom();
    // Skips the move when both components were clamped to zero.
    if (dx != 0.0f || dy != 0.0f)
        moveInnerContainer(dx, dy);
    return moved;
}

// ---- Touches ------------------------------------------------------------------------------

bool ScrollView::onTouchBegan(Touch* touch, Event* event)
{
    const bool claimed = Layout::onTouchBegan(touch, event);
    // Scrolling only starts when the base hit test accepted the touch; the base's claim is
    // returned unchanged.
    if (_hit)
        handlePress(touch);
    return claimed;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event)
{
    Layout::onTouchMoved(touch, event);
    handleMove(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event)
{
    Layout::onTouchEnded(touch, event);
    handleRelease(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event)
{
    Layout::onTouchCancelled(touch, event);
    handleRelease(touch);
}

void ScrollView::handlePress(Touch*)
{
    // A new press halts any glide or spring-back and restarts the press timer.
    stopAutoScroll();
    stopBounce();
    _slideTime = 0.0f;
    _pressed = true;
}

void ScrollView::handleMove(Touch* touch)
{
    // The step since the previous touch location, so each move event scrolls by the finger's
    // latest step only.
    const Vec2 delta = touch->getLocation() - touch->getPreviousLocation();
    switch (_direction) {
    case Direction::VERTICAL: scrollInner(0.0f, delta.y); break;
    case Direction::HORIZONTAL: scrollInner(delta.x, 0.0f); break;
    case Direction::BOTH: scrollInner(delta.x, delta.y); break;
    case Direction::NONE: break;
    }
}

void ScrollView::handleRelease(Touch*)
{
    // Runs before _pressed is cleared and reads _slideTime, which update stops advancing once
    // _pressed is false.
    endSlide();
    _pressed = false;
}

void ScrollView::endSlide()
{
    // A spring-back takes precedence over gliding.
    if (startBounceIfNeeded())
        return;
    // The negated comparison also rejects a press time that is not a number.
    if (!_inertiaScrollEnabled || !(_slideTime > kMinSlideTime))
        return;
    double distance = 0.0;
    Vec2 direction;
    switch (_direction) {
    case Direction::BOTH: {
        // Uses the start and end positions recorded by interceptTouchEvent.
        const Vec2 drag = _touchEndPosition - _touchBeganPosition;
        distance = drag.length();
        direction = drag.getNormalized();
        break;
    }
    case Direction::HORIZONTAL:
        distance = _touchEndPosition.x - _touchBeganPosition.x;
        // Horizontal example: began x 100, ended x 40, press 0.12 s gives distance -60, direction
        // left and start speed 500.
        direction = distance >= 0.0 ? kRight : kLeft;
        break;
    case Direction::VERTICAL:
        distance = _touchEndPosition.y - _touchBeganPosition.y;
        direction = distance >= 0.0 ? kUp : kDown;
        break;
    case Direction::NONE: break;
    }
    // Average drag speed, capped: 300 points in 0.1 s would be 3000 and becomes 1000.
    _autoScrollStartSpeed =
        static_cast<float>(std::min(std::fabs(distance) / static_cast<double>(_slideTime), double(kMaxAutoScrollSpeed)));
    _autoScrollElapsed = 0.0f;
    _autoScrollDirection = direction;
    _speedAttenuated = true;
    _autoScroll = true;
    // Reset on every glide, so a glide lasts speed/1000 seconds: 500 lasts 0.5 s and covers 125
    // points unless clamped.
    _autoScrollAcceleration = -kMaxAutoScrollSpeed;
    _slideTime = 0.0f;
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch)
{
    const Vec2 location = touch->getLocation();
    switch (type) {
    case TouchEventType::BEGAN:
        _touchBeganPosition = location;
        handlePress(touch);
        break;
    case TouchEventType::MOVED:
        // Until the finger is farther than the offset from where the child's touch began, moves
        // stay with the child; once past it, the child loses its highlight and the view scrolls.
        if ((sender->getTouchBeganPosition() - location).length() > _childFocusCancelOffset) {
            sender->setHighlighted(false);
            _touchMovePosition = location;
            handleMove(touch);
        }
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        // The recorded end position drives the glide computed by endSlide.
        _touchEndPosition = location;
        handleRelease(touch);
        break;
    }
}

void ScrollView::sendScrollEvent(EventType type)
{
    const RetainScope keep(this);
    // Selector first, then the callback, matching the order the header documents.
    if (_scrollTarget && _scrollSelector)
        (_scrollTarget->*_scrollSelector)(this, type);
    if (_eventCallback) {
        // The std::function is copied so a callback that replaces _eventCallback does not destroy
        // the function while it runs.
        const ScrollCallback callback = _eventCallback;
        callback(this, type);
    }
}

// ---- Cloning ------------------------------------------------------------------------------

Widget* ScrollView::createCloneInstance()
{
    return create();
}

void ScrollView::copySpecialProperties(Widget* widget)
{
    // A model that is not a ScrollView copies nothing, not even the base properties.
    auto* model = dynamic_cast<ScrollView*>(widget);
    if (!model)
        return;
    Layout::copySpecialProperties(widget);
    // The layout type of the content is the inner container's.
    setLayoutType(model->getLayoutType());
    // Runs while the clone still has its own direction, so its scroll step follows that direction
    // rather than the model's.
    setInnerContainerSize(model->getInnerContainerSize());
    setDirection(model->_direction);
    _bounceEnabled = model->_bounceEnabled;
    _inertiaScrollEnabled = model->_inertiaScrollEnabled;
    // The target is shared with the model and is not retained by either view.
    _scrollTarget = model->_scrollTarget;
    _scrollSelector = model->_scrollSelector;
    _eventCallback = model->_eventCallback;
}

} // namespace kaze::ui
