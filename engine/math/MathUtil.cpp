#include "math/MathUtil.h"

#include <cmath>

namespace kaze {

float normalizingFactor(float lengthSquared)
{
    if (lengthSquared == 1.0f)
        return 1.0f;
    const float length = std::sqrt(lengthSquared);
    if (length < kShortestDirection)
        return 1.0f;
    return 1.0f / length;
}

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
