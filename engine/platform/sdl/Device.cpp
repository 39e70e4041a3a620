/*
 * Answers device queries for a desktop run under SDL: screen density comes from the screen's
 * scale, accelerometer settings go to the shared dispatcher, and the phone's idle timer is mapped
 * onto SDL's screen saver.
 */
#include "platform/Device.h"

#include "platform/sdl/KZAccelerometerDispatcher.h"
#include "platform/sdl/KZScreen.h"
#include "platform/sdl/VideoSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace kaze {

namespace {

// The density of one point of a phone's screen.
constexpr float kPhoneDotsPerPoint = 163.0f;

// Stays -1 until getDPI computes it once; later changes of scale are not seen.
int g_dpi = -1;
// Remembers the request while the video system is not started, so isIdleTimerDisabled can answer
// then.
bool g_idleTimerDisabled = false;

} // namespace

int Device::getDPI()
{
    // Example: a scale of 2 gives int(2 x 163) = 326.
    if (g_dpi == -1)
        g_dpi = int(KZScreen::getScale() * kPhoneDotsPerPoint);
    return g_dpi;
}

void Device::setAccelerometerEnabled(bool isEnabled)
{
    KZAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float interval)
{
    KZAccelerometerDispatcher::sharedAccelerometerDispather()->setAccelerometerInterval(interval);
}

// The desktop's screen saver stands for the phone's idle timer.
void Device::setIdleTimerDisabled(bool disabled)
{
    g_idleTimerDisabled = disabled;
    // Before video starts, only the flag is stored.
    if (!VideoSystem::isStarted())
        return;
    if (disabled)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

bool Device::isIdleTimerDisabled()
{
    // Once video is running, SDL's own state answers, so a change made directly through SDL shows
    // here too.
    return VideoSystem::isStarted() ? !SDL_IsScreenSaverEnabled() : g_idleTimerDisabled;
}

} // namespace kaze
