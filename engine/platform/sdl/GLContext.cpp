#include "platform/internal/GLContext.h"

#include <EGL/egl.h>
#include <SDL.h>

namespace kaze {
namespace glcontext {

// SDL's loader matches the context SDL made (EGL or GLX); EGL's answers when SDL's video
// subsystem is not running, as for a context made straight through EGL.
void* getProcAddress(const char* name)
{
    void* function = SDL_GL_GetProcAddress(name);
    if (function == nullptr)
        function = reinterpret_cast<void*>(eglGetProcAddress(name));
    return function;
}

bool isCurrent()
{
    return SDL_GL_GetCurrentContext() != nullptr || eglGetCurrentContext() != EGL_NO_CONTEXT;
}

} // namespace glcontext
} // namespace kaze
