/*
 * Opens game controllers as SDL announces them and passes each one to the connection or
 * disconnection callback. observerConnection stores the callbacks, starts SDL's controller
 * subsystem and registers handleEvent with the event pump. From then on, handleEvent keeps a map
 * from joystick instance id to open controller. The destructor unregisters, closes every
 * controller still open, and shuts down the subsystem, and all of SDL when nothing else remains
 * initialised.
 */
#include "platform/sdl/GCControllerConnectionEventHandler.h"

#include "platform/sdl/KZEventPump.h"

namespace kaze {

namespace {

// Not destroyed at exit on its own: the event pump it listens to may be gone by then.
GCControllerConnectionEventHandler* g_instance = nullptr;

} // namespace

GCControllerConnectionEventHandler* GCControllerConnectionEventHandler::getInstance()
{
    // Created on first use and kept until destroyInstance.
    if (g_instance == nullptr)
        g_instance = new GCControllerConnectionEventHandler();
    return g_instance;
}

void GCControllerConnectionEventHandler::destroyInstance()
{
    delete g_instance;
    // Reset so that a later getInstance makes a fresh handler.
    g_instance = nullptr;
}

GCControllerConnectionEventHandler::~GCControllerConnectionEventHandler()
{
    // Removed first so that the pump stops calling into this object while it is torn down.
    if (_pumpListener != 0)
        KZEventPump::removeListener(_pumpListener);
    for (auto& entry : _controllers)
        SDL_GameControllerClose(entry.second);
    _controllers.clear();
    if (_observing) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        // SDL_Quit runs only when no other subsystem is still initialised.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }
}

void GCControllerConnectionEventHandler::observerConnection(ControllerBlock connection,
                                                            ControllerBlock disconnection)
{
    _connectionBlock = std::move(connection);
    _disconnectionBlock = std::move(disconnection);
    // Controllers are announced only while SDL's controller subsystem runs.
    if (!_observing)
        _observing = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // The zero check keeps a second call from registering a second listener.
    if (_observing && _pumpListener == 0)
        _pumpListener = KZEventPump::addListener([this](const SDL_Event& event) { return handleEvent(event); });
}

void GCControllerConnectionEventHandler::onControllerConnected(SDL_GameController* controller)
{
    if (_connectionBlock)
        _connectionBlock(controller);
}

void GCControllerConnectionEventHandler::onControllerDisconnected(SDL_GameController* controller)
{
    if (_disconnectionBlock)
        _disconnectionBlock(controller);
}

bool GCControllerConnectionEventHandler::handleEvent(const SDL_Event& event)
{
    if (!_observing)
        return false;
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // For the added event, which is a device index; for the removed event it is an instance
        // id, which is why the map is keyed by instance id.
        SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
        if (controller == nullptr)
            return true;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (!_controllers.emplace(id, controller).second) {
            SDL_GameControllerClose(controller); // announced twice: already open
            return true;
        }
        onControllerConnected(controller);
        return true;
    }
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        auto found = _controllers.find(event.cdevice.which);
        if (found == _controllers.end())
            return true;
        SDL_GameController* controller = found->second;
        _controllers.erase(found);
        // The callback receives the controller before it is closed.
        onControllerDisconnected(controller);
        SDL_GameControllerClose(controller);
        return true;
    }
    // False tells the pump that this event was not taken.
    return false;
}

} // namespace kaze
