#include "renderer/GroupCommandManager.h"

#include "renderer/Renderer.h"

namespace kaze {

GroupCommandManager::GroupCommandManager(Renderer* renderer)
    : _renderer(renderer)
{
}

int GroupCommandManager::getGroupID()
{
    for (auto& entry : _groupMapping) {
        if (!entry.second) {
            entry.second = true;
            return entry.first;
        }
    }
    const int newID = _renderer->createRenderQueue();
    _groupMapping[newID] = true;
    return newID;
}

void GroupCommandManager::releaseGroupID(int groupID)
{
    auto it = _groupMapping.find(groupID);
    if (it != _groupMapping.end())
        it->second = false;
}

} // namespace kaze
