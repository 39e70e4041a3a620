#pragma once

#include "renderer/RenderCommand.h"

namespace kaze {

// Stands in its parent queue for a whole nested render queue: the commands queued between
// Renderer::pushGroup(getRenderQueueID()) and popGroup are drawn at the group's place.
class GroupCommand : public RenderCommand
{
public:
    // Takes a free render queue from the Director's renderer.
    GroupCommand();
    // Gives the queue back.
    ~GroupCommand() override;

    // Stores the order and takes a free queue again (usually the same one comes back).
    void init(float globalOrder);

    int getRenderQueueID() const { return _renderQueueID; }

private:
    int _renderQueueID = -1;
};

} // namespace kaze
