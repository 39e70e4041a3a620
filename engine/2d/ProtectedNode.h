#pragma once

#include "2d/Node.h"

namespace kaze {

// A node with a second child list for the parts a composite control is built of. The ordinary
// child operations never see the protected children, yet they are drawn, entered, exited,
// cleaned up and coloured together with the node. A protected child has this node as its
// parent like any other child.
class ProtectedNode : public Node
{
public:
    static ProtectedNode* create();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    // Negative-z children, negative-z protected children, the node, the other protected
    // children, the other children.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void disableCascadeColor() override;

    // The child must have no parent; these do not check.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChildAtZ(Node* child, int localZOrder);
    virtual void addProtectedChildWithTag(Node* child, int localZOrder, int tag);
    virtual Node* getProtectedChildByTag(int tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

protected:
    ProtectedNode() = default;
    ~ProtectedNode() override;

    // The part of a visit after the node's flags are processed and its model-view matrix is
    // pushed: both lists sorted, then the order visit describes, with `flags` passed on. For a
    // subclass that wraps the drawing of itself and its children in commands of its own.
    void visitChildrenAndSelf(Renderer* renderer, uint32_t flags);

    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;
};

} // namespace kaze
