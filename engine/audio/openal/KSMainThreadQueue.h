#pragma once

#include <functional>

namespace kaze {

class Scheduler;

// Hands work from the audio system's threads to the main thread: through the scheduler's
// posted functions once the Director runs one, else through a queue of its own that drain()
// empties (the main loop without a Director, and tests).
class KSMainThreadQueue
{
public:
    // Main thread: the scheduler that runs posted work now, or null for this queue. Threads
    // take it from the main thread when their work starts, so they never read the engine's
    // service slots themselves.
    static Scheduler* mainThreadScheduler();
    // Any thread: runs the function on the main thread at the scheduler's next update, or at
    // the next drain() when `scheduler` is null.
    static void post(Scheduler* scheduler, std::function<void()> function);
    // Main thread: runs the functions posted to this queue so far, first posted first, outside
    // the queue's lock (a function may post again; that one runs at the next drain). Returns
    // how many ran.
    static size_t drain();
};

} // namespace kaze
