#pragma once

#include "platform/sdl/KZInterfaceOrientation.h"
#include "platform/sdl/KZMotionManager.h"

namespace kaze {

class Acceleration;

// Turns accelerometer samples into acceleration events: each sample is rotated into the
// interface's frame and dispatched through the Director's event dispatcher to the
// acceleration listeners. One shared dispatcher lives for the process. Main thread only.
class KZAccelerometerDispatcher
{
public:
    static KZAccelerometerDispatcher* sharedAccelerometerDispather();

    // True starts the motion manager's updates (samples come on the thread that pumps events);
    // false stops them.
    void setAccelerometerEnabled(bool enabled);
    void setAccelerometerInterval(float seconds);

    // One sample; null (a failed reading) counts as all zeros and is still dispatched.
    void accelerometer(const KZAccelerometerData* data);

    // The sample source: the event pump hands it SDL's sensor events, tests inject samples.
    KZMotionManager* getMotionManager() { return &_motionManager; }

    // x and y of a device-frame sample as seen in an interface of the given orientation;
    // false (and the sample unchanged) for an unknown orientation.
    static bool rotateToInterface(double& x, double& y, KZInterfaceOrientation orientation);

    ~KZAccelerometerDispatcher();

private:
    KZAccelerometerDispatcher();
    KZAccelerometerDispatcher(const KZAccelerometerDispatcher&) = delete;
    KZAccelerometerDispatcher& operator=(const KZAccelerometerDispatcher&) = delete;

    Acceleration* _acceleration = nullptr;
    KZMotionManager _motionManager;
};

} // namespace kaze
