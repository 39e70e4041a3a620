/*
 * Wraps GL calls so that each one is skipped when the process-wide GLStateCacheStorage already
 * records the requested value. It also keeps that record in step when programs or textures are
 * deleted. kUnknown marks a value as not known, so the next request for it always reaches GL.
 * glStateInvalidateCache sets it for use when real GL state may differ from the record.
 */
#include "renderer/internal/GLStateCache.h"

#include "renderer/internal/DirectorBridge.h"
#include "renderer/GLExtensions.h"

namespace kaze {

namespace {

constexpr GLuint kUnknown = GLStateCacheStorage::kUnknown;

} // namespace

GLStateCacheStorage& glStateCacheStorage()
{
    // A function-local static, made on the first call; C++11 makes its initialisation thread-safe.
    static GLStateCacheStorage cached;
    return cached;
}

void glStateInvalidateCache()
{
    // Also resets the matrix stacks through the Director bridge, which does nothing when there are
    // no stacks.
    directorBridge::resetMatrixStacks();
    GLStateCacheStorage& s = glStateCacheStorage();
    s.attributeFlags = 0;
    s.program = kUnknown;
    for (GLuint& name : s.boundTextures)
        name = kUnknown;
    s.blendSource = kUnknown;
    s.blendDestination = kUnknown;
    // vao is reset to 0, the default vertex array, not to kUnknown.
    s.vao = 0;
}

void glStateUseProgram(GLuint program)
{
    GLStateCacheStorage& s = glStateCacheStorage();
    if (program != s.program) {
        s.program = program;
        glUseProgram(program);
    }
}

void glStateDeleteProgram(GLuint program)
{
    GLStateCacheStorage& s = glStateCacheStorage();
    // Forgetting the deleted program means a later program that reuses the same name is not
    // skipped as already in use.
    if (program == s.program)
        s.program = kUnknown;
    glDeleteProgram(program);
}

void glStateBlendFunc(GLenum sfactor, GLenum dfactor)
{
    GLStateCacheStorage& s = glStateCacheStorage();
    if (sfactor != s.blendSource || dfactor != s.blendDestination) {
        s.blendSource = sfactor;
        s.blendDestination = dfactor;
        glStateSetBlending(sfactor, dfactor);
    }
}

void glStateSetBlending(GLenum sfactor, GLenum dfactor)
{
    // Source times one plus destination times zero is just the source, so blending is switched off
    // instead of set.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
    }
}

void glStateBindTexture2D(GLuint textureId)
{
    glStateBindTexture2DN(0, textureId);
}

void glStateBindTexture2DN(GLuint textureUnit, GLuint textureId)
{
    GLStateCacheStorage& s = glStateCacheStorage();
    // Units beyond the cached array are always bound, and only the active unit is recorded for
    // them.
    if (textureUnit >= static_cast<GLuint>(kMaxCachedTextureUnits)) {
        s.activeTextureUnit = GL_TEXTURE0 + textureUnit;
        glActiveTexture(GL_TEXTURE0 + textureUnit);
        glBindTexture(GL_TEXTURE_2D, textureId);
        return;
    }
    if (s.boundTextures[textureUnit] == textureId)
        return;
    s.boundTextures[textureUnit] = textureId;
    // glActiveTexture is skipped when the unit is already active; binding two different textures
    // to unit 1 in a row calls it once.
    if (s.activeTextureUnit != GL_TEXTURE0 + textureUnit) {
        s.activeTextureUnit = GL_TEXTURE0 + textureUnit;
        glActiveTexture(GL_TEXTURE0 + textureUnit);
    }
    glBindTexture(GL_TEXTURE_2D, textureId);
}

void glStateDeleteTexture(GLuint textureId)
{
    for (GLuint& name : glStateCacheStorage().boundTextures) {
        // Every cached unit that held the texture forgets it, since GL may hand the deleted name
        // to a new texture.
        if (name == textureId)
            name = kUnknown;
    }
    glDeleteTextures(1, &textureId);
}

void glStateBindVAO(GLuint vaoId)
{
    // Without vertex array support, nothing is bound or recorded.
    if (!glext::supportsVertexArrays())
        return;
    GLStateCacheStorage& s = glStateCacheStorage();
    if (s.vao != vaoId) {
        s.vao = vaoId;
        glext::bindVertexArray(vaoId);
    }
}

void glStateEnableVertexAttribs(uint32_t flags)
{
    // Enabled attributes belong to the bound vertex array, so the default one is bound first and
    // the flags describe its state. With cached 0b011 and flags 0b110, attribute 2 is enabled,
    // attribute 0 is disabled and attribute 1 is left alone.
    glStateBindVAO(0);
    GLStateCacheStorage& s = glStateCacheStorage();
    for (int i = 0; i < kMaxCachedVertexAttribs; ++i) {
        const uint32_t bit = 1u << i;
        const bool enabled = (flags & bit) != 0;
        if (enabled != ((s.attributeFlags & bit) != 0)) {
            if (enabled)
                glEnableVertexAttribArray(static_cast<GLuint>(i));
            else
                glDisableVertexAttribArray(static_cast<GLuint>(i));
        }
    }
    s.attributeFlags = flags;
}

void glStateSetProjectionMatrixDirty()
{
}

} // namespace kaze
