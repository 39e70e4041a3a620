#pragma once

#include "base/Ref.h"

#include <cstddef>
#include <unordered_map>

namespace kaze {

class Action;
class Node;

// Keeps the running actions of every node and steps them once per frame. Each node with actions
// has an entry that retains the node and its actions; the entry goes when the node's last action
// goes. Actions may add and remove actions of any node, their own node included, while they are
// being stepped: a removed action lives until its own step returns, and the entry being stepped
// lives until the end of its turn. Main thread only.
class ActionManager : public Ref
{
public:
    ActionManager() = default;
    ~ActionManager() override;

    // Appends the action to the node's actions (again, if it is already there) and starts it on
    // the node. A node without an entry gets one with the given paused flag; an existing entry
    // keeps its own. Neither may be null.
    void addAction(Action* action, Node* target, bool paused);
    // Removes the first occurrence of the action from the entry of its original target.
    void removeAction(Action* action);
    // Removes the first of the node's actions with that tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    // What a node's stopAction, stopActionByTag and stopAllActions do: the removal above, then
    // the stop() of every removed action that is running (its target set), so that it can undo
    // what it does while it runs (an animation puts back the frame it started from). An action
    // removed this way during its own step is stopped when that step returns, unless it was
    // added again meanwhile. The removals above stop nothing.
    void stopAction(Action* action);
    void stopActionByTag(int tag, Node* target);
    void stopAllActionsFromTarget(Node* target);
    // Every node's actions; what the Director does on its way out, since a node holds the
    // manager that holds its actions and the node.
    void removeAllActions();
    // The node's entry keeps its actions, untouched, while paused.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    ptrdiff_t getNumberOfRunningActionsInTarget(const Node* target) const;

    // Steps every action of every entry that is not paused, entries in the order they were made.
    void update(float dt);

private:
    struct Entry;

    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    Entry* findEntry(const Node* target) const;
    // Where the action is in the entry of its original target (set, or null), or -1.
    ptrdiff_t indexOf(Action* action, Entry*& entry) const;
    // Where the first of the node's actions with that tag is in its entry, or -1.
    ptrdiff_t indexOfTag(int tag, Node* target, Entry*& entry) const;
    void removeActionAtIndex(ptrdiff_t index, Entry* entry);
    // Removes the action at index and stops it (at once, or after its step when it is the one
    // being stepped).
    void stopActionAtIndex(ptrdiff_t index, Entry* entry);
    void deleteEntry(Entry* entry);

    // Lookup by node; the list gives the order of making and survives deletions during a walk.
    std::unordered_map<const Node*, Entry*> _entries;
    Entry* _first = nullptr;
    Entry* _last = nullptr;
    Entry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};

} // namespace kaze
