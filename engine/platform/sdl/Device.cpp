#include "platform/Device.h"

#include "platform/sdl/KZAccelerometerDispatcher.h"
#include "platform/sdl/KZScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace kaze {

namespace {

// The density of one point of a phone's screen.
constexpr float kPhoneDotsPerPoint = 163.0f;

int g_dpi = -1;

} // namespace

int Device::getDPI()
{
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

} // namespace kaze
