// Clipping of a layout's content to its rectangle: through a bit of the stencil buffer, or
// through the scissor box. All GL work runs in render commands, at draw time.
#include "ui/Layout.h"

#include "2d/DrawNode.h"
#include "base/Log.h"
#include "platform/GLViewProtocol.h"
#include "renderer/Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace kaze::ui {

int Layout::s_layer = -1;

void Layout::setClippingEnabled(bool enabled)
{
    if (enabled == _clippingEnabled)
        return;
    _clippingEnabled = enabled;
    if (_clippingType != ClippingType::STENCIL)
        return;
    if (_clippingEnabled) {
        _stencil = DrawNode::create();
        if (_running)
            _stencil->onEnter();
        _stencil->retain();
        resizeStencil();
    } else {
        if (_running)
            _stencil->onExit();
        safeRelease(_stencil);
    }
}

void Layout::setClippingType(ClippingType type)
{
    if (type == _clippingType)
        return;
    const bool clipping = _clippingEnabled;
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(clipping);
}

void Layout::resizeStencil()
{
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL)
        return;
    _stencil->clear();
    // Every fragment of the shape sets the bit, its half-unit antialiased fringe included: the
    // shape is drawn that much smaller, so that the bit covers the content rectangle exactly, as
    // a scissor box does. A rectangle too small for that clips everything away.
    constexpr float kFringe = 0.5f;
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    if (w <= 2 * kFringe || h <= 2 * kFringe)
        return;
    const Vec2 corners[4] = {Vec2(kFringe, kFringe), Vec2(w - kFringe, kFringe), Vec2(w - kFringe, h - kFringe),
                             Vec2(kFringe, h - kFringe)};
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    _stencil->drawPolygon(corners, 4, green, 0.0f, green);
}

// ---- Stencil ------------------------------------------------------------------------------

void Layout::visitWithStencil(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!renderer) {
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const MatrixStackScope modelView = pushModelView();

    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeStencilCommand.init(_globalZOrder);
    _beforeStencilCommand.func = [this] { beginStencil(); };
    renderer->addCommand(&_beforeStencilCommand);
    _stencil->visit(renderer, _modelViewTransform, flags);
    _afterStencilDrawnCommand.init(_globalZOrder);
    _afterStencilDrawnCommand.func = [this] { endStencilDraw(); };
    renderer->addCommand(&_afterStencilDrawnCommand);

    visitChildrenAndSelf(renderer, flags);

    _afterStencilChildrenCommand.init(_globalZOrder);
    _afterStencilChildrenCommand.func = [this] { endStencil(); };
    renderer->addCommand(&_afterStencilChildrenCommand);
    renderer->popGroup();
}

void Layout::beginStencil()
{
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    _stencilOverflow = s_layer + 1 >= std::min(bits, 31);
    if (!_stencilOverflow) {
        ++s_layer;
        const uint32_t mask = 1u << static_cast<uint32_t>(s_layer);
        _stencilLayerBits = mask | (mask - 1u);
        _stencilLayer.open(mask, false, engineMatrixStacks());
        return;
    }
    // Drawing into a bit the buffer does not have would clip wrongly without a sign: the
    // content draws inside the enclosing layouts only, and the shape draws nowhere.
    if (!_stencilOverflowLogged) {
        log("Layout: the %d stencil bits are taken by enclosing clipping layouts; this one draws "
            "its content without clipping it",
            static_cast<int>(bits));
        _stencilOverflowLogged = true;
    }
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    std::copy(colorMask, colorMask + 4, _savedColorMask);
    GLboolean depthWriteMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWriteMask);
    _savedDepthWriteMask = depthWriteMask == GL_TRUE;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
}

void Layout::endStencilDraw()
{
    if (!_stencilOverflow) {
        // Content passes where this layout's bit and every enclosing layout's bit are set.
        _stencilLayer.drawInside(_stencilLayerBits);
        return;
    }
    glColorMask(_savedColorMask[0], _savedColorMask[1], _savedColorMask[2], _savedColorMask[3]);
    glDepthMask(_savedDepthWriteMask ? GL_TRUE : GL_FALSE);
}

void Layout::endStencil()
{
    if (_stencilOverflow)
        return;
    _stencilLayer.close();
    --s_layer;
}

// ---- Scissor ------------------------------------------------------------------------------

void Layout::visitWithScissor(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!renderer) {
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    _beforeScissorCommand.init(_globalZOrder);
    _beforeScissorCommand.func = [this] { beginScissor(); };
    renderer->addCommand(&_beforeScissorCommand);
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
    _afterScissorCommand.init(_globalZOrder);
    _afterScissorCommand.func = [this] { endScissor(); };
    renderer->addCommand(&_afterScissorCommand);
}

void Layout::beginScissor()
{
    _savedScissorEnabled = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, _savedScissorBox);
    GLViewProtocol* view = engineGLView();
    if (!view)
        return;
    Rect box = getClippingRect();
    if (_savedScissorEnabled) {
        // Inside a box set by something else than an enclosing layout: only what both show.
        const Rect outer = view->getScissorRect();
        const float left = std::max(box.getMinX(), outer.getMinX());
        const float bottom = std::max(box.getMinY(), outer.getMinY());
        const float right = std::min(box.getMaxX(), outer.getMaxX());
        const float top = std::min(box.getMaxY(), outer.getMaxY());
        box = Rect(left, bottom, std::max(right - left, 0.0f), std::max(top - bottom, 0.0f));
    }
    glEnable(GL_SCISSOR_TEST);
    view->setScissorInPoints(box.origin.x, box.origin.y, box.size.width, box.size.height);
}

void Layout::endScissor()
{
    // The enclosing layout's box, or no scissor test, as before this layout's box was set.
    glScissor(_savedScissorBox[0], _savedScissorBox[1], _savedScissorBox[2], _savedScissorBox[3]);
    if (!_savedScissorEnabled)
        glDisable(GL_SCISSOR_TEST);
}

Layout* Layout::findClippingParent() const
{
    for (const Node* node = _parent; node; node = node->getParentConst()) {
        const auto* layout = dynamic_cast<const Layout*>(node);
        if (!layout)
            return nullptr;
        if (layout->isClippingEnabled())
            return const_cast<Layout*>(layout);
    }
    return nullptr;
}

const Rect& Layout::getClippingRect()
{
    if (!_clippingRectDirty)
        return _clippingRect;
    // The node-space origin is the content's lower-left corner: no anchor offset to take off.
    const Vec2 origin = convertToWorldSpace(Vec2::ZERO);
    const AffineTransform t = getNodeToWorldAffineTransform();
    const float width = _contentSize.width * t.a;
    const float height = _contentSize.height * t.d;
    Rect rect(origin.x, origin.y, width, height);

    _clippingParent = findClippingParent();
    if (_clippingParent) {
        const Rect parent = _clippingParent->getClippingRect();
        const float left = origin.x - parent.origin.x;
        if (left < 0.0f) {
            rect.origin.x = parent.origin.x;
            rect.size.width += left;
        }
        const float right = (origin.x + width) - (parent.origin.x + parent.size.width);
        if (right > 0.0f)
            rect.size.width -= right;
        const float top = (origin.y + height) - (parent.origin.y + parent.size.height);
        if (top > 0.0f)
            rect.size.height -= top;
        const float bottom = origin.y - parent.origin.y;
        if (bottom < 0.0f) {
            rect.origin.y = parent.origin.y;
            rect.size.height += bottom;
        }
        rect.size.width = std::max(rect.size.width, 0.0f);
        rect.size.height = std::max(rect.size.height, 0.0f);
    }
    _clippingRect = rect;
    _clippingRectDirty = false;
    return _clippingRect;
}

} // namespace kaze::ui
