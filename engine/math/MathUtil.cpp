#include "math/MathUtil.h"

namespace kaze {

int nextPowerOfTwo(int x)
{
    // Unsigned, so that 0 wraps to all ones (and back to 0) without overflow.
    unsigned v = static_cast<unsigned>(x) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1u);
}

} // namespace kaze
