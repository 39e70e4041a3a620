/*
 * Extends the library scroll view with a glide and hard limits: create registers it at a fixed
 * touch priority and updates it every frame, touches time the drag and note whether the finger is
 * still moving fast, the touch's end recomputes the limits and may start a tagged ease-out move,
 * and each frame's update clamps the container, stopping that move at a limit.
 */
#include "core/ZentriScrollView.h"

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "base/Touch.h"

using namespace kaze;

ZentriScrollView* ZentriScrollView::create(const Size& viewSize, Node* container)
{
    auto* view = new ZentriScrollView();
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->setTouchPriority(kTouchPriority);
    // Each frame both adds to the touch timer and clamps the container.
    view->scheduleEveryFrame(static_cast<ScheduleSelector>(&ZentriScrollView::update));
    view->autorelease();
    return view;
}

void ZentriScrollView::setVerticalLimits()
{
    _maxY = 0.0f;
    // E.g. content 1000 high in a 480 view gives minY -520: the container may slide down 520
    // points and no higher than 0.
    _minY = -(_container->getContentSize().height - _viewSize.height);
}

void ZentriScrollView::update(float dt)
{
    _touchElapsed += dt;
    clampContainer();
}

void ZentriScrollView::clampContainer()
{
    const Vec2 position = _container->getPosition();
    const Size content = _container->getContentSize();
    // Nothing is clamped when the content fits inside the view in the scrolling direction.
    if (_direction == Direction::HORIZONTAL && _viewSize.width < content.width) {
        if (position.x > _maxX) {
            _container->stopActionByTag(kGlideTag);
            _container->setPosition(Vec2(_maxX, position.y));
        } else if (position.x < _minX) {
            _container->stopActionByTag(kGlideTag);
            _container->setPosition(Vec2(_minX, position.y));
        }
    } else if (_direction == Direction::VERTICAL && _viewSize.height < content.height) {
        if (position.y > _maxY) {
            _container->stopActionByTag(kGlideTag);
            _container->setPosition(Vec2(position.x, _maxY));
        } else if (position.y < _minY) {
            _container->stopActionByTag(kGlideTag);
            _container->setPosition(Vec2(position.x, _minY));
        }
    }
}

bool ZentriScrollView::onTouchBegan(Touch* touch, Event* event)
{
    // Restarts the timer that update advances; the glide's speed is the drag divided by it.
    _touchElapsed = 0.0f;
    return ScrollView::onTouchBegan(touch, event);
}

void ZentriScrollView::onTouchMoved(Touch* touch, Event* event)
{
    const Vec2 location = touch->getLocation();
    // Fast means more than 2.25 points since the previous move event, so a finger that stopped
    // before lifting does not glide.
    _fastMove = location.distance(_lastTouchLocation) > 2.25f;
    _lastTouchLocation = location;
    ScrollView::onTouchMoved(touch, event);
}

void ZentriScrollView::onTouchEnded(Touch* touch, Event* event)
{
    ScrollView::onTouchEnded(touch, event);
    _container->stopActionByTag(kGlideTag);
    const Size content = _container->getContentSize();
    _maxX = 0.0f;
    _maxY = 0.0f;
    _minX = -(content.width - _viewSize.width);
    _minY = -(content.height - _viewSize.height);

    // An elapsed time of 0, when the touch ended before any frame passed, is excluded here, which
    // also keeps the division below from being by zero.
    if (!(_touchElapsed > 0.0f && _fastMove))
        return;
    Vec2 drag = touch->getLocation() - touch->getStartLocation();
    bool viewSmaller = false;
    if (_direction == Direction::VERTICAL) {
        drag.x = 0.0f;
        viewSmaller = _viewSize.height < content.height;
    } else if (_direction == Direction::HORIZONTAL) {
        drag.y = 0.0f;
        viewSmaller = _viewSize.width < content.width;
    } else {
        return;
    }
    // Three eighths of the touch's mean speed, in points per second.
    const Vec2 glide = drag * (1.0f / _touchElapsed) * 0.5f * 0.75f;
    // Drags of 10 points or less and glides of 40 points or less are dropped, as is any drag when
    // the content fits the view.
    if (!viewSmaller || !(drag.length() > 10.0f) || !(glide.length() > 40.0f))
        return;
    Action* move = EaseSineOut::create(MoveTo::create(0.5f, _container->getPosition() + glide));
    move->setTag(kGlideTag);
    _container->runAction(move);
}
