#include "kaze.h"

#include <cstdio>
#include <thread>

// Demo of the engine core: a scheduler runs a few frames of per-frame callbacks, a timer and a
// function posted from a worker thread; objects made during a frame are drained by the
// autorelease pool at its end.
namespace {

using namespace kaze;

int g_frame = 0;

class Beacon : public Ref
{
public:
    explicit Beacon(const char* name)
        : _name(name)
    {
    }
    void update(float dt) { std::printf("frame %d: %s update (dt %.3f)\n", g_frame, _name, dt); }
    void blink(float elapsed)
    {
        std::printf("frame %d: %s timer fired (elapsed %.3f)\n", g_frame, _name, elapsed);
    }

private:
    const char* _name;
};

struct Token : Ref
{
};

} // namespace

int main()
{
    auto* scheduler = new Scheduler();
    auto* early = new Beacon("early");
    auto* late = new Beacon("late");

    // Registered out of order: the lower priority runs first.
    scheduler->scheduleUpdate(late, 10, false);
    scheduler->scheduleUpdate(early, -10, false);
    // First firing 0.05 s after the first frame, then every 0.1 s: three firings in all.
    scheduler->schedule(static_cast<ScheduleSelector>(&Beacon::blink), late, 0.1f, 2, 0.05f,
                        false);

    std::thread worker([scheduler] {
        scheduler->performFunctionInMainThread([] {
            std::printf("frame %d: function posted from a worker thread ran\n", g_frame);
        });
    });
    worker.join();

    const float step = 1.0f / 20;
    for (g_frame = 1; g_frame <= 6; ++g_frame) {
        for (int i = 0; i < g_frame; ++i)
            (new Token())->autorelease();
        scheduler->update(step);
        AutoreleasePool* pool = AutoreleasePoolStack::getInstance()->getCurrentPool();
        std::printf("frame %d: %zu objects drained\n", g_frame, pool->size());
        pool->clear();
    }

    scheduler->release();
    early->release();
    late->release();
    AutoreleasePoolStack::destroyInstance();
    return 0;
}
