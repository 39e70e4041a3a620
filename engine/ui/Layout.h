#pragma once

#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/StencilLayer.h"
#include "ui/LayoutManager.h"
#include "ui/Widget.h"

#include <functional>
#include <string>

namespace kaze {

class DrawNode;
class LayerColor;
class LayerGradient;

namespace ui {

// The container widget. Its layout type chooses a manager that places the widget children
// from their layout parameters (ABSOLUTE leaves them where they are); the arrangement runs at
// the next visit after anything changed. It can clip its content to its rectangle, through a
// stencil bit (nested stencil layouts each take the next bit, up to eight) or a scissor box cut
// to the enclosing clipping layouts, and draws a background of a solid or gradient colour layer
// under an image, plain or nine-slice. Created by class name as "Layout".
class Layout : public Widget, public LayoutProtocol
{
public:
    enum class Type : int { ABSOLUTE = 0, VERTICAL, HORIZONTAL, RELATIVE };
    enum class ClippingType : int { STENCIL = 0, SCISSOR };
    enum class BackGroundColorType : int { NONE = 0, SOLID, GRADIENT };

    // A new autoreleased layout (size 0, anchor (0, 0), ignore-size off); null when its init
    // fails.
    static Layout* create();

    bool init() override;
    std::string getDescription() const override;

    // ---- Children ----------------------------------------------------------------------------
    // A widget child first gets a layout parameter of the layout's kind when its current one
    // is not of that kind. Every addition and removal re-arranges at the next visit. The forms
    // without a tag keep the child's own z order and tag.
    void addChild(Node* child) override;
    void addChildAtZ(Node* child, int localZOrder) override;
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    void addChildWithName(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // ---- Arrangement -------------------------------------------------------------------------
    // Gives every widget child a parameter of the new kind and re-arranges at the next visit.
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    // Arranges the children when something changed since the last arrangement.
    void doLayout() override;
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override { return _contentSize; }
    const Vector<Node*>& getLayoutElements() const override { return _children; }
    // Marks the children for arrangement at the next visit.
    void requestDoLayout() { _layoutDirty = true; }

    // ---- Clipping ----------------------------------------------------------------------------
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    // Switches the way of clipping; clipping stays on or off as it was.
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    // The rectangle a scissor layout clips to, in world points: its own, cut to that of the
    // nearest enclosing layout that clips. Recomputed after a change of size or of the world
    // transform.
    const Rect& getClippingRect();

    // ---- Background --------------------------------------------------------------------------
    // NONE drops the colour layers; SOLID and GRADIENT make the layer of that kind from the
    // stored colours and opacity.
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return _color; }
    void setBackGroundGradientColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundStartColor() const { return _gradientStartColor; }
    const Color3B& getBackGroundEndColor() const { return _gradientEndColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _colorOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _gradientVector; }
    // Loads the image into the background renderer, centred; an empty name changes nothing.
    void setBackGroundImage(const std::string& fileName, TextureSource source = TextureSource::LOCAL_FILE);
    const std::string& getBackGroundImageFileName() const { return _backGroundImageFileName; }
    // Replaces the background renderer by one of the other kind with the same image.
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    void setBackGroundImageColor(const Color3B& color);
    const Color3B& getBackGroundImageColor() const { return _backGroundImageColor; }
    void setBackGroundImageOpacity(uint8_t opacity);
    uint8_t getBackGroundImageOpacity() const { return _backGroundImageOpacity; }
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    // The background image's renderer (a Sprite or a Scale9Sprite), or null before any image.
    Node* getBackGroundImageRenderer() const { return _backGroundImage; }

    // ---- Focus -------------------------------------------------------------------------------
    // Moves the focus one step from `current`: inside a vertical layout UP and DOWN go to the
    // previous and next focus-enabled child (a layout child passes it on to one of its own), LEFT
    // and RIGHT leave for the enclosing layout; a horizontal layout the other way round. At the
    // end of the children the focus wraps around with loop focus on, else leaves.
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    // The focus wraps around inside this layout instead of leaving it.
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    // A layout that receives the focus hands it on to a child (the default).
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }
    // Answers the index of the child that takes the focus coming in from a direction off a
    // widget; init binds it to the nearest child, and each entry chooses nearest or farthest.
    std::function<int(FocusDirection direction, Widget* base)> onPassFocusToChild;

    // ---- Scene graph -------------------------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    // Fits the renderers, arranges, then draws clipped as set.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    Layout();
    ~Layout() override;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // Gives the widget a new parameter of the layout's kind when its current one is missing or
    // of another kind (the new one takes the place of any of that kind it kept from before).
    void supplyLayoutParameter(Widget* child);

    // ---- Clipping (LayoutClipping.cpp) ----
    void visitWithStencil(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void visitWithScissor(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // Render-time steps of stencil clipping: take the next stencil bit and draw the shape into
    // it; let the content draw where this and every enclosing bit are set; give the bit back.
    void beginStencil();
    void endStencilDraw();
    void endStencil();
    // Render-time steps of scissor clipping: save the scissor state and set the box; restore.
    void beginScissor();
    void endScissor();
    // Redraws the stencil shape over the content size.
    void resizeStencil();
    // The nearest layout up the chain of layout parents that clips, or null.
    Layout* findClippingParent() const;

    // ---- Background ----
    void createBackGroundImageRenderer();
    void loadBackGroundImage();

    // ---- Focus (LayoutFocus.cpp) ----
    Widget* passFocusIntoChildren(FocusDirection direction, Widget* current);
    void chooseChildSearch(FocusDirection direction, Widget* base);
    Widget* nextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* previousFocusedWidget(FocusDirection direction, Widget* current);
    // Focuses w, or hands the focus into it when it is a layout.
    Widget* focusOrEnter(FocusDirection direction, Widget* current, Widget* w);
    // The step to the next (forward) or previous focus-enabled child; past the last or first
    // child it wraps around when looping, else leaves for the enclosing layout or stays.
    Widget* stepPastOrTo(FocusDirection direction, Widget* current, bool forward);
    // Leaves for the parent layout unless the layout is at its container's edge with nothing
    // looping above.
    Widget* leaveRule(FocusDirection direction, Widget* current);
    static bool isAtContainerEdge(Widget* widget, FocusDirection direction);
    static bool hasLoopingAncestor(Widget* widget, FocusDirection direction);
    Widget* getWidgetChildFrom(ptrdiff_t index) const;
    Widget* firstLeafWidget() const;
    bool hasFocusEnabledChild() const;
    int nearestChildIndex(FocusDirection direction, Widget* base);
    int farthestChildIndex(FocusDirection direction, Widget* base);
    // The index of the focus-enabled child nearest to (or farthest from) the base widget; a
    // layout child is as near as the nearest (or farthest) widget inside it.
    int childIndexByDistance(Widget* base, bool nearest);
    int firstFocusEnabledChildIndex() const;
    float nearestDistanceTo(Widget* base) const;
    float farthestDistanceTo(Widget* base) const;
    // The least (or greatest) distance, in whole points, from the base widget to a widget of
    // this layout's tree.
    float distanceTo(Widget* base, bool nearest) const;
    static Vec2 getWorldCenter(Widget* widget);
    Size getAccumulatedChildrenSize() const;

    bool _clippingEnabled = false;
    bool _backGroundScale9Enabled = false;
    Node* _backGroundImage = nullptr; // a protected child
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureSource _backGroundImageSource = TextureSource::LOCAL_FILE;
    LayerColor* _colorLayer = nullptr;       // a protected child
    LayerGradient* _gradientLayer = nullptr; // a protected child
    Color3B _color = Color3B::WHITE;
    Color3B _gradientStartColor = Color3B::WHITE;
    Color3B _gradientEndColor = Color3B::WHITE;
    Vec2 _gradientVector = Vec2(0.0f, -1.0f);
    uint8_t _colorOpacity = 255;
    Size _backGroundImageTextureSize;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    DrawNode* _stencil = nullptr; // retained; not a child
    Rect _clippingRect;
    Layout* _clippingParent = nullptr; // not retained; found at each recomputation
    bool _layoutDirty = true;
    bool _clippingRectDirty = true;

    // The stencil state found before this layout's bit was taken, restored after it.
    StencilLayer _stencilLayer;
    // This layout's bit and every bit below it.
    uint32_t _stencilLayerBits = 0;
    // Every stencil bit was taken when this layout drew: it draws without clipping of its own,
    // its shape drawing nothing, colour and depth writes off meanwhile.
    bool _stencilOverflow = false;
    bool _stencilOverflowLogged = false;
    uint8_t _savedColorMask[4] = {1, 1, 1, 1};
    bool _savedDepthWriteMask = true;
    // The scissor state found before this layout's box was set, restored after it.
    bool _savedScissorEnabled = false;
    int32_t _savedScissorBox[4] = {0, 0, 0, 0};

    Color3B _backGroundImageColor = Color3B::WHITE;
    uint8_t _backGroundImageOpacity = 255;

    GroupCommand _groupCommand;
    CustomCommand _beforeStencilCommand;
    CustomCommand _afterStencilDrawnCommand;
    CustomCommand _afterStencilChildrenCommand;
    CustomCommand _beforeScissorCommand;
    CustomCommand _afterScissorCommand;

    bool _loopFocus = false;
    bool _passFocusToChild = true;
    // Set by whoever hands this layout the focus to pass on; cleared by its search.
    bool _focusPassing = false;

    // Stencil bits taken by the layouts being drawn; -1 when none.
    static int s_layer;
};

} // namespace ui
} // namespace kaze
