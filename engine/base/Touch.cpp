/*
 * Keeps one finger's current, previous and start points in view coordinates and converts each to
 * GL coordinates on every read through engineServices::convertToGL, so no converted point is
 * stored.
 */
#include "base/Touch.h"

#include "base/internal/EngineServices.h"

namespace kaze {

void Touch::setTouchInfo(int id, float x, float y)
{
    _id = id;
    _prevPoint = _point;
    _point.x = x;
    _point.y = y;
    if (!_startPointCaptured) {
        _startPoint = _point;
        _startPointCaptured = true;
    }
}

Vec2 Touch::getLocation() const
{
    return engineServices::convertToGL(_point);
}

Vec2 Touch::getPreviousLocation() const
{
    return engineServices::convertToGL(_prevPoint);
}

Vec2 Touch::getStartLocation() const
{
    return engineServices::convertToGL(_startPoint);
}

} // namespace kaze
