#pragma once

#include "2d/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/StencilLayer.h"

namespace kaze {

// Draws its children only where its stencil node draws (or, inverted, only where it does
// not), through one bit of the stencil buffer per open clipping node: nested clipping nodes
// each take the next bit, so their content shows only inside every enclosing shape. With an
// alpha threshold below 1 only the stencil's pixels whose alpha is above it count. All GL work
// runs at render time from commands queued in a group of the node's own.
class ClippingNode : public Node
{
public:
    // Alpha threshold 1, no stencil.
    static ClippingNode* create();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    // Without a stencil the node is visited as a plain node.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    bool init() override;
    virtual bool initWithStencil(Node* stencil);

    Node* getStencil() const { return _stencil; }
    // Retained; not a child. Set it before the node joins a running scene: the stencil enters
    // and exits with the clipping node.
    void setStencil(Node* stencil);
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float alphaThreshold) { _alphaThreshold = alphaThreshold; }
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }

protected:
    ClippingNode();
    ~ClippingNode() override;

    // The three render-time steps: open this node's stencil layer and prepare to draw the
    // stencil; test the content against the layer; restore the state found before.
    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();

    Node* _stencil = nullptr;
    float _alphaThreshold = 0.0f;
    bool _inverted = false;

    // The stencil state found before this node's layer opened, restored after it.
    StencilLayer _layer;
    // This layer's bit and every bit below it.
    uint32_t _maskLayerLE = 0;

    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmd;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmd;

    // Clipping layers open while the frame renders; -1 when none, so the outermost uses bit 0.
    static int s_stencilLayer;
};

} // namespace kaze
