#pragma once

#include "base/internal/EngineContext.h"
#include "platform/internal/PlatformDirector.h"

namespace kaze {

class Director;

// The Director as the layers below it see it: the engine context of the scene code and the
// platform's Director, in one object the Director owns, so that neither face is part of the
// Director's own API. Every answer is read from the Director at the moment of the call.
class DirectorFaces final : public EngineContext, public PlatformDirector
{
public:
    explicit DirectorFaces(Director& director)
        : _director(director)
    {
    }
    // Stops being the current engine context and platform Director, where it still is.
    ~DirectorFaces() override;
    DirectorFaces(const DirectorFaces&) = delete;
    DirectorFaces& operator=(const DirectorFaces&) = delete;

    // Becomes the current engine context and the current platform Director (setCurrent on
    // both faces).
    void makeCurrent();

    // ---- Both faces -----------------------------------------------------------------------
    // The Director's scheduler.
    Scheduler* getScheduler() const override;
    // Through the Director's event dispatcher.
    void dispatchEvent(Event* event) override;

    // ---- The engine context: the Director's services and state, as they are now ------------
    // The Director's action manager.
    ActionManager* getActionManager() const override;
    // The Director's event dispatcher.
    EventDispatcher* getEventDispatcher() const override;
    // The Director's renderer.
    Renderer* getRenderer() const override;
    // The Director's texture cache (null after it was destroyed).
    TextureCache* getTextureCache() const override;
    // The Director's own matrix stacks.
    MatrixStacks* getMatrixStacks() override;
    // The Director's running scene.
    Scene* getRunningScene() const override;
    // Director::replaceScene.
    void replaceScene(Scene* scene) override;
    // Director::isSendCleanupToScene.
    bool isSendCleanupToScene() const override;
    // The Director's window size in points.
    const Size& getWinSize() const override;
    // The Director's content scale factor.
    float getContentScaleFactor() const override;
    // Frames the Director has drawn.
    uint32_t getTotalFrames() const override;
    // The Director's animation interval.
    double getAnimationInterval() const override;
    // Director::convertToGL.
    Vec2 convertToGL(const Vec2& point) const override;
    // The Director's GL view.
    GLViewProtocol* getGLView() const override;

    // ---- The platform's Director -----------------------------------------------------------
    // The Director's GL view.
    GLView* getOpenGLView() override;
    // Director::mainLoop; the pass may destroy the Director, and this object with it.
    void mainLoop() override;
    // Director::drawScene.
    void drawScene() override;
    // Director::end.
    void end() override;
    // The Director takes the new design size as its window size.
    void applyDesignResolution(const Size& designSize) override;

private:
    Director& _director;
};

} // namespace kaze
