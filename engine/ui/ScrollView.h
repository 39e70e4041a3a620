#pragma once

#include "ui/Layout.h"

#include <functional>
#include <string>

namespace kaze::ui {

// A clipping layout whose content lives in an inner container that the user drags vertically,
// horizontally or both. With bounce on, the content may be pulled past an edge by up to a third
// of the view and springs back at a constant speed in 0.2 s; a drag released within bounds keeps
// gliding, from at most 1000 points a second, slowing by 1000 points a second each second.
// Every child operation acts on the inner container. A drag that starts on a child widget is
// taken over once it has gone more than 5 points: the child loses its press. Created by class
// name as "ScrollView".
class ScrollView : public Layout
{
public:
    enum class Direction : int { NONE = 0, VERTICAL, HORIZONTAL, BOTH };
    enum class EventType : int {
        TOP_REACHED = 0,
        BOTTOM_REACHED,
        LEFT_REACHED,
        RIGHT_REACHED,
        SCROLLING,
        TOP_BOUNCED,
        BOTTOM_BOUNCED,
        LEFT_BOUNCED,
        RIGHT_BOUNCED,
    };

    using ScrollCallback = std::function<void(Ref* sender, EventType type)>;
    using ScrollSelector = void (Ref::*)(Ref* sender, EventType type);

    // A new autoreleased scroll view, vertical, clipping, without bounce; null when its init
    // fails.
    static ScrollView* create();

    bool init() override;
    std::string getDescription() const override;

    // The inner container's size: at least the view's in each direction. Growing it keeps the
    // content's top where it was (and its left, sideways, when the content's right edge is
    // inside the view); the content is then pulled back inside the view.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Layout* getInnerContainer() const { return _innerContainer; }

    virtual void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }

    // Called second with every scroll event.
    virtual void setScrollCallback(const ScrollCallback& callback) { _eventCallback = callback; }
    // Called first: selector on target. The target is not retained: it must outlive the view,
    // or be replaced (a null target) before it goes.
    void setScrollTarget(Ref* target, ScrollSelector selector)
    {
        _scrollTarget = target;
        _scrollSelector = selector;
    }

    // ---- Children: all of the inner container ----------------------------------------------
    void addChild(Node* child) override;
    void addChildAtZ(Node* child, int localZOrder) override;
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    void addChildWithName(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildrenConst() const override;
    const Vector<Node*>& getChildren() const;
    ptrdiff_t getChildrenCount() const override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;

    // The inner container's layout type; it arranges its own children when it is visited.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

    // Into the inner container, when it is linear.
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    // Takes a child's drag over past the child focus cancel offset; never passed further up.
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    // Schedules the per-frame motion.
    void onEnter() override;
    // Gliding, springing back and timing the press.
    void update(float dt) override;

protected:
    ScrollView();

    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    // The base's copy of the widget children puts them into the inner container.
    void copySpecialProperties(Widget* model) override;

    // Moves the content by (dx, dy) along the direction, clamped to the limits (the bounce
    // limits with bounce on); false when a limit stopped it. Sends SCROLLING, and the REACHED
    // event of each limit that clamped the move.
    virtual bool scrollInner(float dx, float dy);
    // At the end of a drag: spring back when past an edge, else glide when the drag was long
    // and fast enough.
    virtual void endSlide();
    virtual void handlePress(Touch* touch);
    virtual void handleMove(Touch* touch);
    virtual void handleRelease(Touch* touch);

    bool scrollVertically(float dy);
    bool scrollHorizontally(float dx);
    bool scrollBoth(float dx, float dy);
    void autoScrollStep(float dt);
    void bounceStep(float dt);
    // Starts springing back when bounce is on and the content is past an edge.
    bool startBounceIfNeeded();
    void updateBounceFlags();
    // Moves the content towards the edges it is past, stopping at them (BOUNCED events).
    bool bounceMove(float dx, float dy);
    void moveInnerContainer(float dx, float dy);
    void stopAutoScroll();
    void stopBounce();
    void sendScrollEvent(EventType type);

    Layout* _innerContainer = nullptr; // a protected child
    Direction _direction = Direction::VERTICAL;
    Vec2 _autoScrollDirection;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _bounceTopBoundary = 0.0f;
    float _bounceBottomBoundary = 0.0f;
    float _bounceLeftBoundary = 0.0f;
    float _bounceRightBoundary = 0.0f;
    bool _autoScroll = false;
    float _autoScrollElapsed = 0.0f;
    float _autoScrollStartSpeed = 0.0f;
    float _autoScrollAcceleration = -1000.0f;
    bool _speedAttenuated = false;
    bool _pressed = false;
    float _slideTime = 0.0f;
    float _childFocusCancelOffset = 5.0f;
    // The content is past that edge.
    bool _leftBounceNeeded = false;
    bool _topBounceNeeded = false;
    bool _rightBounceNeeded = false;
    bool _bottomBounceNeeded = false;
    bool _bounceEnabled = false;
    bool _bouncing = false;
    Vec2 _bounceDir;
    float _bounceSpeed = 0.0f;
    bool _inertiaScrollEnabled = true;
    Ref* _scrollTarget = nullptr; // not retained
    ScrollSelector _scrollSelector = nullptr;
    ScrollCallback _eventCallback;
};

} // namespace kaze::ui
