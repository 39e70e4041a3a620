/*
 * Size equality with an absolute tolerance per dimension.
 */
#include "math/Size.h"

#include <cfloat>
#include <cmath>

namespace kaze {

bool Size::equals(const Size& s) const
{
    return std::fabs(width - s.width) < FLT_EPSILON && std::fabs(height - s.height) < FLT_EPSILON;
}

} // namespace kaze
