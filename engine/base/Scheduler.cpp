/*
 * Drives the engine's timed work from one update call per frame: per-frame callbacks held in three
 * doubly linked lists split by the sign of their priority, per-target timers held in arrays inside
 * a hash keyed on the target pointer, script timers in a vector, and functions queued from other
 * threads. A second hash maps each target to its list entry, so changes and removals by target
 * need no list search. Anything unscheduled while update walks these structures is only marked or
 * given an extra retain, and freed once the walk has moved past it. The queue of posted functions
 * is the only state shared across threads.
 */
#include "base/Scheduler.h"

#include "base/RefArray.h"

#include <uthash.h>
#include <utlist.h>

// uthash's hash function falls through the cases of a switch on purpose, in macros expanded
// in this file, where clang no longer sees them as the system header's own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"

namespace kaze {

// ---------------------------------------------------------------------------------------------
// Timers

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay)
{
    // -1 is the sentinel update checks for, so the first update after setup only starts the clock;
    // setting it here also restarts a timer that is set up again.
    _elapsed = -1.0f;
    _interval = seconds;
    _delay = delay;
    _useDelay = delay > 0.0f;
    _repeat = repeat;
    // A timer set to kRepeatForever never cancels itself; with no delay it also skips counting its
    // firings.
    _runForever = repeat == kRepeatForever;
    _timesExecuted = 0;
}

void Timer::update(float dt)
{
    // Example: interval 1, repeat 2, no delay. The first update only zeroes the clock; after that
    // the timer fires each time elapsed reaches 1, three times in all, and the count of 3
    // exceeding repeat 2 cancels it.
    if (_elapsed == -1.0f) {
        // The step of the first update belongs to the time before scheduling.
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }

    _elapsed += dt;
    // Endless timers without delay take this short path: no count is kept, so it cannot grow
    // without bound.
    if (_runForever && !_useDelay) {
        if (_elapsed >= _interval) {
            trigger();
            _elapsed = 0.0f;
        }
        return;
    }

    // The delay replaces the first interval. With delay 0.5 and 0.7 gathered, the callback gets
    // 0.7 and elapsed keeps the 0.2 overshoot toward the first interval; later firings reset it to
    // 0.
    if (_useDelay) {
        if (_elapsed >= _delay) {
            trigger();
            _elapsed -= _delay;
            ++_timesExecuted;
            _useDelay = false;
        }
    } else if (_elapsed >= _interval) {
        // Any excess beyond one interval is dropped: a slow frame never causes catch-up calls.
        trigger();
        _elapsed = 0.0f;
        ++_timesExecuted;
    }

    // repeat counts extra firings, so with repeat 0 the timer fires once. cancel runs after
    // trigger, inside this update, so the scheduler may remove the timer while its own update is
    // still on the stack.
    if (!_runForever && _timesExecuted > _repeat)
        cancel();
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, ScheduleSelector selector,
                                           Ref* target, float seconds, unsigned int repeat,
                                           float delay)
{
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger()
{
    // The callback receives elapsed before it is reset, so at least the interval, or the delay on
    // the first delayed firing.
    if (_target && _selector)
        (_target->*_selector)(_elapsed);
}

void TimerTargetSelector::cancel()
{
    // Removes the target's timer with this selector; schedule keeps one timer per selector and
    // target, so that is this timer.
    _scheduler->unschedule(_selector, _target);
}

ScriptHandlerEntry::ScriptHandlerEntry(Timer* timer, bool paused)
    : _timer(timer)
    , _paused(paused)
{
    // The entry holds its own reference to the timer for its whole life, released in the
    // destructor.
    _timer->retain();
}

ScriptHandlerEntry::~ScriptHandlerEntry()
{
    _timer->release();
}

ScriptHandlerEntry* ScriptHandlerEntry::create(Timer* timer, bool paused)
{
    auto* entry = new ScriptHandlerEntry(timer, paused);
    // The caller gets an autoreleased entry and must retain it, or hand it to
    // addScriptHandlerEntry, to keep it.
    entry->autorelease();
    return entry;
}

// ---------------------------------------------------------------------------------------------
// Bookkeeping records

// One per-frame callback, linked into the list of its priority's sign.
struct Scheduler::ListEntry
{
    ListEntry* prev;
    ListEntry* next;
    SchedulerCallback callback;
    void* target; // not retained
    int priority;
    bool paused;
    // Set by unscheduleUpdate while update walks the lists; update skips the entry and
    // removeMarkedEntries frees it after the walk. schedulePerFrame clears it, reviving the entry
    // within the same frame.
    bool markedForDeletion;
};

// Finds a target's per-frame entry and the list that holds it.
struct Scheduler::HashUpdateEntry
{
    // Address of the list head that holds entry, so removal can unlink it and update that head
    // when it was first.
    ListEntry** list;
    ListEntry* entry;
    void* target;
    UT_hash_handle hh;
};

// The timers of one target.
struct Scheduler::HashTimerEntry
{
    RefArray* timers;
    void* target; // not retained
    // Position of the timer update is running; unschedule moves it back when it removes that timer
    // or an earlier one.
    int timerIndex;
    Timer* currentTimer;
    // True once the scheduler took an extra reference to currentTimer because it left the array
    // while running; update releases that reference after the timer's update returns.
    bool currentTimerSalvaged;
    // A paused target's timers get no time at all, so their elapsed time stands still until
    // resumed.
    bool paused;
    UT_hash_handle hh;
};

// ---------------------------------------------------------------------------------------------
// Scheduler

Scheduler::Scheduler()
{
    // Capacity for posted functions; runPostedFunctions swaps in a vector of the same capacity
    // each time.
    _functionsToPerform.reserve(30);
}

Scheduler::~Scheduler()
{
    // Frees every record; all per-frame callbacks go since every priority is at least INT_MIN.
    unscheduleAll();
}

void Scheduler::schedule(ScheduleSelector selector, Ref* target, float interval,
                         unsigned int repeat, float delay, bool paused)
{
    HashTimerEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (!element) {
        // The paused flag is taken only here, when the target gets its record.
        element = new HashTimerEntry{nullptr, target, 0, nullptr, false, paused, {}};
        HASH_ADD_PTR(_hashForTimers, target, element);
    }

    if (!element->timers) {
        element->timers = refArrayNew(10);
    } else {
        for (int64_t i = 0; i < element->timers->count; ++i) {
            auto* timer = static_cast<TimerTargetSelector*>(element->timers->items[i]);
            // Scheduling the same selector again changes only its interval; its repeat count,
            // delay and elapsed time stay.
            if (timer->getSelector() == selector) {
                timer->setInterval(interval);
                return;
            }
        }
        refArrayEnsureExtraCapacity(element->timers, 1);
    }

    auto* timer = new TimerTargetSelector();
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    refArrayAppendObject(element->timers, timer);
    // Drops the reference from new; from here the timer lives on the array's reference, which
    // unschedule removes.
    timer->release();
}

void Scheduler::unschedule(ScheduleSelector selector, Ref* target)
{
    // Nothing to do for a null target or selector, or before any timer was scheduled.
    if (!target || !selector || !_hashForTimers)
        return;

    HashTimerEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (!element)
        return;

    for (int64_t i = 0; i < element->timers->count; ++i) {
        auto* timer = static_cast<TimerTargetSelector*>(element->timers->items[i]);
        if (timer->getSelector() != selector)
            continue;

        // A timer that unschedules itself from its own callback lives until the call returns.
        if (timer == element->currentTimer && !element->currentTimerSalvaged) {
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        refArrayRemoveObjectAtIndex(element->timers, i, true);
        // Keep the walk over the array on the timer that followed the removed one.
        if (element->timerIndex >= i)
            --element->timerIndex;

        if (element->timers->count == 0) {
            // The record update is walking must outlive the walk, which reads its hash successor
            // afterward; update removes it then if it is still empty.
            if (_currentTarget == element)
                _currentTargetSalvaged = true;
            else
                removeHashElement(element);
        }
        // Only the first match is removed; schedule never stores two timers with one selector.
        return;
    }
}

void Scheduler::removeHashElement(HashTimerEntry* element)
{
    // Frees the array, unlinks the record from the hash, then frees the record; callers must not
    // touch element afterward.
    refArrayFree(element->timers);
    HASH_DEL(_hashForTimers, element);
    delete element;
}

void Scheduler::schedulePerFrame(const SchedulerCallback& callback, void* target, int priority,
                                 bool paused)
{
    HashUpdateEntry* hashElement = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, hashElement);
    if (hashElement) {
        // Compare with the target's own entry: only a real change of priority moves it.
        if (hashElement->entry->priority == priority || _updateHashLocked) {
            // Clearing the mark revives an entry unscheduled earlier in this frame. While update
            // runs, an entry already in a list stays where it is, so its priority cannot change
            // until the walk ends.
            hashElement->entry->markedForDeletion = false;
            hashElement->entry->paused = paused;
            return;
        }
        // Not locked here, so the old entry is freed at once and a fresh one is inserted under the
        // new priority.
        unscheduleUpdate(target);
    }

    // Priority 0 is only appended, keeping registration order without a search.
    if (priority == 0)
        appendIn(&_updates0List, callback, target, paused);
    else if (priority < 0)
        priorityIn(&_updatesNegList, callback, target, priority, paused);
    else
        priorityIn(&_updatesPosList, callback, target, priority, paused);
}

void Scheduler::addUpdateHashElement(ListEntry** list, ListEntry* entry, void* target)
{
    auto* hashElement = new HashUpdateEntry{list, entry, target, {}};
    // Keyed on the target pointer's value; a target has at most one entry since schedulePerFrame
    // removes or reuses an existing one first.
    HASH_ADD_PTR(_hashForUpdates, target, hashElement);
}

void Scheduler::priorityIn(ListEntry** list, const SchedulerCallback& callback, void* target,
                           int priority, bool paused)
{
    auto* entry = new ListEntry{nullptr, nullptr, callback, target, priority, paused, false};

    // Before the first entry of a greater priority: equal priorities keep their arrival order.
    ListEntry* before = nullptr;
    // Example: inserting -4 into -5,-3,-3 stops at the first -3 and gives -5,-4,-3,-3; inserting
    // -3 finds no greater priority and is appended.
    for (ListEntry* element = *list; element; element = element->next) {
        if (priority < element->priority) {
            before = element;
            break;
        }
    }
    if (before)
        DL_PREPEND_ELEM(*list, before, entry);
    else
        DL_APPEND(*list, entry);

    addUpdateHashElement(list, entry, target);
}

void Scheduler::appendIn(ListEntry** list, const SchedulerCallback& callback, void* target,
                         bool paused)
{
    auto* entry = new ListEntry{nullptr, nullptr, callback, target, 0, paused, false};
    DL_APPEND(*list, entry);
    addUpdateHashElement(list, entry, target);
}

void Scheduler::removeUpdateFromHash(ListEntry* entry)
{
    HashUpdateEntry* element = nullptr;
    // The lookup is by target and a target has one entry, so element->entry is the entry passed
    // in.
    HASH_FIND_PTR(_hashForUpdates, &entry->target, element);
    if (!element)
        return;
    DL_DELETE(*element->list, element->entry);
    delete element->entry;
    HASH_DEL(_hashForUpdates, element);
    delete element;
}

void Scheduler::unscheduleUpdate(void* target)
{
    if (!target)
        return;
    HashUpdateEntry* element = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, element);
    if (!element)
        return;
    // The lists are being walked: drop the entry only after the walk.
    if (_updateHashLocked)
        element->entry->markedForDeletion = true;
    else
        removeUpdateFromHash(element->entry);
}

void Scheduler::unscheduleAllForTarget(void* target)
{
    if (!target)
        return;

    HashTimerEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (element) {
        // The running timer gets an extra reference only if the array still holds it; if
        // unschedule already removed it, currentTimerSalvaged is set and it has one.
        if (element->currentTimer && !element->currentTimerSalvaged &&
            refArrayContainsObject(element->timers, element->currentTimer)) {
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        // Empties the array but keeps it; the record goes now, or after update's walk has moved
        // past it.
        refArrayRemoveAllObjects(element->timers);
        if (_currentTarget == element)
            _currentTargetSalvaged = true;
        else
            removeHashElement(element);
    }

    // The per-frame callback goes too, only marked while update runs.
    unscheduleUpdate(target);
}

void Scheduler::unscheduleUpdatesFrom(ListEntry* list, int minPriority)
{
    ListEntry* entry;
    ListEntry* next;
    // Iteration reads the successor first, since unscheduleUpdate frees the entry when no update
    // is running.
    DL_FOREACH_SAFE(list, entry, next)
    {
        if (entry->priority >= minPriority)
            unscheduleUpdate(entry->target);
    }
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority)
{
    HashTimerEntry* element;
    HashTimerEntry* next;
    // Every timer goes, whatever minPriority is; HASH_ITER reads the successor first, so freeing
    // the record does not break the walk.
    HASH_ITER(hh, _hashForTimers, element, next)
    {
        unscheduleAllForTarget(element->target);
    }

    // The negative list holds only priorities below 0, so it is walked only for a negative
    // minPriority, and the zero list only when 0 qualifies; the positive list is always checked
    // entry by entry.
    if (minPriority < 0)
        unscheduleUpdatesFrom(_updatesNegList, minPriority);
    if (minPriority <= 0)
        unscheduleUpdatesFrom(_updates0List, minPriority);
    unscheduleUpdatesFrom(_updatesPosList, minPriority);

    _scriptHandlerEntries.clear();
}

void Scheduler::setTargetPaused(void* target, bool paused)
{
    HashTimerEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    // Only existing records change: pausing a target with nothing scheduled is not remembered for
    // later.
    if (element)
        element->paused = paused;

    HashUpdateEntry* update = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, update);
    if (update)
        update->entry->paused = paused;
}

void Scheduler::addScriptHandlerEntry(ScriptHandlerEntry* entry)
{
    _scriptHandlerEntries.pushBack(entry);
}

void Scheduler::performFunctionInMainThread(const std::function<void()>& function)
{
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(function);
    // Release store after the push, paired with the acquire load in runPostedFunctions.
    _hasFunctionsToPerform.store(true, std::memory_order_release);
}

void Scheduler::removeMarkedEntries(ListEntry** list)
{
    ListEntry* entry;
    ListEntry* next;
    DL_FOREACH_SAFE(*list, entry, next)
    {
        // Runs after every list walk of the frame, so freeing here invalidates no iterator.
        if (entry->markedForDeletion)
            removeUpdateFromHash(entry);
    }
}

void Scheduler::update(float dt)
{
    // While set, unscheduleUpdate only marks entries and schedulePerFrame leaves priorities as
    // they are.
    _updateHashLocked = true;
    if (_timeScale != 1.0f)
        dt *= _timeScale;

    // Per-frame callbacks. The successor is read before each call; removals during the walk
    // only mark entries, so the successor stays valid.
    for (ListEntry** list : {&_updatesNegList, &_updates0List, &_updatesPosList}) {
        ListEntry* entry;
        ListEntry* next;
        DL_FOREACH_SAFE(*list, entry, next)
        {
            // An entry unscheduled earlier in this frame is skipped even though it is still
            // linked.
            if (!entry->paused && !entry->markedForDeletion)
                entry->callback(dt);
        }
    }

    // Timers, target by target in the order the targets were added. The timer count is read
    // again after each timer, so timers added meanwhile run too.
    for (HashTimerEntry* element = _hashForTimers; element;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;

        if (!element->paused) {
            for (element->timerIndex = 0; element->timerIndex < element->timers->count;
                 ++element->timerIndex) {
                element->currentTimer =
                    static_cast<Timer*>(element->timers->items[element->timerIndex]);
                element->currentTimerSalvaged = false;

                element->currentTimer->update(dt);

                // Set by unschedule or unscheduleAllForTarget when this timer was removed during
                // its update, for example through cancel after its last firing.
                if (element->currentTimerSalvaged) {
                    // Unscheduled during its own update: this drops the last reference.
                    element->currentTimer->release();
                }
                element->currentTimer = nullptr;
            }
        }

        // Read before the record may be freed below.
        HashTimerEntry* next = static_cast<HashTimerEntry*>(element->hh.next);
        // A target emptied during its walk is removed only if it stayed empty; timers scheduled
        // again meanwhile keep it.
        if (_currentTargetSalvaged && element->timers->count == 0)
            removeHashElement(element);
        element = next;
    }

    for (ListEntry** list : {&_updatesNegList, &_updates0List, &_updatesPosList})
        removeMarkedEntries(list);

    // From here removals act at once again.
    _updateHashLocked = false;
    _currentTarget = nullptr;

    // Script timers, from the last to the first.
    for (ptrdiff_t i = _scriptHandlerEntries.size() - 1; i >= 0; --i) {
        // A script timer may have emptied the list (unscheduleAll) during its call.
        if (i >= _scriptHandlerEntries.size())
            continue;
        ScriptHandlerEntry* entry = _scriptHandlerEntries.at(i);
        if (entry->isMarkedForDeletion()) {
            // Walking backward, erasing at i leaves the entries still to visit at their indices.
            _scriptHandlerEntries.erase(i);
        } else if (!entry->isPaused()) {
            // The extra reference keeps the entry, and with it its timer, alive if the timer's
            // callback removes the entry from the list.
            entry->retain();
            entry->getTimer()->update(dt);
            entry->release();
        }
    }

    // Posted functions run last, after every timer of the frame.
    runPostedFunctions();
}

void Scheduler::runPostedFunctions()
{
    // Check without the lock; the acquire load pairs with the release store made while posting.
    if (!_hasFunctionsToPerform.load(std::memory_order_acquire))
        return;

    std::vector<std::function<void()>> functions;
    functions.reserve(30);
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        // Takes the whole queue in one step under the lock and leaves the member with the fresh
        // vector's reserved capacity.
        functions.swap(_functionsToPerform);
        // Relaxed is enough here: the lock orders this store against the posting threads.
        _hasFunctionsToPerform.store(false, std::memory_order_relaxed);
    }
    // Run outside the lock, so a function may post again without deadlock; such a post waits for
    // the next update.
    for (const auto& function : functions)
        function();
}

} // namespace kaze

#pragma GCC diagnostic pop
