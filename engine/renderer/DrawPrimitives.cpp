/*
 * Draws lines and filled shapes straight to GL with one shared uniform-colour program kept in a
 * lazily built static state; every drawing function runs drawPrimitivesInit first, sets the colour
 * uniform, feeds client-side vertex pairs and adds the draw to the renderer's batch and vertex
 * counts.
 */
#include "renderer/DrawPrimitives.h"

#include "renderer/internal/DirectorBridge.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

#include <GLES2/gl2.h>

namespace kaze {

namespace {

static_assert(sizeof(Vec2) == 2 * sizeof(float), "points go to GL as pairs of floats");

struct PrimitivesState
{
    GLProgram* shader = nullptr;
    GLint colorLocation = -1;
    GLint pointSizeLocation = -1;
    bool initialized = false;
    Color4F outlineColor = Color4F::WHITE;
};

PrimitivesState& primitives()
{
    static PrimitivesState state;
    return state;
}

void countDraw(unsigned int vertices)
{
    if (Renderer* renderer = directorBridge::renderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(vertices);
    }
}

void drawPoints(GLenum mode, const Vec2* points, unsigned int numberOfPoints, const Color4F& color)
{
    drawPrimitivesInit();
    PrimitivesState& state = primitives();
    // Without the program, drawing does nothing; the next call retries the lookup.
    if (state.shader == nullptr)
        return;

    state.shader->use();
    state.shader->setUniformsForBuiltins();
    // Sends the colour as one vec4 read from r onwards.
    state.shader->setUniformLocationWith4fv(state.colorLocation, &color.r, 1);

    glStateEnableVertexAttribs(VERTEX_ATTRIB_FLAG_POSITION);
    // Stride 0 means tightly packed floats, which the static_assert above ties to Vec2's layout.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, points);
    glDrawArrays(mode, 0, static_cast<GLsizei>(numberOfPoints));
    countDraw(numberOfPoints);
}

} // namespace

void drawPrimitivesInit()
{
    PrimitivesState& state = primitives();
    if (state.initialized)
        return;
    // On a missing program initialized stays false, so each later call asks the cache again.
    state.shader = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    if (state.shader == nullptr)
        return;
    state.shader->retain();
    state.colorLocation = state.shader->getUniformLocation("u_color");
    state.pointSizeLocation = state.shader->getUniformLocation("u_pointSize");
    state.initialized = true;
}

void drawPrimitivesFree()
{
    PrimitivesState& state = primitives();
    safeRelease(state.shader);
    // Cleared so the next drawing call fetches and retains the program anew.
    state.initialized = false;
}

void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    // Corners in order around the rectangle, so the triangle fan covers it with two triangles.
    const Vec2 vertices[] = {
        origin,
        Vec2(destination.x, origin.y),
        destination,
        Vec2(origin.x, destination.y),
    };
    drawSolidPoly(vertices, 4, color);
}

void drawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color)
{
    drawPoints(GL_TRIANGLE_FAN, points, numberOfPoints, color);
}

void drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon)
{
    // The outline colour is the state's white; nothing here changes it.
    drawPoints(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, points, numberOfPoints, primitives().outlineColor);
}

} // namespace kaze
