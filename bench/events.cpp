// Cost of delivering one touch event to many scene-graph listeners. The "per_listener" column
// is the time of one dispatch divided by the number of listeners it called.
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/internal/EngineContext.h"
#include "2d/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "support/ScopedEngineContext.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace kaze;

namespace {

// A running scene whose children each carry one one-by-one listener that hears the touch and
// lets it pass on, so every listener is called.
struct TouchScene
{
    explicit TouchScene(int listeners)
    {
        dispatcher = new EventDispatcher();
        dispatcher->setEnabled(true);
        engine.eventDispatcher = dispatcher;
        scene = Scene::create();
        scene->retain();
        engine.runningScene = scene;
        for (int i = 0; i < listeners; ++i) {
            Node* node = Node::create();
            scene->addChildAtZ(node, i % 7);
            auto* listener = EventListenerTouchOneByOne::create();
            listener->onTouchBegan = [this](Touch*, Event*) {
                ++calls;
                return false;
            };
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        }
        scene->onEnter();
        scene->sortAllChildren();
        touch = new Touch();
        touch->setTouchInfo(0, 10, 10);
        event.setEventCode(EventTouch::EventCode::BEGAN);
        event.setTouches({touch});
        dispatcher->dispatchEvent(&event); // sorts once
    }

    ~TouchScene()
    {
        scene->onExit();
        scene->release();
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        dispatcher->release();
        touch->release();
    }

    ScopedEngineContext engine;
    EventDispatcher* dispatcher = nullptr;
    Scene* scene = nullptr;
    Touch* touch = nullptr;
    EventTouch event;
    long calls = 0;
};

void report(benchmark::State& state, int listeners)
{
    state.SetItemsProcessed(state.iterations() * listeners);
    state.counters["per_listener"] = benchmark::Counter(
        listeners, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The order is known: each dispatch only walks and calls.
void BM_DispatchTouchToSceneGraphListeners(benchmark::State& state)
{
    const int listeners = static_cast<int>(state.range(0));
    TouchScene fixture(listeners);
    for (auto _ : state)
        fixture.dispatcher->dispatchEvent(&fixture.event);
    benchmark::DoNotOptimize(fixture.calls);
    report(state, listeners);
}
BENCHMARK(BM_DispatchTouchToSceneGraphListeners)->Arg(1000);

// A node changes its z before every dispatch, so the scene graph is numbered and the
// listeners sorted again each time.
void BM_DispatchTouchAfterReorder(benchmark::State& state)
{
    const int listeners = static_cast<int>(state.range(0));
    TouchScene fixture(listeners);
    Node* moving = fixture.scene->getChildren().at(0);
    int z = 0;
    for (auto _ : state) {
        moving->setLocalZOrder(++z % 7);
        fixture.dispatcher->dispatchEvent(&fixture.event);
    }
    benchmark::DoNotOptimize(fixture.calls);
    report(state, listeners);
}
BENCHMARK(BM_DispatchTouchAfterReorder)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
