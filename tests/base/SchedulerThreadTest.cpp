#include "base/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace kaze;

namespace {

class Clock : public Ref
{
public:
    explicit Clock(std::vector<std::string>* log)
        : _log(log)
    {
    }
    void tick(float) { _log->push_back("timer"); }

private:
    std::vector<std::string>* _log;
};

// Worker threads post while the main thread keeps running frames: every function runs once,
// on the main thread, in the order its thread posted it. The sanitizer builds watch the queue
// for data races and for functions lost or run twice.
TEST(SchedulerPosted, FunctionsFromManyThreadsRunOnceOnTheMainThreadInPostOrder)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    auto* scheduler = new Scheduler();
    const std::thread::id mainThread = std::this_thread::get_id();

    std::vector<std::vector<int>> ran(kThreads); // touched by the main thread only
    int offMainThread = 0;
    std::atomic<int> started{0};

    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            ++started;
            for (int i = 0; i < kPerThread; ++i) {
                scheduler->performFunctionInMainThread([&, t, i] {
                    if (std::this_thread::get_id() != mainThread)
                        ++offMainThread;
                    ran[t].push_back(i);
                    // Posting from a posted function must not deadlock.
                    if (i == kPerThread - 1)
                        scheduler->performFunctionInMainThread([] {});
                });
                if (i % 64 == 0)
                    std::this_thread::yield();
            }
        });
    }

    auto total = [&] {
        size_t sum = 0;
        for (const auto& list : ran)
            sum += list.size();
        return sum;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (total() < size_t(kThreads * kPerThread) && std::chrono::steady_clock::now() < deadline)
        scheduler->update(1.0f / 60);
    for (auto& worker : workers)
        worker.join();
    scheduler->update(1.0f / 60);

    EXPECT_EQ(started.load(), kThreads);
    EXPECT_EQ(offMainThread, 0);
    std::vector<int> inOrder(kPerThread);
    for (int i = 0; i < kPerThread; ++i)
        inOrder[i] = i;
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(ran[t], inOrder) << "thread " << t;
    scheduler->release();
}

TEST(SchedulerPosted, AFunctionPostedBeforeAFrameRunsAfterItsTimers)
{
    std::vector<std::string> log;
    auto* scheduler = new Scheduler();
    auto* clock = new Clock(&log);
    scheduler->scheduleForever(static_cast<ScheduleSelector>(&Clock::tick), clock, 0.0f, false);
    scheduler->update(0.1f); // starts the timer

    std::thread worker([&] { scheduler->performFunctionInMainThread([&] { log.push_back("posted"); }); });
    worker.join();
    EXPECT_TRUE(log.empty()); // nothing runs before the next update
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "posted"}));
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "posted", "timer"}));

    scheduler->release();
    clock->release();
}

} // namespace
