/*
 * Delivers accelerometer samples as engine acceleration events. Enabling starts the motion
 * manager's updates with accelerometer as the callback. Each sample is copied into one reused
 * Acceleration, rotated from the device frame into the current interface orientation, and
 * dispatched through the current director if there is one.
 */
#include "platform/sdl/KZAccelerometerDispatcher.h"

#include "base/Acceleration.h"
#include "base/Log.h"
#include "base/EventAcceleration.h"
#include "platform/internal/PlatformDirector.h"

namespace kaze {

namespace {

// Lives for the process and is never destroyed: samples may arrive until the very end, and the
// event pump it listens to may be gone before static destructors would run.
KZAccelerometerDispatcher* g_sharedDispatcher = nullptr;

} // namespace

KZAccelerometerDispatcher* KZAccelerometerDispatcher::sharedAccelerometerDispather()
{
    // Made on first use; the constructor is private, so this is the only way to get a dispatcher.
    if (g_sharedDispatcher == nullptr)
        g_sharedDispatcher = new KZAccelerometerDispatcher();
    return g_sharedDispatcher;
}

KZAccelerometerDispatcher::KZAccelerometerDispatcher()
    : _acceleration(new Acceleration())
{
}

KZAccelerometerDispatcher::~KZAccelerometerDispatcher()
{
    if (g_sharedDispatcher == this)
        g_sharedDispatcher = nullptr;
    // Updates stop before the Acceleration is released, because the update callback captures this.
    _motionManager.stopAccelerometerUpdates();
    safeRelease(_acceleration);
}

void KZAccelerometerDispatcher::setAccelerometerEnabled(bool enabled)
{
    if (enabled)
        _motionManager.startAccelerometerUpdates([this](const KZAccelerometerData* data) { accelerometer(data); });
    else
        _motionManager.stopAccelerometerUpdates();
}

void KZAccelerometerDispatcher::setAccelerometerInterval(float seconds)
{
    _motionManager.setAccelerometerUpdateInterval(double(seconds));
}

bool KZAccelerometerDispatcher::rotateToInterface(double& x, double& y, KZInterfaceOrientation orientation)
{
    // The originals are kept because both coordinates get written. Example: with x0 = 1 and y0 =
    // 0, LANDSCAPE_RIGHT gives x = 0, y = 1, and LANDSCAPE_LEFT gives x = 0, y = -1.
    const double x0 = x;
    const double y0 = y;
    switch (orientation) {
    case KZInterfaceOrientation::PORTRAIT:
        return true;
    case KZInterfaceOrientation::PORTRAIT_UPSIDE_DOWN:
        x = -x0;
        y = -y0;
        return true;
    case KZInterfaceOrientation::LANDSCAPE_RIGHT:
        x = -y0;
        y = x0;
        return true;
    case KZInterfaceOrientation::LANDSCAPE_LEFT:
        x = y0;
        y = -x0;
        return true;
    default:
        return false;
    }
}

void KZAccelerometerDispatcher::accelerometer(const KZAccelerometerData* data)
{
    // z and timestamp are copied unchanged; only x and y depend on orientation.
    const KZAccelerometerData sample = data != nullptr ? *data : KZAccelerometerData();
    _acceleration->x = sample.x;
    _acceleration->y = sample.y;
    _acceleration->z = sample.z;
    _acceleration->timestamp = sample.timestamp;
    // An orientation nobody knows is reported and the sample goes out as measured.
    if (!rotateToInterface(_acceleration->x, _acceleration->y, statusBarOrientation()))
        log("unknow orientation");

    PlatformDirector* director = PlatformDirector::current();
    // Without a director the sample is stored but not dispatched.
    if (director == nullptr)
        return;
    EventAcceleration event(*_acceleration);
    director->dispatchEvent(&event);
}

} // namespace kaze
