/*
 * Drives GCControllerConnectionEventHandler with an SDL virtual controller and checks that the
 * connect and disconnect callbacks receive the same SDL_GameController. Events reach the handler
 * only through pump, which drains SDL's queue into KZEventPump::handleEvent, so each attach or
 * detach must be followed by pumping.
 */
#include "platform/sdl/GCControllerConnectionEventHandler.h"
#include "platform/sdl/KZEventPump.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kaze;

namespace {

// Pumps SDL's queue through the event pump until `done` or a second has passed.
template <typename Done>
void pump(Done done)
{
    // Gives up after a second, so a missing event fails the assertions below instead of hanging.
    const Uint64 until = SDL_GetTicks64() + 1000;
    while (!done() && SDL_GetTicks64() < until) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            KZEventPump::handleEvent(event);
        SDL_Delay(1);
    }
}

} // namespace

TEST(GameControllerObserver, CallsBackWithTheControllerOnConnectAndDisconnect)
{
    // Starts from a fresh singleton so that callbacks left by another test cannot answer.
    GCControllerConnectionEventHandler::destroyInstance();
    auto* handler = GCControllerConnectionEventHandler::getInstance();

    SDL_Event early{};
    early.type = SDL_CONTROLLERDEVICEADDED;
    EXPECT_FALSE(handler->handleEvent(early)) << "nothing is watched before the callbacks are given";

    std::vector<SDL_GameController*> connected, disconnected;
    handler->observerConnection([&](SDL_GameController* c) { connected.push_back(c); },
                                [&](SDL_GameController* c) { disconnected.push_back(c); });

    // Creates a virtual game-controller joystick with six axes, fifteen buttons and no hats; a
    // negative index means SDL could not make it.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    pump([&] { return !connected.empty(); });
    ASSERT_EQ(connected.size(), 1u);
    ASSERT_NE(connected[0], nullptr);
    EXPECT_TRUE(SDL_GameControllerGetAttached(connected[0]));

    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    pump([&] { return !disconnected.empty(); });
    ASSERT_EQ(disconnected.size(), 1u);
    EXPECT_EQ(disconnected[0], connected[0]);

    // Destroying the instance drops its callbacks, so the next instance again ignores events; the
    // final destroy leaves no instance behind.
    GCControllerConnectionEventHandler::destroyInstance();
    EXPECT_FALSE(GCControllerConnectionEventHandler::getInstance()->handleEvent(early));
    GCControllerConnectionEventHandler::destroyInstance();
}
