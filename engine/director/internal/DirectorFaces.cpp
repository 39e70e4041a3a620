/*
 * Forwards every question of the engine context and the platform Director to the Director it was
 * made with, reading each answer at the moment of the call. The reference is its only state;
 * becoming current and ceasing to be current are the only things it does on its own.
 */
#include "director/internal/DirectorFaces.h"

#include "2d/EventDispatcher.h"
#include "director/Director.h"
#include "platform/GLView.h"

namespace kaze {

DirectorFaces::~DirectorFaces()
{
    // Each face is cleared only if it still points here, so an object made current since then is
    // left in place.
    if (PlatformDirector::current() == this)
        PlatformDirector::setCurrent(nullptr);
    if (EngineContext::current() == this)
        EngineContext::setCurrent(nullptr);
}

void DirectorFaces::makeCurrent()
{
    // Both faces are set together here, while the destructor checks and clears each one on its
    // own.
    EngineContext::setCurrent(this);
    PlatformDirector::setCurrent(this);
}

Scheduler* DirectorFaces::getScheduler() const
{
    return _director.getScheduler();
}

void DirectorFaces::dispatchEvent(Event* event)
{
    _director.getEventDispatcher()->dispatchEvent(event);
}

ActionManager* DirectorFaces::getActionManager() const
{
    return _director.getActionManager();
}

EventDispatcher* DirectorFaces::getEventDispatcher() const
{
    return _director.getEventDispatcher();
}

Renderer* DirectorFaces::getRenderer() const
{
    return _director.getRenderer();
}

TextureCache* DirectorFaces::getTextureCache() const
{
    return _director.getTextureCache();
}

MatrixStacks* DirectorFaces::getMatrixStacks()
{
    // A pointer into the Director itself, valid only while the Director lives; this class can
    // reach the member because the Director declares it a friend.
    return &_director._matrixStacks;
}

Scene* DirectorFaces::getRunningScene() const
{
    return _director.getRunningScene();
}

void DirectorFaces::replaceScene(Scene* scene)
{
    _director.replaceScene(scene);
}

bool DirectorFaces::isSendCleanupToScene() const
{
    return _director.isSendCleanupToScene();
}

const Size& DirectorFaces::getWinSize() const
{
    return _director.getWinSize();
}

float DirectorFaces::getContentScaleFactor() const
{
    return _director.getContentScaleFactor();
}

uint32_t DirectorFaces::getTotalFrames() const
{
    return _director.getTotalFrames();
}

double DirectorFaces::getAnimationInterval() const
{
    return _director.getAnimationInterval();
}

Vec2 DirectorFaces::convertToGL(const Vec2& point) const
{
    return _director.convertToGL(point);
}

GLViewProtocol* DirectorFaces::getGLView() const
{
    return _director.getOpenGLView();
}

GLView* DirectorFaces::getOpenGLView()
{
    return _director.getOpenGLView();
}

void DirectorFaces::mainLoop()
{
    _director.mainLoop();
}

void DirectorFaces::drawScene()
{
    _director.drawScene();
}

void DirectorFaces::end()
{
    _director.end();
}

void DirectorFaces::applyDesignResolution(const Size& designSize)
{
    // Reaches the Director's private applyDesignResolution through the same friendship.
    _director.applyDesignResolution(designSize);
}

} // namespace kaze
