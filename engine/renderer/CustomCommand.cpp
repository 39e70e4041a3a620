/*
 * A render command that, when executed at its global order, calls the function stored in func.
 */
#include "renderer/CustomCommand.h"

namespace kaze {

CustomCommand::CustomCommand()
{
    _type = Type::CUSTOM_COMMAND;
}

void CustomCommand::init(float globalOrder)
{
    _globalOrder = globalOrder;
}

void CustomCommand::execute()
{
    if (func)
        func();
}

} // namespace kaze
