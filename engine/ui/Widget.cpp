/*
 * Builds the base widget's behaviour. Init creates the renderers, then sets the normal look and
 * the size rules. Setters for size and position keep the point values and the fractions of the
 * parent in step, and each size change flows through onSizeChanged into every widget child's
 * updateSizeAndPosition. A claimed touch sets the highlight, climbs the widget parents through
 * interceptTouchEvent, then reaches the callback and the selector. Cloning copies the base fields,
 * then the subclass's fields, then clones of the widget children; onEnter, onExit and visit apply
 * sizes, stop updates and fit renderers.
 */
#include "ui/Widget.h"

#include "2d/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"
#include "ui/Layout.h"
#include "ui/internal/RetainScope.h"

namespace kaze::ui {

namespace {

// `part` of `whole`, 0 when the whole is not above 0.
float fraction(float part, float whole)
{
    // A whole of 200 and a part of 50 give 0.25; a whole of 0 or less gives 0 rather than dividing
    // by it.
    return whole > 0.0f ? part / whole : 0.0f;
}

} // namespace

Widget* Widget::create()
{
    auto* widget = new Widget();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    // A widget whose init failed was never autoreleased, so it is deleted here directly.
    delete widget;
    return nullptr;
}

Widget::Widget() = default;

Widget::~Widget()
{
    // The listener's callbacks point at this widget; unregistered, the dispatcher never calls
    // them again, even from a delivery under way.
    setTouchEnabled(false);
    // The focused-widget pointer is not retained, so it is cleared to keep getCurrentFocusedWidget
    // from answering a destroyed widget.
    if (s_focusedWidget == this)
        s_focusedWidget = nullptr;
}

bool Widget::init()
{
    if (!ProtectedNode::init())
        return false;
    // The renderers are made before setBright, so the normal-look hook it triggers already has
    // them to act on.
    initRenderer();
    // _bright is already true, but the call still runs the normal-look hook, because setBright
    // first resets the style to NONE.
    setBright(true);
    onFocusChanged = [this](Widget* lost, Widget* got) { onFocusChange(lost, got); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // _ignoreSize starts false, so this call is not skipped: the content size becomes the
    // renderer's size.
    ignoreContentAdaptWithSize(true);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

std::string Widget::getDescription() const
{
    return "Widget";
}

// ---- States -------------------------------------------------------------------------------

void Widget::setBright(bool bright)
{
    _bright = bright;
    if (_bright) {
        // Resetting to NONE keeps setBrightStyle's same-style check from skipping the normal hook,
        // for example when a widget goes from disabled back to bright while its style is still
        // NORMAL.
        _brightStyle = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        // The style is left as it was; only the disabled look is applied.
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style)
{
    if (_brightStyle == style)
        return;
    _brightStyle = style;
    if (style == BrightStyle::NORMAL)
        onPressStateChangedToNormal();
    else if (style == BrightStyle::HIGHLIGHT)
        onPressStateChangedToPressed();
}

void Widget::setHighlighted(bool highlighted)
{
    if (highlighted == _highlight)
        return;
    _highlight = highlighted;
    // While the widget is not bright, a highlight change only re-applies the disabled look and
    // leaves _brightStyle alone.
    if (_bright)
        setBrightStyle(_highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    else
        onPressStateChangedToDisabled();
}

void Widget::setTouchEnabled(bool enabled)
{
    // Without this guard, a second enable would make a second listener and lose the first one's
    // retain.
    if (enabled == _touchEnabled)
        return;
    _touchEnabled = enabled;
    if (_touchEnabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        // The widget holds its own reference to the listener for as long as touch stays on; the
        // else branch drops it.
        _touchListener->retain();
        // Once onTouchBegan claims a touch, listeners ranked below this one do not receive it.
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        _touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        _touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        if (_eventDispatcher)
            _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else {
        if (_eventDispatcher)
            _eventDispatcher->removeEventListener(_touchListener);
        safeRelease(_touchListener);
    }
}

void Widget::setFlippedX(bool flippedX)
{
    _flippedX = flippedX;
    updateFlippedX();
}

void Widget::setFlippedY(bool flippedY)
{
    _flippedY = flippedY;
    updateFlippedY();
}

// ---- Size and position --------------------------------------------------------------------

// The size a widget's size and position fractions refer to.
static Size parentSizeOf(const Node* node)
{
    const Node* parent = node->getParentConst();
    return parent ? parent->getContentSize() : Size::ZERO;
}

void Widget::setContentSize(const Size& size)
{
    // The base size is set first, then replaced by the renderer's size when ignore-size is on. For
    // example, asking for 100x40 with an 80x20 renderer gives content 80x20 and custom size
    // 100x40.
    ProtectedNode::setContentSize(size);
    _customSize = size;
    if (_ignoreSize)
        ProtectedNode::setContentSize(getVirtualRendererSize());
    // Fractions are derived only while running: a custom width of 100 in a parent 400 wide gives
    // 0.25.
    if (_running) {
        const Size parent = parentSizeOf(this);
        _sizePercent = Vec2(fraction(_customSize.width, parent.width), fraction(_customSize.height, parent.height));
    }
    // This is skipped while updateSizeAndPosition resizes the widget, because it calls
    // onSizeChanged once itself.
    if (!_sizeChangeFollows)
        onSizeChanged();
}

void Widget::setSizePercent(const Vec2& percent)
{
    _sizePercent = percent;
    Size size = _customSize;
    // Off the scene the custom size stays as it is; the stored fractions are applied by
    // updateSizeAndPosition at onEnter.
    if (_running) {
        const Size parent = parentSizeOf(this);
        size = Size(parent.width * percent.x, parent.height * percent.y);
    }
    setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
    // With ignore-size on, setContentSize stored the renderer's size as the custom size; this
    // restores the size the fractions give. A parent of 400x300 with (0.5, 0.1) gives 200x30.
    _customSize = size;
    onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    if (ignore == _ignoreSize)
        return;
    _ignoreSize = ignore;
    // Switching ignore-size off brings back the last custom size.
    setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
    onSizeChanged();
}

void Widget::updateContentSizeWithTextureSize(const Size& size)
{
    setContentSize(_ignoreSize ? size : _customSize);
    onSizeChanged();
}

void Widget::updateSizeAndPosition()
{
    updateSizeAndPosition(parentSizeOf(this));
}

void Widget::updateSizeAndPosition(const Size& parentSize)
{
    // One onSizeChanged for the new size, after the custom size or the percent is stored:
    // each one re-lays the whole subtree, so a second from setContentSize would make every
    // level lay out the levels below it twice, time doubling with each level of nesting.
    _sizeChangeFollows = true;
    if (_sizeType == SizeType::PERCENT) {
        // A parent of 400x300 with fractions (0.25, 0.5) gives 100x150. This is kept as the custom
        // size even while the renderer's size is shown.
        const Size size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
        _customSize = size;
    } else {
        setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        // For an absolute size the fractions are recomputed from the custom size, and are 0 in a
        // parent with no area.
        _sizePercent = Vec2(fraction(_customSize.width, parentSize.width),
                            fraction(_customSize.height, parentSize.height));
    }
    _sizeChangeFollows = false;
    onSizeChanged();

    Vec2 position = _position;
    if (_positionType == PositionType::PERCENT) {
        position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
    } else if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
        _positionPercent = Vec2::ZERO;
    } else {
        // Position (100, 30) in a 400x300 parent gives fractions (0.25, 0.1).
        _positionPercent = Vec2(_position.x / parentSize.width, _position.y / parentSize.height);
    }
    setPosition(position);
}

void Widget::setPosition(const Vec2& position)
{
    // Fractions follow only while running and only under a widget parent; under a plain node they
    // keep their old values.
    if (_running) {
        if (Widget* parent = getWidgetParent()) {
            const Size& size = parent->getContentSize();
            if (size.width <= 0.0f || size.height <= 0.0f)
                _positionPercent = Vec2::ZERO;
            else
                _positionPercent = Vec2(position.x / size.width, position.y / size.height);
        }
    }
    ProtectedNode::setPosition(position);
}

void Widget::setPositionPercent(const Vec2& percent)
{
    _positionPercent = percent;
    // Off the scene the fractions are only stored; onEnter turns them into points when the
    // position type is PERCENT.
    if (_running) {
        if (Widget* parent = getWidgetParent()) {
            const Size& size = parent->getContentSize();
            setPosition(Vec2(size.width * percent.x, size.height * percent.y));
        }
    }
}

void Widget::onSizeChanged()
{
    // Plain-node children are skipped. Each widget child resizes and then calls its own
    // onSizeChanged, so the call recurses down the widget tree.
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child))
            widget->updateSizeAndPosition(_contentSize);
    }
}

float Widget::getLeftBoundary() const
{
    // At x 100 with anchor 0.5 and width 40, the left boundary is 80 and the right boundary 120.
    return _position.x - _anchorPoint.x * _contentSize.width;
}

float Widget::getBottomBoundary() const
{
    return _position.y - _anchorPoint.y * _contentSize.height;
}

float Widget::getRightBoundary() const
{
    return getLeftBoundary() + _contentSize.width;
}

float Widget::getTopBoundary() const
{
    return getBottomBoundary() + _contentSize.height;
}

// ---- Touches ------------------------------------------------------------------------------

bool Widget::hitTest(const Vec2& worldPoint) const
{
    // The point is converted into the widget's own space, so its scale, rotation and position are
    // all taken into account.
    const Vec2 point = convertToNodeSpace(worldPoint);
    return Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(point);
}

Widget* Widget::findAncestorWidget(Node* node) const
{
    // The search starts at the node's parent and passes over plain nodes; a null node gives null.
    for (Node* ancestor = node ? node->getParent() : nullptr; ancestor; ancestor = ancestor->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(ancestor))
            return widget;
    }
    return nullptr;
}

bool Widget::isAncestorsEnabled() const
{
    // Only widget ancestors count here, while plain nodes count for visibility; onTouchBegan
    // checks the widget's own enabled flag separately.
    for (Widget* w = findAncestorWidget(const_cast<Widget*>(this)); w; w = findAncestorWidget(w)) {
        if (!w->isEnabled())
            return false;
    }
    return true;
}

bool Widget::isAncestorsVisible() const
{
    for (const Node* n = _parent; n; n = n->getParentConst()) {
        if (!n->isVisible())
            return false;
    }
    return true;
}

bool Widget::isInsideClippingParents(const Vec2& worldPoint) const
{
    // The chain stops at the first parent that is not a widget, so clipping layouts above a plain
    // node are not consulted.
    for (Widget* w = getWidgetParent(); w; w = w->getWidgetParent()) {
        auto* layout = dynamic_cast<Layout*>(w);
        if (layout && layout->isClippingEnabled() && !layout->hitTest(worldPoint))
            return false;
    }
    return true;
}

bool Widget::onTouchBegan(Touch* touch, Event*)
{
    const RetainScope keep(this);
    // Reset first, so a touch that is refused does not keep the previous touch's result.
    _hit = false;
    if (isVisible() && isEnabled() && isAncestorsEnabled() && isAncestorsVisible()) {
        _touchBeganPosition = touch->getLocation();
        _hit = hitTest(_touchBeganPosition) && isInsideClippingParents(_touchBeganPosition);
    }
    // Returning false leaves the touch unclaimed by this widget's listener.
    if (!_hit)
        return false;
    // The pressed look comes first, then the widget parents hear of the touch, then the listeners.
    setHighlighted(true);
    if (Widget* parent = getWidgetParent())
        parent->interceptTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*)
{
    const RetainScope keep(this);
    _touchMovePosition = touch->getLocation();
    // The highlight follows whether the touch is still over the widget; clipping parents are not
    // checked here.
    setHighlighted(hitTest(_touchMovePosition));
    if (Widget* parent = getWidgetParent())
        parent->interceptTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*)
{
    const RetainScope keep(this);
    _touchEndPosition = touch->getLocation();
    if (Widget* parent = getWidgetParent())
        parent->interceptTouchEvent(TouchEventType::ENDED, this, touch);
    // The highlight is read before it is cleared: a touch dragged off and then lifted ends as
    // CANCELED rather than ENDED.
    const bool highlighted = _highlight;
    setHighlighted(false);
    if (highlighted)
        releaseUpEvent();
    else
        cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* touch, Event*)
{
    const RetainScope keep(this);
    // A cancelled touch ends a container's drag as a lifted one does; the sender is no longer
    // pressed, so no container takes it for a choice.
    _touchEndPosition = touch->getLocation();
    // Unlike onTouchEnded, the highlight is cleared before the parents are told.
    setHighlighted(false);
    if (Widget* parent = getWidgetParent())
        parent->interceptTouchEvent(TouchEventType::CANCELED, this, touch);
    cancelUpEvent();
}

void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch)
{
    // The base only passes the event upward; it reaches the topmost widget unless a container's
    // override stops it.
    if (Widget* parent = getWidgetParent())
        parent->interceptTouchEvent(type, sender, touch);
}

void Widget::deliverTouchEvent(TouchEventType type)
{
    const RetainScope keep(this);
    if (_touchCallback) {
        // A copy: the callback may replace itself.
        const TouchCallback callback = _touchCallback;
        callback(this, type);
    }
    // The selector is called only when both a target and a selector are set.
    if (_touchTarget && _touchSelector)
        (_touchTarget->*_touchSelector)(this, type);
}

void Widget::pushDownEvent()
{
    deliverTouchEvent(TouchEventType::BEGAN);
}

void Widget::moveEvent()
{
    deliverTouchEvent(TouchEventType::MOVED);
}

void Widget::releaseUpEvent()
{
    deliverTouchEvent(TouchEventType::ENDED);
}

void Widget::cancelUpEvent()
{
    deliverTouchEvent(TouchEventType::CANCELED);
}

// ---- Layout parameters --------------------------------------------------------------------

void Widget::setLayoutParameter(LayoutParameter* parameter)
{
    if (!parameter)
        return;
    // The parameter is stored under its kind, replacing any parameter already kept for that kind.
    _layoutParameterDictionary.insert(static_cast<int>(parameter->getLayoutType()), parameter);
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const
{
    return getLayoutParameterOfType(_layoutParameterType);
}

LayoutParameter* Widget::getLayoutParameterOfType(LayoutParameter::Type type) const
{
    return _layoutParameterDictionary.at(static_cast<int>(type));
}

// ---- Hierarchy, cloning -------------------------------------------------------------------

Widget* Widget::getWidgetParent() const
{
    return dynamic_cast<Widget*>(_parent);
}

Widget* Widget::createCloneInstance()
{
    return create();
}

Widget* Widget::clone()
{
    Widget* copy = createCloneInstance();
    if (!copy)
        return nullptr;
    copy->copyProperties(this);
    // Properties are copied before the children are cloned.
    copy->copyClonedWidgetChildren(this);
    return copy;
}

void Widget::copyClonedWidgetChildren(Widget* model)
{
    for (Node* child : model->getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            // A child whose clone fails is left out; the rest are still added.
            if (Widget* copy = widget->clone())
                addChild(copy);
        }
    }
}

void Widget::copyProperties(Widget* model)
{
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // The flag is copied before setContentSize so the content size is worked out under the model's
    // rule; setContentSize overwrites the custom size, so the model's is restored just after it.
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->_contentSize);
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    // The clone shares the callbacks and the same target, which is not retained.
    _touchCallback = model->_touchCallback;
    _touchTarget = model->_touchTarget;
    _touchSelector = model->_touchSelector;
    // Only the flag is copied; the process's focused widget stays unchanged.
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    copySpecialProperties(model);

    for (const auto& entry : model->_layoutParameterDictionary)
        setLayoutParameter(entry.second->clone());
    // The map is visited in no particular order: the current kind is the model's, not the
    // kind of the last parameter copied.
    _layoutParameterType = model->_layoutParameterType;

    // This runs after copySpecialProperties, so a subclass override can mark its renderers with
    // every field already copied.
    onSizeChanged();
}

// ---- Scene graph --------------------------------------------------------------------------

void Widget::onEnter()
{
    // Sizes are settled before the base enters the children, so each child's own onEnter measures
    // against this widget's final size.
    updateSizeAndPosition();
    ProtectedNode::onEnter();
}

void Widget::onExit()
{
    // An update scheduled by a subclass has to be scheduled again on the next enter.
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // An invisible widget skips the fitting as well; marked renderers wait until it is drawn.
    if (!_visible)
        return;
    // Fitting happens before the base draws, so the renderers appear at their fitted size in the
    // same frame.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

} // namespace kaze::ui
