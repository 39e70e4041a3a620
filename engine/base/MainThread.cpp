#include "base/MainThread.h"

#include <thread>

namespace kaze {

namespace {

// Set while the program's static objects are made, which happens on the thread the process
// started on, before main runs.
const std::thread::id g_processThread = std::this_thread::get_id();

} // namespace

bool isMainThread()
{
    return std::this_thread::get_id() == g_processThread;
}

} // namespace kaze
