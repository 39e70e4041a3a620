// Cost of visiting a scene graph whose transforms all changed since the last visit. The
// "per_node" column is the time of one pass divided by the number of nodes in the tree.
#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/EngineContext.h"
#include "base/MatrixStacks.h"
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

} // namespace

BENCHMARK_MAIN();
