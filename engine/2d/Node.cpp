/*
 * Implements the scene-graph node: a tree of children ordered by local z order and arrival number,
 * each holding a local transform that is rebuilt from position, anchor, scale, rotation and skew
 * only when marked dirty. Adding or removing a child drives the lifecycle calls (onEnter,
 * onEnterTransitionDidFinish, onExitTransitionDidStart, onExit, cleanup) while the parent is
 * running, and those calls pause or resume the node in the scheduler, action manager and event
 * dispatcher it keeps references to. Rendering goes through visit, which folds the parent's flags
 * and matrix into the node's model-view matrix, visits negative-z children, draws the node, then
 * visits the rest. Colour and opacity multiply down the tree when cascading is on. A per-subtree
 * count of physics bodies lets geometry setters skip physics work when no body lies below. Rarely
 * used state (name, components, user object, callbacks, inverse matrix, normalized position) lives
 * in an extras block allocated on first need.
 */
#include "2d/Node.h"
#include "2d/internal/NodeOrder.h"

#include "2d/ActionManager.h"
#include "2d/ComponentContainer.h"
#include "2d/NodeNamePattern.h"
#include "2d/PhysicsBody.h"
#include "2d/PhysicsWorld.h"
#include "2d/Scene.h"
#include "base/internal/EngineServices.h"
#include "base/Log.h"
#include "2d/EventDispatcher.h"
#include "base/MatrixStacks.h"
#include "base/ScriptSupport.h"
#include "base/Touch.h"
#include "renderer/GLProgramState.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>

namespace kaze {

// Each add or reorder takes the next value, so later arrivals get larger numbers: three adds in a
// row stamp 1, 2 and 3.
int Node::s_globalOrderOfArrival = 1;

namespace {

// Degrees to radians, in single precision.
constexpr float kDegreesToRadians = 0.017453292f;

// How many children ahead a visit fetches the next child into the cache.
constexpr ptrdiff_t kPrefetchDistance = 8;

// The lifecycle methods treat the two engines differently: a JavaScript handler can end the method
// before the children are reached, while Lua is told only after the children and the node's own
// state are updated.
bool isJavascript(int scriptType)
{
    return scriptType == kScriptTypeJavascript;
}

bool isLua(int scriptType)
{
    return scriptType == kScriptTypeLua;
}

} // namespace

// ---- Construction ---------------------------------------------------------------------------

Node* Node::create()
{
    // If init fails the node was never autoreleased, so it is deleted here and null is returned.
    auto* node = new Node();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Node::Node()
{
    // The services found at construction stay in use until a setter swaps them, and the destructor
    // releases each; the script type is likewise read once, so a node made before any script
    // engine exists keeps its default type.
    safeAssign(_scheduler, engineServices::scheduler());
    safeAssign(_actionManager, engineServices::actionManager());
    safeAssign(_eventDispatcher, engineServices::eventDispatcher());
    if (ScriptEngine* script = ScriptEngineManager::getInstance()->getScriptEngine())
        _scriptType = script->getScriptType();
}

Node::~Node()
{
    // The extras exist only if some feature asked for them, so their contents are torn down only
    // when allocated.
    if (_extras) {
        if (_extras->updateScriptHandler) {
            if (ScriptEngine* engine = ScriptEngineManager::getInstance()->getScriptEngine())
                engine->removeScriptHandler(_extras->updateScriptHandler);
        }
        if (_extras->componentContainer) {
            // Components are removed while their container still exists, and only then is the
            // container deleted.
            removeAllComponents();
            delete _extras->componentContainer;
        }
        safeRelease(_extras->userObject);
    }
    safeRelease(_glProgramState);

    // A child held elsewhere keeps living, so its back link is cleared rather than left pointing
    // at this node.
    for (Node* child : _children)
        child->_parent = nullptr;

    // Detaching the body takes it out of its world and lowers the body count of this node and its
    // ancestors.
    setPhysicsBody(nullptr);

    // A node gone from memory must not stay the target of timers or of a per-frame callback:
    // the scheduler would call into freed memory at its next update.
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
        safeRelease(_scheduler);
    }
    // The manager's entry retains the node, so no action of this one can be left in it.
    safeRelease(_actionManager);

    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this, false);
        safeRelease(_eventDispatcher);
    }
}

// ---- Identity and z order -------------------------------------------------------------------

std::string Node::getDescription() const
{
    return "<Node | Tag = " + std::to_string(_tag);
}

void Node::setLocalZOrder(int localZOrder)
{
    // An unchanged value returns early, so no new arrival number is taken and the dispatcher is
    // not dirtied.
    if (_localZOrder == localZOrder)
        return;
    setLocalZOrderField(localZOrder);
    // The parent gives this node a fresh, larger arrival number and marks its list for resorting
    // on the next sorted visit.
    if (_parent)
        _parent->reorderChild(this, localZOrder);
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

void Node::setGlobalZOrder(float globalZOrder)
{
    if (_globalZOrder == globalZOrder)
        return;
    _globalZOrder = globalZOrder;
    if (_eventDispatcher)
        _eventDispatcher->setDirtyForNode(this);
}

Node::Extras& Node::extras() const
{
    // A new block's hash is that of its empty name, so getChildByName compares hashes consistently
    // even for nodes that never set a name.
    if (!_extras) {
        _extras = std::make_unique<Extras>();
        _extras->hashOfName = std::hash<std::string>{}(_extras->name);
    }
    return *_extras;
}

void Node::setName(const std::string& name)
{
    // Every child added without a name is given the empty one: no extras for that.
    if (name.empty() && !_extras)
        return;
    Extras& e = extras();
    e.name = name;
    e.hashOfName = std::hash<std::string>{}(name);
}

void Node::setUserObject(Ref* userObject)
{
    // Clearing a user object on a node without extras would allocate them for nothing, so that
    // case is skipped.
    if (userObject || _extras)
        safeAssign(extras().userObject, userObject);
}

Scene* Node::getScene() const
{
    // The walk goes up to the root; a plain node with no parent answers null.
    return _parent ? _parent->getScene() : nullptr;
}

// ---- Geometry -------------------------------------------------------------------------------

void Node::updatePhysicsBodyForScale()
{
    // The count covers this node's own body and every body below it, so zero means there is
    // nothing to move.
    if (_physicsBodyCount == 0)
        return;
    // A new scale changes the size of the node's body and where the bodies below it sit.
    Scene* scene = getScene();
    // Rotation is refreshed too because updatePhysicsBodyRotation also re-places the bodies of the
    // children.
    updatePhysicsBodyScale(scene);
    updatePhysicsBodyPosition(scene);
    updatePhysicsBodyRotation(scene);
}

void Node::setScaleX(float scaleX)
{
    // Each setter returns on an unchanged value, so repeated calls do not dirty the transform or
    // touch physics.
    if (_scaleX == scaleX)
        return;
    _scaleX = scaleX;
    markTransformDirty();
    updatePhysicsBodyForScale();
}

void Node::setScaleY(float scaleY)
{
    if (_scaleY == scaleY)
        return;
    _scaleY = scaleY;
    markTransformDirty();
    updatePhysicsBodyForScale();
}

// Bodies take only X and Y scale, so a z scale needs no physics update.
void Node::setScaleZ(float scaleZ)
{
    if (_scaleZ == scaleZ)
        return;
    _scaleZ = scaleZ;
    markTransformDirty();
}

void Node::setScale(float scale)
{
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale)
        return;
    _scaleX = _scaleY = _scaleZ = scale;
    markTransformDirty();
    updatePhysicsBodyForScale();
}

void Node::setScaleXY(float scaleX, float scaleY)
{
    if (_scaleX == scaleX && _scaleY == scaleY)
        return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
    updatePhysicsBodyForScale();
}

void Node::setPosition(const Vec2& position)
{
    if (_position.equals(position))
        return;
    _position = position;
    markTransformDirty();
    // An explicit position ends use of the normalized one, so processParentFlags no longer
    // overwrites it.
    _usingNormalizedPosition = false;
    // When this node's own body reports isPositionResetTag, the whole update is skipped, including
    // bodies further down.
    if (_physicsBodyCount != 0 && (!_physicsBody || !_physicsBody->isPositionResetTag()))
        updatePhysicsBodyPosition(getScene());
}

void Node::setNormalizedPosition(const Vec2& position)
{
    // Without extras the normalized position counts as zero, so setting zero on such a node
    // allocates nothing.
    if (_extras ? _extras->normalizedPosition.equals(position) : position.equals(Vec2::ZERO))
        return;
    extras().normalizedPosition = position;
    _usingNormalizedPosition = true;
    // The actual position is derived later, in processParentFlags, from the parent's content size.
    _normalizedPositionDirty = true;
    markTransformDirty();
}

void Node::setPositionXY(float x, float y)
{
    setPosition(Vec2(x, y));
}

void Node::getPositionXY(float* x, float* y) const
{
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x)
{
    setPosition(Vec2(x, _position.y));
}

void Node::setPositionY(float y)
{
    setPosition(Vec2(_position.x, y));
}

void Node::setPosition3D(const Vec3& position)
{
    _positionZ = position.z;
    setPosition(Vec2(position.x, position.y));
}

void Node::setPositionZ(float positionZ)
{
    if (_positionZ == positionZ)
        return;
    _positionZ = positionZ;
    markTransformDirty();
    // Moving along z also sets the global z order to the same value.
    setGlobalZOrder(positionZ);
}

void Node::setSkewX(float skewX)
{
    if (_skewX == skewX)
        return;
    _skewX = skewX;
    markTransformDirty();
}

void Node::setSkewY(float skewY)
{
    if (_skewY == skewY)
        return;
    _skewY = skewY;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchorPoint)
{
    // A body turns about the node's centre, so a node with a body keeps that anchor.
    if (_physicsBody && !anchorPoint.equals(Vec2(0.5f, 0.5f)))
        return;
    if (_anchorPoint.equals(anchorPoint))
        return;
    _anchorPoint = anchorPoint;
    // The anchor in points is the fraction times the size: size 100×50 with anchor (0.5, 0.5)
    // gives (50, 25).
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& contentSize)
{
    if (_contentSize.equals(contentSize))
        return;
    _contentSize = contentSize;
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
    // The flag reaches processParentFlags, which passes it down so children using normalized
    // positions recompute them.
    _contentSizeDirty = true;
}

void Node::setVisible(bool visible)
{
    if (_visible == visible)
        return;
    _visible = visible;
    // Only becoming visible marks the transform dirty: visit skips a hidden node, so its matrix
    // may be stale when it is shown again.
    if (_visible)
        markTransformDirty();
}

void Node::setRotation(float rotation)
{
    if (_rotationZX == rotation)
        return;
    // Equal Z-X and Z-Y angles make a plain rotation; different ones, set through the
    // rotation-skew setters, shear the axes.
    _rotationZX = _rotationZY = rotation;
    markTransformDirty();
    if (_physicsBodyCount != 0 && (!_physicsBody || !_physicsBody->isRotationResetTag()))
        updatePhysicsBodyRotation(getScene());
}

void Node::setRotation3D(const Vec3& rotation)
{
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZX == rotation.z)
        return;
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZX = _rotationZY = rotation.z;
    markTransformDirty();
}

void Node::setRotationSkewX(float rotationX)
{
    if (_rotationZX == rotationX)
        return;
    // Rotation skew, unlike setRotation, does not update any physics body.
    _rotationZX = rotationX;
    markTransformDirty();
}

void Node::setRotationSkewY(float rotationY)
{
    if (_rotationZY == rotationY)
        return;
    _rotationZY = rotationY;
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (_ignoreAnchorPointForPosition == ignore)
        return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setParent(Node* parent)
{
    // Only the link changes here; the parent's child list is managed by the add and remove
    // methods.
    _parent = parent;
    markTransformDirty();
}

// ---- Children -------------------------------------------------------------------------------

void Node::addChild(Node* child)
{
    // The child keeps its current local z order and, through addChildAtZ, its current name.
    addChildAtZ(child, child->_localZOrder);
}

void Node::addChildAtZ(Node* child, int localZOrder)
{
    addChildWithName(child, localZOrder, child->_extras ? child->_extras->name : std::string());
}

void Node::addChildWithTag(Node* child, int localZOrder, int tag)
{
    // Adding by tag leaves the name as it is, and adding by name leaves the tag.
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChildWithName(Node* child, int localZOrder, const std::string& name)
{
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag)
{
    // The first child reserves room for four to avoid several small growths.
    if (_children.empty())
        _children.reserve(4);
    // This makes the next visit pass a transform-dirty flag down, so the new child gets its
    // model-view matrix computed.
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->setLocalZOrderField(localZOrder);
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    child->setParent(this);
    child->setOrderOfArrival(s_globalOrderOfArrival++);

    // The child's whole body count is added to this node and its ancestors; if a scene with a
    // world is above, the bodies are placed in scene space before being added to it.
    if (child->_physicsBodyCount != 0) {
        addToPhysicsBodyCount(child->_physicsBodyCount);
        Scene* scene = getScene();
        if (scene && scene->getPhysicsWorld()) {
            child->updatePhysicsBodyScale(scene);
            child->updatePhysicsBodyPosition(scene);
            child->updatePhysicsBodyRotation(scene);
            scene->addChildToPhysicsWorld(child);
        }
    }

    // A child is entered only if this node is running, and told the transition finished only if
    // this node's has.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished)
            child->onEnterTransitionDidFinish();
    }

    // Only the newcomer's displayed colour and opacity change: this node's own are current.
    if (_cascadeColorEnabled)
        child->updateDisplayedColor(_displayedColor);
    if (_cascadeOpacityEnabled)
        child->updateDisplayedOpacity(_displayedOpacity);
}

Node* Node::getChildByTag(int tag) const
{
    // Linear search; the first match in the current list order wins.
    for (Node* child : _children) {
        if (child->_tag == tag)
            return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    // The hash is compared first and the string only on a hash match; a child without extras has
    // the empty name, so searching for "" finds the first such child.
    const size_t hash = std::hash<std::string>{}(name);
    for (Node* child : _children) {
        const Extras* e = child->_extras.get();
        if (e ? e->hashOfName == hash && e->name == name : name.empty())
            return child;
    }
    return nullptr;
}

void Node::enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const
{
    enumerateNodesByNamePattern(this, name, callback);
}

void Node::removeFromParentAndCleanup(bool cleanup)
{
    // A node without a parent is left as it is.
    if (_parent)
        _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (_children.empty())
        return;
    // A child not in the list gives a negative index and nothing is removed.
    const ptrdiff_t index = _children.getIndex(child);
    if (index >= 0)
        detachChild(child, index, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name))
        removeChild(child, cleanup);
}

void Node::detachChild(Node* child, ptrdiff_t index, bool doCleanup)
{
    // The exit calls run before unlinking, so the child still sees its parent during them.
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // The body leaves its world before cleanup stops the child's actions and timers.
    if (PhysicsBody* body = child->_physicsBody)
        body->removeFromWorld();
    if (doCleanup)
        child->cleanup();
    child->setParent(nullptr);
    // The exit calls may have moved things around: erase the child where it is now.
    if (index >= _children.size() || _children.at(index) != child)
        index = _children.getIndex(child);
    // A child already gone from the list during its exit calls needs no erase and no count change.
    if (index < 0)
        return;
    // The child's subtree bodies are subtracted from this node and every ancestor.
    addToPhysicsBodyCount(-child->_physicsBodyCount);
    _children.erase(index);
}

void Node::removeAllChildrenWithCleanup(bool cleanup)
{
    // A copy keeps every child alive and in place while their exit calls run.
    const Vector<Node*> children = _children;
    for (Node* child : children) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (PhysicsBody* body = child->_physicsBody)
            body->removeFromWorld();
        if (cleanup)
            child->cleanup();
        child->setParent(nullptr);
    }
    _children.clear();
    // After clearing, only the own body counts: a count of 5 with an own body gives 1 − 5 = −4,
    // and each ancestor loses the same 4.
    addToPhysicsBodyCount((_physicsBody ? 1 : 0) - _physicsBodyCount);
}

void Node::reorderChild(Node* child, int localZOrder)
{
    // Nothing moves now; the list is sorted lazily on the next sorted visit.
    _reorderChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->setLocalZOrderField(localZOrder);
}

void Node::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    // A stable sort keeps the current relative order of children the comparator treats as equal.
    std::stable_sort(_children.begin(), _children.end(), childComesFirst);
    _reorderChildDirty = false;
}

// ---- Lifecycle ------------------------------------------------------------------------------

void Node::onEnter()
{
    // The user callback runs first, even when a JavaScript handler then ends the method.
    if (_extras && _extras->onEnterCallback)
        _extras->onEnterCallback();
    if (isJavascript(_scriptType) && ScriptEngineManager::sendNodeEventResetting(this, kNodeOnEnter))
        return;

    _isTransitionFinished = false;
    // The size is read at each step, so children added during their siblings' onEnter are entered
    // as well.
    for (ptrdiff_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onEnter();
    // Timers, actions and listeners resume before the node counts as running.
    resume();
    _running = true;

    if (isLua(_scriptType))
        ScriptEngineManager::sendNodeEvent(this, kNodeOnEnter);
}

void Node::onEnterTransitionDidFinish()
{
    if (_extras && _extras->onEnterTransitionDidFinishCallback)
        _extras->onEnterTransitionDidFinishCallback();
    if (isJavascript(_scriptType) && ScriptEngineManager::sendNodeEventResetting(this, kNodeOnEnterTransitionDidFinish))
        return;

    // Set before the children are told, so children added from now on get
    // onEnterTransitionDidFinish at once.
    _isTransitionFinished = true;
    for (ptrdiff_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onEnterTransitionDidFinish();

    if (isLua(_scriptType))
        ScriptEngineManager::sendNodeEvent(this, kNodeOnEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart()
{
    if (_extras && _extras->onExitTransitionDidStartCallback)
        _extras->onExitTransitionDidStartCallback();
    if (isJavascript(_scriptType) && ScriptEngineManager::sendNodeEventResetting(this, kNodeOnExitTransitionDidStart))
        return;

    for (ptrdiff_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onExitTransitionDidStart();

    if (isLua(_scriptType))
        ScriptEngineManager::sendNodeEvent(this, kNodeOnExitTransitionDidStart);
}

void Node::onExit()
{
    if (_extras && _extras->onExitCallback)
        _extras->onExitCallback();
    if (isJavascript(_scriptType) && ScriptEngineManager::sendNodeEventResetting(this, kNodeOnExit))
        return;

    // The node pauses its timers, actions and listeners before its children exit.
    pause();
    _running = false;
    for (ptrdiff_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onExit();

    if (isLua(_scriptType))
        ScriptEngineManager::sendNodeEvent(this, kNodeOnExit);
}

void Node::cleanup()
{
    // Actions and timers are stopped for this node, then the script engine is told, then each
    // child cleans up in turn.
    stopAllActions();
    if (_scheduler)
        _scheduler->unscheduleAllForTarget(this);
    if (_scriptType != kScriptTypeNone)
        ScriptEngineManager::sendNodeEvent(this, kNodeOnCleanup);
    for (ptrdiff_t i = 0; i < _children.size(); ++i)
        _children.at(i)->cleanup();
}

void Node::pause()
{
    if (_scheduler)
        _scheduler->pauseTarget(this);
    if (_actionManager)
        _actionManager->pauseTarget(this);
    if (_eventDispatcher)
        _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume()
{
    if (_scheduler)
        _scheduler->resumeTarget(this);
    if (_actionManager)
        _actionManager->resumeTarget(this);
    if (_eventDispatcher)
        _eventDispatcher->resumeEventListenersForTarget(this);
}

// ---- Actions --------------------------------------------------------------------------------

Action* Node::runAction(Action* action)
{
    assert(action != nullptr);
    if (!_actionManager) {
        log("runAction: the node has no action manager (none was installed when it was made)");
        return action;
    }
    // The action starts paused while the node is not running; onEnter's resume later lets it run.
    _actionManager->addAction(action, this, !_running);
    return action;
}

// A node without a manager has no actions to stop.
void Node::stopAllActions()
{
    if (_actionManager)
        _actionManager->stopAllActionsFromTarget(this);
}

void Node::stopAction(Action* action)
{
    if (_actionManager)
        _actionManager->stopAction(action);
}

void Node::stopActionByTag(int tag)
{
    if (_actionManager)
        _actionManager->stopActionByTag(tag, this);
}

ptrdiff_t Node::getNumberOfRunningActions() const
{
    // Without a manager the count is zero.
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

// ---- Services -------------------------------------------------------------------------------

Renderer* Node::engineRenderer()
{
    // These forward to engineServices, so subclasses reach the renderer, caches, view and scene
    // through Node.
    return engineServices::renderer();
}

TextureCache* Node::engineTextureCache(const char* user)
{
    return engineServices::textureCache(user);
}

MatrixStacks* Node::engineMatrixStacks()
{
    return engineServices::matrixStacks();
}

std::optional<Size> Node::engineWinSize()
{
    return engineServices::winSize();
}

float Node::engineContentScaleFactor()
{
    return engineServices::contentScaleFactor();
}

Scene* Node::engineRunningScene()
{
    return engineServices::runningScene();
}

GLViewProtocol* Node::engineGLView()
{
    return engineServices::glView();
}

void Node::setActionManager(ActionManager* actionManager)
{
    if (actionManager == _actionManager)
        return;
    // Actions are stopped on the old manager before the swap, so none remain there for this node.
    stopAllActions();
    safeAssign(_actionManager, actionManager);
}


void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    if (dispatcher == _eventDispatcher)
        return;
    // Listeners on the old dispatcher are removed, not moved to the new one.
    if (_eventDispatcher)
        _eventDispatcher->removeEventListenersForTarget(this, false);
    safeAssign(_eventDispatcher, dispatcher);
}

void Node::setScheduler(Scheduler* scheduler)
{
    if (scheduler == _scheduler)
        return;
    // Timers on the old scheduler are dropped, not carried over.
    if (_scheduler)
        _scheduler->unscheduleAllForTarget(this);
    safeAssign(_scheduler, scheduler);
}

void Node::scheduleUpdateWithPriority(int priority)
{
    if (_scheduler)
        _scheduler->schedulePerFrame([this](float dt) { update(dt); }, this, priority, !_running);
}

void Node::unscheduleUpdate()
{
    if (_scheduler)
        _scheduler->unscheduleUpdate(this);
    // The script handler is removed from the engine and zeroed, so update and the destructor no
    // longer use it.
    if (_extras && _extras->updateScriptHandler) {
        if (ScriptEngine* engine = ScriptEngineManager::getInstance()->getScriptEngine())
            engine->removeScriptHandler(_extras->updateScriptHandler);
        _extras->updateScriptHandler = 0;
    }
}

void Node::scheduleEveryFrame(ScheduleSelector selector)
{
    // An interval of 0 fires every frame.
    schedule(selector, 0.0f);
}

void Node::schedule(ScheduleSelector selector, float interval)
{
    if (_scheduler)
        _scheduler->schedule(selector, this, interval, kRepeatForever, 0.0f, !_running);
}

void Node::unschedule(ScheduleSelector selector)
{
    // A null selector is ignored.
    if (selector && _scheduler)
        _scheduler->unschedule(selector, this);
}

void Node::update(float dt)
{
    // The base update only serves the script handler and components, both kept in the extras.
    if (!_extras)
        return;
    if (_extras->updateScriptHandler) {
        if (ScriptEngine* engine = ScriptEngineManager::getInstance()->getScriptEngine()) {
            // The event points at the handler id and at dt on the stack, so both are valid only
            // during sendEvent.
            BasicScriptData data{&_extras->updateScriptHandler, &dt};
            ScriptEvent event{kScheduleEvent, &data};
            engine->sendEvent(&event);
        }
    }
    if (_extras->componentContainer && !_extras->componentContainer->isEmpty())
        _extras->componentContainer->visit(dt);
}

// ---- Components -----------------------------------------------------------------------------

bool Node::addComponent(Component* component)
{
    Extras& e = extras();
    // The container is made on the first component and deleted by the destructor.
    if (!e.componentContainer)
        e.componentContainer = new ComponentContainer(this);
    return e.componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name)
{
    // False when the node has no container.
    return _extras && _extras->componentContainer && _extras->componentContainer->remove(name);
}

void Node::removeAllComponents()
{
    if (_extras && _extras->componentContainer)
        _extras->componentContainer->removeAll();
}

Component* Node::getComponent(const std::string& name) const
{
    return _extras && _extras->componentContainer ? _extras->componentContainer->get(name) : nullptr;
}

// ---- Shader program state -------------------------------------------------------------------

void Node::setGLProgramState(GLProgramState* glProgramState)
{
    if (glProgramState == _glProgramState)
        return;
    safeRelease(_glProgramState);
    // The old state is released and the new one retained, so the node holds one reference to
    // whichever it uses.
    _glProgramState = glProgramState;
    if (_glProgramState)
        _glProgramState->retain();
}

void Node::setGLProgram(GLProgram* glProgram)
{
    // Nothing changes if the current state already uses this program.
    if (_glProgramState && _glProgramState->getGLProgram() == glProgram)
        return;
    safeRelease(_glProgramState);
    // The shared state returned is retained, giving the node its own reference.
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(glProgram);
    if (_glProgramState)
        _glProgramState->retain();
}

GLProgram* Node::getGLProgram() const
{
    return _glProgramState ? _glProgramState->getGLProgram() : nullptr;
}

// ---- Transforms -----------------------------------------------------------------------------

const Mat4& Node::getNodeToParentTransform() const
{
    // The cached matrix is returned until some setter marks it dirty.
    if (!_transformDirty)
        return _transform;

    float x = _position.x;
    float y = _position.y;
    const float z = _positionZ;
    // With the anchor ignored, the anchor is added here and subtracted below: anchor (50, 25) at
    // scale 1 and no rotation gives x = position.x + 50 − 50, so the lower-left corner sits at the
    // position; otherwise x = position.x − 50 and the anchor sits there.
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }

    float cx = 1.0f;
    float sx = 0.0f;
    float cy = 1.0f;
    float sy = 0.0f;
    // Without rotation the identity values above are kept and no trigonometry runs.
    if (_rotationZX != 0.0f || _rotationZY != 0.0f) {
        // Angles are negated, so positive degrees turn clockwise in a y-up space.
        const float radiansX = -_rotationZX * kDegreesToRadians;
        const float radiansY = -_rotationZY * kDegreesToRadians;
        cx = std::cos(radiansX);
        sx = std::sin(radiansX);
        cy = std::cos(radiansY);
        sy = std::sin(radiansY);
    }

    const bool needsSkew = _skewX != 0.0f || _skewY != 0.0f;
    const Vec2 anchor(_anchorPointInPoints.x * _scaleX, _anchorPointInPoints.y * _scaleY);
    const bool hasAnchor = !_anchorPointInPoints.equals(Vec2::ZERO);
    // Without skew the rotated, scaled anchor is subtracted from the translation at once; with
    // skew it is done after the skew multiply.
    if (!needsSkew && hasAnchor) {
        x += cy * -anchor.x + -sx * -anchor.y;
        y += sy * -anchor.x + cx * -anchor.y;
    }

    float* m = _transform.m;
    // Column-major: m[0..3] hold the scaled, rotated x axis, m[4..7] the y axis, m[10] the z scale
    // and m[12..14] the translation.
    m[0] = cy * _scaleX;
    m[1] = sy * _scaleX;
    m[2] = 0.0f;
    m[3] = 0.0f;
    m[4] = -sx * _scaleY;
    m[5] = cx * _scaleY;
    m[6] = 0.0f;
    m[7] = 0.0f;
    m[8] = 0.0f;
    m[9] = 0.0f;
    m[10] = _scaleZ;
    m[11] = 0.0f;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    m[15] = 1.0f;

    // The 3-D rotations turn about the anchor point; without them the two moves cancel out.
    const bool rotates3D = _rotationX != 0.0f || _rotationY != 0.0f;
    if (rotates3D && !_ignoreAnchorPointForPosition)
        _transform.translate(anchor.x, anchor.y, 0.0f);
    if (_rotationY != 0.0f) {
        Mat4 rotation;
        // Multiplying on the right makes points go through the X rotation first, then the Y one.
        Mat4::createRotationY(_rotationY * kDegreesToRadians, &rotation);
        _transform.multiply(rotation);
    }
    if (_rotationX != 0.0f) {
        Mat4 rotation;
        Mat4::createRotationX(_rotationX * kDegreesToRadians, &rotation);
        _transform.multiply(rotation);
    }
    if (rotates3D && !_ignoreAnchorPointForPosition)
        _transform.translate(-anchor.x, -anchor.y, 0.0f);

    if (needsSkew) {
        Mat4 skew;
        // m[1] adds tan(skewX)·x to y and m[4] adds tan(skewY)·y to x.
        skew.m[1] = std::tan(_skewX * kDegreesToRadians);
        skew.m[4] = std::tan(_skewY * kDegreesToRadians);
        _transform.multiply(skew);
        if (hasAnchor) {
            // The skewed columns already carry scale, so the unscaled anchor is used here.
            m[12] += m[0] * -_anchorPointInPoints.x + m[4] * -_anchorPointInPoints.y;
            m[13] += m[1] * -_anchorPointInPoints.x + m[5] * -_anchorPointInPoints.y;
        }
    }

    // The extra matrix is applied last, in the node's own space.
    if (_useAdditionalTransform)
        _transform.multiply(_extras->additionalTransform);

    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const
{
    return mat4ToAffineTransform(getNodeToParentTransform());
}

void Node::setNodeToParentTransform(const Mat4& transform)
{
    // The matrix set here is kept until something marks the transform dirty, after which it is
    // rebuilt from the fields.
    _transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
    // The cached inverse belongs to the matrix just replaced.
    _inverseDirty = true;
}

void Node::setAdditionalTransform(const Mat4* additionalTransform)
{
    if (additionalTransform) {
        extras().additionalTransform = *additionalTransform;
        _useAdditionalTransform = true;
    } else {
        // The stored matrix stays in the extras but is no longer applied.
        _useAdditionalTransform = false;
    }
    markTransformDirty();
}

const Mat4& Node::getParentToNodeTransform() const
{
    // Bring the matrix up to date first, or the inverse would be of a stale one and be kept.
    const Mat4& nodeToParent = getNodeToParentTransform();
    // The extras are allocated on the first request for an inverse.
    Extras& e = extras();
    if (_inverseDirty) {
        e.inverse = nodeToParent.getInversed();
        _inverseDirty = false;
    }
    return e.inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const
{
    return mat4ToAffineTransform(getParentToNodeTransform());
}

Mat4 Node::getNodeToWorldTransform() const
{
    Mat4 result = getNodeToParentTransform();
    // Each ancestor's matrix goes on the left, so the result is root·…·parent·this.
    for (const Node* ancestor = _parent; ancestor; ancestor = ancestor->_parent)
        Mat4::multiply(ancestor->getNodeToParentTransform(), result, &result);
    return result;
}

AffineTransform Node::getNodeToWorldAffineTransform() const
{
    AffineTransform result = getNodeToParentAffineTransform();
    for (const Node* ancestor = _parent; ancestor; ancestor = ancestor->_parent)
        result = affineTransformConcat(result, ancestor->getNodeToParentAffineTransform());
    return result;
}

Mat4 Node::getWorldToNodeTransform() const
{
    // The inverse is computed afresh on each call.
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const
{
    return affineTransformInvert(getNodeToWorldAffineTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    Vec3 point;
    // w = 1 so the translation part of the matrix applies to the point.
    getWorldToNodeTransform().transformVector(worldPoint.x, worldPoint.y, 0.0f, 1.0f, &point);
    return Vec2(point.x, point.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    Vec3 point;
    getNodeToWorldTransform().transformVector(nodePoint.x, nodePoint.y, 0.0f, 1.0f, &point);
    return Vec2(point.x, point.y);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const
{
    return convertToNodeSpace(touch->getLocation());
}

Rect Node::getBoundingBox() const
{
    // The local content rectangle is transformed into the parent's space, giving the box around
    // its corners.
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return rectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

void Node::updateTransform()
{
    // The base class only recurses; subclasses add their own work.
    for (ptrdiff_t i = 0; i < _children.size(); ++i)
        _children.at(i)->updateTransform();
}

// ---- Visiting -------------------------------------------------------------------------------

Mat4 Node::transform(const Mat4& parentTransform) const
{
    Mat4 result;
    Mat4::multiply(parentTransform, getNodeToParentTransform(), &result);
    return result;
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags)
{
    uint32_t flags = parentFlags;
    // Parent bits are kept, so a dirty ancestor makes every descendant recompute.
    if (_transformUpdated)
        flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty)
        flags |= FLAGS_CONTENT_SIZE_DIRTY;

    // A root has no parent size to be a fraction of; its position stays as it is.
    if (_usingNormalizedPosition && (_normalizedPositionDirty || (flags & FLAGS_CONTENT_SIZE_DIRTY)) && _parent) {
        const Size& parentSize = _parent->_contentSize;
        const Vec2& fraction = extras().normalizedPosition;
        // A fraction (0.5, 0.25) in a 200×100 parent gives (100, 25); the field is written
        // directly so the node keeps using the normalized position.
        _position = Vec2(fraction.x * parentSize.width, fraction.y * parentSize.height);
        markTransformDirty();
        _normalizedPositionDirty = false;
    }

    // With no dirty bit the previous frame's model-view matrix is reused.
    if (flags & FLAGS_DIRTY_MASK)
        Mat4::multiply(parentTransform, getNodeToParentTransform(), &_modelViewTransform);

    // These flags are consumed for this frame; the returned flags carry them to the children.
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::draw(Renderer*, const Mat4&, uint32_t)
{
}

void Node::drawDefault()
{
    // Draws with the matrix left by the last visit and transform-dirty set.
    draw(engineRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A hidden node skips flag processing for its whole subtree, so its dirty flags stay set until
    // it is shown.
    if (!_visible)
        return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The guard is held until visit returns, covering the children's visits too.
    const MatrixStackScope modelView = pushModelView();
    visitChildrenAndDraw(renderer, flags);
}

void Node::visitChildrenAndDraw(Renderer* renderer, uint32_t flags, ChildOrder order)
{
    // A node without children only draws itself.
    if (_children.empty()) {
        draw(renderer, _modelViewTransform, flags);
        return;
    }
    // Only ChildOrder::SORTED sorts here; other orders walk the list as it stands.
    if (order == ChildOrder::SORTED)
        sortAllChildren();
    ptrdiff_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        // The first loop stops at the first child with z ≥ 0, which splits the list correctly only
        // when it is sorted; a null entry also ends it.
        if (!child || child->_localZOrder >= 0)
            break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    draw(renderer, _modelViewTransform, flags);
    // The size is read at each step, so a child's visit that changes this list never sends the
    // walk past its end.
    for (; i < _children.size(); ++i) {
        // Children live scattered through memory: ask for one a few places ahead (its table of
        // virtual functions, its per-frame fields, and the first of its class's own, which
        // follow them) while this one is visited.
        if (i + kPrefetchDistance < _children.size()) {
            const Node* ahead = _children.at(i + kPrefetchDistance);
            const char* bytes = reinterpret_cast<const char*>(ahead);
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->_modelViewTransform);
            __builtin_prefetch(&ahead->_transform);
            // The matrix is 16 floats, 64 bytes, so offset 63 is its last byte and reaches a
            // second cache line when it straddles one.
            __builtin_prefetch(reinterpret_cast<const char*>(&ahead->_transform) + 63);
            __builtin_prefetch(&ahead->_glProgramState);
            __builtin_prefetch(&ahead->_position);
            // Offsets past sizeof(Node) point into a subclass's fields.
            __builtin_prefetch(bytes + sizeof(Node) + 64);
            __builtin_prefetch(bytes + sizeof(Node) + 128);
        }
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }
}

void Node::visitDefault()
{
    // The root matrix is the top of the model-view stack, or identity when there are no stacks.
    const MatrixStacks* stacks = engineMatrixStacks();
    visit(engineRenderer(), stacks ? stacks->getMatrix(MatrixStacks::MatrixStackType::MODELVIEW) : Mat4::IDENTITY,
          FLAGS_TRANSFORM_DIRTY);
}

// ---- Colour and opacity ---------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity)
{
    // Displayed opacity is reset to the real one before the cascade recomputes it against the
    // parent.
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // The product is scaled and truncated: real 200 under parent 128 gives 200·128/255 ≈ 100.4,
    // stored as 100.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    // updateColor is the hook through which subclasses apply the new displayed values.
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children)
            child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled)
{
    if (_cascadeOpacityEnabled == cascadeOpacityEnabled)
        return;
    _cascadeOpacityEnabled = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::updateCascadeOpacity()
{
    uint8_t parentOpacity = 255;
    // A parent that does not cascade contributes full opacity, 255.
    if (_parent && _parent->isCascadeOpacityEnabled())
        parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity()
{
    // Children are recomputed as if under full opacity, so this node's opacity stops reaching
    // them.
    _displayedOpacity = _realOpacity;
    for (Node* child : _children)
        child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color)
{
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    // Each channel scales the same way: red 255 under parent 128 gives 128.
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children)
            child->updateDisplayedColor(_displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled)
{
    if (_cascadeColorEnabled == cascadeColorEnabled)
        return;
    _cascadeColorEnabled = cascadeColorEnabled;
    if (cascadeColorEnabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::updateCascadeColor()
{
    Color3B parentColor = Color3B::WHITE;
    // A parent that does not cascade contributes white, which leaves the colour as it is.
    if (_parent && _parent->isCascadeColorEnabled())
        parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor()
{
    // Children are recomputed as if under white, so this node's colour stops reaching them.
    for (Node* child : _children)
        child->updateDisplayedColor(Color3B::WHITE);
}

// ---- Physics --------------------------------------------------------------------------------

void Node::setPhysicsBody(PhysicsBody* body)
{
    if (body == _physicsBody)
        return;

    if (body) {
        // The body is taken from its former node first, since one body serves one node.
        if (Node* formerNode = body->getNode())
            formerNode->setPhysicsBody(nullptr);
        body->setNode(this);
        // The node holds a reference to the body, released when it is replaced.
        body->retain();
        // Bodies turn about the centre; once the body is set, setAnchorPoint refuses any other
        // anchor.
        if (!_anchorPoint.equals(Vec2(0.5f, 0.5f)))
            setAnchorPoint(Vec2(0.5f, 0.5f));
    }

    PhysicsWorld* formerWorld = nullptr;
    if (_physicsBody) {
        formerWorld = _physicsBody->getWorld();
        _physicsBody->removeFromWorld();
        _physicsBody->setNode(nullptr);
        _physicsBody->release();
        // A replacing body takes over the world the former one was in.
        if (body && formerWorld)
            formerWorld->addBody(body);
    }

    // Adding a first body gives +1, removing gives −1 and swapping gives 0, spread to every
    // ancestor.
    addToPhysicsBodyCount((body ? 1 : 0) - (_physicsBody ? 1 : 0));
    _physicsBody = body;
    if (body) {
        // The scale at attachment is the baseline: attached at 2 and later set to 3, the body is
        // scaled by 1.5.
        extras().physicsScaleStartX = _scaleX;
        extras().physicsScaleStartY = _scaleY;
    }

    if (!body)
        return;
    Scene* scene = nullptr;
    // The nearest ancestor scene with a world takes the body; without one, scene stays null and
    // the body gets the node's local values.
    for (Node* ancestor = _parent; ancestor; ancestor = ancestor->_parent) {
        Scene* candidate = dynamic_cast<Scene*>(ancestor);
        if (candidate && candidate->getPhysicsWorld()) {
            candidate->getPhysicsWorld()->addBody(body);
            scene = candidate;
            break;
        }
    }
    updatePhysicsBodyScale(scene);
    updatePhysicsBodyPosition(scene);
    updatePhysicsBodyRotation(scene);
}

void Node::addToPhysicsBodyCount(int delta)
{
    if (delta == 0)
        return;
    // Each node from this one to the root gets the same change.
    for (Node* node = this; node; node = node->_parent)
        node->_physicsBodyCount += delta;
}

void Node::updatePhysicsBodyPosition(Scene* scene)
{
    if (_physicsBodyCount == 0)
        return;
    if (_physicsBody) {
        if (scene && scene->getPhysicsWorld()) {
            Vec2 position = _position;
            // Under a non-scene parent, the position goes through world space into the scene's
            // space.
            if (_parent && _parent != scene)
                position = scene->convertToNodeSpace(_parent->convertToWorldSpace(_position));
            _physicsBody->setPosition(position);
        } else {
            _physicsBody->setPosition(_position);
        }
    }
    for (Node* child : _children)
        child->updatePhysicsBodyPosition(scene);
}

void Node::updatePhysicsBodyRotation(Scene* scene)
{
    if (_physicsBodyCount == 0)
        return;
    if (_physicsBody) {
        float rotation = _rotationZX;
        if (scene && scene->getPhysicsWorld()) {
            // Rotations of the ancestors below the scene are summed into the body's angle.
            for (Node* ancestor = _parent; ancestor && ancestor != scene; ancestor = ancestor->_parent)
                rotation += ancestor->getRotation();
        }
        _physicsBody->setRotation(rotation);
    }
    for (Node* child : _children) {
        child->updatePhysicsBodyRotation(scene);
        // A rotation above moves the children, so their positions are refreshed along with their
        // angles.
        child->updatePhysicsBodyPosition(scene);
    }
}

void Node::updatePhysicsBodyScale(Scene* scene)
{
    if (_physicsBodyCount == 0)
        return;
    if (_physicsBody) {
        // The ratio to the baseline scale, multiplied by each ancestor's scale below the scene,
        // gives the body's scale.
        float scaleX = _scaleX / extras().physicsScaleStartX;
        float scaleY = _scaleY / extras().physicsScaleStartY;
        if (scene && scene->getPhysicsWorld()) {
            for (Node* ancestor = _parent; ancestor && ancestor != scene; ancestor = ancestor->_parent) {
                scaleX *= ancestor->getScaleX();
                scaleY *= ancestor->getScaleY();
            }
        }
        _physicsBody->setScale(scaleX, scaleY);
    }
    for (Node* child : _children)
        child->updatePhysicsBodyScale(scene);
}

} // namespace kaze
