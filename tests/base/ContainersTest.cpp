#include "base/AutoreleasePool.h"
#include "base/Map.h"
#include "base/PlainArray.h"
#include "base/Ref.h"
#include "base/RefArray.h"
#include "base/Vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace kaze;

namespace {

// Writes its tag to a shared log when destroyed, so a test sees exactly which objects a
// container let go of, and in which order.
class Item : public Ref
{
public:
    Item(std::vector<int>* log, int tag)
        : _log(log)
        , _tag(tag)
    {
    }
    ~Item() override { _log->push_back(_tag); }
    int tag() const { return _tag; }

private:
    std::vector<int>* _log;
    int _tag;
};

// Three items held by the fixture (count 1 each) and released at the end unless a test
// hands its reference away.
class Containers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int tag = 1; tag <= 3; ++tag)
            items.push_back(new Item(&destroyed, tag));
    }
    void TearDown() override
    {
        for (Item* item : items) {
            if (item)
                item->release();
        }
    }
    // Gives up the fixture's own reference, leaving the container the only owner.
    Item* handOver(int index)
    {
        Item* item = items[index];
        items[index] = nullptr;
        item->release();
        return item;
    }
    std::vector<uint32_t> counts() const
    {
        std::vector<uint32_t> result;
        for (Item* item : items)
            result.push_back(item ? item->getReferenceCount() : 0u);
        return result;
    }

    std::vector<int> destroyed;
    std::vector<Item*> items;
};

using Counts = std::vector<uint32_t>;

} // namespace

TEST_F(Containers, VectorKeepsAnAutoreleasedObjectAliveUntilItIsCleared)
{
    auto* item = new Item(&destroyed, 9);
    item->autorelease();
    {
        Vector<Item*> vector;
        vector.pushBack(item);
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        EXPECT_TRUE(destroyed.empty());
        EXPECT_EQ(item->getReferenceCount(), 1u);
        vector.clear();
        EXPECT_EQ(destroyed, std::vector<int>{9});
        EXPECT_TRUE(vector.empty());
    }
}

TEST_F(Containers, VectorReleasesFromFirstToLastWhenDestroyed)
{
    {
        Vector<Item*> vector(15);
        EXPECT_GE(vector.capacity(), 15);
        vector.pushBack(items[2]);
        vector.pushBack(items[0]);
        vector.pushBack(items[1]);
        handOver(0);
        handOver(1);
        handOver(2);
    }
    EXPECT_EQ(destroyed, (std::vector<int>{3, 1, 2}));
}

TEST_F(Containers, VectorCopiesRetainEveryElementAgain)
{
    Vector<Item*> a;
    a.pushBack(items[0]);
    a.pushBack(items[1]);
    a.pushBack(items[0]);
    {
        Vector<Item*> copy(a);
        EXPECT_EQ(counts(), (Counts{5, 3, 1}));
        EXPECT_TRUE(copy.equals(a));
    }
    EXPECT_EQ(counts(), (Counts{3, 2, 1}));

    Vector<Item*>& self = a;
    a = self;
    EXPECT_EQ(counts(), (Counts{3, 2, 1}));
    EXPECT_EQ(a.size(), 3);

    // Moving hands the references over without touching a count.
    Vector<Item*> moved(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(counts(), (Counts{3, 2, 1}));
    a = std::move(moved);
    EXPECT_EQ(a.size(), 3);
    EXPECT_EQ(counts(), (Counts{3, 2, 1}));
}

TEST_F(Containers, VectorCopyAssignmentReleasesOldElementsAndRetainsNewOnes)
{
    Vector<Item*> a;
    Vector<Item*> b;
    a.pushBack(items[0]); // only in a
    a.pushBack(items[1]); // in both
    b.pushBack(items[1]);
    b.pushBack(items[2]); // only in b
    handOver(0);
    EXPECT_EQ(counts(), (Counts{0, 3, 2}));

    a = b;
    EXPECT_EQ(destroyed, std::vector<int>{1});
    EXPECT_EQ(counts(), (Counts{0, 3, 3}));
    EXPECT_EQ(a.at(0), items[1]);
    EXPECT_EQ(a.at(1), items[2]);
}

// Every way out of a vector releases exactly the objects that left and no others; reading
// leaves the counts alone.
TEST_F(Containers, VectorOperationsReleaseExactlyWhatLeaves)
{
    struct Case
    {
        const char* name;
        std::function<void(Vector<Item*>&, std::vector<Item*>&)> change;
        std::vector<int> order; // tags left, in order
        Counts counts;          // of items 1, 2, 3 afterwards
    };
    // The vector starts as [1, 2, 1, 3].
    const std::vector<Case> cases = {
        {"popBack", [](auto& v, auto&) { v.popBack(); }, {1, 2, 1}, {3, 2, 1}},
        {"erase index", [](auto& v, auto&) { v.erase(1); }, {1, 1, 3}, {3, 1, 2}},
        {"erase iterator", [](auto& v, auto&) { v.erase(v.begin()); }, {2, 1, 3}, {2, 2, 2}},
        {"erase range", [](auto& v, auto&) { v.erase(v.begin() + 1, v.begin() + 3); }, {1, 3}, {2, 1, 2}},
        {"eraseObject first", [](auto& v, auto& it) { v.eraseObject(it[0]); }, {2, 1, 3}, {2, 2, 2}},
        {"eraseObject all", [](auto& v, auto& it) { v.eraseObject(it[0], true); }, {2, 3}, {1, 2, 2}},
        {"eraseObject absent", [](auto& v, auto& it) { v.popBack(); v.eraseObject(it[2]); }, {1, 2, 1}, {3, 2, 1}},
        {"insert", [](auto& v, auto& it) { v.insert(4, it[1]); v.insert(0, it[2]); }, {3, 1, 2, 1, 3, 2}, {3, 3, 3}},
        {"replace", [](auto& v, auto& it) { v.replace(0, it[2]); }, {3, 2, 1, 3}, {2, 2, 3}},
        {"replace with itself", [](auto& v, auto& it) { v.replace(1, it[1]); }, {1, 2, 1, 3}, {3, 2, 2}},
        {"pushBack vector", [](auto& v, auto&) { v.pushBack(v); }, {1, 2, 1, 3, 1, 2, 1, 3}, {5, 3, 3}},
        {"swap and reverse", [](auto& v, auto& it) { v.swap(it[1], it[2]); v.swap(0, 1); v.reverse(); }, {2, 1, 1, 3}, {3, 2, 2}},
        {"reads", [](auto& v, auto& it) { (void)v.at(0); (void)v.front(); (void)v.back(); (void)v.find(it[1]); (void)v.getIndex(it[2]); }, {1, 2, 1, 3}, {3, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector<Item*> vector;
        for (int index : {0, 1, 0, 2})
            vector.pushBack(items[index]);
        c.change(vector, items);
        std::vector<int> order;
        for (Item* item : vector)
            order.push_back(item->tag());
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(counts(), c.counts);
    }
    EXPECT_TRUE(destroyed.empty());
}

TEST_F(Containers, VectorReplaceKeepsAnObjectItAloneHolds)
{
    Vector<Item*> vector;
    vector.pushBack(items[0]);
    Item* only = handOver(0);
    vector.replace(0, only);
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(only->getReferenceCount(), 1u);
    vector.replace(0, items[1]);
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST_F(Containers, VectorSearches)
{
    Vector<Item*> vector;
    vector.pushBack(items[1]);
    vector.pushBack(items[0]);
    vector.pushBack(items[1]);
    EXPECT_EQ(vector.getIndex(items[1]), 0);
    EXPECT_EQ(vector.getIndex(items[0]), 1);
    EXPECT_EQ(vector.getIndex(items[2]), -1);
    EXPECT_TRUE(vector.contains(items[0]));
    EXPECT_FALSE(vector.contains(items[2]));
    EXPECT_EQ(vector.find(items[2]), vector.end());
    EXPECT_EQ(vector.front(), items[1]);
    EXPECT_EQ(vector.back(), items[1]);
}

TEST_F(Containers, MapInsertUnderAnExistingKeyReleasesTheOldObjectAndRetainsTheNew)
{
    Map<std::string, Item*> map;
    map.insert("a", items[0]);
    map.insert("b", items[1]);
    EXPECT_EQ(counts(), (Counts{2, 2, 1}));
    map.insert("a", items[2]);
    EXPECT_EQ(counts(), (Counts{1, 2, 2}));
    EXPECT_EQ(map.at("a"), items[2]);
    EXPECT_EQ(map.size(), 2);
}

TEST_F(Containers, MapInsertOfTheObjectAKeyAlreadyHoldsKeepsItAlive)
{
    Map<int, Item*> map;
    map.insert(7, items[0]);
    Item* only = handOver(0);
    map.insert(7, only);
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(only->getReferenceCount(), 1u);
    EXPECT_EQ(map.at(7), only);
    EXPECT_EQ(map.erase(7), 1u);
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

TEST_F(Containers, MapEraseLookupAndLifetime)
{
    {
        Map<std::string, Item*> map(4);
        map.insert("one", items[0]);
        map.insert("two", items[1]);
        map.insert("also one", items[0]);

        // Lookups neither retain nor add entries.
        EXPECT_EQ(map.at("two"), items[1]);
        EXPECT_EQ(map.at("missing"), nullptr);
        EXPECT_EQ(map.find("missing"), map.end());
        EXPECT_EQ(map.size(), 3);
        EXPECT_EQ(counts(), (Counts{3, 2, 1}));
        auto keys = map.keys(items[0]);
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::string>{"also one", "one"}));
        EXPECT_EQ(map.keys().size(), 3u);

        EXPECT_EQ(map.erase("missing"), 0u);
        EXPECT_EQ(map.erase("one"), 1u);
        EXPECT_EQ(map.erase("one"), 0u);
        EXPECT_EQ(counts(), (Counts{2, 2, 1}));

        Map<std::string, Item*> copy(map);
        EXPECT_EQ(counts(), (Counts{3, 3, 1}));
        copy.erase(std::vector<std::string>{"two", "also one"});
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(counts(), (Counts{2, 2, 1}));

        handOver(1);
    }
    // The map's destruction released what it held.
    EXPECT_EQ(destroyed, std::vector<int>{2});
    EXPECT_EQ(counts(), (Counts{1, 0, 1}));
}

TEST_F(Containers, RefArrayStartsWithSevenZeroedSlotsAndDoublesWhenTheEighthArrives)
{
    RefArray* array = refArrayNew(0);
    EXPECT_EQ(array->capacity, 7);
    EXPECT_EQ(array->count, 0);
    for (int64_t i = 0; i < array->capacity; ++i)
        EXPECT_EQ(array->items[i], nullptr);

    for (int i = 0; i < 7; ++i) {
        refArrayEnsureExtraCapacity(array, 1);
        refArrayAppendObject(array, items[i % 3]);
    }
    EXPECT_EQ(array->capacity, 7);
    refArrayEnsureExtraCapacity(array, 1);
    EXPECT_EQ(array->capacity, 14);
    for (int64_t i = 7; i < 14; ++i)
        EXPECT_EQ(array->items[i], nullptr);
    refArrayAppendObject(array, items[2]);
    EXPECT_EQ(array->count, 8);

    refArrayEnsureExtraCapacity(array, 30);
    EXPECT_EQ(array->capacity, 56);
    refArrayDoubleCapacity(array);
    EXPECT_EQ(array->capacity, 112);
    EXPECT_EQ(counts(), (Counts{4, 3, 4}));

    refArrayFree(array);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(counts(), (Counts{1, 1, 1}));
    refArrayFree(array); // null is ignored
}

TEST_F(Containers, RefArrayAppendToAFullArrayGrowsItInsteadOfWritingPastTheEnd)
{
    RefArray* array = refArrayNew(1);
    refArrayAppendObject(array, items[0]);
    refArrayAppendObject(array, items[1]);
    refArrayAppendObject(array, items[2]);
    EXPECT_EQ(array->count, 3);
    EXPECT_EQ(array->capacity, 4);
    EXPECT_EQ(array->items[2], items[2]);
    refArrayFree(array);
}

TEST_F(Containers, RefArrayReleasesFromLastToFirst)
{
    RefArray* array = refArrayNew(4);
    for (int i = 0; i < 3; ++i)
        refArrayAppendObject(array, items[i]);
    for (int i = 0; i < 3; ++i)
        handOver(i);
    refArrayRemoveAllObjects(array);
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(destroyed, (std::vector<int>{3, 2, 1}));
    refArrayFree(array);
}

TEST_F(Containers, RefArrayRemoveAtIndexAndSearch)
{
    struct Case
    {
        int64_t index;
        bool release;
        std::vector<int> left;
        Counts counts;
    };
    const std::vector<Case> cases = {
        {0, true, {2, 3, 1}, {2, 2, 2}},
        {1, true, {1, 3, 1}, {3, 1, 2}},
        {3, true, {1, 2, 3}, {2, 2, 2}}, // the last item: nothing moves
        {1, false, {1, 3, 1}, {3, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " release " << c.release);
        RefArray* array = refArrayNew(0);
        for (int index : {0, 1, 2, 0})
            refArrayAppendObject(array, items[index]);
        refArrayRemoveObjectAtIndex(array, c.index, c.release);
        std::vector<int> left;
        for (int64_t i = 0; i < array->count; ++i)
            left.push_back(static_cast<Item*>(array->items[i])->tag());
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(counts(), c.counts);
        if (!c.release)
            items[1]->release(); // the caller took over that reference
        refArrayFree(array);
    }

    RefArray* array = refArrayNew(0);
    refArrayAppendObject(array, items[1]);
    refArrayAppendObject(array, items[0]);
    refArrayAppendObject(array, items[1]);
    EXPECT_EQ(refArrayGetIndexOfObject(array, items[1]), 0);
    EXPECT_EQ(refArrayGetIndexOfObject(array, items[0]), 1);
    EXPECT_EQ(refArrayGetIndexOfObject(array, items[2]), -1);
    EXPECT_TRUE(refArrayContainsObject(array, items[0]));
    EXPECT_FALSE(refArrayContainsObject(array, items[2]));

    // A null item is tolerated by the removal.
    Ref* taken = array->items[0];
    array->items[0] = nullptr;
    refArrayRemoveObjectAtIndex(array, 0, true);
    taken->release();
    EXPECT_EQ(array->count, 2);
    refArrayFree(array);
    EXPECT_EQ(counts(), (Counts{1, 1, 1}));
    EXPECT_TRUE(destroyed.empty());
}

TEST(PlainArray, GrowsBeforeItFillsAndShiftsOnInsertAndRemove)
{
    PlainArray* array = plainArrayNew(0);
    EXPECT_EQ(array->capacity, 7);
    for (uintptr_t value = 1; value <= 6; ++value)
        plainArrayInsertValueAtIndex(array, value * 10, array->count);
    EXPECT_EQ(array->capacity, 7);
    plainArrayInsertValueAtIndex(array, 70, 6);
    EXPECT_EQ(array->capacity, 14);
    EXPECT_EQ(array->count, 7);

    plainArrayInsertValueAtIndex(array, 5, 0);
    plainArrayInsertValueAtIndex(array, 35, 4);
    auto values = [&] { return std::vector<uintptr_t>(array->items, array->items + array->count); };
    EXPECT_EQ(values(), (std::vector<uintptr_t>{5, 10, 20, 30, 35, 40, 50, 60, 70}));

    plainArrayRemoveValueAtIndex(array, 0);
    plainArrayRemoveValueAtIndex(array, 3);
    plainArrayRemoveValueAtIndex(array, array->count - 1);
    EXPECT_EQ(values(), (std::vector<uintptr_t>{10, 20, 30, 40, 50, 60}));
    plainArrayFree(array);
    plainArrayFree(nullptr);

    // A one-slot array grows as soon as its first value arrives.
    PlainArray* small = plainArrayNew(1);
    plainArrayInsertValueAtIndex(small, 1, 0);
    EXPECT_EQ(small->capacity, 2);
    EXPECT_EQ(small->items[0], 1u);
    plainArrayFree(small);
}
