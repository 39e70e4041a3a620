/*
 * Hands out one shared services record, built on first call.
 */
#include "base/EngineServices.h"

namespace kaze {

EngineServices& EngineServices::get()
{
    static EngineServices services;
    return services;
}

} // namespace kaze
