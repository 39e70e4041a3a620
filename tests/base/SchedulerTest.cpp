/*
 * Tests Scheduler, which runs selector timers on Ref targets, per-frame callbacks ordered by
 * priority, script timer entries and functions posted to the main thread. The SchedulerTest
 * fixture owns a scheduler and named Probe targets. runFrames bumps the journal's frame before
 * each update, and callsOf picks one frame's calls back out of the journal. Probes and per-frame
 * callbacks can run a one-shot hook, which is how tests change the scheduler in the middle of an
 * update. Parameterized suites carry each case's setup and its expected calls per frame.
 */
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace kaze;

namespace {

// The log shared by every probe of a test: "frame:who" for each call.
struct Journal
{
    // runFrames increments this before each update, so calls made during the first update are
    // noted under frame 1.
    int frame = 0;
    std::vector<std::string> calls;
    void note(const std::string& who) { calls.push_back(std::to_string(frame) + ":" + who); }
};

// A timer target with three selectors. Each selector can run a one-shot hook after noting
// itself, so a test can reach into the scheduler from inside a running timer.
class Probe : public Ref
{
public:
    Probe(std::string name, Journal* journal)
        : _name(std::move(name))
        , _journal(journal)
    {
    }

    // Three distinct member functions, so the scheduler holds three separate timers on one target.
    void a(float elapsed) { fire("a", elapsed); }
    void b(float elapsed) { fire("b", elapsed); }
    void c(float elapsed) { fire("c", elapsed); }

    // Each hook runs on the first call of its selector and is then discarded.
    std::map<std::string, std::function<void()>> hooks; // by selector name, run once
    std::vector<std::pair<int, float>> firings;          // (frame, elapsed)

private:
    void fire(const std::string& selector, float elapsed)
    {
        _journal->note(_name + "." + selector);
        firings.emplace_back(_journal->frame, elapsed);
        auto hook = hooks.find(selector);
        if (hook != hooks.end()) {
            // The hook is taken out and erased before it runs. It therefore runs once, even if the
            // scheduler fires the same selector again while it runs, and it may install a new hook
            // under the same name.
            auto run = std::move(hook->second);
            hooks.erase(hook);
            run();
        }
    }

    std::string _name;
    Journal* _journal;
};

// Member pointers of Probe are cast to ScheduleSelector so they can be scheduled on a Probe
// target.
const ScheduleSelector kA = static_cast<ScheduleSelector>(&Probe::a);
const ScheduleSelector kB = static_cast<ScheduleSelector>(&Probe::b);
const ScheduleSelector kC = static_cast<ScheduleSelector>(&Probe::c);

class SchedulerTest : public ::testing::Test
{
protected:
    // The scheduler is released before any probe, so its timers and callbacks go before the
    // targets they name. The probes' own references are dropped after that.
    ~SchedulerTest() override
    {
        scheduler->release();
        for (auto& probe : probes)
            probe.second->release();
    }

    // Probes are made on first use and cached by name, so each name always means the same target.
    // The fixture holds each probe's only reference.
    Probe* probe(const std::string& name)
    {
        auto found = probes.find(name);
        if (found != probes.end())
            return found->second;
        auto* created = new Probe(name, &journal);
        probes.emplace(name, created);
        return created;
    }

    // A per-frame callback for a named target; its one-shot hook runs after it notes itself.
    void perFrame(const std::string& name, int priority, bool paused = false)
    {
        // The probe pointer is the key for ordering, pausing and removal. Registering the same
        // name again therefore updates the existing entry instead of adding a second one, as the
        // order cases show.
        void* target = probe(name);
        scheduler->schedulePerFrame(
            [this, name](float dt) {
                journal.note(name);
                steps.push_back(dt);
                auto hook = frameHooks.find(name);
                if (hook != frameHooks.end()) {
                    auto run = std::move(hook->second);
                    frameHooks.erase(hook);
                    run();
                }
            },
            target, priority, paused);
    }

    void runFrames(int count, float dt)
    {
        for (int i = 0; i < count; ++i) {
            ++journal.frame;
            scheduler->update(dt);
        }
    }

    // The calls of one frame, in order, without the frame prefix.
    std::vector<std::string> callsOf(int frame) const
    {
        std::vector<std::string> result;
        // The prefix includes the colon and is matched from position 0, so frame 1's prefix "1:"
        // cannot match a frame 12 call such as "12:p.a".
        std::string prefix = std::to_string(frame) + ":";
        for (const auto& call : journal.calls)
            if (call.compare(0, prefix.size(), prefix) == 0)
                result.push_back(call.substr(prefix.size()));
        return result;
    }

    using Names = std::vector<std::string>;

    // A fresh scheduler per test, released in the fixture destructor.
    Scheduler* scheduler = new Scheduler();
    Journal journal;
    std::map<std::string, Probe*> probes;
    std::map<std::string, std::function<void()>> frameHooks;
    // The dt each per-frame callback received, after the time scale is applied.
    std::vector<float> steps;
};

// ---------------------------------------------------------------------------------------------
// Timer firing

struct FiringCase
{
    const char* name;
    float interval;
    unsigned int repeat;
    float delay;
    std::vector<float> steps;
    std::vector<std::pair<int, float>> firings; // (frame, elapsed passed to the selector)
};

// Makes gtest print the case name instead of raw bytes when a case fails.
void PrintTo(const FiringCase& c, std::ostream* os)
{
    *os << c.name;
}

class SchedulerFiring : public SchedulerTest, public ::testing::WithParamInterface<FiringCase>
{
};

TEST_P(SchedulerFiring, FiresOnTheExpectedFramesWithTheGatheredTime)
{
    const FiringCase& c = GetParam();
    Probe* target = probe("p");
    scheduler->schedule(kA, target, c.interval, c.repeat, c.delay, false);
    // One update per step; frame numbers start at 1, matching the expected firings.
    for (float step : c.steps) {
        ++journal.frame;
        scheduler->update(step);
    }
    EXPECT_EQ(target->firings, c.firings);
}

const std::vector<float> kQuarters(14, 0.25f);

// SlowFrameFiresOnce: frame 1's 0.5 only starts the clock, frame 2's 1.0 fires once with 1.0, and
// frames 3 and 4 gather 0.125 + 0.125 for the next firing. DelayCountsAsFirstFiring: frames 2 to 5
// gather the 1.0 delay, two more quarters reach the 0.5 interval at frame 7, and repeat 1 ends the
// timer there. DelayKeepsItsExcess: frame 2's 0.75 passes the 0.5 delay, the 0.25 excess plus
// frame 3's 0.25 fires with 0.5, and after that each quarter fires on its own.
INSTANTIATE_TEST_SUITE_P(
    Timers, SchedulerFiring,
    ::testing::Values(
        // The first update only starts the clock: the step before scheduling does not count.
        FiringCase{"SteadyInterval", 1.0f, kRepeatForever, 0.0f, kQuarters,
                   {{5, 1.0f}, {9, 1.0f}, {13, 1.0f}}},
        // A step spanning several intervals fires once and drops the excess.
        FiringCase{"SlowFrameFiresOnce", 0.25f, kRepeatForever, 0.0f,
                   {0.5f, 1.0f, 0.125f, 0.125f}, {{2, 1.0f}, {4, 0.25f}}},
        FiringCase{"IntervalZeroEveryUpdateAfterTheFirst", 0.0f, kRepeatForever, 0.0f,
                   {0.25f, 0.25f, 0.25f, 0.25f}, {{2, 0.25f}, {3, 0.25f}, {4, 0.25f}}},
        FiringCase{"RepeatZeroFiresOnce", 0.25f, 0, 0.0f, kQuarters, {{2, 0.25f}}},
        FiringCase{"RepeatTwoFiresThrice", 0.25f, 2, 0.0f, kQuarters,
                   {{2, 0.25f}, {3, 0.25f}, {4, 0.25f}}},
        // The delayed firing is the first of repeat + 1 and keeps nothing beyond the delay.
        FiringCase{"DelayCountsAsFirstFiring", 0.5f, 1, 1.0f, kQuarters,
                   {{5, 1.0f}, {7, 0.5f}}},
        // Time beyond the delay carries over into the first interval.
        FiringCase{"DelayKeepsItsExcess", 0.25f, kRepeatForever, 0.5f,
                   {0.0f, 0.75f, 0.25f, 0.25f}, {{2, 0.75f}, {3, 0.5f}, {4, 0.25f}}}),
    [](const ::testing::TestParamInfo<FiringCase>& param) { return param.param.name; });

TEST_F(SchedulerTest, SchedulingTheSameSelectorAgainOnlyChangesTheInterval)
{
    Probe* target = probe("p");
    scheduler->schedule(kA, target, 1.0f, 0, 0.0f, false);
    runFrames(2, 0.25f); // started, then 0.25 gathered
    // Only the interval changes. The 2.0 delay and repeat 5 given here play no part: frame 3
    // brings the gathered time to 0.5, past the new 0.25 interval.
    scheduler->schedule(kA, target, 0.25f, 5, 2.0f, false);
    runFrames(6, 0.25f);
    // Elapsed time and repeat count survive: it fires once, at once, with all it gathered.
    EXPECT_EQ(target->firings, (std::vector<std::pair<int, float>>{{3, 0.5f}}));
}

TEST_F(SchedulerTest, ATimerThatHasFiredItsLastIsGoneAndCanBeScheduledAnew)
{
    Probe* target = probe("p");
    // Interval 0 with repeat 0: frame 1 starts the timer, frame 2 fires it once, and it is spent.
    scheduler->schedule(kA, target, 0.0f, 0, 0.0f, false);
    runFrames(3, 0.25f);
    // Were the spent timer still there, this would only change its interval.
    scheduler->schedule(kA, target, 0.0f, 0, 0.0f, false);
    // The new timer starts its clock in frame 4 and fires in frame 5.
    runFrames(3, 0.25f);
    EXPECT_EQ(target->firings, (std::vector<std::pair<int, float>>{{2, 0.25f}, {5, 0.25f}}));
}

TEST_F(SchedulerTest, TargetsRunInTheOrderTheyWereFirstScheduled)
{
    for (const char* name : {"p", "q", "r"})
        scheduler->scheduleForever(kA, probe(name), 0.0f, false);
    // Frame 1 only starts the timers, so frame 2 is the first with calls.
    runFrames(2, 0.1f);
    EXPECT_EQ(callsOf(2), (Names{"p.a", "q.a", "r.a"}));

    // A target that lost its timers and got new ones goes to the back.
    scheduler->unschedule(kA, probe("q"));
    scheduler->scheduleForever(kA, probe("q"), 0.0f, false);
    scheduler->scheduleForever(kB, probe("p"), 0.0f, false);
    // Frame 3 only starts the newly added timers. p.b joins p's existing place, while q, scheduled
    // anew, now follows r.
    runFrames(2, 0.1f);
    EXPECT_EQ(callsOf(4), (Names{"p.a", "p.b", "r.a", "q.a"}));
}

TEST_F(SchedulerTest, UnscheduleIgnoresWhatIsNotScheduled)
{
    Probe* target = probe("p");
    // Each call up to runFrames names a selector, target or update that is not scheduled, or
    // passes null. None of them may remove p.a.
    scheduler->unschedule(kA, target); // no timers at all
    scheduler->scheduleForever(kA, target, 0.0f, false);
    scheduler->unschedule(kB, target);
    scheduler->unschedule(kA, probe("q"));
    scheduler->unschedule(nullptr, target);
    scheduler->unschedule(kA, nullptr);
    scheduler->unscheduleAllForTarget(nullptr);
    scheduler->unscheduleUpdate(probe("q"));
    runFrames(2, 0.1f);
    EXPECT_EQ(callsOf(2), (Names{"p.a"}));
}

// ---------------------------------------------------------------------------------------------
// Changing the timers from inside a running timer

struct ReentryCase
{
    const char* name;
    const char* selector; // whose first call runs the hook
    std::function<void(Scheduler*, Probe* p, Probe* q)> hook;
    std::vector<std::vector<std::string>> frames; // calls of frames 2, 3 and 4
};

void PrintTo(const ReentryCase& c, std::ostream* os)
{
    *os << c.name;
}

class SchedulerReentry : public SchedulerTest, public ::testing::WithParamInterface<ReentryCase>
{
};

// Every timer here has interval 0, so each fires in every frame from frame 2 on. The hook runs
// inside frame 2, at the first call of the chosen selector of p.
TEST_P(SchedulerReentry, LeavesTheWalkOnTheRightTimer)
{
    const ReentryCase& c = GetParam();
    Probe* p = probe("p");
    Probe* q = probe("q");
    for (ScheduleSelector selector : {kA, kB, kC})
        scheduler->scheduleForever(selector, p, 0.0f, false);
    scheduler->scheduleForever(kA, q, 0.0f, false);
    Scheduler* s = scheduler;
    // The case is captured by reference; gtest keeps the parameter alive for the whole test.
    p->hooks[c.selector] = [s, p, q, &c] { c.hook(s, p, q); };

    runFrames(4, 0.1f);
    EXPECT_EQ(callsOf(2), c.frames[0]);
    EXPECT_EQ(callsOf(3), c.frames[1]);
    EXPECT_EQ(callsOf(4), c.frames[2]);
}

// Removing the running timer or an earlier one lets the current pass finish. Removing a later
// timer of the same target stops it in the same frame. Removing all of the target's timers ends
// its pass after the running one. Removing the next target, or everything, takes effect at once.
INSTANTIATE_TEST_SUITE_P(
    Timers, SchedulerReentry,
    ::testing::Values(
        ReentryCase{"RemovesItself", "a",
                    [](Scheduler* s, Probe* p, Probe*) { s->unschedule(kA, p); },
                    {{"p.a", "p.b", "p.c", "q.a"}, {"p.b", "p.c", "q.a"}, {"p.b", "p.c", "q.a"}}},
        ReentryCase{"RemovesAnEarlierTimer", "b",
                    [](Scheduler* s, Probe* p, Probe*) { s->unschedule(kA, p); },
                    {{"p.a", "p.b", "p.c", "q.a"}, {"p.b", "p.c", "q.a"}, {"p.b", "p.c", "q.a"}}},
        ReentryCase{"RemovesALaterTimer", "a",
                    [](Scheduler* s, Probe* p, Probe*) { s->unschedule(kB, p); },
                    {{"p.a", "p.c", "q.a"}, {"p.a", "p.c", "q.a"}, {"p.a", "p.c", "q.a"}}},
        ReentryCase{"RemovesAllOfItsTarget", "b",
                    [](Scheduler* s, Probe* p, Probe*) { s->unscheduleAllForTarget(p); },
                    {{"p.a", "p.b", "q.a"}, {"q.a"}, {"q.a"}}},
        ReentryCase{"RemovesTheNextTarget", "a",
                    [](Scheduler* s, Probe*, Probe* q) { s->unscheduleAllForTarget(q); },
                    {{"p.a", "p.b", "p.c"}, {"p.a", "p.b", "p.c"}, {"p.a", "p.b", "p.c"}}},
        ReentryCase{"RemovesEverything", "b",
                    [](Scheduler* s, Probe*, Probe*) { s->unscheduleAll(); },
                    {{"p.a", "p.b"}, {}, {}}},
        // The emptied target keeps its place while it runs; the new timer starts next frame.
        ReentryCase{"RemovesAllThenSchedulesAgain", "c",
                    [](Scheduler* s, Probe* p, Probe*) {
                        s->unscheduleAllForTarget(p);
                        // The re-added kB only starts its clock in frame 3, so p first fires again
                        // in frame 4, still ahead of q.
                        s->scheduleForever(kB, p, 0.0f, false);
                    },
                    {{"p.a", "p.b", "p.c", "q.a"}, {"q.a"}, {"p.b", "q.a"}}},
        // A timer added to a target still ahead in the walk is started in the same pass.
        ReentryCase{"AddsATimerToTheNextTarget", "a",
                    [](Scheduler* s, Probe*, Probe* q) { s->scheduleForever(kB, q, 0.0f, false); },
                    {{"p.a", "p.b", "p.c", "q.a"},
                     {"p.a", "p.b", "p.c", "q.a", "q.b"},
                     {"p.a", "p.b", "p.c", "q.a", "q.b"}}},
        // The replacement lands where the walk continues, so it starts in the same pass.
        ReentryCase{"RemovesItselfAndSchedulesAgain", "c",
                    [](Scheduler* s, Probe* p, Probe*) {
                        s->unschedule(kC, p);
                        // Removing and re-adding c in the middle of its own call leaves every
                        // frame's calls unchanged, q.a included.
                        s->scheduleForever(kC, p, 0.0f, false);
                    },
                    {{"p.a", "p.b", "p.c", "q.a"},
                     {"p.a", "p.b", "p.c", "q.a"},
                     {"p.a", "p.b", "p.c", "q.a"}}}),
    [](const ::testing::TestParamInfo<ReentryCase>& param) { return param.param.name; });

// ---------------------------------------------------------------------------------------------
// Per-frame callbacks

struct Registration
{
    std::string name;
    int priority;
    bool paused;
};

struct OrderCase
{
    const char* name;
    // Registering a name again updates its existing entry.
    std::vector<Registration> registrations; // in this order, before the frame
    std::vector<std::string> expected;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class SchedulerOrder : public SchedulerTest, public ::testing::WithParamInterface<OrderCase>
{
};

// Negative priorities run first, then the zero list, then positives, each ascending; equal
// priorities keep arrival order.
TEST_P(SchedulerOrder, RunsNegativeThenZeroThenPositiveInAscendingPriority)
{
    for (const Registration& r : GetParam().registrations)
        perFrame(r.name, r.priority, r.paused);
    runFrames(1, 0.1f);
    EXPECT_EQ(callsOf(1), GetParam().expected);
}

// MovesToAPriorityEqualToTheHead: A5, B10, C7 run as A, C, B, and moving B to 5 places it after A,
// giving A, B, C. MovesBetweenLists: C moves to −2 and runs first, and A moves to 3 and runs last.
// In the paused case, A re-registered as paused is skipped, and C re-registered at −1 unpaused
// runs first.
INSTANTIATE_TEST_SUITE_P(
    PerFrame, SchedulerOrder,
    ::testing::Values(
        OrderCase{"EqualPrioritiesKeepArrivalOrder",
                  {{"A", -1, false}, {"B", -5, false}, {"C", -1, false}}, {"B", "A", "C"}},
        OrderCase{"AllThreeLists",
                  {{"A", 5, false}, {"B", 0, false}, {"C", -3, false}, {"D", INT_MIN, false},
                   {"E", 0, false}, {"F", INT_MAX, false}, {"G", 1, false}},
                  {"D", "C", "B", "E", "G", "A", "F"}},
        // Moving to a priority equal to the head of the list is still a move.
        OrderCase{"MovesToAPriorityEqualToTheHead",
                  {{"A", 5, false}, {"B", 10, false}, {"C", 7, false}, {"B", 5, false}},
                  {"A", "B", "C"}},
        // Registering again at its own priority is no move, even when the head differs.
        OrderCase{"StaysAtItsOwnPriority",
                  {{"A", 5, false}, {"B", 7, false}, {"C", 7, false}, {"B", 7, false}},
                  {"A", "B", "C"}},
        OrderCase{"MovesBetweenLists",
                  {{"A", 0, false}, {"B", 0, false}, {"C", 2, false}, {"A", 3, false},
                   {"C", -2, false}},
                  {"C", "B", "A"}},
        OrderCase{"RegisteringAgainUpdatesThePausedFlag",
                  {{"A", 4, false}, {"B", 4, false}, {"A", 4, true}, {"C", 0, true},
                   {"C", -1, false}},
                  {"C", "B"}}),
    [](const ::testing::TestParamInfo<OrderCase>& param) { return param.param.name; });

struct DuringUpdateCase
{
    const char* name;
    std::vector<Registration> registrations;
    const char* hookOf;
    // Calls through a SchedulerTest pointer; the cases cast it to During to reach the public
    // helpers.
    std::function<void(SchedulerTest*)> hook; // given the fixture, run once
    std::vector<std::string> frame1;
    std::vector<std::string> frame2;
};

void PrintTo(const DuringUpdateCase& c, std::ostream* os)
{
    *os << c.name;
}

class SchedulerDuringUpdate : public SchedulerTest,
                              public ::testing::WithParamInterface<DuringUpdateCase>
{
public:
    // These wrappers make the protected fixture members callable from the case lambdas, which are
    // not members of the fixture.
    void unscheduleUpdate(const char* name) { scheduler->unscheduleUpdate(probe(name)); }
    void add(const char* name, int priority) { perFrame(name, priority); }
    Scheduler* raw() { return scheduler; }
};

TEST_P(SchedulerDuringUpdate, ChangesTakeEffectAsTheWalkAllows)
{
    const DuringUpdateCase& c = GetParam();
    for (const Registration& r : c.registrations)
        perFrame(r.name, r.priority, r.paused);
    // Runs inside frame 1, after the hooked entry's own call is noted.
    frameHooks[c.hookOf] = [this, &c] { c.hook(this); };
    runFrames(2, 0.1f);
    EXPECT_EQ(callsOf(1), c.frame1);
    EXPECT_EQ(callsOf(2), c.frame2);
}

using During = SchedulerDuringUpdate;
// A sits alone in the negative list; B and C share the zero list in that order.
const std::vector<Registration> kThree = {{"A", -1, false}, {"B", 0, false}, {"C", 0, false}};

// Traces: removing C while A runs skips C in frame 1 too. B removing itself still finishes its
// call, and C follows it. D added at priority 0 while B runs is appended after C, so it runs in
// frame 1; added while C runs, D is past the walk and waits for frame 2. D at −1 joins the
// already-walked negative list, so it first runs in frame 2, after A.
INSTANTIATE_TEST_SUITE_P(
    PerFrame, SchedulerDuringUpdate,
    ::testing::Values(
        DuringUpdateCase{"RemovingALaterEntryPreventsItsCall", kThree, "A",
                         [](SchedulerTest* test) { static_cast<During*>(test)->unscheduleUpdate("C"); },
                         {"A", "B"}, {"A", "B"}},
        DuringUpdateCase{"RemovingItself", kThree, "B",
                         [](SchedulerTest* test) { static_cast<During*>(test)->unscheduleUpdate("B"); },
                         {"A", "B", "C"}, {"A", "C"}},
        DuringUpdateCase{"RemovedThenRegisteredAgainStays", kThree, "A",
                         [](SchedulerTest* test) {
                             auto* d = static_cast<During*>(test);
                             // C is removed and registered again while A runs; it keeps its place
                             // and runs in both frames.
                             d->unscheduleUpdate("C");
                             d->add("C", 0);
                         },
                         {"A", "B", "C"}, {"A", "B", "C"}},
        // A new priority asked for while updates run is ignored, then and later.
        DuringUpdateCase{"KeepsItsPriority", kThree, "A",
                         [](SchedulerTest* test) { static_cast<During*>(test)->add("C", -9); },
                         {"A", "B", "C"}, {"A", "B", "C"}},
        // New entries are linked at once: called now only when behind the next entry.
        DuringUpdateCase{"AddedBehindTheNextEntryRunsNow", kThree, "B",
                         [](SchedulerTest* test) { static_cast<During*>(test)->add("D", 0); },
                         {"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
        DuringUpdateCase{"AddedAfterTheLastEntryRunsNextFrame", kThree, "C",
                         [](SchedulerTest* test) { static_cast<During*>(test)->add("D", 0); },
                         {"A", "B", "C"}, {"A", "B", "C", "D"}},
        DuringUpdateCase{"AddedToALaterListRunsNow", kThree, "A",
                         [](SchedulerTest* test) { static_cast<During*>(test)->add("D", 4); },
                         {"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
        DuringUpdateCase{"AddedToAWalkedListRunsNextFrame", kThree, "B",
                         [](SchedulerTest* test) { static_cast<During*>(test)->add("D", -1); },
                         {"A", "B", "C"}, {"A", "D", "B", "C"}},
        DuringUpdateCase{"RemovingEverything", kThree, "A",
                         [](SchedulerTest* test) { static_cast<During*>(test)->raw()->unscheduleAll(); },
                         {"A"}, {}}),
    [](const ::testing::TestParamInfo<DuringUpdateCase>& param) { return param.param.name; });

TEST_F(SchedulerTest, ScheduleUpdateCallsTheTargetsUpdate)
{
    struct Ticker
    {
        std::vector<float> seen;
        // A plain struct with an update method serves as the target, so scheduleUpdate does not
        // require a Ref.
        void update(float dt) { seen.push_back(dt); }
    } ticker;
    scheduler->scheduleUpdate(&ticker, 0, false);
    runFrames(2, 0.25f);
    scheduler->unscheduleUpdate(&ticker);
    runFrames(1, 0.25f);
    // Two updates reach the ticker, and the frame after unscheduleUpdate does not.
    EXPECT_EQ(ticker.seen, (std::vector<float>{0.25f, 0.25f}));
}

// ---------------------------------------------------------------------------------------------
// Pausing, time scale and removal by priority

TEST_F(SchedulerTest, PausedTargetsNeitherRunNorGatherTime)
{
    Probe* p = probe("p");
    scheduler->schedule(kA, p, 0.5f, kRepeatForever, 0.0f, false);
    perFrame("p", 0);
    perFrame("q", 0);
    runFrames(2, 0.25f); // timer started, then 0.25 gathered
    // While paused, both p's timer and its per-frame callback are skipped, and the timer's
    // gathered 0.25 stays as it is.
    scheduler->pauseTarget(p);
    runFrames(3, 0.25f);
    EXPECT_EQ(callsOf(3), (Names{"q"}));
    scheduler->resumeTarget(p);
    runFrames(1, 0.25f);
    // Per-frame callbacks run before timers. The resumed timer adds 0.25 to the 0.25 it kept and
    // fires with exactly 0.5.
    EXPECT_EQ(callsOf(6), (Names{"p", "q", "p.a"}));
    EXPECT_EQ(p->firings, (std::vector<std::pair<int, float>>{{6, 0.5f}}));

    // Pausing and resuming what is not scheduled changes nothing.
    scheduler->pauseTarget(probe("r"));
    scheduler->resumeTarget(probe("r"));
}

TEST_F(SchedulerTest, ThePausedFlagOfScheduleAppliesToANewTargetOnly)
{
    Probe* p = probe("p");
    // The paused flag applies because p is new to the scheduler here.
    scheduler->scheduleForever(kA, p, 0.0f, true);
    scheduler->scheduleForever(kB, probe("q"), 0.0f, false);
    runFrames(2, 0.1f);
    EXPECT_EQ(callsOf(2), (Names{"q.b"}));

    // After resume, frame 3 starts p's timers and frame 4 fires both of them, in order.
    scheduler->resumeTarget(p);
    scheduler->scheduleForever(kB, p, 0.0f, true); // the target stays running
    runFrames(2, 0.1f);
    EXPECT_EQ(callsOf(4), (Names{"p.a", "p.b", "q.b"}));
}

TEST_F(SchedulerTest, TimeScaleScalesTheStepForCallbacksAndTimers)
{
    Probe* p = probe("p");
    scheduler->setTimeScale(0.5f);
    scheduler->schedule(kA, p, 0.1f, kRepeatForever, 0.0f, false);
    perFrame("q", 0);
    // Each 0.2 step is scaled to 0.1. Per-frame callbacks receive it from frame 1, while the timer
    // spends frame 1 starting its clock and fires in frame 2, when it has 0.1.
    runFrames(2, 0.2f);
    EXPECT_EQ(steps, (std::vector<float>{0.1f, 0.1f}));
    EXPECT_EQ(p->firings, (std::vector<std::pair<int, float>>{{2, 0.1f}}));
}

struct MinPriorityCase
{
    int minPriority;
    std::vector<std::string> left;
};

void PrintTo(const MinPriorityCase& c, std::ostream* os)
{
    *os << "minPriority " << c.minPriority;
}

class SchedulerMinPriority : public SchedulerTest,
                             public ::testing::WithParamInterface<MinPriorityCase>
{
};

// Every selector timer is removed whatever the threshold. Only callbacks with priority at or above
// minPriority go, so INT_MIN removes them all.
TEST_P(SchedulerMinPriority, RemovesEveryTimerAndTheCallbacksFromThePriorityUp)
{
    for (const Registration& r : std::vector<Registration>{
             {"M", INT_MIN, false}, {"N", -5, false}, {"O", -1, false}, {"Z", 0, false},
             {"P", 3, false}, {"Q", INT_MAX, false}})
        perFrame(r.name, r.priority, r.paused);
    // Interval 0 timers would fire in frame 2 if any survived the removal.
    scheduler->scheduleForever(kA, probe("t"), 0.0f, false);
    scheduler->scheduleForever(kB, probe("t"), 0.0f, false);
    scheduler->scheduleForever(kA, probe("u"), 0.0f, false);
    scheduler->unscheduleAllWithMinPriority(GetParam().minPriority);
    runFrames(2, 0.1f);
    EXPECT_EQ(callsOf(2), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(PerFrame, SchedulerMinPriority,
                         ::testing::Values(MinPriorityCase{INT_MIN, {}},
                                           MinPriorityCase{-3, {"M", "N"}},
                                           MinPriorityCase{0, {"M", "N", "O"}},
                                           MinPriorityCase{1, {"M", "N", "O", "Z"}},
                                           MinPriorityCase{4, {"M", "N", "O", "Z", "P"}}));

// ---------------------------------------------------------------------------------------------
// Script timers and posted functions in the frame

// A script-side timer: it logs its firings and, when spent, marks its entry for removal.
class ScriptTimer : public Timer
{
public:
    ScriptTimer(std::string name, Journal* journal, int* destroyed)
        : _name(std::move(name))
        , _journal(journal)
        , _destroyed(destroyed)
    {
    }
    // Counts destructions, so the test can see when the scheduler lets go of a script timer.
    ~ScriptTimer() override { ++*_destroyed; }
    void trigger() override { _journal->note(_name); }
    void cancel() override { entry->markForDeletion(); }

    // Set after construction, because the entry is created from the timer.
    ScriptHandlerEntry* entry = nullptr;

private:
    std::string _name;
    Journal* _journal;
    int* _destroyed;
};

TEST_F(SchedulerTest, RunsScriptTimersAfterTheNativeOnesAndPostedFunctionsLast)
{
    int destroyed = 0;
    for (const char* name : {"s1", "s2", "s3"}) {
        auto* timer = new ScriptTimer(name, &journal, &destroyed);
        // s2 gets repeat 0, so it fires once; s1 and s3 repeat forever.
        timer->setupTimerWithInterval(0.0f, name[1] == '2' ? 0 : kRepeatForever, 0.0f);
        // Only s3's entry is created with the flag set.
        timer->entry = ScriptHandlerEntry::create(timer, name[1] == '3');
        scheduler->addScriptHandlerEntry(timer->entry);
        // Drops the test's own reference; from here the entry keeps the timer alive.
        timer->release();
    }
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear(); // the entries' own refs
    scheduler->scheduleForever(kA, probe("p"), 0.0f, false);
    perFrame("q", 0);
    scheduler->performFunctionInMainThread([this] {
        journal.note("posted");
        scheduler->performFunctionInMainThread([this] { journal.note("posted again"); });
    });

    runFrames(3, 0.1f);
    // Script entries run from the last added; the paused s3 does not run; the spent s2
    // leaves at the next update. A function posted by a posted function waits a frame.
    EXPECT_EQ(callsOf(1), (Names{"q", "posted"}));
    EXPECT_EQ(callsOf(2), (Names{"q", "p.a", "s2", "s1", "posted again"}));
    EXPECT_EQ(callsOf(3), (Names{"q", "p.a", "s1"}));
    // Only s2's timer has been destroyed so far.
    EXPECT_EQ(destroyed, 1);

    scheduler->unscheduleAll();
    // unscheduleAll also removes the script entries, destroying s1's and s3's timers.
    EXPECT_EQ(destroyed, 3);
}

TEST(SchedulerLifetime, DestroyingTheSchedulerReleasesItsTimersButNoTarget)
{
    Journal journal;
    auto* target = new Probe("p", &journal);
    auto* scheduler = new Scheduler();
    scheduler->scheduleForever(kA, target, 0.5f, false);
    scheduler->schedulePerFrame([](float) {}, target, 0, false);
    // Scheduling a timer and a per-frame callback does not retain the target; its count stays at
    // 1.
    EXPECT_EQ(target->getReferenceCount(), 1u);
    scheduler->release(); // the sanitizer build checks that nothing leaks
    EXPECT_EQ(target->getReferenceCount(), 1u);
    target->release();
}

} // namespace
