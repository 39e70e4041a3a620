#include "base/DirectorHooks.h"

namespace kaze {

DirectorHooks& DirectorHooks::get()
{
    // Built on first use, so static initializers of other files can fill it in any order.
    static DirectorHooks hooks;
    return hooks;
}

} // namespace kaze
