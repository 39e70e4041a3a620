/*
 * Drives the GL stencil test for one clipping layer in three steps called in order at render time.
 * open saves the stencil and depth-write state and primes this layer's bit, drawInside limits what
 * follows to pixels where the given bits are all set, and close puts the saved stencil state back.
 * The saved values live in the layer's fields from open to close, so close gives back what the
 * latest open read.
 */
#include "renderer/StencilLayer.h"

#include "base/MatrixStacks.h"
#include "base/Types.h"
#include "renderer/DrawPrimitives.h"

#include <GLES2/gl2.h>

namespace kaze {

void StencilLayer::open(uint32_t mask, bool inverted, MatrixStacks* stacks)
{
    _enabled = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
    GLint value = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    _writeMask = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    _func = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_REF, &_ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    _valueMask = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_FAIL, &value);
    _fail = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    _passDepthFail = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    _passDepthPass = static_cast<uint32_t>(value);

    glEnable(GL_STENCIL_TEST);
    glStencilMask(mask);

    GLboolean depthWriteMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWriteMask);
    _depthWriteMask = depthWriteMask == GL_TRUE;
    glDepthMask(GL_FALSE);

    // Clear this layer's bit over the whole window (set it, inverted), drawing nothing.
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    // With GL_NEVER every fragment fails the test, so only the fail operation runs: GL_ZERO clears
    // the bits of mask, while GL_REPLACE writes the reference, mask itself, through the write mask
    // and so sets them.
    glStencilOp(inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    if (stacks) {
        // With identity model-view and projection, the rect from (-1, -1) to (1, 1) covers all of
        // clip space, so the whole window.
        const MatrixStackScope modelView(stacks, MatrixStacks::MatrixStackType::MODELVIEW, Mat4::IDENTITY);
        const MatrixStackScope projection(stacks, MatrixStacks::MatrixStackType::PROJECTION, Mat4::IDENTITY);
        drawSolidRect(Vec2(-1.0f, -1.0f), Vec2(1.0f, 1.0f), Color4F(1.0f, 1.0f, 1.0f, 1.0f));
    }

    // The shape's own commands, next in the queue, only write this layer's bit.
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    glStencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void StencilLayer::drawInside(uint32_t layerBits) const
{
    glDepthMask(_depthWriteMask ? GL_TRUE : GL_FALSE);
    // Passes where stencil AND layerBits equals layerBits: with layerBits 0b011, only pixels whose
    // two low bits are both set. GL_KEEP leaves the stencil unchanged while the content draws.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(layerBits), layerBits);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilLayer::close() const
{
    glStencilFunc(_func, _ref, _valueMask);
    glStencilOp(_fail, _passDepthFail, _passDepthPass);
    glStencilMask(_writeMask);
    if (!_enabled)
        glDisable(GL_STENCIL_TEST);
}

} // namespace kaze
