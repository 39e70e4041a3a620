/*
 * Clips a node's children to the shape drawn by a separate stencil node. Inside a render group of
 * its own, visit queues these steps in order: a command that opens a stencil layer, the stencil's
 * draw commands, a command that switches to testing against the layer, the children's commands,
 * and a command that closes the layer. The GL work happens when the renderer runs these commands.
 * The static layer counter pairs each open with a close, so nested clipping nodes get successive
 * bits. The stencil is retained but is not a child, so lifecycle calls are forwarded to it by
 * hand.
 */
#include "2d/ClippingNode.h"

#include "base/ScriptSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"

namespace kaze {

int ClippingNode::s_stencilLayer = -1;

namespace {

// Gives the program to the node and its whole subtree.
void setProgramOfSubtree(Node* node, GLProgram* program)
{
    node->setGLProgram(program);
    for (Node* child : node->getChildren())
        setProgramOfSubtree(child, program);
}

GLProgram* alphaTestProgram()
{
    return GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV);
}

} // namespace

ClippingNode* ClippingNode::create()
{
    auto* node = new ClippingNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode()
{
    if (_stencil) {
        // Its actions and timers must not outlive the node that runs it.
        _stencil->cleanup();
        _stencil->release();
    }
}

bool ClippingNode::init()
{
    return initWithStencil(nullptr);
}

bool ClippingNode::initWithStencil(Node* stencil)
{
    setStencil(stencil);
    _alphaThreshold = 1.0f;
    _inverted = false;
    return true;
}

void ClippingNode::setStencil(Node* stencil)
{
    // Retaining before releasing keeps the node alive when the same stencil is set again.
    if (stencil)
        stencil->retain();
    if (_stencil)
        _stencil->release();
    _stencil = stencil;
}

// ---- Lifecycle ------------------------------------------------------------------------------

void ClippingNode::onEnter()
{
    // When this call returns true for a JavaScript node, the whole enter is skipped, the stencil's
    // included.
    if (_scriptType == kScriptTypeJavascript && ScriptEngineManager::sendNodeEventUnlessFromScript(this, kNodeOnEnter))
        return;
    Node::onEnter();
    if (_stencil)
        _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish()
{
    Node::onEnterTransitionDidFinish();
    if (_stencil)
        _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart()
{
    // Exits mirror enters: the stencil leaves before the node, having entered after it.
    if (_stencil)
        _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit()
{
    if (_stencil)
        _stencil->onExit();
    Node::onExit();
}

// ---- Visiting -------------------------------------------------------------------------------

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;
    if (!_stencil || !renderer) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const MatrixStackScope modelView = pushModelView();

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmd.init(_globalZOrder);
    _beforeVisitCmd.func = [this] { onBeforeVisit(); };
    renderer->addCommand(&_beforeVisitCmd);

    // The threshold itself is sent when the stencil layer opens: the program is shared, and a
    // value sent now would be overwritten by any clipping node visited later in the frame.
    if (_alphaThreshold < 1.0f) {
        if (GLProgram* program = alphaTestProgram())
            setProgramOfSubtree(_stencil, program);
    }
    // The stencil is visited with this node's model-view matrix, so it moves with the clipping
    // node.
    _stencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [this] { onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    visitChildrenAndDraw(renderer, flags);

    _afterVisitCmd.init(_globalZOrder);
    _afterVisitCmd.func = [this] { onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
}

void ClippingNode::onBeforeVisit()
{
    ++s_stencilLayer;
    // Layer 0 gives mask 1 and _maskLayerLE 1, while layer 2 gives mask 4 and _maskLayerLE 7. Past
    // layer 31 the bit wraps, so layer 33 reuses bit 1.
    const uint32_t mask = 1u << (static_cast<uint32_t>(s_stencilLayer) % 32u);
    _maskLayerLE = mask | (mask - 1u);
    _layer.open(mask, _inverted, engineMatrixStacks());

    if (_alphaThreshold < 1.0f) {
        if (GLProgram* program = alphaTestProgram()) {
            program->use();
            program->setUniformLocationWith1f(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE),
                                              _alphaThreshold);
        }
    }
}

void ClippingNode::onAfterDrawStencil()
{
    // Content passes where this layer's bit and every enclosing layer's bit are set.
    _layer.drawInside(_maskLayerLE);
}

void ClippingNode::onAfterVisit()
{
    _layer.close();
    // This decrement must pair with the increment in onBeforeVisit, or every later clipping node
    // in the frame takes the wrong bit.
    --s_stencilLayer;
}

} // namespace kaze
