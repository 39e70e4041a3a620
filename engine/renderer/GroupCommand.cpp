/*
 * Ties each group command to a render queue id taken from the current renderer's
 * GroupCommandManager, gives it back on destruction and swaps it on init.
 */
#include "renderer/GroupCommand.h"

#include "renderer/internal/DirectorBridge.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/Renderer.h"

namespace kaze {

namespace {

GroupCommandManager* groupManager()
{
    Renderer* renderer = directorBridge::renderer();
    return renderer ? renderer->getGroupCommandManager() : nullptr;
}

} // namespace

GroupCommand::GroupCommand()
{
    _type = Type::GROUP_COMMAND;
    // Without a renderer the id stays -1, which visitCommands skips.
    if (GroupCommandManager* manager = groupManager())
        _renderQueueID = manager->getGroupID();
}

GroupCommand::~GroupCommand()
{
    if (GroupCommandManager* manager = groupManager())
        manager->releaseGroupID(_renderQueueID);
}

void GroupCommand::init(float globalOrder)
{
    _globalOrder = globalOrder;
    if (GroupCommandManager* manager = groupManager()) {
        // Releasing first puts the id on top of the free stack, so getGroupID hands the same one
        // back: holding 3, release pushes 3 and get pops 3.
        manager->releaseGroupID(_renderQueueID);
        _renderQueueID = manager->getGroupID();
    }
}

} // namespace kaze
