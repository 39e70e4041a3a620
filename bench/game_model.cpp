// The game model's costs: the time-away simulation of two weeks with every floor full, and one
// full save (153 keys in one atomic write of the settings store), with the bytes it writes.
#include "model/GameStatus.h"

#include "platform/UserDefault.h"
#include "platform/UserDefaultsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr std::time_t kSaved = 1700000000;
constexpr long kTwoWeeks = 14 * 86400;

// Every floor with 200 workers, all at work, saved at kSaved; with boostSeconds left of boost
// mode, which holds everyone at work for the whole absence (the longest simulation).
void storeFullFloors(double boostSeconds = 0)
{
    kaze::UserDefault* defaults = kaze::UserDefault::getInstance();
    for (int i = 0; i < GameStatus::kFloorCount; ++i)
        defaults->setIntegerForKey(("facilityLevel" + std::to_string(i)).c_str(), 200);
    defaults->setIntegerForKey("saveTime", static_cast<int>(kSaved));
    defaults->setDoubleForKey("boostCount", boostSeconds);
}

void TwoWeeksAwayAllFloorsFull(benchmark::State& state)
{
    storeFullFloors(static_cast<double>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<GameStatus>();
        game->load();
        state.ResumeTiming();
        game->applyOfflineProgress(kSaved + kTwoWeeks);
        benchmark::DoNotOptimize(game->getGamePoint());
    }
}
BENCHMARK(TwoWeeksAwayAllFloorsFull)->ArgName("boost")->Arg(0)->Arg(60)->Unit(benchmark::kMillisecond);

void FullSave(benchmark::State& state)
{
    storeFullFloors();
    GameStatus game;
    game.load();
    std::time_t now = kSaved;
    for (auto _ : state)
        game.save(++now);
    const std::string path = kaze::UserDefaultsStore::standard()->getPath();
    state.counters["bytes_written"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(FullSave)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Saves go to a scratch folder, never to the player's own store.
    char scratch[] = "/tmp/kaze-bench-XXXXXX";
    if (mkdtemp(scratch) == nullptr)
        return 1;
    setenv("XDG_DATA_HOME", scratch, 1);
    setenv("XDG_CACHE_HOME", scratch, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return 0;
}
