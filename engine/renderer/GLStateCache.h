#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

namespace kaze {

// The GL state cache: remembers the program, texture bindings, blend function, vertex array
// object and enabled attribute arrays last given to GL and lets a request through only when it
// changes that state. Every drawing path of the engine sets these states through here, so the
// cache and GL agree as long as nothing changes them behind its back: code that draws with GL
// itself (from a CustomCommand's function, say) sets them through these functions too, never with
// glUseProgram, glBindTexture, glActiveTexture, glBlendFunc, glEnable(GL_BLEND),
// glEnableVertexAttribArray or their opposites. Main thread only.

// Bits of the vertex attribute mask given to glStateEnableVertexAttribs: bit n enables the
// attribute array at location n.
enum {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX = VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR
        | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Texture units whose bindings the cache remembers.
constexpr int kMaxCachedTextureUnits = 16;
// Vertex attribute arrays the cache enables and disables.
constexpr int kMaxCachedVertexAttribs = 16;

// Forgets everything (the next request of each state reaches GL) and resets the Director's
// matrix stacks. The active texture unit is kept.
void glStateInvalidateCache();

void glStateUseProgram(GLuint program);
// Forgets the program when it is the current one, then deletes it.
void glStateDeleteProgram(GLuint program);

// (GL_ONE, GL_ZERO) turns blending off; any other pair turns it on with that function.
void glStateBlendFunc(GLenum sfactor, GLenum dfactor);
// Applies the pair without looking at the cache or telling it: the next glStateBlendFunc with
// the pair the cache holds does not reach GL.
void glStateSetBlending(GLenum sfactor, GLenum dfactor);

// Binds on texture unit 0.
void glStateBindTexture2D(GLuint textureId);
// Units past the cached ones are bound every time.
void glStateBindTexture2DN(GLuint textureUnit, GLuint textureId);
// Forgets the texture on every unit that holds it, then deletes it.
void glStateDeleteTexture(GLuint textureId);

// Does nothing unless vertex array objects are supported.
void glStateBindVAO(GLuint vaoId);
// Unbinds any vertex array object first, then enables exactly the arrays in the mask.
void glStateEnableVertexAttribs(uint32_t flags);

// Called after a projection change; the cache keeps nothing that depends on it.
void glStateSetProjectionMatrixDirty();

} // namespace kaze
