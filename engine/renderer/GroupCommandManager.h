#pragma once

#include "base/Ref.h"

#include <unordered_map>
#include <vector>

namespace kaze {

class Renderer;

// Hands out the renderer's nested render queues to group commands and takes them back, so
// that queues are reused instead of created every frame. Queue 0 is never handed out.
class GroupCommandManager : public Ref
{
public:
    explicit GroupCommandManager(Renderer* renderer);

    // A queue no group holds (the one given back last); a new one from the renderer when
    // every queue is taken. Constant time, however many queues are out.
    int getGroupID();
    // Gives the queue back; nothing for a queue that is not out.
    void releaseGroupID(int groupID);

private:
    Renderer* _renderer;
    // Every queue handed out so far, and whether a group holds it now.
    std::unordered_map<int, bool> _groupMapping;
    // The queues given back and not taken again, the last given back on top.
    std::vector<int> _freeIDs;
};

} // namespace kaze
