#pragma once

#include <cstdint>

namespace kaze {

// A unit of drawing that a node queues into the Renderer while the scene is visited. Commands
// are owned by the nodes that issue them; the renderer keeps pointers to them until the end
// of the frame.
class RenderCommand
{
public:
    enum class Type : int32_t {
        UNKNOWN_COMMAND = 0,
        QUAD_COMMAND = 1,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
    };

    virtual ~RenderCommand() = default;

    Type getType() const { return _type; }
    // The global Z order: commands below 0 are drawn before, above 0 after the scene graph's.
    float getGlobalOrder() const { return _globalOrder; }

protected:
    RenderCommand() = default;

    Type _type = Type::UNKNOWN_COMMAND;
    float _globalOrder = 0.0f;
};

} // namespace kaze
