#include "2d/ActionManager.h"

#include "2d/Action.h"
#include "2d/Node.h"
#include "base/RefArray.h"

#include <cassert>
#include <vector>

namespace kaze {

struct ActionManager::Entry
{
    RefArray* actions = nullptr;
    Node* target = nullptr; // retained
    // Position of the action being stepped; removals in front of it move it back.
    ptrdiff_t actionIndex = 0;
    Action* currentAction = nullptr;
    // The action being stepped was removed during its step and holds an extra reference.
    bool currentActionSalvaged = false;
    // It was removed by a stop, and its stop() is due once its step returns.
    bool currentActionStopDue = false;
    bool paused = false;
    Entry* previous = nullptr;
    Entry* next = nullptr;
};

ActionManager::~ActionManager()
{
    for (Entry* entry = _first; entry;) {
        Entry* next = entry->next;
        removeAllActionsFromTarget(entry->target);
        entry = next;
    }
}

ActionManager::Entry* ActionManager::findEntry(const Node* target) const
{
    auto it = _entries.find(target);
    return it == _entries.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    assert(action != nullptr && target != nullptr);
    Entry* entry = findEntry(target);
    if (!entry) {
        entry = new Entry();
        entry->paused = paused;
        entry->target = target;
        target->retain();
        entry->previous = _last;
        if (_last)
            _last->next = entry;
        else
            _first = entry;
        _last = entry;
        _entries.emplace(target, entry);
    }
    if (!entry->actions)
        entry->actions = refArrayNew(4);
    refArrayEnsureExtraCapacity(entry->actions, 1);
    refArrayAppendObject(entry->actions, action);
    action->startWithTarget(target);
}

ptrdiff_t ActionManager::indexOf(Action* action, Entry*& entry) const
{
    entry = action != nullptr ? findEntry(action->getOriginalTarget()) : nullptr;
    return entry != nullptr ? static_cast<ptrdiff_t>(refArrayGetIndexOfObject(entry->actions, action)) : -1;
}

ptrdiff_t ActionManager::indexOfTag(int tag, Node* target, Entry*& entry) const
{
    entry = findEntry(target);
    if (entry == nullptr)
        return -1;
    for (int64_t i = 0; i < entry->actions->count; ++i) {
        auto* action = static_cast<Action*>(entry->actions->items[i]);
        if (action->getTag() == tag && action->getOriginalTarget() == target)
            return static_cast<ptrdiff_t>(i);
    }
    return -1;
}

void ActionManager::removeAction(Action* action)
{
    Entry* entry = nullptr;
    const ptrdiff_t index = indexOf(action, entry);
    if (index >= 0)
        removeActionAtIndex(index, entry);
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    Entry* entry = nullptr;
    const ptrdiff_t index = indexOfTag(tag, target, entry);
    if (index >= 0)
        removeActionAtIndex(index, entry);
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    if (!target)
        return;
    Entry* entry = findEntry(target);
    if (!entry)
        return;
    // The action being stepped must outlive its own step.
    if (entry->currentAction && !entry->currentActionSalvaged
        && refArrayContainsObject(entry->actions, entry->currentAction)) {
        entry->currentAction->retain();
        entry->currentActionSalvaged = true;
    }
    refArrayRemoveAllObjects(entry->actions);
    if (entry == _currentTarget)
        _currentTargetSalvaged = true;
    else
        deleteEntry(entry);
}

void ActionManager::stopAction(Action* action)
{
    Entry* entry = nullptr;
    const ptrdiff_t index = indexOf(action, entry);
    if (index >= 0)
        stopActionAtIndex(index, entry);
}

void ActionManager::stopActionByTag(int tag, Node* target)
{
    Entry* entry = nullptr;
    const ptrdiff_t index = indexOfTag(tag, target, entry);
    if (index >= 0)
        stopActionAtIndex(index, entry);
}

void ActionManager::stopAllActionsFromTarget(Node* target)
{
    Entry* entry = findEntry(target);
    if (!entry)
        return;
    // The removal may release the node and the actions: both stay until every stop has run.
    target->retain();
    std::vector<Action*> removed;
    removed.reserve(static_cast<size_t>(entry->actions->count));
    for (int64_t i = 0; i < entry->actions->count; ++i) {
        auto* action = static_cast<Action*>(entry->actions->items[i]);
        action->retain();
        removed.push_back(action);
    }
    Action* stepping = entry->currentAction;
    if (stepping && refArrayContainsObject(entry->actions, stepping))
        entry->currentActionStopDue = true;
    removeAllActionsFromTarget(target);
    for (Action* action : removed) {
        if (action != stepping && action->getTarget())
            action->stop();
        action->release();
    }
    target->release();
}

void ActionManager::stopActionAtIndex(ptrdiff_t index, Entry* entry)
{
    auto* action = static_cast<Action*>(entry->actions->items[index]);
    Node* target = entry->target;
    target->retain();
    action->retain();
    const bool stepping = action == entry->currentAction;
    if (stepping)
        entry->currentActionStopDue = true;
    removeActionAtIndex(index, entry);
    if (!stepping && action->getTarget())
        action->stop();
    action->release();
    target->release();
}

void ActionManager::removeAllActions()
{
    if (_currentTarget)
        removeAllActionsFromTarget(_currentTarget->target);
    // A removal may release a node and, with it, other entries: start again from the first
    // entry left. The entry being stepped stays until the end of its turn.
    for (Entry* entry = _first; entry;) {
        if (entry == _currentTarget) {
            entry = entry->next;
            continue;
        }
        removeAllActionsFromTarget(entry->target);
        entry = _first;
    }
}

void ActionManager::removeActionAtIndex(ptrdiff_t index, Entry* entry)
{
    Ref* action = entry->actions->items[index];
    if (action == entry->currentAction && !entry->currentActionSalvaged) {
        entry->currentAction->retain();
        entry->currentActionSalvaged = true;
    }
    refArrayRemoveObjectAtIndex(entry->actions, index, true);
    // The stepping loop continues with the action that followed the removed one.
    if (entry->actionIndex >= index)
        --entry->actionIndex;
    if (entry->actions->count == 0) {
        if (entry == _currentTarget)
            _currentTargetSalvaged = true;
        else
            deleteEntry(entry);
    }
}

void ActionManager::deleteEntry(Entry* entry)
{
    refArrayFree(entry->actions);
    if (entry->previous)
        entry->previous->next = entry->next;
    else
        _first = entry->next;
    if (entry->next)
        entry->next->previous = entry->previous;
    else
        _last = entry->previous;
    _entries.erase(entry->target);
    // Last: the node may go with this release.
    Node* target = entry->target;
    delete entry;
    target->release();
}

void ActionManager::pauseTarget(Node* target)
{
    if (Entry* entry = findEntry(target))
        entry->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (Entry* entry = findEntry(target))
        entry->paused = false;
}

ptrdiff_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    const Entry* entry = findEntry(target);
    return entry ? static_cast<ptrdiff_t>(entry->actions->count) : 0;
}

void ActionManager::update(float dt)
{
    for (Entry* entry = _first; entry;) {
        _currentTarget = entry;
        _currentTargetSalvaged = false;

        if (!entry->paused) {
            // The count is read again on every pass: actions may come and go during a step.
            for (entry->actionIndex = 0; entry->actionIndex < entry->actions->count;
                 ++entry->actionIndex) {
                entry->currentAction = static_cast<Action*>(entry->actions->items[entry->actionIndex]);
                if (!entry->currentAction)
                    continue;
                entry->currentActionSalvaged = false;
                entry->currentActionStopDue = false;
                entry->currentAction->step(dt);

                if (entry->currentActionSalvaged) {
                    // Removed during its own step: stopped now when a stop removed it and it
                    // was not added again, then only the extra reference is left to drop.
                    Action* removed = entry->currentAction;
                    if (entry->currentActionStopDue && removed->getTarget()
                        && !refArrayContainsObject(entry->actions, removed))
                        removed->stop();
                    removed->release();
                } else if (entry->currentAction->isDone()) {
                    entry->currentAction->stop();
                    Action* finished = entry->currentAction;
                    // Cleared first, so that the removal takes no extra reference.
                    entry->currentAction = nullptr;
                    removeAction(finished);
                }
                entry->currentAction = nullptr;
            }
        }

        Entry* next = entry->next;
        // An entry emptied during its turn goes now, unless it was given new actions meanwhile.
        if (_currentTargetSalvaged && entry->actions->count == 0)
            deleteEntry(entry);
        entry = next;
    }
    _currentTarget = nullptr;
}

} // namespace kaze
