// Cost of visiting a scene graph whose transforms all changed since the last visit (the
// "per_node" column is the time of one pass divided by the number of nodes in the tree), of
// moving a node with many children, and of a deep chain of nodes entering a running scene.
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "2d/EventDispatcher.h"
#include "base/internal/EngineContext.h"
#include "base/MatrixStacks.h"
#include "base/Scheduler.h"
#include "support/ScopedEngineContext.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace kaze;

namespace {

// A root with `branches` children of `leaves` children each.
struct Tree
{
    Tree(int branches, int leaves)
    {
        engine.matrixStacks = &stacks;
        root = Node::create();
        root->retain();
        nodes.push_back(root);
        for (int b = 0; b < branches; ++b) {
            Node* branch = Node::create();
            branch->setAnchorPoint(Vec2(0.5f, 0.5f));
            branch->setContentSize(Size(100, 100));
            root->addChildAtZ(branch, b % 3 - 1);
            nodes.push_back(branch);
            for (int l = 0; l < leaves; ++l) {
                Node* leaf = Node::create();
                leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
                leaf->setContentSize(Size(10, 10));
                branch->addChild(leaf);
                nodes.push_back(leaf);
            }
        }
        root->visit(nullptr, Mat4::IDENTITY, 0);
    }

    ~Tree()
    {
        root->release();
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }

    // Moves and turns every node, so each one rebuilds its matrix at the next visit.
    void change(int frame)
    {
        const float offset = static_cast<float>(frame % 2);
        for (Node* node : nodes) {
            node->setPosition(Vec2(offset, 2.0f * offset));
            node->setRotation(offset * 15.0f);
        }
    }

    MatrixStacks stacks;
    ScopedEngineContext engine;
    Node* root = nullptr;
    std::vector<Node*> nodes;
};

void report(benchmark::State& state, size_t nodes)
{
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes));
    state.counters["per_node"] = benchmark::Counter(
        static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 1 + 100 + 100 x 99 = 10,001 nodes. Only the visit is timed; the changes are made between.
void BM_VisitChangedTree(benchmark::State& state)
{
    Tree tree(100, 99);
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tree.change(++frame);
        state.ResumeTiming();
        tree.root->visit(nullptr, Mat4::IDENTITY, 0);
    }
    report(state, tree.nodes.size());
}
BENCHMARK(BM_VisitChangedTree);

// The setters and the visit together, as a frame that animates every node pays them.
void BM_ChangeAndVisitTree(benchmark::State& state)
{
    Tree tree(100, 99);
    int frame = 0;
    for (auto _ : state) {
        tree.change(++frame);
        tree.root->visit(nullptr, Mat4::IDENTITY, 0);
    }
    report(state, tree.nodes.size());
}
BENCHMARK(BM_ChangeAndVisitTree);

// Nothing changed: the visit only walks and checks flags.
void BM_VisitUnchangedTree(benchmark::State& state)
{
    Tree tree(100, 99);
    for (auto _ : state)
        tree.root->visit(nullptr, Mat4::IDENTITY, 0);
    report(state, tree.nodes.size());
}
BENCHMARK(BM_VisitUnchangedTree);

// The services a running scene uses on enter and exit: the scheduler and the event dispatcher.
struct Services
{
    Services()
    {
        dispatcher->setEnabled(true);
        engine.eventDispatcher = dispatcher;
        engine.scheduler = scheduler;
    }

    ~Services()
    {
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        dispatcher->release();
        scheduler->release();
    }

    ScopedEngineContext engine;
    EventDispatcher* dispatcher = new EventDispatcher();
    Scheduler* scheduler = new Scheduler();
};

// Moving a node with many children and no physics body anywhere: the move itself only.
void BM_SetPositionOfAParent(benchmark::State& state)
{
    Node* parent = Node::create();
    parent->retain();
    for (int64_t i = 0; i < state.range(0); ++i)
        parent->addChild(Node::create());
    int frame = 0;
    for (auto _ : state) {
        const float offset = static_cast<float>(++frame % 2);
        parent->setPosition(Vec2(offset, offset));
    }
    parent->release();
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_SetPositionOfAParent)->Arg(1000)->Arg(10000);

// A chain of nodes, each the only child of the one before, entering and leaving a running
// scene. The time is that of one entry (the exit is paused out).
void BM_EnterDeepChain(benchmark::State& state)
{
    Services services;
    Scene* scene = Scene::create();
    scene->retain();
    services.engine.runningScene = scene;
    scene->onEnter();
    Node* top = Node::create();
    top->retain();
    Node* last = top;
    for (int64_t i = 1; i < state.range(0); ++i) {
        Node* node = Node::create();
        last->addChild(node);
        last = node;
    }
    for (auto _ : state) {
        scene->addChild(top);
        state.PauseTiming();
        top->removeFromParentAndCleanup(false);
        state.ResumeTiming();
    }
    top->release();
    scene->onExit();
    scene->release();
}
BENCHMARK(BM_EnterDeepChain)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
