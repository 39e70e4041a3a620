#pragma once

#include "math/Size.h"
#include "math/Vec2.h"

#include <cstdint>
#include <functional>

namespace kaze {

class ActionManager;
class EventDispatcher;
class MatrixStacks;
class Renderer;
class Scene;
class Scheduler;

// Where nodes, touches and the event dispatcher find the engine's per-frame services. The
// Director owns the services: it fills these slots when it initialises, keeps the running
// scene and the window size up to date, and clears the slots when it is purged. Until then
// every pointer is null and code that needs a service does without it (tests install their
// own). The slots do not retain anything.
struct EngineServices
{
    Scheduler* scheduler = nullptr;
    ActionManager* actionManager = nullptr;
    EventDispatcher* eventDispatcher = nullptr;
    Renderer* renderer = nullptr;
    // The model-view, projection and texture stacks nodes push and pop while they are visited.
    MatrixStacks* matrixStacks = nullptr;
    Scene* runningScene = nullptr;
    // Window size in points.
    Size winSize;
    // Frames drawn since the Director started and its animation interval in seconds: the clock
    // of the shaders' time uniforms.
    uint32_t totalFrames = 0;
    double animationInterval = 0.0;
    // Maps a point in view coordinates (origin top-left) to GL coordinates; set while there is
    // a GL view.
    std::function<Vec2(const Vec2&)> convertToGL;

    static EngineServices& get();
};

} // namespace kaze
