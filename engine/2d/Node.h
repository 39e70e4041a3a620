#pragma once

#include "base/MatrixStacks.h"
#include "base/Ref.h"
#include "base/Scheduler.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/AffineTransform.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kaze {

class Action;
class ActionManager;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class GLViewProtocol;
class Component;
class ComponentContainer;
class PhysicsBody;
class Renderer;
class Scene;
class TextureCache;
class Touch;

// The element of the scene graph. A node owns an ordered list of children (retained), knows
// its parent (not retained), builds its transform from its geometry, and passes the enter and
// exit calls of the running scene on to its children. Children are drawn by ascending local z,
// then by order of arrival; the node itself is drawn after its children of negative z.
class Node : public Ref
{
public:
    // Flags passed from a visit down to draw.
    static constexpr uint32_t FLAGS_TRANSFORM_DIRTY = 1 << 0;
    static constexpr uint32_t FLAGS_CONTENT_SIZE_DIRTY = 1 << 1;
    static constexpr uint32_t FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY;

    static constexpr int INVALID_TAG = -1;

    static Node* create();

    // ---- Identity, z order -------------------------------------------------------------
    virtual std::string getDescription() const;

    // Moves the node behind its siblings of the same z when the value changes.
    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
    // Stores the value only: no reordering, no dispatcher notification.
    virtual void setLocalZOrderField(int localZOrder) { _localZOrder = localZOrder; }
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual int getZOrder() const { return getLocalZOrder(); }
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    // ---- Geometry ----------------------------------------------------------------------
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    virtual void setScale(float scale);
    virtual float getScale() const { return _scaleX; }
    virtual void setScaleXY(float scaleX, float scaleY);

    virtual void setPosition(const Vec2& position);
    // The position as fractions of the parent's content size, applied during visits.
    virtual void setNormalizedPosition(const Vec2& position);
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getNormalizedPosition() const { return _extras ? _extras->normalizedPosition : Vec2::ZERO; }
    virtual void setPositionXY(float x, float y);
    virtual void getPositionXY(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }
    // Also sets the global z order to the same value.
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ) { setPositionZ(vertexZ); }
    virtual float getPositionZ() const { return _positionZ; }
    virtual float getVertexZ() const { return getPositionZ(); }

    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return _skewY; }

    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }

    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }

    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // Degrees, clockwise for positive values.
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotationZX; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationZX); }
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewX() const { return _rotationZX; }
    virtual float getRotationX() const { return getRotationSkewX(); }
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewY() const { return _rotationZY; }
    virtual float getRotationY() const { return getRotationSkewY(); }

    // When set, the position places the node's origin rather than its anchor point.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // ---- Children ----------------------------------------------------------------------
    // The child must have no parent; these do not check.
    virtual void addChild(Node* child);
    virtual void addChildAtZ(Node* child, int localZOrder);
    virtual void addChildWithTag(Node* child, int localZOrder, int tag);
    virtual void addChildWithName(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Calls the callback for the descendants whose names match the pattern: '/'-separated
    // regular expressions, one per level; a leading "//" searches at every depth. A trailing
    // "/.." puts a level of non-empty letters-and-digits names in front of the rest: "p/.."
    // finds the nodes matching p one level down, among the children of the children so named
    // (the matches themselves, not their parents). A callback answering true ends the walk. A
    // pattern that is not a valid regular expression matches nothing.
    virtual void enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const;
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildrenConst() const { return _children; }
    const Vector<Node*>& getChildren() const { return _children; }
    virtual ptrdiff_t getChildrenCount() const { return _children.size(); }
    // Marks the transform dirty as well.
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParentConst() const { return _parent; }

    virtual void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Gives the child a new z and a new arrival stamp; sorted at the next ordered use.
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual std::string getName() const { return _extras ? _extras->name : std::string(); }
    virtual void setName(const std::string& name);
    virtual void* getUserData() { return _extras ? _extras->userData : nullptr; }
    virtual const void* getUserDataConst() const { return _extras ? _extras->userData : nullptr; }
    virtual void setUserData(void* userData) { extras().userData = userData; }
    virtual Ref* getUserObject() { return _extras ? _extras->userObject : nullptr; }
    virtual const Ref* getUserObjectConst() const { return _extras ? _extras->userObject : nullptr; }
    // Retained.
    virtual void setUserObject(Ref* userObject);
    virtual bool isRunning() const { return _running; }

    // ---- Lifecycle ---------------------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops the actions and scheduled callbacks of the node and its subtree for good.
    virtual void cleanup();

    // ---- Drawing -----------------------------------------------------------------------
    // Drawing subclasses queue their render commands here; a plain node draws nothing.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void drawDefault();
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void visitDefault();
    // The scene the node is attached to, or null.
    virtual Scene* getScene() const;
    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const { return getBoundingBox(); }

    // ---- Services ----------------------------------------------------------------------
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    // A new manager takes over from now on: the node's actions in the old one are removed.
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _actionManager; }
    virtual const ActionManager* getActionManagerConst() const { return _actionManager; }
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler; }
    virtual const Scheduler* getSchedulerConst() const { return _scheduler; }
    // Called every frame once scheduleUpdate has run; passes the time on to the components.
    virtual void update(float dt);

    // ---- Transforms --------------------------------------------------------------------
    virtual void updateTransform();
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const { return getNodeToParentAffineTransform(); }
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

    // ---- Components --------------------------------------------------------------------
    // False when a component of the same name is attached already.
    virtual bool addComponent(Component* component);
    // False when no component has the name.
    virtual bool removeComponent(const std::string& name);
    // Also unschedules the node's per-frame update.
    virtual void removeAllComponents();
    // Null when no component has the name.
    Component* getComponent(const std::string& name) const;

    // ---- Colour and opacity ------------------------------------------------------------
    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    virtual bool init() { return true; }

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Drawing subclasses copy the displayed colour and opacity into their vertices here.
    virtual void updateColor() {}

    // ---- Physics hooks ------------------------------------------------------------------
    // Each passes the call on to its children; subtrees without a body are passed over.
    virtual void updatePhysicsBodyPosition(Scene* scene);
    virtual void updatePhysicsBodyRotation(Scene* scene);
    virtual void updatePhysicsBodyScale(Scene* scene);

    // ---- Not virtual -------------------------------------------------------------------
    void setOrderOfArrival(int orderOfArrival) { _orderOfArrival = orderOfArrival; }
    int getOrderOfArrival() const { return _orderOfArrival; }

    // The enter and exit calls run these first.
    void setOnEnterCallback(const std::function<void()>& callback) { extras().onEnterCallback = callback; }
    void setOnExitCallback(const std::function<void()>& callback) { extras().onExitCallback = callback; }
    void setOnEnterTransitionDidFinishCallback(const std::function<void()>& callback)
    {
        extras().onEnterTransitionDidFinishCallback = callback;
    }
    void setOnExitTransitionDidStartCallback(const std::function<void()>& callback)
    {
        extras().onExitTransitionDidStartCallback = callback;
    }

    // Pause and resume the node's scheduled callbacks, actions and event listeners.
    void pause();
    void resume();

    // Hands the action to the action manager with this node as its target, paused while the
    // node is not running. Returns the action.
    Action* runAction(Action* action);
    // Each removes actions from the node and runs the stop() of those that were running, so
    // they can undo what they do while they run (ActionManager::stopAction).
    void stopAllActions();
    void stopAction(Action* action);
    // Stops the first of the node's actions with that tag.
    void stopActionByTag(int tag);
    ptrdiff_t getNumberOfRunningActions() const;

    // Per-frame update(dt) through the scheduler; paused until the node runs.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Timers calling a member function of this node; paused until the node runs.
    void scheduleEveryFrame(ScheduleSelector selector);
    void schedule(ScheduleSelector selector, float interval);
    void unschedule(ScheduleSelector selector);

    // Parent transform times the node-to-parent matrix.
    Mat4 transform(const Mat4& parentTransform) const;
    // Combines the parent's flags with this node's own changes and refreshes the model-view
    // matrix when anything changed. The first step of every visit.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    // A matrix multiplied onto the node-to-parent matrix; null removes it.
    void setAdditionalTransform(const Mat4* additionalTransform);

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    GLProgramState* getGLProgramState() const { return _glProgramState; }
    void setGLProgramState(GLProgramState* glProgramState);
    void setGLProgram(GLProgram* glProgram);
    GLProgram* getGLProgram() const;

    PhysicsBody* getPhysicsBody() const { return _physicsBody; }
    // Takes the body from its former node; the node's anchor becomes its centre.
    void setPhysicsBody(PhysicsBody* body);

protected:
    Node();
    ~Node() override;

    // ---- The engine's services -----------------------------------------------------------
    // How a node, and every subclass, reaches the engine that runs it: one way per service, each
    // with the answer it gives while no engine is installed (no frame runs then: see the engine
    // context). The scheduler, the action manager and the event dispatcher are the node's own
    // (getScheduler and the rest above): the engine's when the node was made, null without one.
    // The rest are asked of the engine at each call.

    // The renderer that takes the frame's commands and counts draw calls. Null without an
    // engine.
    static Renderer* engineRenderer();
    // The cache that loads textures by file name. Null when there is none (no engine, or an
    // engine without one), after a log line that names `user`, the class that wanted it.
    static TextureCache* engineTextureCache(const char* user);
    // The model-view, projection and texture stacks. Null without an engine.
    static MatrixStacks* engineMatrixStacks();
    // The window size in points. None without an engine: there is no window to size by.
    static std::optional<Size> engineWinSize();
    // Pixels per point. 1 without an engine.
    static float engineContentScaleFactor();
    // The scene the engine shows. Null without an engine, and before its first scene.
    static Scene* engineRunningScene();
    // The view frames are drawn into. Null without an engine, or while it has no view.
    static GLViewProtocol* engineGLView();

    // Shared steps of the four add operations.
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    void detachChild(Node* child, ptrdiff_t index, bool doCleanup);
    // Marks the node-to-parent matrix and its inverse for recomputation and the transform as
    // changed for the next visit, then calls transformChanged. Every change of the transform
    // comes through here. Inline: every move of every node comes through here.
    void markTransformDirty()
    {
        _transformDirty = true;
        _inverseDirty = true;
        _transformUpdated = true;
        transformChanged();
    }
    // Called by markTransformDirty after each change of the node's transform: a geometry setter
    // (position, scale, rotation, skew, anchor, content size, ignoring the anchor), becoming
    // visible, a new parent, an additional transform, a normalised position applied by a visit.
    // A subclass that keeps something computed from the transform marks it stale here; it must
    // not change the transform from here. A plain node does nothing.
    virtual void transformChanged() {}
    // The step of a visit after processParentFlags: the engine's model-view stack holds this
    // node's model-view matrix on its top, for what draws through the stacks, until the returned
    // scope ends. Nothing without an engine. Inline: every visit of every node makes one.
    MatrixStackScope pushModelView() const
    {
        return MatrixStackScope(engineMatrixStacks(), MatrixStacks::MatrixStackType::MODELVIEW, _modelViewTransform);
    }
    // How the walk of a visit takes the child list.
    enum class ChildOrder
    {
        SORTED,    // sorted first (sortAllChildren), as a node's visit does
        AS_STORED, // in the order it is stored
    };
    // The walk of a visit, after processParentFlags and pushModelView: a node without children
    // only draws; with children, those of negative local z from the front of the list (stopping
    // at the first that is not, or at a null entry) are visited, then the node draws, then the
    // rest are visited in list order, each child with this node's model-view and `flags`; the
    // children further down the list are fetched into the cache ahead of their visit. A visit of
    // its own (a clipping node's, a scroll view's) calls it between its own steps.
    void visitChildrenAndDraw(Renderer* renderer, uint32_t flags, ChildOrder order = ChildOrder::SORTED);
    // The scale, position and rotation hooks, in that order, for the node's scene.
    void updatePhysicsBodyForScale();
    // Adds to the body count of this node and of its ancestors.
    void addToPhysicsBodyCount(int delta);

    // What few nodes use, kept out of line and made on first use, so that a node is small and
    // a frame's moves and visits walk fewer cache lines.
    struct Extras
    {
        std::string name;
        size_t hashOfName = 0; // always the hash of name
        void* userData = nullptr;
        Ref* userObject = nullptr;
        // Made on the first addComponent; components get update() while the node's is scheduled.
        ComponentContainer* componentContainer = nullptr;
        int updateScriptHandler = 0;
        // The scale when the physics body was set: the body is scaled by the change since.
        float physicsScaleStartX = 1.0f;
        float physicsScaleStartY = 1.0f;
        std::function<void()> onEnterCallback;
        std::function<void()> onExitCallback;
        std::function<void()> onEnterTransitionDidFinishCallback;
        std::function<void()> onExitTransitionDidStartCallback;
        Vec2 normalizedPosition;
        Mat4 inverse;
        Mat4 additionalTransform;
    };
    // The node's extras, made on the first call.
    Extras& extras() const;

    // The fields are laid out by use. What a move and a visit of a moving node read and write
    // (its two matrices, then geometry, children, orders and dirty flags) comes last and
    // together, the position and the flags a move sets at the very end, where a subclass's own
    // per-frame fields follow them. A move and a visit then touch a few cache lines of the node
    // instead of most of them.
    int _tag = INVALID_TAG;
    int _orderOfArrival = 0;
    mutable std::unique_ptr<Extras> _extras;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;

    bool _running = false;
    bool _reorderChildDirty = false;
    bool _isTransitionFinished = false;

    int _scriptType = 0;

    PhysicsBody* _physicsBody = nullptr;

    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    Color3B _displayedColor = Color3B::WHITE;
    Color3B _realColor = Color3B::WHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;

    Vec2 _anchorPoint;

    Mat4 _modelViewTransform;
    mutable Mat4 _transform;
    Vector<Node*> _children;
    Node* _parent = nullptr;
    GLProgramState* _glProgramState = nullptr;
    float _positionZ = 0.0f;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _rotationZX = 0.0f;
    float _rotationZY = 0.0f;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    // Nodes of the subtree, this one included, that carry a body: the physics hooks pass over
    // subtrees that have none.
    int _physicsBodyCount = 0;
    Vec2 _position;
    mutable bool _transformDirty = true;
    mutable bool _inverseDirty = true;
    bool _transformUpdated = true;
    // A new node reports its content size as changed at its first visit.
    bool _contentSizeDirty = true;
    bool _usingNormalizedPosition = false;
    // A fraction set since the last visit that had a parent to apply it to.
    bool _normalizedPositionDirty = false;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    bool _useAdditionalTransform = false;

    // Stamps for the order of arrival: each use hands out the current value, then counts on.
    static int s_globalOrderOfArrival;

private:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

} // namespace kaze
