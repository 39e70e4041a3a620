#pragma once

#include "renderer/RenderCommand.h"

#include <functional>

namespace kaze {

// Runs a function of the issuing node (usually its own GL drawing) at the command's place in
// the frame.
class CustomCommand : public RenderCommand
{
public:
    CustomCommand();

    void init(float globalOrder);
    // Calls func when it is set.
    void execute();

    std::function<void()> func;
};

} // namespace kaze
