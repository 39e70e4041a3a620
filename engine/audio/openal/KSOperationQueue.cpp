/*
 * Runs queued operations one at a time on a worker thread started by the first addOperation. _busy
 * marks an operation taken off the deque but not yet finished, so an empty deque together with
 * !_busy means the queue is idle.
 */
#include "audio/openal/KSOperationQueue.h"

namespace kaze {

KSOperationQueue::~KSOperationQueue()
{
    {
        std::unique_lock<std::mutex> lock(_mutex);
        // Waits for idle before setting _quit, so run exits only with nothing left to do.
        _idle.wait(lock, [this] { return _operations.empty() && !_busy; });
        _quit = true;
    }
    _wake.notify_all();
    if (_thread.joinable())
        _thread.join();
}

void KSOperationQueue::addOperation(std::unique_ptr<KSOperation> operation)
{
    if (!operation)
        return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _operations.push_back(std::move(operation));
        if (!_thread.joinable())
            _thread = std::thread(&KSOperationQueue::run, this);
    }
    _wake.notify_one();
}

void KSOperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(_mutex);
    _idle.wait(lock, [this] { return _operations.empty() && !_busy; });
}

size_t KSOperationQueue::operationCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _operations.size() + (_busy ? 1 : 0);
}

void KSOperationQueue::run()
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _quit || !_operations.empty(); });
        // Waking with an empty deque means _quit was set; otherwise pending work is run first.
        if (_operations.empty())
            return;
        std::unique_ptr<KSOperation> operation = std::move(_operations.front());
        _operations.pop_front();
        _busy = true;
        lock.unlock();
        operation->main();
        // Destroyed before relocking, so an operation's destructor runs on this thread outside the
        // lock.
        operation.reset();
        lock.lock();
        _busy = false;
        if (_operations.empty())
            _idle.notify_all();
    }
}

} // namespace kaze
