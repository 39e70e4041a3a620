#pragma once

#include "renderer/GLStateCache.h"

namespace kaze {

// What the GL state cache (renderer/GLStateCache.h) remembers of GL: one set for the process,
// changed only by the cache's functions.
struct GLStateCacheStorage
{
    // A value no GL name or enum takes: nothing known yet.
    static constexpr GLuint kUnknown = static_cast<GLuint>(-1);

    GLuint program = kUnknown;
    GLuint boundTextures[kMaxCachedTextureUnits];
    GLenum activeTextureUnit = kUnknown;
    GLenum blendSource = kUnknown;
    GLenum blendDestination = kUnknown;
    uint32_t attributeFlags = 0;
    GLuint vao = 0;

    GLStateCacheStorage()
    {
        for (GLuint& name : boundTextures)
            name = kUnknown;
    }
};

// The process's cache, made on first use.
GLStateCacheStorage& glStateCacheStorage();

} // namespace kaze
