#include "base/Touch.h"

#include "base/internal/EngineContext.h"

namespace kaze {

namespace {

// Without an engine there is nothing to convert against: the view point is handed back.
Vec2 toGL(const Vec2& point)
{
    const EngineContext* engine = EngineContext::current();
    return engine ? engine->convertToGL(point) : point;
}

} // namespace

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
    return toGL(_point);
}

Vec2 Touch::getPreviousLocation() const
{
    return toGL(_prevPoint);
}

Vec2 Touch::getStartLocation() const
{
    return toGL(_startPoint);
}

} // namespace kaze
