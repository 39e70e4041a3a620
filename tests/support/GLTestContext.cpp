/*
 * Wraps an engine view as an offscreen GL test context. The constructor makes the view, keeps it
 * with its own retain and sets the viewport to the whole window. Pixel reads go straight to the
 * bound framebuffer, and the destructor drops the retain.
 */
#include "support/GLTestContext.h"

#include "base/AutoreleasePool.h"
#include "platform/Screenshot.h"
#include "platform/sdl/KZEAGLView.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

using namespace kaze;

GLTestContext::GLTestContext(int width, int height)
    : _width(width)
    , _height(height)
{
    {
        // The view comes back autoreleased, so it is retained before this local pool drains at the
        // end of the block, or it would die here.
        AutoreleasePool pool("gl test context");
        _view = makeTestEAGLView(static_cast<float>(width), static_cast<float>(height), 1.0f);
        if (_view != nullptr)
            _view->retain();
    }
    if (_view != nullptr)
        glViewport(0, 0, width, height);
}

GLTestContext::~GLTestContext()
{
    safeRelease(_view);
}

void GLTestContext::makeCurrent() const
{
    if (_view != nullptr)
        SDL_GL_MakeCurrent(_view->getWindow(), _view->context());
}

std::vector<uint8_t> GLTestContext::readPixels() const
{
    return readFramebufferPixels(_width, _height);
}

Color4B GLTestContext::pixelAt(int x, int y) const
{
    uint8_t rgba[4] = {};
    // Pack alignment 1 lets the single 4-byte pixel come back with no row padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
}

KZEAGLView* makeTestEAGLView(float width, float height, float scale)
{
    // The view takes the screen's scale when it is made.
    ScopedMainScreen screen(Size(width, height), scale);
    return KZEAGLView::viewWithFrame(Rect(0, 0, width, height), kEAGLColorFormatRGBA8,
                                     GL_DEPTH24_STENCIL8_OES);
}
