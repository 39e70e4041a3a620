#pragma once

#include <GLES2/gl2.h>

namespace kaze {

// The OES entry points the engine uses beyond core GLES 2.0, looked up at run time because the
// GLES library exports only the core functions. Each call is safe without the extension: the
// lookups that fail leave the functions doing nothing (and answering 0 or null).
namespace glext {

// True when the driver advertises vertex array objects (the Configuration says so) and their
// entry points were found: the drawing code then takes its VAO path.
bool supportsVertexArrays();
// True when glMapBufferOES and glUnmapBufferOES were found.
bool supportsMapBuffer();

void genVertexArrays(GLsizei count, GLuint* arrays);
void bindVertexArray(GLuint array);
void deleteVertexArrays(GLsizei count, const GLuint* arrays);
void* mapBuffer(GLenum target, GLenum access);
GLboolean unmapBuffer(GLenum target);

} // namespace glext

} // namespace kaze
