/*
 * Keeps a second, separately sorted list of children that are drawn, entered, exited, cleaned up
 * and coloured with the node but are added and removed only through the protected calls. Adding
 * links the child to this node, stamps its arrival order, registers its bodies with the nearest
 * ancestor scene that has a physics world, and enters it if the node is running; detachProtected
 * undoes these steps in reverse order. Sorting is lazy: add and reorder set a dirty flag that the
 * sort run by each visit clears. Each lifecycle override calls the Node version, then forwards the
 * call to every protected child; the colour overrides push the computed value to both lists.
 */
#include "2d/ProtectedNode.h"
#include "2d/internal/NodeOrder.h"

#include "2d/PhysicsBody.h"
#include "2d/Scene.h"
#include "base/MatrixStacks.h"
#include "base/ScriptSupport.h"

#include <algorithm>

namespace kaze {

namespace {

// Exit calls, physics, cleanup and parent of a protected child leaving its node.
void detachProtected(Node* child, bool running, bool cleanup)
{
    // Exit calls run only while the node is running: first the transition start, then onExit.
    if (running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Only the child's own body leaves its world here; bodies further down its subtree are not
    // touched.
    if (PhysicsBody* body = child->getPhysicsBody())
        body->removeFromWorld();
    if (cleanup)
        child->cleanup();
    // The parent is cleared last; the caller takes the child out of the list.
    child->setParent(nullptr);
}

} // namespace

ProtectedNode* ProtectedNode::create()
{
    auto* node = new ProtectedNode();
    // A failed init deletes the node outright; a successful one hands it to the autorelease pool.
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ProtectedNode::~ProtectedNode()
{
    // Protected children that outlive the node get their parent cleared, so none keeps pointing at
    // it.
    for (Node* child : _protectedChildren)
        child->setParent(nullptr);
}

// ---- Children -------------------------------------------------------------------------------

void ProtectedNode::addProtectedChild(Node* child)
{
    // Keeps the child's own z order and tag.
    addProtectedChildWithTag(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChildAtZ(Node* child, int localZOrder)
{
    addProtectedChildWithTag(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChildWithTag(Node* child, int localZOrder, int tag)
{
    // The first protected child reserves room for four entries.
    if (_protectedChildren.empty())
        _protectedChildren.reserve(4);
    // The list is sorted lazily; the mark makes the next visit sort it.
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    child->setLocalZOrderField(localZOrder);
    child->setTag(tag);
    child->setParent(this);
    // Each add and each reorder takes the next value of the global arrival counter.
    child->setOrderOfArrival(s_globalOrderOfArrival++);

    // Walks up from this node to the first Scene that has a physics world and registers the
    // child's subtree there; with no such scene, no body is registered.
    for (Node* ancestor = this; ancestor; ancestor = ancestor->getParent()) {
        auto* scene = dynamic_cast<Scene*>(ancestor);
        if (scene && scene->getPhysicsWorld()) {
            scene->addChildToPhysicsWorld(child);
            break;
        }
    }

    // A child added to a running node enters at once, and it finishes its transition only if this
    // node has already finished its own.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished)
            child->onEnterTransitionDidFinish();
    }

    // Cascading colour or opacity is recomputed so the new child picks up this node's displayed
    // values.
    if (_cascadeColorEnabled)
        updateCascadeColor();
    if (_cascadeOpacityEnabled)
        updateCascadeOpacity();
}

Node* ProtectedNode::getProtectedChildByTag(int tag)
{
    // Linear search that returns the first match; null when no protected child has the tag.
    for (Node* child : _protectedChildren) {
        if (child->getTag() == tag)
            return child;
    }
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup)
{
    // A child that is not in the protected list is ignored.
    if (_protectedChildren.empty() || !_protectedChildren.contains(child))
        return;
    detachProtected(child, _running, cleanup);
    // The exit calls may have moved things around: erase the child where it is now.
    const ptrdiff_t index = _protectedChildren.getIndex(child);
    if (index >= 0)
        _protectedChildren.erase(index);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup)
{
    if (Node* child = getProtectedChildByTag(tag))
        removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup)
{
    // A copy keeps every child alive and in place while their exit calls run.
    const Vector<Node*> children = _protectedChildren;
    // Every child detaches with the node's current running state.
    for (Node* child : children)
        detachProtected(child, _running, cleanup);
    _protectedChildren.clear();
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder)
{
    // Only marks the list and restamps the child; the sort happens on the next visit. The child is
    // not checked to belong to this node.
    _reorderProtectedChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->setLocalZOrderField(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren()
{
    // Without a pending mark nothing is sorted; stable_sort keeps children that compare equal in
    // their current order.
    if (!_reorderProtectedChildDirty)
        return;
    std::stable_sort(_protectedChildren.begin(), _protectedChildren.end(), childComesFirst);
    _reorderProtectedChildDirty = false;
}

// ---- Visiting -------------------------------------------------------------------------------

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // An invisible node skips itself and both of its child lists.
    if (!_visible)
        return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // Held until the function returns, so everything visited below sees this node's model-view
    // pushed.
    const MatrixStackScope modelView = pushModelView();
    visitChildrenAndSelf(renderer, flags);
}

void ProtectedNode::visitChildrenAndSelf(Renderer* renderer, uint32_t flags)
{
    // Both lists are sorted first, so the negative-z children sit at the front of each list.
    sortAllChildren();
    sortAllProtectedChildren();

    // Visits the children below z 0 from the front of the list; returns where it stopped.
    auto visitNegative = [&](const Vector<Node*>& list) {
        ptrdiff_t i = 0;
        for (; i < list.size(); ++i) {
            Node* child = list.at(i);
            // The walk stops at the first null entry or at the first z of 0 or above; the returned
            // index is where the remaining children resume.
            if (!child || child->getLocalZOrder() >= 0)
                break;
            child->visit(renderer, _modelViewTransform, flags);
        }
        return i;
    };
    ptrdiff_t i = visitNegative(_children);
    ptrdiff_t j = visitNegative(_protectedChildren);

    // Example: children at z -1 and 2 and protected children at z -2 and 0 are drawn in the order
    // -1, -2, the node, 0, 2.
    draw(renderer, _modelViewTransform, flags);

    for (; j < _protectedChildren.size(); ++j)
        _protectedChildren.at(j)->visit(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i)
        _children.at(i)->visit(renderer, _modelViewTransform, flags);

    // Drawn before its siblings of equal z in its parent's next sort.
    _orderOfArrival = 0;
}

// ---- Lifecycle ------------------------------------------------------------------------------

void ProtectedNode::onEnter()
{
    // When the script engine reports the event as handled, the override returns without entering
    // the node or its protected children.
    if (_scriptType == kScriptTypeJavascript && ScriptEngineManager::sendNodeEventUnlessFromScript(this, kNodeOnEnter))
        return;
    Node::onEnter();
    // The index loop reads the size on every pass.
    for (ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->onEnter();
}

void ProtectedNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    for (ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->onEnterTransitionDidFinish();
}

void ProtectedNode::onExitTransitionDidStart()
{
    Node::onExitTransitionDidStart();
    for (ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->onExitTransitionDidStart();
}

void ProtectedNode::onExit()
{
    Node::onExit();
    for (ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->onExit();
}

void ProtectedNode::cleanup()
{
    Node::cleanup();
    for (ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->cleanup();
}

// ---- Colour and opacity ---------------------------------------------------------------------

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // Opacities multiply as fractions of 255: a real opacity of 200 under a parent of 128 gives
    // 200 × 128 / 255 ≈ 100.4, truncated to 100.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    // The new displayed opacity reaches both lists only when cascading is on.
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children)
            child->updateDisplayedOpacity(_displayedOpacity);
        for (Node* child : _protectedChildren)
            child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor)
{
    // Each channel scales in the same way, so a white parent leaves the real colour unchanged.
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children)
            child->updateDisplayedColor(_displayedColor);
        for (Node* child : _protectedChildren)
            child->updateDisplayedColor(_displayedColor);
    }
}

void ProtectedNode::disableCascadeColor()
{
    // Pushing white to both lists makes each child's displayed colour equal its real colour, since
    // c × 255 / 255 = c.
    for (Node* child : _children)
        child->updateDisplayedColor(Color3B::WHITE);
    for (Node* child : _protectedChildren)
        child->updateDisplayedColor(Color3B::WHITE);
}

} // namespace kaze
