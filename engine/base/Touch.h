#pragma once

#include "base/Ref.h"
#include "math/Vec2.h"

namespace kaze {

// One finger. The points are kept in view coordinates of the design resolution (origin
// top-left, y down); the location accessors turn them into GL coordinates (origin
// bottom-left).
class Touch : public Ref
{
public:
    Touch() = default;

    // Records a report of the finger: the previous point takes the current one, and the first
    // report also fixes the start point.
    void setTouchInfo(int id, float x, float y);

    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;

    int getID() const { return _id; }

private:
    int _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
};

} // namespace kaze
