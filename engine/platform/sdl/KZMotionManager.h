#pragma once

#include <SDL.h>

#include <functional>

namespace kaze {

// One accelerometer sample in the device's own frame, in g (x to the right, y towards the top
// of the screen, z out of the screen; a device lying face up reads z = -1), with the time it
// was taken in seconds.
struct KZAccelerometerData
{
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;
};

// The source of accelerometer samples: SDL's first accelerometer sensor when the machine has
// one (SDL reports the reaction to gravity in m/s^2; samples are turned into the device frame
// above), and samples injected by tests and recordings. Samples reach the handler only
// between start and stop, on the thread that pumps SDL's events (or injects), at most one per
// update interval for the sensor's own samples; while updates run the manager listens to the
// event pump.
class KZMotionManager
{
public:
    using Handler = std::function<void(const KZAccelerometerData* data)>;

    KZMotionManager() = default;
    KZMotionManager(const KZMotionManager&) = delete;
    KZMotionManager& operator=(const KZMotionManager&) = delete;
    ~KZMotionManager();

    void setAccelerometerUpdateInterval(double seconds) { _interval = seconds; }
    double getAccelerometerUpdateInterval() const { return _interval; }

    // Opens the sensor, if there is one; the handler gets the samples from now on.
    void startAccelerometerUpdates(Handler handler);
    void stopAccelerometerUpdates();
    bool isAccelerometerActive() const { return static_cast<bool>(_handler); }
    // Whether a sensor is open (only while updates run).
    bool isAccelerometerAvailable() const { return _sensor != nullptr; }

    // Takes the sensor's update events; true when the event was one of its samples.
    bool handleEvent(const SDL_Event& event);
    // Hands a sample to the handler as if the sensor had measured it; dropped while updates
    // are off.
    void injectSample(const KZAccelerometerData& data);

    // An SDL accelerometer reading (m/s^2) in the device frame (g).
    static KZAccelerometerData fromSensorReading(const float values[3], double timestamp);

private:
    Handler _handler;
    double _interval = 0;
    double _lastSample = -1;
    SDL_Sensor* _sensor = nullptr;
    SDL_SensorID _sensorId = -1;
    bool _sensorSubsystem = false;
    int _pumpListener = 0;
};

} // namespace kaze
