#pragma once

#include "math/Mat4.h"
#include "math/Size.h"

namespace kaze {

class Renderer;
class Scheduler;

// Everything the rendering code reads from the engine context, in one place: the renderer that
// counts draw calls and owns the render queues, the matrix stacks the shaders read, the window
// size and scale, the clock behind the shaders' time uniforms and the scheduler that brings
// asynchronous loads back to the main thread. Without a Director every answer is neutral (no
// renderer, identity matrices, an empty window at scale 1, time 0, no scheduler).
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
// Pixels per point.
float contentScaleFactor();
// Frames drawn since the Director started times its animation interval, in seconds.
float shaderTime();
// The scheduler whose frames run on the main thread.
Scheduler* scheduler();

} // namespace directorBridge

} // namespace kaze
