#pragma once

#include "base/Types.h"
#include "math/Vec2.h"

namespace kaze {

// Immediate drawing of filled polygons, rectangles and outlines with one shared program
// ("ShaderPosition_uColor"). These draw at once, outside the render queues: call them from a
// custom command's function so that they run in order with the queued drawing.

// Takes the shared program on first use; every drawing function calls it.
void drawPrimitivesInit();
// Gives the program back; the next drawing call takes it again.
void drawPrimitivesFree();

void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
// A triangle fan over the points in the colour.
void drawSolidPoly(const Vec2* points, unsigned int numberOfPoints, const Color4F& color);
// The outline in white: closed (a line loop) or open (a line strip).
void drawPoly(const Vec2* points, unsigned int numberOfPoints, bool closePolygon);

} // namespace kaze
