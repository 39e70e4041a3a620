#pragma once

#include "math/Mat4.h"
#include "math/Size.h"

namespace kaze {

class Renderer;

// Everything the rendering code reads from the engine context, in one place: the renderer that
// counts draw calls and owns the render queues, the matrix stacks the shaders read, the window
// size and the clock behind the shaders' time uniforms. Without a Director every answer is
// neutral (no renderer, identity matrices, an empty window, time 0).
namespace directorBridge {

Renderer* renderer();
// Top of the projection stack.
Mat4 projectionMatrix();
// Top of the model-view stack.
Mat4 modelViewMatrix();
// Empties the matrix stacks and leaves one identity matrix on each.
void resetMatrixStacks();
// Window size in points.
Size winSizeInPoints();
// Frames drawn since the Director started times its animation interval, in seconds.
float shaderTime();

} // namespace directorBridge

} // namespace kaze
