#pragma once

#include "base/Ref.h"
#include "base/Vector.h"

#include <atomic>
#include <climits>
#include <functional>
#include <mutex>
#include <vector>

namespace kaze {

class Scheduler;
struct RefArray;

// A member function of a Ref subclass called with the time gathered since its last firing.
// Pass a subclass method with static_cast<ScheduleSelector>(&MyNode::tick).
using ScheduleSelector = void (Ref::*)(float);

// A per-frame callback, called with the frame's (scaled) time step.
using SchedulerCallback = std::function<void(float)>;

// The repeat count of a timer that fires until it is unscheduled.
constexpr unsigned int kRepeatForever = UINT_MAX - 1;

// One scheduled call at an interval, with a repeat count and an initial delay.
class Timer : public Ref
{
public:
    ~Timer() override = default;

    // Calls whatever the timer stands for with the current elapsed time.
    virtual void trigger() = 0;
    // Takes the timer out of its scheduler; called after its last firing.
    virtual void cancel() = 0;

    // Advances the timer by a time step and fires it at most once. The first update after
    // scheduling only starts the clock.
    void update(float dt);

    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    float getElapsed() const { return _elapsed; }
    unsigned int getTimesExecuted() const { return _timesExecuted; }

protected:
    Timer() = default;

    Scheduler* _scheduler = nullptr; // not retained
    float _elapsed = -1.0f;          // -1 until the first update
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0; // fires repeat + 1 times unless it runs forever
    float _delay = 0.0f;
    float _interval = 0.0f;
};

// A timer that calls a member selector on a target object.
class TimerTargetSelector : public Timer
{
public:
    TimerTargetSelector() = default;

    bool initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target,
                          float seconds, unsigned int repeat, float delay);

    void trigger() override;
    void cancel() override;

    ScheduleSelector getSelector() const { return _selector; }
    Ref* getTarget() const { return _target; }

private:
    Ref* _target = nullptr; // not retained
    ScheduleSelector _selector = nullptr;
};

// A timer kept for a script binding, run by the scheduler after the native timers. Nothing in
// the engine creates these; a binding adds them with Scheduler::addScriptHandlerEntry.
class ScriptHandlerEntry : public Ref
{
public:
    // Retains the timer. Returns an autoreleased entry.
    static ScriptHandlerEntry* create(Timer* timer, bool paused);
    ~ScriptHandlerEntry() override;

    Timer* getTimer() const { return _timer; }
    bool isPaused() const { return _paused; }
    void setPaused(bool paused) { _paused = paused; }
    bool isMarkedForDeletion() const { return _markedForDeletion; }
    // The scheduler drops the entry at its next update.
    void markForDeletion() { _markedForDeletion = true; }

private:
    ScriptHandlerEntry(Timer* timer, bool paused);

    Timer* _timer;
    bool _paused;
    bool _markedForDeletion = false;
};

// Runs, once per frame on the main thread, the per-frame callbacks by priority, the per-target
// timers and the functions posted from other threads. Targets are never retained: a target
// unschedules everything of its own before it goes away.
class Scheduler : public Ref
{
public:
    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    // Every time step given to update is multiplied by the scale (1 = real time).
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // Runs one frame: per-frame callbacks (negative priorities, zero, positive), then the timers
    // in the order their targets were first scheduled, then the script timers, then the
    // functions posted since the last update.
    void update(float dt);

    // Schedules the selector on the target. Scheduling a selector the target already has only
    // changes its interval. The paused flag applies only to a target without timers yet.
    void schedule(ScheduleSelector selector, Ref* target, float interval, unsigned int repeat,
                  float delay, bool paused);
    void scheduleForever(ScheduleSelector selector, Ref* target, float interval, bool paused)
    {
        schedule(selector, target, interval, kRepeatForever, 0.0f, paused);
    }
    void unschedule(ScheduleSelector selector, Ref* target);

    // Registers the target's per-frame callback, or changes its priority and paused flag. While
    // an update runs the priority of an existing callback is left as it is.
    void schedulePerFrame(const SchedulerCallback& callback, void* target, int priority,
                          bool paused);
    // Registers target->update(dt) as the target's per-frame callback.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused)
    {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    void unscheduleUpdate(void* target);

    // Removes the target's timers and its per-frame callback.
    void unscheduleAllForTarget(void* target);
    // Removes every timer, every per-frame callback whose priority is at least minPriority and
    // every script timer.
    void unscheduleAllWithMinPriority(int minPriority);
    void unscheduleAll() { unscheduleAllWithMinPriority(INT_MIN); }

    // Pause or resume the target's timers and per-frame callback.
    void pauseTarget(void* target) { setTargetPaused(target, true); }
    void resumeTarget(void* target) { setTargetPaused(target, false); }

    // The entry is retained and run at each update until it is marked for deletion.
    void addScriptHandlerEntry(ScriptHandlerEntry* entry);

    // Queues a function to run on the main thread at the end of the next update. Safe to call
    // from any thread; functions run in the order posted, outside the lock.
    void performFunctionInMainThread(const std::function<void()>& function);

private:
    struct ListEntry;
    struct HashUpdateEntry;
    struct HashTimerEntry;

    void priorityIn(ListEntry** list, const SchedulerCallback& callback, void* target,
                    int priority, bool paused);
    void appendIn(ListEntry** list, const SchedulerCallback& callback, void* target, bool paused);
    void addUpdateHashElement(ListEntry** list, ListEntry* entry, void* target);
    void removeUpdateFromHash(ListEntry* entry);
    void removeHashElement(HashTimerEntry* element);
    void removeMarkedEntries(ListEntry** list);
    void unscheduleUpdatesFrom(ListEntry* list, int minPriority);
    void setTargetPaused(void* target, bool paused);
    void runPostedFunctions();

    float _timeScale = 1.0f;

    ListEntry* _updatesNegList = nullptr; // priority < 0, ascending
    ListEntry* _updates0List = nullptr;   // priority 0, in registration order
    ListEntry* _updatesPosList = nullptr; // priority > 0, ascending
    HashUpdateEntry* _hashForUpdates = nullptr;
    HashTimerEntry* _hashForTimers = nullptr; // iterates in insertion order

    HashTimerEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;

    Vector<ScriptHandlerEntry*> _scriptHandlerEntries{20};

    std::vector<std::function<void()>> _functionsToPerform;
    std::mutex _performMutex;
    // Set under the lock with each post and cleared under the lock when the queue is taken, so
    // an update that finds it clear skips the lock without racing the posting threads.
    std::atomic<bool> _hasFunctionsToPerform{false};
};

} // namespace kaze
