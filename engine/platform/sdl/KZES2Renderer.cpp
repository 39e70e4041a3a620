/*
 * Wraps one SDL OpenGL ES context bound to a window. create builds the context, optionally sharing
 * objects with another context, makes it current and records the granted sample count; on any
 * failure it releases the object and returns null. resizeFromLayer stores the window's drawable
 * size as the backing size and reports whether the default framebuffer is complete. The destructor
 * unbinds and deletes the context. printPendingGLError reports one pending GL error along with the
 * operation name and line.
 */
#include "platform/sdl/KZES2Renderer.h"

#include "base/Log.h"

#include <cstdio>

namespace kaze {

void printPendingGLError(const char* operation, int line)
{
    // glGetError returns one error per call; any further queued errors stay for a later check.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::printf("OpenGL error 0x%04X in %s %d\n", error, operation, line);
}

KZES2Renderer* KZES2Renderer::create(SDL_Window* window, GLenum depthFormat, GLenum pixelFormat,
                                     SDL_GLContext sharegroup, bool multiSampling,
                                     unsigned requestedSamples)
{
    auto* renderer = new KZES2Renderer();
    if (!renderer->initWithDepthFormat(window, depthFormat, pixelFormat, sharegroup, multiSampling,
                                       requestedSamples)) {
        // A good renderer is returned without autorelease, and the view later drops it with
        // safeRelease.
        renderer->release();
        return nullptr;
    }
    return renderer;
}

bool KZES2Renderer::initWithDepthFormat(SDL_Window* window, GLenum depthFormat, GLenum pixelFormat,
                                        SDL_GLContext sharegroup, bool multiSampling,
                                        unsigned requestedSamples)
{
    if (window == nullptr)
        return false;
    _window = window;
    if (sharegroup != nullptr) {
        // SDL shares with whatever context is current when the new one is made.
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        SDL_GL_MakeCurrent(window, sharegroup);
    } else {
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    }
    _context = SDL_GL_CreateContext(window);
    // Reset at once, so later contexts (an EGL retry or another view) do not share by accident.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (_context == nullptr)
        return false;
    // If the context cannot be made current, init fails; _context is already set, so the
    // destructor deletes it.
    if (SDL_GL_MakeCurrent(window, _context) != 0)
        return false;

    _depthFormat = depthFormat;
    _pixelFormat = pixelFormat;
    _multiSampling = multiSampling;
    if (multiSampling) {
        // The sample count is fixed with the window's pixel format; what the window system
        // granted (never more than it supports) is what is in use.
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        // Uses the smaller of the granted and requested counts when something was granted: 4
        // granted of 8 requested gives 4, while 0 granted keeps the request.
        _samplesToUse = samples > 0 && static_cast<unsigned>(samples) < requestedSamples
            ? static_cast<unsigned>(samples)
            : requestedSamples;
    }
    printPendingGLError("initWithDepthFormat", __LINE__);
    return true;
}

bool KZES2Renderer::resizeFromLayer(SDL_Window* layer)
{
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(layer, &width, &height);
    _backingWidth = width;
    _backingHeight = height;
    printPendingGLError("resizeFromLayer", __LINE__);
    // The size is stored whether or not the default framebuffer is complete.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

KZBackingSize KZES2Renderer::backingSize() const
{
    return {static_cast<double>(_backingWidth), static_cast<double>(_backingHeight)};
}

std::string KZES2Renderer::description() const
{
    char text[96];
    std::snprintf(text, sizeof text, "<%s = %08X | size = %ix%i>", "KZES2Renderer",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), _backingWidth,
                  _backingHeight);
    return text;
}

KZES2Renderer::~KZES2Renderer()
{
    if (_context == nullptr)
        return;
    // Unbinds first if this context is current, so SDL is not left pointing at a deleted context.
    if (SDL_GL_GetCurrentContext() == _context)
        SDL_GL_MakeCurrent(_window, nullptr);
    SDL_GL_DeleteContext(_context);
}

} // namespace kaze
