/*
 * Body of truncateToInt: NaN gives 0, a value at or beyond either end of int gives that end, and
 * any other value is cut toward zero.
 */
#include "editor-support/studio/internal/LayoutSupport.h"

#include <climits>
#include <cmath>

namespace kazestudio {

int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

} // namespace kazestudio
