// Cost of one action manager update over many nodes, each running a sequence of a move, a turn
// and a fade (the "per_action" column is the time of one update divided by the number of
// running actions, so it is the cost of stepping one sequence one frame).
#include "2d/ActionInterval.h"
#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "support/ScopedEngineContext.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace kaze;

namespace {

void BM_StepSequences(benchmark::State& state)
{
    const int64_t count = state.range(0);
    ScopedEngineContext engine;
    auto* manager = new ActionManager();
    engine.actionManager = manager;

    std::vector<Node*> nodes;
    nodes.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        Node* node = Node::create();
        node->retain();
        node->onEnter();
        // Long enough that no sequence ends while it is measured; each part takes a third.
        node->runAction(Sequence::create(MoveBy::create(1000.0f, Vec2(100.0f, 50.0f)),
                                         RotateBy::create(1000.0f, 360.0f),
                                         FadeTo::create(1000.0f, 0), nullptr));
        nodes.push_back(node);
    }
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    manager->update(0.0f); // every sequence's first tick

    for (auto _ : state)
        manager->update(1.0f / 60);

    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_action"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    for (Node* node : nodes) {
        node->onExit();
        node->cleanup();
        node->release();
    }
    manager->release();
}

} // namespace

BENCHMARK(BM_StepSequences)->Arg(10000);

BENCHMARK_MAIN();
