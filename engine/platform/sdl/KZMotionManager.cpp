/*
 * Drives accelerometer samples from SDL's sensor events to a handler. Starting stores the handler,
 * adds an event-pump listener, starts the sensor subsystem and opens the first accelerometer that
 * opens. Stopping undoes these in reverse and shuts SDL down when nothing else is initialised.
 * Sensor events are matched by instance id, thinned to one per interval and turned from m/s² into
 * g with the signs flipped.
 */
#include "platform/sdl/KZMotionManager.h"

#include "platform/sdl/KZEventPump.h"

namespace kaze {

KZMotionManager::~KZMotionManager()
{
    // Stopping removes the pump listener, which captures `this`, before the object goes away.
    stopAccelerometerUpdates();
}

void KZMotionManager::startAccelerometerUpdates(Handler handler)
{
    _handler = std::move(handler);
    // The reset lets the first sensor sample after each start through.
    _lastSample = -1;
    if (!_handler) {
        stopAccelerometerUpdates();
        return;
    }
    // The listener is added only once across repeated starts; a repeat start with a sensor already
    // open only swaps the handler.
    if (_pumpListener == 0)
        _pumpListener = KZEventPump::addListener([this](const SDL_Event& event) { return handleEvent(event); });
    if (_sensor != nullptr)
        return;
    if (!_sensorSubsystem)
        _sensorSubsystem = SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
    if (!_sensorSubsystem)
        return;
    // With no accelerometer, updates still run and only injected samples reach the handler.
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL)
            continue;
        _sensor = SDL_SensorOpen(i);
        if (_sensor != nullptr) {
            _sensorId = SDL_SensorGetInstanceID(_sensor);
            break;
        }
    }
}

void KZMotionManager::stopAccelerometerUpdates()
{
    _handler = nullptr;
    if (_pumpListener != 0) {
        KZEventPump::removeListener(_pumpListener);
        _pumpListener = 0;
    }
    if (_sensor != nullptr) {
        SDL_SensorClose(_sensor);
        _sensor = nullptr;
        _sensorId = -1;
    }
    if (_sensorSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_SENSOR);
        _sensorSubsystem = false;
        // When the sensor was the last SDL subsystem initialised, SDL is shut down entirely.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }
}

bool KZMotionManager::handleEvent(const SDL_Event& event)
{
    if (event.type != SDL_SENSORUPDATE || _sensor == nullptr || event.sensor.which != _sensorId)
        return false;
    // Microseconds are preferred, with milliseconds as the fallback; for example, 2500 ms becomes
    // 2.5 s.
    const double timestamp = event.sensor.timestamp_us != 0 ? double(event.sensor.timestamp_us) / 1e6
                                                            : double(event.sensor.timestamp) / 1e3;
    // The sensor may sample faster than asked: keep one sample per interval.
    if (_lastSample >= 0 && timestamp - _lastSample < _interval)
        return true;
    // Example with a 0.1 s interval: samples at 1.00 and 1.05 s give 1.00 only; the 1.05 sample is
    // still reported as taken, and 1.12 s passes next.
    _lastSample = timestamp;
    const KZAccelerometerData data = fromSensorReading(event.sensor.data, timestamp);
    if (_handler) {
        Handler handler = _handler; // the handler may stop the updates
        handler(&data);
    }
    return true;
}

void KZMotionManager::injectSample(const KZAccelerometerData& data)
{
    if (!_handler)
        return;
    // Injected samples skip the interval filter and leave `_lastSample` unchanged.
    Handler handler = _handler;
    handler(&data);
}

KZAccelerometerData KZMotionManager::fromSensorReading(const float values[3], double timestamp)
{
    // SDL reads +1 g away from the earth on a device at rest; the device frame reads the pull
    // of gravity itself, so the signs turn over.
    KZAccelerometerData data;
    // A device lying face up gives SDL (0, 0, 9.80665), which becomes z = -1.
    data.x = -double(values[0]) / double(SDL_STANDARD_GRAVITY);
    data.y = -double(values[1]) / double(SDL_STANDARD_GRAVITY);
    data.z = -double(values[2]) / double(SDL_STANDARD_GRAVITY);
    data.timestamp = timestamp;
    return data;
}

} // namespace kaze
