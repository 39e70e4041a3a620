#include "renderer/CustomCommand.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using kaze::CustomCommand;
using kaze::RenderCommand;
using kaze::RenderQueue;

namespace {

// The global orders of a queue's commands in the order the renderer walks them.
std::vector<float> walk(const RenderQueue& queue)
{
    std::vector<float> orders;
    for (ssize_t i = 0; i < queue.size(); ++i)
        orders.push_back(queue[i]->getGlobalOrder());
    return orders;
}

} // namespace

TEST(RenderQueue, WalksNegativeThenZeroThenPositiveOrdersAfterSorting)
{
    struct Case
    {
        const char* name;
        std::vector<float> queued;
        std::vector<float> walked;
    } cases[] = {
        {"one of each, queued backwards", {1, 0, -1}, {-1, 0, 1}},
        {"negatives and positives sorted", {3, -2, 0, -5, 1, 2}, {-5, -2, 0, 1, 2, 3}},
        {"zero only", {0, 0, 0}, {0, 0, 0}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CustomCommand> commands(c.queued.size());
        RenderQueue queue;
        for (size_t i = 0; i < c.queued.size(); ++i) {
            commands[i].init(c.queued[i]);
            queue.push_back(&commands[i]);
        }
        queue.sort();
        EXPECT_EQ(walk(queue), c.walked);
        EXPECT_EQ(queue[queue.size()], nullptr);
        EXPECT_EQ(queue[-1], nullptr);
    }
}

TEST(RenderQueue, CommandsOfOneOrderKeepTheirQueueingOrder)
{
    // Many equal keys: an unstable sort reorders them, and the drawing would flicker between
    // frames. The zero list is never sorted at all.
    for (float order : {-3.0f, 0.0f, 4.0f}) {
        SCOPED_TRACE(order);
        std::vector<CustomCommand> commands(100);
        CustomCommand first;
        first.init(order - 1.0f);
        RenderQueue queue;
        for (auto& command : commands) {
            command.init(order);
            queue.push_back(&command);
        }
        queue.push_back(&first);
        queue.sort();

        ASSERT_EQ(queue.size(), 101);
        EXPECT_EQ(queue[0], &first);
        for (size_t i = 0; i < commands.size(); ++i)
            EXPECT_EQ(queue[static_cast<ssize_t>(i) + 1], &commands[i]) << "command " << i;
    }
}

TEST(RenderQueue, NotANumberOrderGoesWithTheZeroOrders)
{
    CustomCommand zero, nan, positive;
    zero.init(0.0f);
    nan.init(std::numeric_limits<float>::quiet_NaN());
    positive.init(1.0f);
    RenderQueue queue;
    queue.push_back(&positive);
    queue.push_back(&zero);
    queue.push_back(&nan);
    queue.sort();
    EXPECT_EQ(queue[0], &zero);
    EXPECT_EQ(queue[1], &nan);
    EXPECT_EQ(queue[2], &positive);

    queue.clear();
    EXPECT_EQ(queue.size(), 0);
}

TEST(RendererWithoutGLView, RenderDrawsNothingAndDropsTheQueuedCommands)
{
    kaze::Renderer renderer;
    int calls = 0;
    CustomCommand command;
    command.init(0.0f);
    command.func = [&] { ++calls; };

    renderer.addCommand(&command);
    renderer.render();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(renderer.isRendering());

    // Nothing queued before the view existed survives into a later frame.
    renderer.render();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(renderer.getDrawnBatches(), 0);
}

// Layouts take a group id each: taking one must not cost more with more ids out. With 2^17 ids
// out, each given back and taken again in turn 2^23 times, a manager that looked through the ids
// out for a free one would make 2^39 steps (far past the tests' time limit); each take finds the
// one given back at once.
TEST(RendererWithoutGLView, ManyGroupIdsAreTakenAndGivenBackAtOnce)
{
    kaze::Renderer renderer;
    auto* manager = renderer.getGroupCommandManager();
    constexpr int kOut = 1 << 17;
    std::vector<int> ids;
    for (int i = 0; i < kOut; ++i)
        ids.push_back(manager->getGroupID());
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), static_cast<size_t>(kOut));
    for (int round = 0; round < (1 << 23); ++round) {
        const int id = ids[static_cast<size_t>(round) % kOut];
        manager->releaseGroupID(id);
        ASSERT_EQ(manager->getGroupID(), id);
    }
    // No queue was made for them.
    EXPECT_EQ(renderer.createRenderQueue(), kOut + 1);

    // A release of an id not out, or of one given back already, hands nothing out twice.
    manager->releaseGroupID(ids[0]);
    manager->releaseGroupID(ids[0]);
    manager->releaseGroupID(-1);
    EXPECT_EQ(manager->getGroupID(), ids[0]);
    EXPECT_EQ(manager->getGroupID(), kOut + 2);
}

TEST(RendererWithoutGLView, GroupIdsAreReusedOnceReleased)
{
    kaze::Renderer renderer;
    auto* manager = renderer.getGroupCommandManager();
    const int first = manager->getGroupID();
    const int second = manager->getGroupID();
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_NE(first, second);

    manager->releaseGroupID(first);
    EXPECT_EQ(manager->getGroupID(), first);
    // Every queue taken again: a new one is made.
    const int third = manager->getGroupID();
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(renderer.createRenderQueue(), third + 1);
}
