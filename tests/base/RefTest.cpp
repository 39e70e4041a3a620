/*
 * Tests Ref reference counting and ids, the autorelease pool and its stack, and the
 * ScriptEngineManager hooks that Ref and node events go through. RefProbe writes its tag into a
 * shared log when destroyed, so tests see the order and moment of each deletion; ChainProbe
 * autoreleases a new probe from its own destructor. The pool tests share the process-wide current
 * pool and clear it or destroy the stack before they end. RecordingEngine is installed as the
 * script engine to record removed objects and answer events, and the manager tests destroy the
 * manager so later tests run without an engine.
 */
#include "base/AutoreleasePool.h"
#include "base/Ref.h"
#include "base/ScriptSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace kaze;

namespace {

// Records its own destruction so tests can see exactly when the last reference went.
class RefProbe : public Ref
{
public:
    // The log is borrowed and must outlive the probe, since the destructor writes to it.
    explicit RefProbe(std::vector<int>* log, int tag)
        : _log(log)
        , _tag(tag)
    {
    }
    ~RefProbe() override { _log->push_back(_tag); }

private:
    std::vector<int>* _log;
    int _tag;
};

// Autoreleases another probe from its destructor, as a node that hands out a child would.
class ChainProbe : public Ref
{
public:
    ChainProbe(std::vector<int>* log)
        : _log(log)
    {
    }
    // Runs while the pool is being cleared, so the new probe is autoreleased into the very pool
    // that is releasing this one.
    ~ChainProbe() override { (new RefProbe(_log, 99))->autorelease(); }

private:
    std::vector<int>* _log;
};

AutoreleasePool* pool()
{
    // Top of the pool stack; it changes while a nested AutoreleasePool is alive.
    return AutoreleasePoolStack::getInstance()->getCurrentPool();
}

} // namespace

// A new Ref starts at 1. Deletion happens on the release that reaches zero: nothing is logged
// after the first release, and tag 1 appears after the second.
TEST(Ref, CountsRetainsAndReleasesAndDeletesAtZero)
{
    std::vector<int> log;
    auto* probe = new RefProbe(&log, 1);
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    probe->retain();
    EXPECT_EQ(probe->getReferenceCount(), 2u);
    probe->release();
    EXPECT_TRUE(log.empty());
    probe->release();
    EXPECT_EQ(log, std::vector<int>{1});
}

TEST(Ref, IdsRiseByOnePerObject)
{
    std::vector<int> log;
    auto* a = new RefProbe(&log, 1);
    auto* b = new RefProbe(&log, 2);
    // Ids come from a rising counter: a second object made right after the first gets the next id,
    // and ids are never 0.
    EXPECT_EQ(b->getId(), a->getId() + 1);
    EXPECT_GT(a->getId(), 0u);
    a->release();
    b->release();
}

TEST(AutoreleasePool, FirstPoolIsNamedAndCurrent)
{
    EXPECT_EQ(pool()->getName(), "kaze autorelease pool");
    EXPECT_GE(AutoreleasePoolStack::getInstance()->poolCount(), 1u);
}

TEST(AutoreleasePool, ClearDestroysUnretainedObjectsInOrderAndKeepsRetainedOnes)
{
    std::vector<int> log;
    auto* kept = new RefProbe(&log, 1);
    // Autoreleased and then retained, so the count is 2. The clear below releases it once, down to
    // 1, and it survives.
    kept->autorelease();
    kept->retain();
    (new RefProbe(&log, 2))->autorelease();
    (new RefProbe(&log, 3))->autorelease();

    pool()->clear();
    // Unretained objects die in the order they were autoreleased, and the clear leaves the pool
    // empty.
    EXPECT_EQ(log, (std::vector<int>{2, 3}));
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(pool()->size(), 0u);
    kept->release();
    EXPECT_EQ(log, (std::vector<int>{2, 3, 1}));
}

TEST(AutoreleasePool, EachAutoreleaseIsOneRelease)
{
    std::vector<int> log;
    auto* probe = new RefProbe(&log, 7);
    // Count goes 1 → 2. The two autoreleases list the probe twice, and the clear releases it twice
    // down to 0, so the log shows it destroyed exactly once.
    probe->retain();
    probe->autorelease();
    probe->autorelease();
    EXPECT_TRUE(AutoreleasePoolStack::getInstance()->isObjectInPools(probe));
    pool()->clear();
    EXPECT_EQ(log, std::vector<int>{7});
}

TEST(AutoreleasePool, ClearingAnEmptyPoolDoesNothing)
{
    pool()->clear();
    pool()->clear();
    EXPECT_EQ(pool()->size(), 0u);
}

TEST(AutoreleasePool, ObjectsAutoreleasedDuringAClearWaitForTheNextClear)
{
    std::vector<int> log;
    (new ChainProbe(&log))->autorelease();
    // The probe that ChainProbe's destructor autoreleases is not released in this pass. It stays
    // listed, hence size 1, and dies at the second clear.
    pool()->clear();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pool()->size(), 1u);
    pool()->clear();
    EXPECT_EQ(log, std::vector<int>{99});
}

TEST(AutoreleasePool, NestedPoolIsCurrentUntilDestroyed)
{
    std::vector<int> log;
    AutoreleasePool* outer = pool();
    {
        // Constructing a pool pushes it as current; its destructor releases what it lists, here
        // tag 5, and hands current back to the outer pool.
        AutoreleasePool inner("inner");
        EXPECT_EQ(pool(), &inner);
        (new RefProbe(&log, 5))->autorelease();
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, std::vector<int>{5});
    EXPECT_EQ(pool(), outer);
}

TEST(AutoreleasePool, DestroyingTheStackReleasesEverythingListed)
{
    std::vector<int> log;
    (new RefProbe(&log, 1))->autorelease();
    (new RefProbe(&log, 2))->autorelease();
    // Destroying the stack releases the listed objects in order, 1 then 2. The next getInstance
    // builds a new stack.
    AutoreleasePoolStack::destroyInstance();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    // The stack comes back with a fresh first pool on next use.
    EXPECT_EQ(pool()->getName(), "kaze autorelease pool");
}

namespace {

// A script engine that records each object it is asked to remove and answers events with a
// settable value.
class RecordingEngine : public ScriptEngine
{
public:
    RecordingEngine(int type, std::vector<Ref*>* removed)
        : _type(type)
        , _removed(removed)
    {
    }
    int getScriptType() override { return _type; }
    void removeScriptObjectByObject(Ref* object) override { _removed->push_back(object); }
    void removeScriptHandler(int) override {}
    int sendEvent(ScriptEvent* event) override
    {
        // The action is read as an int through the event's BasicScriptData value. The returned
        // answer, 1 by default, decides what the senders report in the tests below.
        lastAction = *static_cast<int*>(static_cast<BasicScriptData*>(event->data)->value);
        return answer;
    }
    void setCalledFromScript(bool called) override { calledFromScript = called; }
    bool isCalledFromScript() override { return calledFromScript; }

    bool calledFromScript = false;
    int lastAction = -1;
    int answer = 1;

private:
    int _type;
    std::vector<Ref*>* _removed;
};

} // namespace

TEST(ScriptEngineManager, DestroyedObjectsReachAnInstalledBindingOnlyWhenItTracksThem)
{
    std::vector<int> log;
    std::vector<Ref*> removed;

    struct Case { int scriptType; int scriptId; bool expectRemoved; };
    // Lua gets removals only for objects with a nonzero _scriptId, while Javascript gets them for
    // every object. After the manager is destroyed, no engine records anything.
    const Case cases[] = {
        {kScriptTypeLua, 0, false},
        {kScriptTypeLua, 12, true},
        {kScriptTypeJavascript, 0, true},
    };
    for (const Case& c : cases) {
        removed.clear();
        ScriptEngineManager::getInstance()->setScriptEngine(new RecordingEngine(c.scriptType, &removed));
        auto* probe = new RefProbe(&log, 0);
        probe->_scriptId = c.scriptId;
        // The probe is deleted by the release below, so only its address is kept, and it is
        // compared as a pointer value only.
        Ref* address = probe;
        probe->release();
        EXPECT_EQ(removed.size() == 1 && removed[0] == address, c.expectRemoved) << "script type " << c.scriptType;
    }
    ScriptEngineManager::destroyInstance();

    removed.clear();
    (new RefProbe(&log, 0))->release();
    EXPECT_TRUE(removed.empty());
}

TEST(ScriptEngineManager, SendersHonourTheCalledFromScriptFlag)
{
    std::vector<Ref*> removed;
    auto* engine = new RecordingEngine(kScriptTypeJavascript, &removed);
    ScriptEngineManager::getInstance()->setScriptEngine(engine);

    // With the flag clear, sendNodeEvent reaches the engine and reports what the engine answered.
    EXPECT_TRUE(ScriptEngineManager::sendNodeEvent(nullptr, kNodeOnEnter));
    EXPECT_EQ(engine->lastAction, kNodeOnEnter);

    engine->calledFromScript = true;
    // With calledFromScript set, this sender declines and leaves the flag set.
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventUnlessFromScript(nullptr, kNodeOnExit));
    EXPECT_TRUE(engine->calledFromScript);
    // The resetting sender declines once and clears the flag, so its next call at the line below
    // reaches the engine.
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventResetting(nullptr, kNodeOnCleanup));
    EXPECT_FALSE(engine->calledFromScript);
    EXPECT_TRUE(ScriptEngineManager::sendNodeEventResetting(nullptr, kNodeOnCleanup));
    EXPECT_EQ(engine->lastAction, kNodeOnCleanup);

    ScriptEngineManager::destroyInstance();
}

TEST(ScriptEngineManager, SendersAnswerWhetherAnInstalledEngineTookTheEvent)
{
    using Sender = bool (*)(Node*, int);
    struct Case { const char* name; Sender send; };
    const Case senders[] = {
        {"sendNodeEvent", &ScriptEngineManager::sendNodeEvent},
        {"sendNodeEventUnlessFromScript", &ScriptEngineManager::sendNodeEventUnlessFromScript},
        {"sendNodeEventResetting", &ScriptEngineManager::sendNodeEventResetting},
        {"sendNodeEventChecked", &ScriptEngineManager::sendNodeEventChecked},
    };
    std::vector<Ref*> removed;
    for (const Case& c : senders) {
        // Destroying the manager at the start of each round keeps the previous round's engine from
        // answering.
        ScriptEngineManager::destroyInstance();
        EXPECT_FALSE(c.send(nullptr, kNodeOnEnter)) << c.name << " with no engine";

        auto* engine = new RecordingEngine(kScriptTypeJavascript, &removed);
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        EXPECT_TRUE(c.send(nullptr, kNodeOnExit)) << c.name;
        EXPECT_EQ(engine->lastAction, kNodeOnExit) << c.name;
        engine->answer = 0;
        // An engine answering 0 still receives the event, shown by lastAction, but the sender
        // reports false.
        EXPECT_FALSE(c.send(nullptr, kNodeOnCleanup)) << c.name << " with an engine that declines";
        EXPECT_EQ(engine->lastAction, kNodeOnCleanup) << c.name;

        ScriptEngineManager::getInstance()->removeScriptEngine();
        EXPECT_FALSE(c.send(nullptr, kNodeOnEnter)) << c.name << " after the engine went";
    }
    ScriptEngineManager::destroyInstance();
}

// Four threads each make 2000 objects. All 8000 ids must differ, which requires the id counter to
// be bumped atomically.
TEST(Ref, IdsStayUniqueWhenObjectsAreMadeOnSeveralThreads)
{
    struct Plain : Ref {};
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<uint32_t>> ids(kThreads);
    ScriptEngineManager::getInstance(); // made on the main thread, as the application does
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&ids, t] {
            for (int i = 0; i < kPerThread; ++i) {
                auto* object = new Plain();
                // The id is read before release, because release deletes the object.
                ids[t].push_back(object->getId());
                object->release();
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    std::set<uint32_t> unique;
    for (const auto& list : ids)
        unique.insert(list.begin(), list.end());
    EXPECT_EQ(unique.size(), size_t(kThreads * kPerThread));
}
