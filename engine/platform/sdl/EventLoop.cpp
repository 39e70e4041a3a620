/*
 * Forwards the platform event loop's calls: running and stepping frames go to the current run
 * loop, while background state, quitting and termination go to the event pump.
 */
#include "platform/EventLoop.h"

#include "platform/sdl/KZEventPump.h"
#include "platform/sdl/KZRunLoop.h"

namespace kaze {
namespace EventLoop {

void run()
{
    KZRunLoop::currentRunLoop()->run();
}

void stepFrames(int frames)
{
    KZRunLoop::currentRunLoop()->stepFrames(frames);
}

void enterBackground()
{
    KZEventPump::enterBackground();
}

void enterForeground()
{
    KZEventPump::enterForeground();
}

bool isInBackground()
{
    return KZEventPump::isInBackground();
}

void quit()
{
    KZEventPump::close();
}

void terminate()
{
    KZEventPump::terminate();
}

} // namespace EventLoop
} // namespace kaze
