#pragma once

#include <functional>

namespace kaze {

// Hands work from the audio system's threads to the main thread, where the main loop runs it
// once a frame.
class KSMainThreadQueue
{
public:
    // May be called from any thread.
    static void post(std::function<void()> function);
    // Main thread: runs the functions posted so far, first posted first, outside the queue's
    // lock (a function may post again; that one runs at the next drain). Returns how many ran.
    static size_t drain();
};

} // namespace kaze
