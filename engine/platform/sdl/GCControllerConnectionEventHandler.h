#pragma once

#include <SDL.h>

#include <functional>
#include <map>

namespace kaze {

// Watches game controllers come and go and calls the two callbacks it was given with the
// controller concerned. SDL's controller device events are its notifications: once watching, it
// listens to the event pump for them. A connected controller stays open until it is disconnected or
// the handler is destroyed.
class GCControllerConnectionEventHandler
{
public:
    using ControllerBlock = std::function<void(SDL_GameController* controller)>;

    static GCControllerConnectionEventHandler* getInstance();
    static void destroyInstance();

    // Keeps copies of both callbacks and starts watching.
    void observerConnection(ControllerBlock connection, ControllerBlock disconnection);

    void onControllerConnected(SDL_GameController* controller);
    void onControllerDisconnected(SDL_GameController* controller);

    // SDL's controller added and removed events, while watching; true when one was taken.
    bool handleEvent(const SDL_Event& event);

    ~GCControllerConnectionEventHandler();

private:
    GCControllerConnectionEventHandler() = default;
    GCControllerConnectionEventHandler(const GCControllerConnectionEventHandler&) = delete;
    GCControllerConnectionEventHandler& operator=(const GCControllerConnectionEventHandler&) = delete;

    ControllerBlock _connectionBlock;
    ControllerBlock _disconnectionBlock;
    bool _observing = false;
    int _pumpListener = 0;
    // Controllers opened on connection, by SDL instance id.
    std::map<SDL_JoystickID, SDL_GameController*> _controllers;
};

} // namespace kaze
