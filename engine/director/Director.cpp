#include "director/Director.h"

#include "2d/ActionManager.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "2d/AnimationCache.h"
#include "2d/LabelAtlas.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "2d/Transition.h"
#include "audio/KSSimpleAudioEngine.h"
#include "platform/Configuration.h"
#include "director/Console.h"
#include "director/DisplayLinkDirector.h"
#include "director/internal/StatsImage.h"
#include "director/internal/DirectorFaces.h"
#include "base/EventCustom.h"
#include "2d/EventDispatcher.h"
#include "base/Scheduler.h"
#include "platform/UserDefault.h"
#include "base/Value.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/internal/FrameClock.h"
#include "platform/Image.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>

namespace kaze {

const char* const Director::EVENT_AFTER_UPDATE = "director_after_update";
const char* const Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* const Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* const Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";

namespace {

Director* s_sharedDirector = nullptr;

EventCustom* makeDirectorEvent(const char* name, Director* director)
{
    auto* event = new EventCustom(name);
    event->setUserData(director);
    return event;
}

// The whole seconds and the microseconds of a clock difference added in single precision, as
// the frame step has always been computed.
float secondsBetween(int64_t from, int64_t to)
{
    const int64_t difference = to - from;
    return static_cast<float>(difference / 1000000)
           + static_cast<float>(difference % 1000000) / 1000000.0f;
}

} // namespace

Director* Director::getInstance()
{
    if (!s_sharedDirector) {
        // Stored before init, so services built by init that ask for the Director get this one.
        s_sharedDirector = new DisplayLinkDirector();
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

Director* Director::getInstanceIfExists()
{
    return s_sharedDirector;
}

Director::Director() = default;

bool Director::init()
{
    initDefaultValues();

    _notificationNode = nullptr;
    _runningScene = nullptr;
    _nextScene = nullptr;
    _accumDt = 0.0f;
    _frameRate = 0.0f;
    _totalFrames = 0;
    _frames = 0;
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _winSizeInPoints = Size::ZERO;
    _openGLView = nullptr;
    _contentScaleFactor = 1.0f;

    _scheduler = new Scheduler();
    // Actions are stepped before every other per-frame callback.
    _actionManager = new ActionManager();
    _scheduler->scheduleUpdate(_actionManager, INT_MIN, false);

    _eventDispatcher = new EventDispatcher();
    _eventDispatcher->setEnabled(false);

    _eventAfterDraw = makeDirectorEvent(EVENT_AFTER_DRAW, this);
    _eventAfterVisit = makeDirectorEvent(EVENT_AFTER_VISIT, this);
    _eventAfterUpdate = makeDirectorEvent(EVENT_AFTER_UPDATE, this);
    _eventProjectionChanged = makeDirectorEvent(EVENT_PROJECTION_CHANGED, this);

    _textureCache = new TextureCache();
    _matrixStacks.initMatrixStack();
    _renderer = new Renderer();
    _console = new Console();
    Console::setLogConsole(_console);

    _faces = std::make_unique<DirectorFaces>(*this);
    _faces->makeCurrent();
    return true;
}

void Director::initDefaultValues()
{
    const Configuration* conf = Configuration::getInstance();

    const double fps = conf->getValue("kaze.fps", Value(60)).asDouble();
    _animationInterval = _oldAnimationInterval = 1.0 / fps;

    _displayStats = conf->getValue("kaze.display_fps", Value(false)).asBool();

    // Any other text keeps the projection as it is (3D for a new Director).
    const std::string projection = conf->getValue("kaze.gl.projection", Value("3d")).asString();
    if (projection == "3d")
        _projection = Projection::_3D;
    else if (projection == "2d")
        _projection = Projection::_2D;
    else if (projection == "custom")
        _projection = Projection::CUSTOM;

    // Any other text leaves the default pixel format as it is.
    const std::string pixelFormat =
        conf->getValue("kaze.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pixelFormat == "rgba8888")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    else if (pixelFormat == "rgba4444")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    else if (pixelFormat == "rgba5551")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);

    Texture2D::PVRImagesHavePremultipliedAlpha(
        conf->getValue("kaze.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

Director::~Director()
{
    // The layers below stop reaching this Director before any of it goes.
    _faces.reset();

    releaseStatsLabels();
    safeRelease(_runningScene);
    safeRelease(_notificationNode);
    safeRelease(_scheduler);
    safeRelease(_actionManager);

    delete _eventAfterUpdate;
    delete _eventAfterDraw;
    delete _eventAfterVisit;
    delete _eventProjectionChanged;
    delete _renderer;
    safeRelease(_console); // takes itself off the log first

    safeRelease(_eventDispatcher);

    Configuration::destroyInstance();
    if (s_sharedDirector == this)
        s_sharedDirector = nullptr;

    _scenesStack.clear();
}

// ---- The frame ------------------------------------------------------------------------------

bool Director::readClock(int64_t& microseconds)
{
    return FrameClock::now(microseconds);
}

void Director::calculateDeltaTime()
{
    int64_t now = 0;
    if (!readClock(now)) {
        _deltaTime = 0.0f;
        return;
    }
    if (_nextDeltaTimeZero) {
        _nextDeltaTimeZero = false;
        _deltaTime = 0.0f;
    } else {
        // A clock that went backwards gives 0, and the frame is skipped.
        const float step = secondsBetween(_lastUpdate, now);
        _deltaTime = step > 0.0f ? step : 0.0f;
    }
    _lastUpdate = now;
}

void Director::drawScene()
{
    calculateDeltaTime();
    if (_deltaTime < FLT_EPSILON)
        return;

    if (_openGLView)
        _openGLView->pollEvents();

    if (!_paused) {
        _scheduler->update(_deltaTime);
        _eventDispatcher->dispatchEvent(_eventAfterUpdate);
    }

    // Without a view there is no GL context to clear.
    if (_openGLView)
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (_nextScene)
        setNextScene();

    pushMatrix(MatrixStackType::MODELVIEW);

    if (_runningScene) {
        _runningScene->visit(_renderer, Mat4::IDENTITY, 0);
        _eventDispatcher->dispatchEvent(_eventAfterVisit);
    }
    if (_notificationNode)
        _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);

    if (_displayStats)
        showStats();

    _renderer->render();
    _eventDispatcher->dispatchEvent(_eventAfterDraw);

    popMatrix(MatrixStackType::MODELVIEW);
    ++_totalFrames;

    if (_openGLView)
        _openGLView->swapBuffers();

    if (_displayStats) {
        int64_t now = 0;
        if (readClock(now))
            _secondsPerFrame = secondsBetween(_lastUpdate, now);
    }
}

// ---- Scenes ---------------------------------------------------------------------------------

void Director::setNextScene()
{
    // A transition makes the enter and exit calls of the scenes it joins: the Director neither
    // exits a scene a transition replaces nor enters the scene that replaces a transition.
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(_runningScene) != nullptr;
    const bool newIsTransition = dynamic_cast<TransitionScene*>(_nextScene) != nullptr;

    if (_runningScene && !newIsTransition) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene)
            _runningScene->cleanup();
    }

    safeAssign(_runningScene, _nextScene);
    _nextScene = nullptr;

    if (_runningScene && !runningIsTransition) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

void Director::runWithScene(Scene* scene)
{
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
    startAnimation();
}

void Director::replaceScene(Scene* scene)
{
    if (scene == _nextScene)
        return;

    if (_nextScene) {
        if (_nextScene->isRunning())
            _nextScene->onExit();
        _nextScene->cleanup();
        _nextScene = nullptr;
    }

    _sendCleanupToScene = true;
    // Callers start with runWithScene; an empty stack just takes the scene.
    if (_scenesStack.empty())
        _scenesStack.pushBack(scene);
    else
        _scenesStack.replace(_scenesStack.size() - 1, scene);
    _nextScene = scene;
}

void Director::end()
{
    _purgeDirectorInNextLoop = true;
}

void Director::pause()
{
    if (_paused)
        return;
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(1.0 / 4);
    _paused = true;
}

void Director::resume()
{
    if (!_paused)
        return;
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    _deltaTime = 0.0f;
    _nextDeltaTimeZero = true;
}

void Director::setNotificationNode(Node* node)
{
    safeAssign(_notificationNode, node);
}

// ---- Shutdown -------------------------------------------------------------------------------

void Director::purgeDirector()
{
    // Music players report their end through the scheduler: sound ends before anything goes.
    kaze::SimpleAudioEngine::end();
    _scheduler->unscheduleAll();
    _eventDispatcher->setEnabled(false);

    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;
    _scenesStack.clear();
    _actionManager->removeAllActions();

    stopAnimation();

    // The texture loader thread reads files through FileUtils: it stops before the files go.
    if (_textureCache)
        _textureCache->waitForQuit();

    releaseStatsLabels();

    // Caches go in a fixed order: what is built on textures and programs first, then the
    // programs, the files and the defaults store, and the GL state cache last.
    FontFNT::purgeCachedData();
    FontFreeType::shutdownFreeType();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    drawPrimitivesFree();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    FileUtils::destroyInstance();
    UserDefault::destroyInstance();
    glStateInvalidateCache();

    destroyTextureCache();

    // The view lets its window and context go in end; the Director then drops its own
    // reference too, so a purge leaks no view (a restarted Director attaches a new one).
    if (_openGLView) {
        _openGLView->end();
        safeRelease(_openGLView);
    }

    release(); // the last reference: the Director is destroyed here
}

void Director::destroyTextureCache()
{
    if (!_textureCache)
        return;
    _textureCache->waitForQuit();
    safeRelease(_textureCache);
}

// ---- The GL view and the window -------------------------------------------------------------

void Director::setOpenGLView(GLView* view)
{
    if (view == _openGLView)
        return;

    Configuration::getInstance()->gatherGPUInfo();

    safeAssign(_openGLView, view);
    _winSizeInPoints = _openGLView->getDesignResolutionSize();

    setGLDefaultValues();
    _renderer->initGLView();
    createStatsLabel();

    _eventDispatcher->setEnabled(true);
}

void Director::applyDesignResolution(const Size& designSize)
{
    _winSizeInPoints = designSize;
    setGLDefaultValues();
    createStatsLabel();
}

Size Director::getWinSizeInPixels() const
{
    return Size(_winSizeInPoints.width * _contentScaleFactor,
                _winSizeInPoints.height * _contentScaleFactor);
}

Vec2 Director::getVisibleOrigin() const
{
    return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

void Director::setContentScaleFactor(float scaleFactor)
{
    if (scaleFactor == _contentScaleFactor)
        return;
    _contentScaleFactor = scaleFactor;
    createStatsLabel();
}

// ---- Statistics -----------------------------------------------------------------------------

namespace {

const char* const kStatsTextureKey = "/kz_fps_images";

} // namespace

void Director::releaseStatsLabels()
{
    safeRelease(_FPSLabel);
    safeRelease(_drawnBatchesLabel);
    safeRelease(_drawnVerticesLabel);
}

void Director::createStatsLabel()
{
    if (_FPSLabel) {
        releaseStatsLabels();
        _textureCache->removeTextureForKey(kStatsTextureKey);
        FileUtils::getInstance()->purgeCachedEntries();
    }
    if (_textureCache == nullptr)
        return;
    // New labels show their first texts: the next counts are written over them whatever they are.
    _prevCalls = 0;
    _prevVerts = 0;

    const Texture2D::PixelFormat previousFormat = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);

    auto* image = new Image();
    if (!image->initWithImageData(kStatsImagePng, ssize_t(kStatsImagePngSize))) {
        image->release();
        Texture2D::setDefaultAlphaPixelFormat(previousFormat);
        return;
    }
    Texture2D* texture = _textureCache->addImage(image, kStatsTextureKey);
    image->release();

    const float factor = _contentScaleFactor;
    LabelAtlas** labels[] = {&_FPSLabel, &_drawnBatchesLabel, &_drawnVerticesLabel};
    const char* const texts[] = {"00.0", "000", "00000"};
    for (int i = 0; i < 3; ++i) {
        auto* label = LabelAtlas::create();
        label->retain();
        label->setIgnoreContentScaleFactor(true);
        label->initWithString(texts[i], texture, 12, 32, '.');
        label->setScale(1.0f / factor);
        *labels[i] = label;
    }
    Texture2D::setDefaultAlphaPixelFormat(previousFormat);

    const float spacing = float(int(22.0f / factor));
    const Vec2 origin = getVisibleOrigin();
    _drawnVerticesLabel->setPosition(origin + Vec2(0, spacing * 2));
    _drawnBatchesLabel->setPosition(origin + Vec2(0, spacing));
    _FPSLabel->setPosition(origin);
}

void Director::showStats()
{
    ++_frames;
    _accumDt += _deltaTime;
    if (!_FPSLabel || !_drawnBatchesLabel || !_drawnVerticesLabel)
        return;

    char text[30];
    if (_accumDt > 0.1f) {
        _frameRate = float(_frames) / _accumDt;
        _frames = 0;
        _accumDt = 0;
        std::snprintf(text, sizeof text, "%.1f / %.3f", double(_frameRate), double(_secondsPerFrame));
        _FPSLabel->setString(text);
    }

    // The renderer still holds the counts of the previous frame: it refills them when it
    // renders, after this.
    const auto calls = static_cast<unsigned long>(_renderer->getDrawnBatches());
    const auto verts = static_cast<unsigned long>(_renderer->getDrawnVertices());
    if (calls != _prevCalls) {
        std::snprintf(text, sizeof text, "GL calls:%6lu", calls);
        _drawnBatchesLabel->setString(text);
        _prevCalls = calls;
    }
    if (verts != _prevVerts) {
        std::snprintf(text, sizeof text, "GL verts:%6lu", verts);
        _drawnVerticesLabel->setString(text);
        _prevVerts = verts;
    }

    _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _FPSLabel->visit(_renderer, Mat4::IDENTITY, 0);
}


// ---- Projection -----------------------------------------------------------------------------

void Director::setProjection(Projection projection)
{
    if (_openGLView)
        _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
    _matrixStacks.setProjection(projection, _winSizeInPoints);
    _projection = projection;
    glStateSetProjectionMatrixDirty();
    _eventDispatcher->dispatchEvent(_eventProjectionChanged);
}

void Director::setGLDefaultValues()
{
    glStateBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    setProjection(_projection);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

Vec2 Director::convertToGL(const Vec2& point) const
{
    // Without a GL view there is nothing to convert against: the view point is handed back.
    if (!_openGLView)
        return point;
    return _matrixStacks.convertToGL(point, _openGLView->getDesignResolutionSize());
}

} // namespace kaze
