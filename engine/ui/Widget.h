#pragma once

#include "2d/ProtectedNode.h"
#include "base/Map.h"
#include "ui/LayoutParameter.h"

#include <functional>
#include <string>

namespace kaze {

class Event;
class EventListenerTouchOneByOne;

namespace ui {

class Layout;

// The base of every widget: a node that draws through renderer nodes held as protected
// children, claims touches through a one-by-one listener of its own and tracks a press
// (highlight) while a claimed touch stays on it, sizes and places itself in points or in
// fractions of its parent, keeps one layout parameter per layout kind, clones itself with its
// widget children and takes part in focus navigation.
//
// A subclass builds on it through the protected interface below:
// - initRenderer creates the renderer nodes (called once by init);
// - loading a texture or changing a size only marks a renderer; adaptRenderers fits every
//   marked one to the content size just before the widget is drawn, and onSizeChanged is where
//   a subclass marks them (after calling the base, which re-sizes the widget children);
// - getVirtualRenderer and getVirtualRendererSize name the node that shows the widget and its
//   natural size: with ignore-size on (the default) the content size follows that size, set
//   through updateContentSizeWithTextureSize at the end of every load;
// - the three onPressStateChangedTo... hooks switch the look when the highlight or the bright
//   state changes;
// - the four onTouch... operations, hitTest and releaseUpEvent / cancelUpEvent are virtual for
//   widgets with touch behaviour of their own; a container learns of its descendants' touches
//   through interceptTouchEvent;
// - cloning is createCloneInstance (a new object of the subclass), copySpecialProperties (the
//   subclass's own fields) and copyClonedWidgetChildren (its children).
class Widget : public ProtectedNode, public LayoutParameterProtocol
{
public:
    enum class FocusDirection : int { LEFT = 0, RIGHT, UP, DOWN };
    enum class PositionType : int { ABSOLUTE = 0, PERCENT };
    enum class SizeType : int { ABSOLUTE = 0, PERCENT };
    enum class TouchEventType : int { BEGAN = 0, MOVED, ENDED, CANCELED };
    // How a renderer-loading operation finds a name: a file through the file utilities, or a
    // frame of the sprite-frame cache. Other values load nothing.
    enum class TextureSource : int { LOCAL_FILE = 0, SPRITE_FRAME = 1 };
    enum class BrightStyle : int { NONE = -1, NORMAL, HIGHLIGHT };

    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    // The older listener: a member function of a target object.
    using TouchSelector = void (Ref::*)(Ref* sender, TouchEventType type);

    // A new autoreleased widget; null when its init fails.
    static Widget* create();

    // Node init, the renderers, the normal bright look, anchor (0.5, 0.5), ignore-size on,
    // cascading colour and opacity. False stops the create.
    bool init() override;
    std::string getDescription() const override;

    // ---- States ----------------------------------------------------------------------------
    // Gates touches: a disabled widget, and every widget below it, claims none. Stores only.
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // False shows the disabled look; true the normal one.
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    // The pressed look while a claimed touch is on the widget; changes of it call the look
    // hooks (the disabled one while the widget is not bright).
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlight; }
    BrightStyle getBrightStyle() const { return _brightStyle; }

    // Creates (true) or removes (false) the widget's touch listener, which swallows the touches
    // it claims and ranks by the widget's place in the scene graph.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }

    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }

    // ---- Size and position -----------------------------------------------------------------
    // The size asked for becomes the custom size; with ignore-size on the content size is the
    // renderer's instead. While running, the size in fractions of the parent follows.
    void setContentSize(const Size& size) override;
    virtual void setSize(const Size& size) { setContentSize(size); }
    const Size& getCustomSize() const { return _customSize; }
    // While running, also the position in fractions of the widget parent's size.
    void setPosition(const Vec2& position) override;

    void setSizeType(SizeType type) { _sizeType = type; }
    SizeType getSizeType() const { return _sizeType; }
    // With size type PERCENT, the size is these fractions of the parent's size.
    virtual void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return _sizePercent; }
    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }
    // With position type PERCENT, the position is these fractions of the parent's size.
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return _positionPercent; }

    // On: the content size follows the renderer's size; off: it is the custom size.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    // The size a layout manager works with: the content size.
    virtual Size getLayoutSize() { return _contentSize; }

    // Edges of the content rectangle in the parent's coordinates.
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;

    // ---- Touches ---------------------------------------------------------------------------
    // Whether the world point lies in the content rectangle, edges included.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Claims a touch that lands on a visible, enabled widget whose ancestors are all visible
    // and whose widget ancestors are all enabled, inside every clipping layout above it.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // A descendant's touch phase; the base passes it on to the widget parent. Containers that
    // scroll take touches over from their children here.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    // Called first with every touch event of the widget.
    void setTouchCallback(const TouchCallback& callback) { _touchCallback = callback; }
    // Called second: selector on target. The target is not retained: it must outlive the
    // widget, or be replaced (a null target) before it goes.
    void setTouchTarget(Ref* target, TouchSelector selector)
    {
        _touchTarget = target;
        _touchSelector = selector;
    }

    // ---- Layout parameters -----------------------------------------------------------------
    // Keeps the parameter under its kind (replacing one of the same kind) and makes that kind
    // the current one. Null is ignored.
    void setLayoutParameter(LayoutParameter* parameter);
    // The parameter of the current kind, or null.
    LayoutParameter* getLayoutParameter() const override;
    // The parameter kept under that kind, or null; the current kind does not change.
    LayoutParameter* getLayoutParameterOfType(LayoutParameter::Type type) const;

    // ---- Renderers -------------------------------------------------------------------------
    // The node that shows the widget (the widget itself here) and its natural size.
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return _contentSize; }

    // ---- Hierarchy, cloning ----------------------------------------------------------------
    // The parent when it is a widget, else null: a plain node ends the chain of widgets.
    Widget* getWidgetParent() const;
    // A copy of the widget with clones of its widget children (not of other children).
    Widget* clone();

    // The number that links the widget to the editor's action timeline.
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }

    // ---- Focus -----------------------------------------------------------------------------
    bool isFocused() const { return _focused; }
    void setFocusEnabled(bool enabled) { _focusEnabled = enabled; }
    bool isFocusEnabled() const { return _focusEnabled; }
    // Moves the focus from the current focused widget to this one, as a focus step does.
    void requestFocus();
    // The widget that holds the focus afterwards, moving it one step in the direction from
    // `current` (see Layout for the search inside containers).
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    // Runs the gainer's, then the loser's onFocusChanged and dispatches an EventFocus. A loser
    // that is not focused is replaced by the current focused widget; nothing when both are one.
    void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
    // Clears the loser's focused flag, sets the gainer's and makes it the current focused one.
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);
    // The focused widget of the process, or null; never retained.
    static Widget* getCurrentFocusedWidget();

    // Runs at each change of focus in which the widget takes part (init: onFocusChange).
    std::function<void(Widget* lost, Widget* got)> onFocusChanged;
    // When set and answering a widget, that widget takes the focus in place of the search.
    std::function<Widget*(FocusDirection direction)> onNextFocusedWidget;

    // ---- Scene graph -----------------------------------------------------------------------
    // Re-applies the size and position types against the parent, then enters.
    void onEnter() override;
    // Stops the per-frame update, then exits.
    void onExit() override;
    // Fits the marked renderers, then draws.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    Widget();
    ~Widget() override;

    // Creates the renderer nodes. Called once by init, before anything else of the subclass.
    virtual void initRenderer() {}
    // Look hooks, called by setBright and setHighlighted when the look must change.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    // Switches to a bright style and calls its look hook; nothing when it is the current one.
    void setBrightStyle(BrightStyle style);

    // The touch events, delivered to the callback first and the target second.
    void pushDownEvent();
    void moveEvent();
    // ENDED: a touch let go while it was on the widget.
    virtual void releaseUpEvent();
    // CANCELED: a touch let go off the widget, or cancelled.
    virtual void cancelUpEvent();

    // After every change of the content size: the base re-sizes and re-places the widget
    // children; subclasses call it first, then mark their renderers for fitting.
    virtual void onSizeChanged();
    // Fits the marked renderers to the content size; called just before each draw.
    virtual void adaptRenderers() {}
    // Apply the flip flags to the renderers.
    virtual void updateFlippedX() {}
    virtual void updateFlippedY() {}
    // The content size becomes `size` with ignore-size on, else the custom size. Every
    // renderer-loading operation ends with it, passing the loaded renderer's size.
    void updateContentSizeWithTextureSize(const Size& size);
    // Applies the size and position types against the parent's size: a percent size or
    // position becomes points, an absolute one gives its fractions.
    void updateSizeAndPosition(const Size& parentSize);
    void updateSizeAndPosition();

    // Cloning. createCloneInstance returns a new autoreleased object of the subclass;
    // copySpecialProperties copies the subclass's own fields from a model of any class (doing
    // nothing for a model of another class), after the base has copied its own; the base's
    // copyClonedWidgetChildren adds a clone of each widget child of the model.
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* /*model*/) {}
    virtual void copyClonedWidgetChildren(Widget* model);
    // Copies everything of the model that makes the widget, then calls copySpecialProperties.
    void copyProperties(Widget* model);

    // The nearest ancestor that is a widget, skipping plain nodes; null at the root.
    Widget* findAncestorWidget(Node* node) const;
    bool isAncestorsEnabled() const;
    bool isAncestorsVisible() const;
    // Whether the point lies inside every clipping layout found up the chain of widget parents.
    bool isInsideClippingParents(const Vec2& worldPoint) const;

    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _ignoreSize = false;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    // The last touch-began landed on the widget.
    bool _hit = false;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    Map<int, LayoutParameter*> _layoutParameterDictionary;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;
    Ref* _touchTarget = nullptr; // not retained
    TouchSelector _touchSelector = nullptr;
    TouchCallback _touchCallback;

    static Widget* s_focusedWidget;

private:
    // Set while updateSizeAndPosition resizes the widget: setContentSize then leaves
    // onSizeChanged to it.
    bool _sizeChangeFollows = false;

    void deliverTouchEvent(TouchEventType type);
};

} // namespace ui
} // namespace kaze
