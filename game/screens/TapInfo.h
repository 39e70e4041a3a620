#pragma once

#include "2d/Node.h"
#include "math/Vec2.h"

// One touch event queued by a screen's touch handler for its next frame.
class TapInfo : public kaze::Node
{
public:
    enum Kind { kBegan = 1, kMoved = 2, kEnded = 3 };

    static TapInfo* create(int kind, const kaze::Vec2& location);

    int getKind() const { return _kind; }
    const kaze::Vec2& getLocation() const { return _location; }

private:
    TapInfo() = default;

    kaze::Vec2 _location;
    int _kind = 0;
};
