#pragma once

#include "2d/Scene.h"
#include "base/MatrixStacks.h"
#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <cstdint>
#include <memory>

namespace kaze {

class ActionManager;
class Console;
class DirectorFaces;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scheduler;
class TextureCache;

// The engine's central singleton. It owns the per-frame services (scheduler, action manager,
// event dispatcher, texture cache, renderer, console), holds the GL view and the window size,
// keeps the running scene and the one waiting to replace it, and draws one frame each time the
// platform's frame source fires. The layers below reach it through faces of their own, which are
// current while it lives. Main thread only.
class Director : public Ref
{
public:
    using Projection = MatrixStacks::Projection;
    using MatrixStackType = MatrixStacks::MatrixStackType;

    // Names of the events the Director sends each frame and on a projection change; the user
    // data of each is the Director.
    static const char* const EVENT_AFTER_UPDATE;
    static const char* const EVENT_AFTER_VISIT;
    static const char* const EVENT_AFTER_DRAW;
    static const char* const EVENT_PROJECTION_CHANGED;

    // The singleton, made and initialised on the first call.
    static Director* getInstance();
    // The singleton when one exists; never makes one.
    static Director* getInstanceIfExists();

    ~Director() override;
    virtual bool init();

    // ---- The frame clock (the display-link Director implements these) ----------------------
    virtual void setAnimationInterval(double interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    // One pass of the frame loop: purge after end, nothing while stopped, else one frame and
    // the autorelease pool cleared.
    virtual void mainLoop() = 0;

    // One frame: time step, scheduler, visit, render, swap. A step below FLT_EPSILON skips the
    // frame entirely.
    void drawScene();

    // ---- Scenes ----------------------------------------------------------------------------
    // Starts the first scene; it becomes the running scene at the first frame not skipped.
    void runWithScene(Scene* scene);
    // Puts the scene in place of the top of the scene stack; the switch happens at the next
    // drawn frame.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }
    // Whether the scene that is replaced gets cleaned up (after replaceScene; not after
    // runWithScene).
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }

    // Asks for shutdown: the next mainLoop pass purges the Director and destroys it.
    void end();
    // The scheduler (and with it actions and timers) stands still while frames go on being
    // drawn four times a second; resume restores the interval set before the first pause.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }

    // ---- The GL view and the window --------------------------------------------------------
    // Attaches the view (not null): GL capabilities, window size, GL defaults and projection,
    // and events start reaching listeners.
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return _openGLView; }

    // The window size in points: the GL view's design resolution.
    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    // The GL view's visible origin, or zero without a view.
    Vec2 getVisibleOrigin() const;
    float getContentScaleFactor() const { return _contentScaleFactor; }
    // A changed factor rebuilds the statistics labels.
    void setContentScaleFactor(float scaleFactor);

    // ---- Projection and matrix stacks ------------------------------------------------------
    Projection getProjection() const { return _projection; }
    // Viewport over the window, the projection onto the stacks, then the projection-changed
    // event.
    void setProjection(Projection projection);
    // Blending for premultiplied alpha, no depth test, the current projection, black clear
    // colour.
    void setGLDefaultValues();
    void pushMatrix(MatrixStackType type) { _matrixStacks.pushMatrix(type); }
    void popMatrix(MatrixStackType type) { _matrixStacks.popMatrix(type); }
    void loadIdentityMatrix(MatrixStackType type) { _matrixStacks.loadIdentityMatrix(type); }
    void loadMatrix(MatrixStackType type, const Mat4& mat) { _matrixStacks.loadMatrix(type, mat); }
    Mat4 getMatrix(MatrixStackType type) const { return _matrixStacks.getMatrix(type); }
    void initMatrixStack() { _matrixStacks.initMatrixStack(); }
    void resetMatrixStack() { _matrixStacks.resetMatrixStack(); }
    void getGLToClipTransform(Mat4* dst) const { _matrixStacks.getGLToClipTransform(dst); }
    // A view point (origin top-left) in GL coordinates; needs a GL view.
    Vec2 convertToGL(const Vec2& point) const;

    // ---- Services and state ----------------------------------------------------------------
    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const { return _textureCache; }
    // Waits for the cache's loader thread, releases the cache and forgets it.
    void destroyTextureCache();
    Console* getConsole() const { return _console; }

    double getAnimationInterval() const { return _animationInterval; }
    float getDeltaTime() const { return _deltaTime; }
    uint32_t getTotalFrames() const { return _totalFrames; }
    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    // (Re)builds the three statistics labels from the compiled-in character image, whether
    // statistics are shown or not; without a decodable image there are none and nothing is shown.
    void createStatsLabel();
    // The frame-rate, draw-call and vertex labels (null until built).
    LabelAtlas* getFPSLabel() const { return _FPSLabel; }
    LabelAtlas* getDrawnBatchesLabel() const { return _drawnBatchesLabel; }
    LabelAtlas* getDrawnVerticesLabel() const { return _drawnVerticesLabel; }

    // Drawn above the running scene each frame (retained).
    Node* getNotificationNode() const { return _notificationNode; }
    void setNotificationNode(Node* node);

protected:
    Director();

    void purgeDirector();
    void setNextScene();
    void calculateDeltaTime();
    // Updates the statistics labels and queues them above the scene.
    void showStats();
    void releaseStatsLabels();
    // The frame clock in microseconds; false when it cannot be read.
    static bool readClock(int64_t& microseconds);

    bool _purgeDirectorInNextLoop = false;
    bool _invalid = false;
    bool _nextDeltaTimeZero = false;
    int64_t _lastUpdate = 0; // frame clock, microseconds
    double _animationInterval = 1.0 / 60;

private:
    friend class DirectorFaces;

    void initDefaultValues();
    // The GL view's design resolution changed: the window size in points becomes `designSize`;
    // statistics labels and GL defaults follow.
    void applyDesignResolution(const Size& designSize);

    // The engine context and the platform's Director, current from init to destruction.
    std::unique_ptr<DirectorFaces> _faces;

    MatrixStacks _matrixStacks;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;
    float _deltaTime = 0.0f;
    GLView* _openGLView = nullptr;
    TextureCache* _textureCache = nullptr;
    double _oldAnimationInterval = 1.0 / 60;
    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    bool _paused = false;
    uint32_t _totalFrames = 0;
    uint32_t _frames = 0;
    float _secondsPerFrame = 0.0f;
    LabelAtlas* _FPSLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;
    // The counts the statistics labels show now.
    unsigned long _prevCalls = 0;
    unsigned long _prevVerts = 0;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr; // held by the scene stack
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack{15};
    Projection _projection = Projection::_3D;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    Node* _notificationNode = nullptr;
    Renderer* _renderer = nullptr;
    Console* _console = nullptr;
};

} // namespace kaze
