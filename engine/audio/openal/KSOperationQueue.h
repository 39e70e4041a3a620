#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace kaze {

// A unit of background work.
class KSOperation
{
public:
    virtual ~KSOperation() = default;
    virtual void main() = 0;
};

// Runs its operations one after another, first added first, on a thread of its own that starts
// with the first operation. Each operation is destroyed on that thread once its main() returned.
// Destroying the queue waits for every queued operation and joins the thread.
class KSOperationQueue
{
public:
    KSOperationQueue() = default;
    ~KSOperationQueue();
    KSOperationQueue(const KSOperationQueue&) = delete;
    KSOperationQueue& operator=(const KSOperationQueue&) = delete;

    void addOperation(std::unique_ptr<KSOperation> operation);
    void waitUntilAllOperationsAreFinished();
    // Operations queued or running.
    size_t operationCount() const;

private:
    void run();

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::unique_ptr<KSOperation>> _operations;
    bool _busy = false;
    bool _quit = false;
    std::thread _thread;
};

} // namespace kaze
