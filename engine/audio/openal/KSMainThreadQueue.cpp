/*
 * Delivers functions from any thread to the main thread. It goes through the Director's scheduler
 * when one exists, and otherwise through a process-wide list guarded by g_mutex that drain
 * empties.
 */
#include "audio/openal/KSMainThreadQueue.h"

#include "base/Scheduler.h"
#include "platform/internal/PlatformDirector.h"

#include <mutex>
#include <vector>

namespace kaze {

namespace {
std::mutex g_mutex;
std::vector<std::function<void()>>& pending()
{
    static auto* functions = new std::vector<std::function<void()>>();
    return *functions;
}
} // namespace

Scheduler* KSMainThreadQueue::mainThreadScheduler()
{
    PlatformDirector* director = PlatformDirector::current();
    return director ? director->getScheduler() : nullptr;
}

void KSMainThreadQueue::post(Scheduler* scheduler, std::function<void()> function)
{
    if (scheduler) {
        scheduler->performFunctionInMainThread(function);
        return;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    pending().push_back(std::move(function));
}

size_t KSMainThreadQueue::drain()
{
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Swapping leaves the list empty under the lock, so functions posted while these run wait
        // for the next drain.
        functions.swap(pending());
    }
    for (auto& function : functions)
        function();
    return functions.size();
}

} // namespace kaze
