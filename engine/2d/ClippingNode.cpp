#include "2d/ClippingNode.h"

#include "base/MatrixStacks.h"
#include "base/ScriptSupport.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"

#include <GLES2/gl2.h>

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
    if (stencil)
        stencil->retain();
    if (_stencil)
        _stencil->release();
    _stencil = stencil;
}

// ---- Lifecycle ------------------------------------------------------------------------------

void ClippingNode::onEnter()
{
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
    _stencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [this] { onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    if (_children.empty()) {
        draw(renderer, _modelViewTransform, flags);
    } else {
        sortAllChildren();
        ptrdiff_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (!child || child->getLocalZOrder() >= 0)
                break;
            child->visit(renderer, _modelViewTransform, flags);
        }
        draw(renderer, _modelViewTransform, flags);
        for (; i < _children.size(); ++i)
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }

    _afterVisitCmd.init(_globalZOrder);
    _afterVisitCmd.func = [this] { onAfterVisit(); };
    renderer->addCommand(&_afterVisitCmd);

    renderer->popGroup();
}

void ClippingNode::onBeforeVisit()
{
    ++s_stencilLayer;
    const uint32_t mask = 1u << (static_cast<uint32_t>(s_stencilLayer) % 32u);
    _maskLayerLE = mask | (mask - 1u);

    _currentStencilEnabled = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
    GLint value = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    _currentStencilWriteMask = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    _currentStencilFunc = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_REF, &_currentStencilRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    _currentStencilValueMask = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_FAIL, &value);
    _currentStencilFail = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    _currentStencilPassDepthFail = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    _currentStencilPassDepthPass = static_cast<uint32_t>(value);

    glEnable(GL_STENCIL_TEST);
    glStencilMask(mask);

    GLboolean depthWriteMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWriteMask);
    _currentDepthWriteMask = depthWriteMask == GL_TRUE;
    glDepthMask(GL_FALSE);

    // Clear this layer's bit over the whole window (set it, inverted), drawing nothing.
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    glStencilOp(_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    if (MatrixStacks* stacks = engineMatrixStacks()) {
        const MatrixStackScope modelView(stacks, MatrixStacks::MatrixStackType::MODELVIEW, Mat4::IDENTITY);
        const MatrixStackScope projection(stacks, MatrixStacks::MatrixStackType::PROJECTION, Mat4::IDENTITY);
        drawSolidRect(Vec2(-1.0f, -1.0f), Vec2(1.0f, 1.0f), Color4F(1.0f, 1.0f, 1.0f, 1.0f));
    }

    // The stencil's own commands, next in the queue, only write this layer's bit.
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);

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
    glDepthMask(_currentDepthWriteMask ? GL_TRUE : GL_FALSE);
    // Content passes where this layer's bit and every enclosing layer's bit are set.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(_maskLayerLE), _maskLayerLE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void ClippingNode::onAfterVisit()
{
    glStencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
    glStencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
    glStencilMask(_currentStencilWriteMask);
    if (!_currentStencilEnabled)
        glDisable(GL_STENCIL_TEST);
    --s_stencilLayer;
}

} // namespace kaze
