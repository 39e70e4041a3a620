#include "extensions/ScrollView.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/MatrixStacks.h"
#include "base/Touch.h"
#include "math/AffineTransform.h"
#include "platform/Device.h"
#include "platform/GLViewProtocol.h"
#include "renderer/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

namespace kaze {
namespace extension {

namespace {

// A finger must travel this far (7/160 inch) before the content follows it, so that a tap on
// the content stays a tap.
constexpr float kMoveStartInches = 7.0f / 160.0f;
// Past its limits the content follows the finger at this fraction of its speed.
constexpr float kBounceDamping = 0.35f;
// How much of its speed a fling keeps from one frame to the next.
constexpr float kFlingFriction = 0.95f;
// A fling ends once both parts of its step are this small (points per frame).
constexpr float kFlingStopSpeed = 1.0f;
// How far past its limits, as a fraction of the view, content may glide with bounce on.
constexpr float kInsetRatio = 0.2f;
constexpr float kSlideBackSeconds = 0.15f;
constexpr size_t kMaxTouches = 3;

// The x limits keep the content's left edge in view, the y limits its top edge, when the
// content is smaller than the view (min above max). setContentOffset and relocateContainer
// agree on it, so that relocating a clamped offset changes nothing.
float clampX(float x, float minX, float maxX)
{
    return std::min(std::max(x, minX), maxX);
}

float clampY(float y, float minY, float maxY)
{
    return std::max(std::min(y, maxY), minY);
}

} // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container)
{
    auto* view = new ScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

ScrollView::ScrollView() = default;

ScrollView::~ScrollView()
{
    // A listener of fixed priority is not the node's: it would outlive the view.
    if (_touchListener && _eventDispatcher)
        _eventDispatcher->removeEventListener(_touchListener);
}

bool ScrollView::init()
{
    return initWithViewSize(Size(200.0f, 200.0f), nullptr);
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container)
{
    if (!Layer::init())
        return false;

    if (container) {
        _container = container;
    } else {
        _container = Layer::create();
        if (!_container)
            return false;
        _container->setIgnoreAnchorPointForPosition(false);
        _container->setAnchorPoint(Vec2::ZERO);
    }
    setViewSize(viewSize);
    setTouchEnabled(true);
    _touches.reserve(5);
    _delegate = nullptr;
    _bounceable = true;
    _clippingToBounds = true;
    _direction = Direction::BOTH;
    _container->setPosition(Vec2::ZERO);
    _touchLength = 0.0f;
    addChild(_container);
    _minScale = _maxScale = 1.0f;
    return true;
}

void ScrollView::setTouchEnabled(bool enabled)
{
    if (_touchListener && _eventDispatcher)
        _eventDispatcher->removeEventListener(_touchListener);
    _touchListener = nullptr;
    _touchEnabled = enabled;

    if (enabled) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        if (_eventDispatcher && _touchPriority == 0)
            _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
        else if (_eventDispatcher)
            _eventDispatcher->addEventListenerWithFixedPriority(listener, _touchPriority);
        _touchListener = listener;
    } else {
        releaseTouches();
    }
}

void ScrollView::setTouchPriority(int priority)
{
    if (priority == _touchPriority)
        return;
    _touchPriority = priority;
    if (_touchEnabled)
        setTouchEnabled(true);
}

void ScrollView::setViewSize(const Size& size)
{
    _viewSize = size;
    Node::setContentSize(size);
}

void ScrollView::setContainer(Node* container)
{
    if (!container)
        return;
    removeAllChildrenWithCleanup(true);
    _container = container;
    _container->setIgnoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2::ZERO);
    addChild(_container);
    setViewSize(_viewSize);
}

void ScrollView::setContentSize(const Size& size)
{
    if (_container)
        _container->setContentSize(size);
}

const Size& ScrollView::getContentSize() const
{
    return _container ? _container->getContentSize() : Node::getContentSize();
}

void ScrollView::addChildWithTag(Node* child, int localZOrder, int tag)
{
    if (child == _container)
        Layer::addChildWithTag(child, localZOrder, tag);
    else
        _container->addChildWithTag(child, localZOrder, tag);
}

void ScrollView::addChildWithName(Node* child, int localZOrder, const std::string& name)
{
    if (child == _container)
        Layer::addChildWithName(child, localZOrder, name);
    else
        _container->addChildWithName(child, localZOrder, name);
}

// ---- Offsets ----------------------------------------------------------------------------------

Vec2 ScrollView::minContainerOffset() const
{
    const Size& size = _container->getContentSize();
    return Vec2(_viewSize.width - size.width * _container->getScaleX(),
                _viewSize.height - size.height * _container->getScaleY());
}

Vec2 ScrollView::maxInset() const
{
    return maxContainerOffset() + Vec2(_viewSize.width * kInsetRatio, _viewSize.height * kInsetRatio);
}

Vec2 ScrollView::minInset() const
{
    return minContainerOffset() - Vec2(_viewSize.width * kInsetRatio, _viewSize.height * kInsetRatio);
}

Vec2 ScrollView::getContentOffset() const
{
    return _container->getPosition();
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated)
{
    if (animated) {
        setContentOffsetInDuration(offset, kSlideBackSeconds);
        return;
    }
    Vec2 placed = offset;
    if (!_bounceable) {
        const Vec2 min = minContainerOffset();
        const Vec2 max = maxContainerOffset();
        placed.x = clampX(placed.x, min.x, max.x);
        placed.y = clampY(placed.y, min.y, max.y);
    }
    _container->setPosition(placed);
    if (_delegate)
        _delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration)
{
    auto* expire = CallFuncN::create([this](Node*) { stoppedAnimatedScroll(); });
    _container->runAction(Sequence::create(MoveTo::create(duration, offset), expire, nullptr));
    scheduleEveryFrame(static_cast<ScheduleSelector>(&ScrollView::performedAnimatedScroll));
}

void ScrollView::performedAnimatedScroll(float)
{
    if (_dragging) {
        unschedule(static_cast<ScheduleSelector>(&ScrollView::performedAnimatedScroll));
        return;
    }
    if (_delegate)
        _delegate->scrollViewDidScroll(this);
}

void ScrollView::stoppedAnimatedScroll()
{
    unschedule(static_cast<ScheduleSelector>(&ScrollView::performedAnimatedScroll));
    if (_delegate)
        _delegate->scrollViewDidScroll(this);
}

void ScrollView::relocateContainer(bool animated)
{
    const Vec2 min = minContainerOffset();
    const Vec2 max = maxContainerOffset();
    const Vec2 old = _container->getPosition();
    Vec2 placed = old;
    if (_direction != Direction::VERTICAL)
        placed.x = clampX(old.x, min.x, max.x);
    if (_direction != Direction::HORIZONTAL)
        placed.y = clampY(old.y, min.y, max.y);
    if (placed != old)
        setContentOffset(placed, animated);
}

// ---- Zoom -------------------------------------------------------------------------------------

float ScrollView::getZoomScale() const
{
    return _container->getScale();
}

void ScrollView::updateTweenAction(float value, const std::string&)
{
    setZoomScale(value);
}

void ScrollView::setZoomScale(float scale)
{
    if (_container->getScale() == scale)
        return;

    // The zoom centre is worked out in this view's own space, where the container's position
    // lives: the pinch's midpoint is kept there already.
    const Vec2 center = _touchLength != 0.0f ? _touchPoint : Vec2(_viewSize.width * 0.5f, _viewSize.height * 0.5f);
    const Vec2 oldCenter = pointApplyTransform(center, _container->getParentToNodeTransform());
    _container->setScale(std::max(_minScale, std::min(scale, _maxScale)));
    const Vec2 newCenter = pointApplyTransform(oldCenter, _container->getNodeToParentTransform());
    const Vec2 offset = center - newCenter;
    if (_delegate)
        _delegate->scrollViewDidZoom(this);
    setContentOffset(_container->getPosition() + offset, false);
}

// ---- View rectangle and drawing ---------------------------------------------------------------

Rect ScrollView::getViewRect() const
{
    Vec2 screenPos = convertToWorldSpace(Vec2::ZERO);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (const Node* p = getParentConst(); p; p = p->getParentConst()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    // A mirrored view still covers a rectangle of positive size.
    if (scaleX < 0.0f) {
        screenPos.x += _viewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f) {
        screenPos.y += _viewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return Rect(screenPos.x, screenPos.y, _viewSize.width * scaleX, _viewSize.height * scaleY);
}

GLViewProtocol* ScrollView::glView(const char* purpose)
{
    GLViewProtocol* view = engineGLView();
    if (!view)
        log("ScrollView: no GL view to %s", purpose);
    return view;
}

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;
    if (!renderer) {
        Layer::visit(renderer, parentTransform, parentFlags);
        return;
    }

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const MatrixStackScope modelView = pushModelView();

    _beforeDrawCommand.init(_globalZOrder);
    _beforeDrawCommand.func = [this] { onBeforeDraw(); };
    renderer->addCommand(&_beforeDrawCommand);

    // Children arrive only as the container, so there is no order to sort.
    visitChildrenAndDraw(renderer, flags, ChildOrder::AS_STORED);

    _afterDrawCommand.init(_globalZOrder);
    _afterDrawCommand.func = [this] { onAfterDraw(); };
    renderer->addCommand(&_afterDrawCommand);
}

void ScrollView::onBeforeDraw()
{
    if (!_clippingToBounds)
        return;
    _scissorRestored = false;
    GLViewProtocol* view = glView("clip to");
    if (!view)
        return;
    const Rect frame = getViewRect();
    if (view->isScissorEnabled()) {
        // Inside a clipping parent: only what both boxes show. Boxes that do not meet leave an
        // empty one, since the parent's box alone would show content outside this view.
        _scissorRestored = true;
        _parentScissorRect = view->getScissorRect();
        const float left = std::max(frame.getMinX(), _parentScissorRect.getMinX());
        const float bottom = std::max(frame.getMinY(), _parentScissorRect.getMinY());
        const float right = std::min(frame.getMaxX(), _parentScissorRect.getMaxX());
        const float top = std::min(frame.getMaxY(), _parentScissorRect.getMaxY());
        view->setScissorInPoints(left, bottom, std::max(right - left, 0.0f), std::max(top - bottom, 0.0f));
    } else {
        glEnable(GL_SCISSOR_TEST);
        view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void ScrollView::onAfterDraw()
{
    if (!_clippingToBounds)
        return;
    if (_scissorRestored) {
        if (GLViewProtocol* view = glView("restore the scissor box of"))
            view->setScissorInPoints(_parentScissorRect.origin.x, _parentScissorRect.origin.y,
                                     _parentScissorRect.size.width, _parentScissorRect.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// ---- Touches ----------------------------------------------------------------------------------

bool ScrollView::onTouchBegan(Touch* touch, Event*)
{
    // Out of the running scene a view takes no touch: a listener of fixed priority is not paused
    // with the scene graph.
    if (!isVisible() || !isRunning())
        return false;
    if (_touches.size() >= kMaxTouches || _touchMoved || !getViewRect().containsPoint(touch->getLocation()))
        return false;

    if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end())
        _touches.push_back(touch);

    if (_touches.size() == 1) {
        _touchPoint = convertTouchToNodeSpace(touch);
        _touchMoved = false;
        _dragging = true;
        _scrollDistance = Vec2::ZERO;
        _touchLength = 0.0f;
    } else if (_touches.size() == 2) {
        _touchPoint = (convertTouchToNodeSpace(_touches[0]) + convertTouchToNodeSpace(_touches[1])) * 0.5f;
        _touchLength = _container->convertTouchToNodeSpace(_touches[0])
                           .distance(_container->convertTouchToNodeSpace(_touches[1]));
        _dragging = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*)
{
    if (!isVisible())
        return;
    if (std::find(_touches.begin(), _touches.end(), touch) == _touches.end())
        return;

    if (_touches.size() == 1 && _dragging) {
        const Vec2 newPoint = convertTouchToNodeSpace(_touches[0]);
        Vec2 moveDistance = newPoint - _touchPoint;
        const Vec2 pos = _container->getPosition();
        const Vec2 min = minContainerOffset();
        const Vec2 max = maxContainerOffset();
        const bool outsideX = pos.x < min.x || pos.x > max.x;
        const bool outsideY = pos.y < min.y || pos.y > max.y;

        float dis = 0.0f;
        switch (_direction) {
        case Direction::VERTICAL:
            dis = moveDistance.y;
            break;
        case Direction::HORIZONTAL:
            dis = moveDistance.x;
            break;
        case Direction::BOTH:
            dis = moveDistance.length();
            break;
        }
        if (_direction != Direction::HORIZONTAL && outsideY)
            moveDistance.y *= kBounceDamping;
        if (_direction != Direction::VERTICAL && outsideX)
            moveDistance.x *= kBounceDamping;

        if (!_touchMoved) {
            GLViewProtocol* view = glView("measure a drag on");
            if (!view)
                return;
            const float inches = dis * (view->getScaleX() + view->getScaleY()) / 2.0f / static_cast<float>(Device::getDPI());
            // Short moves add up from the press point until they pass the threshold.
            if (std::fabs(inches) < kMoveStartInches)
                return;
            // The content starts from where it is rather than jumping by the threshold.
            moveDistance = Vec2::ZERO;
        }

        _touchPoint = newPoint;
        _touchMoved = true;

        switch (_direction) {
        case Direction::VERTICAL:
            moveDistance.x = 0.0f;
            break;
        case Direction::HORIZONTAL:
            moveDistance.y = 0.0f;
            break;
        case Direction::BOTH:
            break;
        }
        _scrollDistance = moveDistance;
        setContentOffset(_container->getPosition() + moveDistance, false);
        // Buttons on the content lose the touch now that it has become a drag.
        if (_eventDispatcher)
            _eventDispatcher->cancelClaimedTouches();
    } else if (_touches.size() == 2 && !_dragging && _touchLength != 0.0f) {
        // Fingers that began on one point give no scale to compare against.
        const float length = _container->convertTouchToNodeSpace(_touches[0])
                                 .distance(_container->convertTouchToNodeSpace(_touches[1]));
        setZoomScale(_container->getScale() * length / _touchLength);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event*)
{
    // A hidden view still lets its touches go: it would otherwise keep one that no longer
    // exists and, with touchMoved left set, refuse every later touch.
    const auto held = std::find(_touches.begin(), _touches.end(), touch);
    if (held == _touches.end())
        return;
    if (isVisible() && _touches.size() == 1 && _touchMoved)
        scheduleEveryFrame(static_cast<ScheduleSelector>(&ScrollView::deaccelerateScrolling));
    _touches.erase(held);
    if (_touches.empty())
        releaseTouches();
}

void ScrollView::onTouchCancelled(Touch* touch, Event*)
{
    const auto held = std::find(_touches.begin(), _touches.end(), touch);
    if (held == _touches.end())
        return;
    _touches.erase(held);
    if (_touches.empty())
        releaseTouches();
}

void ScrollView::releaseTouches()
{
    _touches.clear();
    _dragging = false;
    _touchMoved = false;
    _touchLength = 0.0f;
}

void ScrollView::deaccelerateScrolling(float)
{
    if (_dragging) {
        unschedule(static_cast<ScheduleSelector>(&ScrollView::deaccelerateScrolling));
        return;
    }

    _container->setPosition(_container->getPosition() + _scrollDistance);
    const Vec2 max = _bounceable ? maxInset() : maxContainerOffset();
    const Vec2 min = _bounceable ? minInset() : minContainerOffset();
    const Vec2 now = _container->getPosition();
    _scrollDistance *= kFlingFriction;
    setContentOffset(now, false);

    if ((std::fabs(_scrollDistance.x) <= kFlingStopSpeed && std::fabs(_scrollDistance.y) <= kFlingStopSpeed)
        || now.y >= max.y || now.y <= min.y || now.x >= max.x || now.x <= min.x) {
        unschedule(static_cast<ScheduleSelector>(&ScrollView::deaccelerateScrolling));
        relocateContainer(true);
    }
}

} // namespace extension
} // namespace kaze
