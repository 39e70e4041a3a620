/*
 * Drives the director's frames from a display link on the current run loop. The shared caller is
 * made on first use. startMainLoop replaces any existing link with one that calls doCaller every
 * _interval refreshes, and destroy stops the link before deleting the caller.
 */
#include "platform/sdl/KZDirectorCaller.h"

#include "platform/GLView.h"
#include "platform/internal/PlatformDirector.h"
#include "platform/sdl/KZEAGLView.h"
#include "platform/sdl/KZRunLoop.h"

namespace kaze {

namespace {

KZDirectorCaller* g_sharedCaller = nullptr;

} // namespace

KZDirectorCaller* KZDirectorCaller::sharedDirectorCaller()
{
    if (g_sharedCaller == nullptr)
        g_sharedCaller = new KZDirectorCaller();
    return g_sharedCaller;
}

void KZDirectorCaller::destroy()
{
    if (g_sharedCaller == nullptr)
        return;
    // The global is cleared before the caller is stopped and deleted, so sharedDirectorCaller no
    // longer hands out this one.
    KZDirectorCaller* caller = g_sharedCaller;
    g_sharedCaller = nullptr;
    caller->stopMainLoop();
    delete caller;
}

KZDirectorCaller::~KZDirectorCaller()
{
    delete _displayLink;
}

void KZDirectorCaller::startMainLoop()
{
    // Stopping first means a repeated start never leaves two links running.
    stopMainLoop();
    _displayLink = new KZDisplayLink([this](KZDisplayLink* sender) { doCaller(sender); });
    _displayLink->setFrameInterval(_interval);
    _displayLink->addToRunLoop(KZRunLoop::currentRunLoop());
}

void KZDirectorCaller::stopMainLoop()
{
    if (_displayLink == nullptr)
        return;
    _displayLink->invalidate();
    delete _displayLink;
    _displayLink = nullptr;
}

void KZDirectorCaller::setAnimationInterval(double seconds)
{
    stopMainLoop();
    // A display link cannot fire more than once a refresh: intervals under 1/60 s run at 60 Hz.
    const int interval = static_cast<int>(seconds * 60.0);
    _interval = interval < 1 ? 1 : interval;
    startMainLoop();
}

void KZDirectorCaller::doCaller(KZDisplayLink*)
{
    PlatformDirector* director = PlatformDirector::current();
    if (director == nullptr)
        return;
    GLView* glview = director->getOpenGLView();
    KZEAGLView* eaglview = glview != nullptr ? glview->getEAGLView() : nullptr;
    // Makes the view's context current on its window before each pass, so the pass draws into this
    // view.
    if (eaglview != nullptr)
        SDL_GL_MakeCurrent(eaglview->getWindow(), eaglview->context());
    // The pass may purge the Director, which destroys this driver: nothing follows it.
    director->mainLoop();
}

} // namespace kaze
