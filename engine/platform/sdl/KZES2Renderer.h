#pragma once

#include "base/Ref.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <string>

namespace kaze {

// Surface size in pixels, as two doubles.
struct KZBackingSize
{
    double width = 0;
    double height = 0;
};

// What the EAGL view needs of the object that owns its GL context and framebuffers.
class KZESRenderer
{
public:
    virtual ~KZESRenderer() = default;
    virtual bool resizeFromLayer(SDL_Window* layer) = 0;
    virtual SDL_GLContext context() const = 0;
    virtual KZBackingSize backingSize() const = 0;
    virtual GLuint colorRenderBuffer() const = 0;
    virtual GLuint defaultFrameBuffer() const = 0;
    virtual GLuint msaaFrameBuffer() const = 0;
    virtual GLuint msaaColorBuffer() const = 0;
};

// Owns the OpenGL ES 2.0 context of one window.
//
// The window system owns the drawable here: SDL's default framebuffer (name 0) is the colour
// buffer that gets presented, and its depth, stencil and sample buffers are chosen when the
// window is made (the GL attributes the EAGL view sets from the formats below). So the default
// framebuffer and colour renderbuffer names stay 0, there is no separate depth renderbuffer to
// allocate on a resize, and a multisampled surface is resolved by the window system when it
// presents, without a framebuffer of our own to resolve from.
class KZES2Renderer : public Ref, public KZESRenderer
{
public:
    // Creates an ES 2 context on `window` (sharing objects with `sharegroup` when given) and makes
    // it current; null when no such context can be made current.
    static KZES2Renderer* create(SDL_Window* window, GLenum depthFormat, GLenum pixelFormat,
                                 SDL_GLContext sharegroup, bool multiSampling,
                                 unsigned requestedSamples);

    bool initWithDepthFormat(SDL_Window* window, GLenum depthFormat, GLenum pixelFormat,
                             SDL_GLContext sharegroup, bool multiSampling,
                             unsigned requestedSamples);

    // Reads the drawable's size in pixels after the window was made or resized; true when the
    // default framebuffer is complete.
    bool resizeFromLayer(SDL_Window* layer) override;

    SDL_GLContext context() const override { return _context; }
    KZBackingSize backingSize() const override;
    GLuint colorRenderBuffer() const override { return _colorRenderbuffer; }
    GLuint defaultFrameBuffer() const override { return _defaultFramebuffer; }
    GLuint msaaFrameBuffer() const override { return _msaaFramebuffer; }
    GLuint msaaColorBuffer() const override { return _msaaColorbuffer; }

    GLenum getDepthFormat() const { return _depthFormat; }
    GLenum getPixelFormat() const { return _pixelFormat; }
    bool isMultiSampling() const { return _multiSampling; }
    unsigned getSamplesToUse() const { return _samplesToUse; }

    std::string description() const;

    ~KZES2Renderer() override;

private:
    KZES2Renderer() = default;

    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    GLenum _depthFormat = 0;
    GLenum _pixelFormat = 0;
    bool _multiSampling = false;
    unsigned _samplesToUse = 0;
    GLuint _defaultFramebuffer = 0;
    GLuint _colorRenderbuffer = 0;
    // SDL's default framebuffer carries the depth and stencil planes, so no renderbuffer of our
    // own is made; the name stays 0.
    [[maybe_unused]] GLuint _depthBuffer = 0;
    GLuint _msaaFramebuffer = 0;
    GLuint _msaaColorbuffer = 0;
    GLint _backingWidth = 0;
    GLint _backingHeight = 0;
};

// Prints "OpenGL error 0x%04X in %s %d\n" to standard output when GL has an error pending.
void printPendingGLError(const char* operation, int line);

} // namespace kaze
