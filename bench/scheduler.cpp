// Cost of one Scheduler::update with many per-frame callbacks or timers. The "per_callback"
// column is the time of one update divided by the number of callbacks it made.
#include "base/Scheduler.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace kaze;

namespace {

constexpr float kStep = 1.0f / 60;

class Target : public Ref
{
public:
    void tick(float elapsed) { benchmark::DoNotOptimize(_total += elapsed); }
    void update(float dt) { benchmark::DoNotOptimize(_total += dt); }

private:
    float _total = 0.0f;
};

// Registers state.range(0) targets, runs one update to start every timer, then times updates.
template <class Register>
void timeUpdates(benchmark::State& state, Register registerTarget)
{
    const int count = static_cast<int>(state.range(0));
    auto* scheduler = new Scheduler();
    std::vector<Target*> targets;
    for (int i = 0; i < count; ++i) {
        targets.push_back(new Target());
        registerTarget(scheduler, targets.back(), i);
    }
    scheduler->update(kStep);
    for (auto _ : state)
        scheduler->update(kStep);

    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_callback"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    scheduler->release();
    for (Target* target : targets)
        target->release();
}

// Per-frame callbacks spread over the three priority lists.
void BM_UpdatePerFrameCallbacks(benchmark::State& state)
{
    timeUpdates(state, [](Scheduler* scheduler, Target* target, int i) {
        scheduler->scheduleUpdate(target, i % 3 - 1, false);
    });
}
BENCHMARK(BM_UpdatePerFrameCallbacks)->Arg(10000);

// One timer per target, firing on every update.
void BM_UpdateTimers(benchmark::State& state)
{
    timeUpdates(state, [](Scheduler* scheduler, Target* target, int) {
        scheduler->scheduleForever(static_cast<ScheduleSelector>(&Target::tick), target, 0.0f,
                                   false);
    });
}
BENCHMARK(BM_UpdateTimers)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
