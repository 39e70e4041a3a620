/*
 * Keeps nested queues reusable: ids given back go on a stack and are handed out again before the
 * renderer is asked for a new queue.
 */
#include "renderer/GroupCommandManager.h"

#include "renderer/Renderer.h"

namespace kaze {

GroupCommandManager::GroupCommandManager(Renderer* renderer)
    : _renderer(renderer)
{
}

int GroupCommandManager::getGroupID()
{
    if (!_freeIDs.empty()) {
        const int id = _freeIDs.back();
        _freeIDs.pop_back();
        _groupMapping[id] = true;
        return id;
    }
    const int newID = _renderer->createRenderQueue();
    _groupMapping[newID] = true;
    return newID;
}

void GroupCommandManager::releaseGroupID(int groupID)
{
    auto it = _groupMapping.find(groupID);
    // An unknown id or one already given back is ignored, so no id sits on the free stack twice.
    if (it == _groupMapping.end() || !it->second)
        return;
    it->second = false;
    _freeIDs.push_back(groupID);
}

} // namespace kaze
