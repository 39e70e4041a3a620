#pragma once

#include "2d/EventDispatcher.h"
#include "base/internal/EngineContext.h"
#include "base/MatrixStacks.h"

#include <functional>

// Stands in for the Director: answers with whatever the test puts in its fields, and is the
// installed engine context from its construction to its destruction (the one before it comes
// back then).
class ScopedEngineContext : public kaze::EngineContext
{
public:
    ScopedEngineContext()
        : _previous(current())
    {
        setCurrent(this);
    }
    ~ScopedEngineContext() override { setCurrent(_previous); }
    ScopedEngineContext(const ScopedEngineContext&) = delete;
    ScopedEngineContext& operator=(const ScopedEngineContext&) = delete;

    kaze::Scheduler* scheduler = nullptr;
    kaze::ActionManager* actionManager = nullptr;
    kaze::EventDispatcher* eventDispatcher = nullptr;
    kaze::Renderer* renderer = nullptr;
    kaze::TextureCache* textureCache = nullptr;
    kaze::MatrixStacks ownStacks;
    kaze::MatrixStacks* matrixStacks = &ownStacks;
    kaze::Scene* runningScene = nullptr;
    // The scene last handed to replaceScene (not retained), and the cleanup flag to report.
    kaze::Scene* replacedBy = nullptr;
    bool sendCleanupToScene = false;
    kaze::Size winSize;
    float contentScaleFactor = 1.0f;
    uint32_t totalFrames = 0;
    double animationInterval = 1.0 / 60;
    // Without one, view points are GL points.
    std::function<kaze::Vec2(const kaze::Vec2&)> toGL;
    kaze::GLViewProtocol* glView = nullptr;

    kaze::Scheduler* getScheduler() const override { return scheduler; }
    kaze::ActionManager* getActionManager() const override { return actionManager; }
    kaze::EventDispatcher* getEventDispatcher() const override { return eventDispatcher; }
    void dispatchEvent(kaze::Event* event) override
    {
        if (eventDispatcher)
            eventDispatcher->dispatchEvent(event);
    }
    kaze::Renderer* getRenderer() const override { return renderer; }
    kaze::TextureCache* getTextureCache() const override { return textureCache; }
    kaze::MatrixStacks* getMatrixStacks() override { return matrixStacks; }
    kaze::Scene* getRunningScene() const override { return runningScene; }
    void replaceScene(kaze::Scene* scene) override { replacedBy = scene; }
    bool isSendCleanupToScene() const override { return sendCleanupToScene; }
    const kaze::Size& getWinSize() const override { return winSize; }
    float getContentScaleFactor() const override { return contentScaleFactor; }
    uint32_t getTotalFrames() const override { return totalFrames; }
    double getAnimationInterval() const override { return animationInterval; }
    kaze::Vec2 convertToGL(const kaze::Vec2& point) const override { return toGL ? toGL(point) : point; }
    kaze::GLViewProtocol* getGLView() const override { return glView; }

private:
    kaze::EngineContext* _previous;
};
