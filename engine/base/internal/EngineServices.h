#pragma once

#include "base/internal/EngineContext.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <optional>

namespace kaze {

// The current engine context's services, each fetched in this one place together with the
// answer the engine gives while no context is current (no frame runs then, see EngineContext).
// Scene code that is not a node (caches, fonts, actions, the event dispatcher) and the renderer's
// DirectorBridge read the engine through these; nodes use Node's own accessors, which come here.
// Main thread only, like the context.
namespace engineServices {

// The scheduler that runs the frame's timers. Null without an engine.
inline Scheduler* scheduler()
{
    const EngineContext* engine = EngineContext::current();
    return engine ? engine->getScheduler() : nullptr;
}

// The manager that steps running actions. Null without an engine.
inline ActionManager* actionManager()
{
    const EngineContext* engine = EngineContext::current();
    return engine ? engine->getActionManager() : nullptr;
}

// The dispatcher that owns the event listeners. Null without an engine.
inline EventDispatcher* eventDispatcher()
{
    const EngineContext* engine = EngineContext::current();
    return engine ? engine->getEventDispatcher() : nullptr;
}

// Delivers the event through the engine. False, with nothing delivered, without an engine.
inline bool dispatchEvent(Event* event)
{
    EngineContext* engine = EngineContext::current();
    if (!engine)
        return false;
    engine->dispatchEvent(event);
    return true;
}

// The renderer that takes the frame's commands and counts draw calls. Null without an engine.
inline Renderer* renderer()
{
    const EngineContext* engine = EngineContext::current();
    return engine ? engine->getRenderer() : nullptr;
}

// The cache that loads textures by file name. Null when there is none (no engine, or an engine
// without one), after a log line that names `user`, the code that wanted it.
TextureCache* textureCache(const char* user);

// The model-view, projection and texture stacks. Null without an engine.
inline MatrixStacks* matrixStacks()
{
    EngineContext* engine = EngineContext::current();
    return engine ? engine->getMatrixStacks() : nullptr;
}

// The window size in points. None without an engine: there is no window to size anything by.
inline std::optional<Size> winSize()
{
    const EngineContext* engine = EngineContext::current();
    return engine ? std::optional<Size>(engine->getWinSize()) : std::nullopt;
}

// Pixels per point. 1 without an engine, so sizes in pixels and in points agree.
inline float contentScaleFactor()
{
    const EngineContext* engine = EngineContext::current();
    return engine ? engine->getContentScaleFactor() : 1.0f;
}

// Frames drawn since the engine started times its animation interval, in seconds. 0 without an
// engine.
inline double frameClockSeconds()
{
    const EngineContext* engine = EngineContext::current();
    return engine ? static_cast<double>(engine->getTotalFrames()) * engine->getAnimationInterval() : 0.0;
}

// The scene the engine shows. Null without an engine, and before its first scene.
inline Scene* runningScene()
{
    const EngineContext* engine = EngineContext::current();
    return engine ? engine->getRunningScene() : nullptr;
}

// A point in view coordinates (origin top-left) in GL coordinates. Without an engine there is
// nothing to convert against: the point comes back as it is.
inline Vec2 convertToGL(const Vec2& point)
{
    const EngineContext* engine = EngineContext::current();
    return engine ? engine->convertToGL(point) : point;
}

// The view frames are drawn into. Null without an engine, or while it has no view.
inline GLViewProtocol* glView()
{
    const EngineContext* engine = EngineContext::current();
    return engine ? engine->getGLView() : nullptr;
}

} // namespace engineServices

} // namespace kaze
