/*
 * Bodies of the shared layout helpers: a test that options hold both keys of a pair, a double cut
 * to an int within int's range, and the count of one file's timeline entries, whose refusals are
 * cuts of its own reading.
 */
#include "editor-support/layouts/internal/LayoutSupport.h"

#include "editor-support/formats/JsonAccessor.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kazestudio {

bool hasBothKeys(const rapidjson::Value& options, const char* first, const char* second)
{
    const JsonAccessor& json = *JsonAccessor::getInstance();
    return json.hasMember(options, first) && json.hasMember(options, second);
}

int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Both ends are checked before the cast, so 3e9 gives INT_MAX instead of an undefined
    // conversion.
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

bool TimelineBudget::take()
{
    if (_made < kMaxTimelineEntries) {
        ++_made;
        return true;
    }
    // Past the cap, this take and each one after it answers false and hands the reading the same
    // cut.
    _reading.cut("more than " + std::to_string(kMaxTimelineEntries)
                 + " timelines, tracks and key frames: the rest are left out");
    return false;
}

} // namespace kazestudio
