#pragma once

#include "math/Size.h"
#include "math/Vec2.h"

#include <cstdint>

namespace kaze {

class ActionManager;
class Event;
class EventDispatcher;
class GLViewProtocol;
class MatrixStacks;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// What the layers below the Director ask of the engine that runs them: its per-frame services,
// its clock and its window. The Director implements it and is the current context while it
// lives; tests make a stand-in current. Every answer comes from the implementer's own state at the moment of
// the call, so nothing is copied here or kept in step.
//
// Without a current context nothing runs a frame: nodes made then have no scheduler and
// draw nowhere, and the platform's input has no one to go to.
class EngineContext
{
public:
    virtual ~EngineContext() = default;

    virtual Scheduler* getScheduler() const = 0;
    virtual ActionManager* getActionManager() const = 0;
    virtual EventDispatcher* getEventDispatcher() const = 0;
    // Delivers an event (touches, acceleration) to its listeners.
    virtual void dispatchEvent(Event* event) = 0;
    virtual Renderer* getRenderer() const = 0;
    // The texture cache that loads images by file name. Null when the engine has none: loaders
    // then fail with a log line.
    virtual TextureCache* getTextureCache() const { return nullptr; }
    // The model-view, projection and texture stacks nodes push and pop while they are visited.
    virtual MatrixStacks* getMatrixStacks() = 0;
    virtual Scene* getRunningScene() const = 0;
    // Puts the scene in place of the running one at the next frame: how a finished transition
    // hands over to its incoming scene.
    virtual void replaceScene(Scene* scene) = 0;
    // Whether the scene that is replaced gets cleaned up.
    virtual bool isSendCleanupToScene() const = 0;
    // Window size in points, and pixels per point.
    virtual const Size& getWinSize() const = 0;
    virtual float getContentScaleFactor() const = 0;
    // Frames drawn since the engine started and its animation interval in seconds: the clock of
    // the shaders' time uniforms.
    virtual uint32_t getTotalFrames() const = 0;
    virtual double getAnimationInterval() const = 0;
    // A point in view coordinates (origin top-left) in GL coordinates.
    virtual Vec2 convertToGL(const Vec2& point) const = 0;
    // The view frames are drawn into: its scales map points to pixels, and it sets the scissor
    // box in points. Null while the engine has none.
    virtual GLViewProtocol* getGLView() const = 0;

    // The current context, or null. Main thread only.
    static EngineContext* current() { return s_current; }
    // Makes `context` the current one (null: none). The implementer stops being current before
    // it goes.
    static void setCurrent(EngineContext* context) { s_current = context; }

private:
    static inline EngineContext* s_current = nullptr;
};

} // namespace kaze
