/*
 * Resolves optional OES functions for vertex arrays and buffer mapping through the GL context's
 * proc lookup, and wraps each in a function that does nothing or answers zero or null when its
 * pointer is missing; all wrappers share one static table filled by entryPoints.
 */
#include "renderer/GLExtensions.h"

#include "platform/internal/GLContext.h"
#include "platform/Configuration.h"

namespace kaze {
namespace glext {

namespace {

using GenVertexArraysFn = void (*)(GLsizei, GLuint*);
using BindVertexArrayFn = void (*)(GLuint);
using DeleteVertexArraysFn = void (*)(GLsizei, const GLuint*);
using MapBufferFn = void* (*)(GLenum, GLenum);
using UnmapBufferFn = GLboolean (*)(GLenum);

struct EntryPoints
{
    GenVertexArraysFn genVertexArrays = nullptr;
    BindVertexArrayFn bindVertexArray = nullptr;
    DeleteVertexArraysFn deleteVertexArrays = nullptr;
    MapBufferFn mapBuffer = nullptr;
    UnmapBufferFn unmapBuffer = nullptr;
};

template <typename Fn>
void lookUp(Fn& slot, const char* name)
{
    // Slots already found are kept, so repeated passes only retry the missing ones.
    if (slot == nullptr)
        slot = reinterpret_cast<Fn>(glcontext::getProcAddress(name));
}

// Looked up once a GL context is current: a lookup made before any GL library was loaded
// finds nothing, so until then every call tries again.
const EntryPoints& entryPoints()
{
    static EntryPoints points;
    static bool resolved = false;
    if (!resolved) {
        lookUp(points.genVertexArrays, "glGenVertexArraysOES");
        lookUp(points.bindVertexArray, "glBindVertexArrayOES");
        lookUp(points.deleteVertexArrays, "glDeleteVertexArraysOES");
        lookUp(points.mapBuffer, "glMapBufferOES");
        lookUp(points.unmapBuffer, "glUnmapBufferOES");
        // Once a context is current the table is frozen: names still missing then are never looked
        // up again.
        resolved = glcontext::isCurrent();
    }
    return points;
}

bool vertexArrayEntryPointsFound()
{
    const EntryPoints& points = entryPoints();
    return points.genVertexArrays && points.bindVertexArray && points.deleteVertexArrays;
}

} // namespace

bool supportsVertexArrays()
{
    // Both are needed: an advertised extension without entry points, or entry points without the
    // advertisement, keep the drawing code off its VAO path.
    return Configuration::getInstance()->supportsShareableVAO() && vertexArrayEntryPointsFound();
}

bool supportsMapBuffer()
{
    const EntryPoints& points = entryPoints();
    return points.mapBuffer && points.unmapBuffer;
}

void genVertexArrays(GLsizei count, GLuint* arrays)
{
    if (auto fn = entryPoints().genVertexArrays) {
        fn(count, arrays);
        return;
    }
    // Without the entry point each requested name is set to 0, so callers never read uninitialised
    // names.
    for (GLsizei i = 0; i < count; ++i)
        arrays[i] = 0;
}

void bindVertexArray(GLuint array)
{
    if (auto fn = entryPoints().bindVertexArray)
        fn(array);
}

void deleteVertexArrays(GLsizei count, const GLuint* arrays)
{
    if (auto fn = entryPoints().deleteVertexArrays)
        fn(count, arrays);
}

void* mapBuffer(GLenum target, GLenum access)
{
    auto fn = entryPoints().mapBuffer;
    return fn ? fn(target, access) : nullptr;
}

GLboolean unmapBuffer(GLenum target)
{
    auto fn = entryPoints().unmapBuffer;
    // Answers GL_FALSE when the entry point is missing, the same value the function itself returns
    // for a failed unmap.
    return fn ? fn(target) : GL_FALSE;
}

} // namespace glext
} // namespace kaze
