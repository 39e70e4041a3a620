#pragma once

namespace kaze {

class ActionManager;
class Director;
class Scene;
class Scheduler;

// The Director's calls into parts of the engine that are built on top of the base (actions,
// transitions, the statistics labels, the font, animation and sprite-frame caches).
// Each of those parts fills its entries from a static initializer in its own source file; the
// Director calls them at fixed points of its life, in a fixed order. An empty entry means that
// part is not linked into the program, and the Director does without it.
struct DirectorHooks
{
    // Makes the action manager and registers its per-frame step with the scheduler ahead of
    // every other per-frame callback. Called once while the Director initialises.
    ActionManager* (*createActionManager)(Scheduler* scheduler) = nullptr;
    // Gives up the Director's reference to the action manager.
    void (*releaseActionManager)(ActionManager* manager) = nullptr;

    // True when the scene is a transition between two scenes: a transition makes the enter and
    // exit calls of the scenes it joins, so the Director leaves them out.
    bool (*isTransitionScene)(const Scene* scene) = nullptr;

    // The statistics display: (re)builds its labels, updates and draws them over the scene
    // (once per drawn frame while statistics are on), and drops them at shutdown.
    void (*createStatsLabel)(Director* director) = nullptr;
    void (*showStats)(Director* director) = nullptr;
    void (*releaseStatsLabels)(Director* director) = nullptr;

    // Shutdown steps, run in this order (the drawing primitives go between FreeType and the
    // animation cache) before the GL program caches, FileUtils and UserDefault go.
    void (*purgeBitmapFontCache)() = nullptr;
    void (*shutdownFreeType)() = nullptr;
    void (*destroyAnimationCache)() = nullptr;
    void (*destroySpriteFrameCache)() = nullptr;

    static DirectorHooks& get();
};

} // namespace kaze
