#pragma once

#include "2d/ActionTween.h"
#include "2d/Layer.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "renderer/CustomCommand.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kaze {

class GLViewProtocol;

namespace extension {

class ScrollView;

// Told whenever a scroll view's content moves or its zoom changes.
class ScrollViewDelegate
{
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView* view) = 0;
};

// A window of viewSize points onto a larger container node. One finger drags the container,
// which keeps gliding and slowing down after the finger lifts; with bounce on it may be pulled
// past its edges and springs back; two fingers pinch-zoom it between the scale limits. Drawing
// is cut to the view rectangle with the GL scissor test, inside any scissor box already set.
//
// The container's position is the content offset: (0, 0) shows its bottom-left corner at the
// view's bottom-left corner, and minContainerOffset() shows its top-right corner at the view's
// top-right corner.
class ScrollView : public Layer, public ActionTweenDelegate
{
public:
    enum class Direction : int32_t { HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    // A view of that size onto the container, or onto a new empty layer when it is null. Null
    // when the initialisation fails (no engine context).
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);

    // The view takes the container (null: a new layer anchored at its bottom-left corner) as
    // its only child at (0, 0), listens to touches, bounces, clips, scrolls both ways and does
    // not zoom (both scale limits 1).
    virtual bool initWithViewSize(const Size& viewSize, Node* container);
    // A 200 x 200 view onto a new layer.
    bool init() override;
    ~ScrollView() override;

    // Sizes the container (the view keeps its own size); nothing without a container.
    void setContentSize(const Size& size) override;
    // The container's size.
    const Size& getContentSize() const override;
    // Children other than the container go into the container.
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    void addChildWithName(Node* child, int localZOrder, const std::string& name) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // Touches reach these through the view's own one-by-one listener. At most three touches
    // are held; one drags, two pinch.
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    virtual void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    // Sets the zoom scale; the key is not used.
    void updateTweenAction(float value, const std::string& key) override;

    // Registers a one-by-one listener ranked by the touch priority, or removes it and lets every
    // held touch go.
    void setTouchEnabled(bool enabled);
    // Where the view's touch listener ranks: 0 (the default) by the view's place in the scene
    // graph, any other value a fixed priority (lower values hear touches first, before every
    // listener ranked by the scene graph when negative). A listener already registered is
    // registered again at the new rank.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return _touchPriority; }

    // The view's size in points; it is also the node's own content size.
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return _viewSize; }
    // Replaces every child by the container (anchored at its bottom-left corner); null changes
    // nothing.
    void setContainer(Node* container);
    Node* getContainer() const { return _container; }

    // Without animation: clamped into the limits unless bounceable, placed, and the delegate
    // told. Animated: a 0.15 s move there.
    void setContentOffset(const Vec2& offset, bool animated);
    // Moves the container there over `duration` seconds (no clamping), telling the delegate
    // every frame until the move ends or a drag begins.
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 getContentOffset() const;
    Vec2 maxContainerOffset() const { return Vec2::ZERO; }
    Vec2 minContainerOffset() const;
    // Puts the container back inside its limits, sliding for 0.15 s when animated.
    void relocateContainer(bool animated);

    // Scales the container into [minScale, maxScale] about the pinch's midpoint, or the view's
    // centre when no pinch is in progress, keeping that point of the content where it is.
    void setZoomScale(float scale);
    float getZoomScale() const;
    void setMinScale(float scale) { _minScale = scale; }
    float getMinScale() const { return _minScale; }
    void setMaxScale(float scale) { _maxScale = scale; }
    float getMaxScale() const { return _maxScale; }

    // The view's rectangle in world points.
    Rect getViewRect() const;

    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return _delegate; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    bool isBounceable() const { return _bounceable; }
    void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
    bool isClippingToBounds() const { return _clippingToBounds; }
    bool isDragging() const { return _dragging; }
    bool isTouchMoved() const { return _touchMoved; }

protected:
    ScrollView();

    // How far past its edges the container may glide with bounce on: a fifth of the view
    // beyond either limit. Derived from the limits each time, so that a container resized or
    // zoomed since keeps the right ones.
    Vec2 maxInset() const;
    Vec2 minInset() const;

    // Each frame of a fling: moves by the last drag step, which loses 5% per frame.
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll();
    // Lets every held touch go and ends any drag or pinch.
    void releaseTouches();

    void onBeforeDraw();
    void onAfterDraw();
    // The engine's GL view; null (logged) when it has none.
    static GLViewProtocol* glView(const char* purpose);

    ScrollViewDelegate* _delegate = nullptr; // not retained
    Direction _direction = Direction::BOTH;
    bool _dragging = false;
    Node* _container = nullptr; // held through the child list
    bool _touchMoved = false;
    bool _bounceable = false;
    bool _clippingToBounds = false;
    // The last drag step in points: the fling's speed per frame.
    Vec2 _scrollDistance;
    // Where the drag or pinch stands, in the view's node space.
    Vec2 _touchPoint;
    // The fingers' distance in the container's space when the pinch began; 0 outside a pinch.
    float _touchLength = 0.0f;
    // The touches the view holds (not retained: each leaves through ended or cancelled).
    std::vector<Touch*> _touches;
    // 0: ranked by the scene graph; otherwise a fixed priority.
    int _touchPriority = 0;
    Size _viewSize;
    float _minScale = 0.0f;
    float _maxScale = 0.0f;
    Rect _parentScissorRect;
    bool _scissorRestored = false;
    CustomCommand _beforeDrawCommand;
    CustomCommand _afterDrawCommand;
};

} // namespace extension
} // namespace kaze
