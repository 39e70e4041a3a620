#pragma once

#include "base/Ref.h"

#include <unordered_map>

namespace kaze {

class Renderer;

// Hands out the renderer's nested render queues to group commands and takes them back, so
// that queues are reused instead of created every frame. Queue 0 is never handed out.
class GroupCommandManager : public Ref
{
public:
    explicit GroupCommandManager(Renderer* renderer);

    // A queue no group holds; a new one from the renderer when every queue is taken.
    int getGroupID();
    void releaseGroupID(int groupID);

private:
    Renderer* _renderer;
    std::unordered_map<int, bool> _groupMapping;
};

} // namespace kaze
