#pragma once

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Vec2.h"

#include <string>

namespace kaze {

// One object group of a tile map: its name, its offset, its properties and its objects. Each
// object is a MAP Value with "name", "type", "gid" (strings), "x", "y", "width", "height"
// (floats, points, origin bottom-left) and, for polygons and polylines, "points" or
// "polylinePoints" (pixels relative to the object, y pointing down as in the file).
class TMXObjectGroup : public Ref
{
public:
    TMXObjectGroup() = default;

    const std::string& getGroupName() const { return _groupName; }
    void setGroupName(const std::string& groupName) { _groupName = groupName; }

    // The group's offset in pixels.
    const Vec2& getPositionOffset() const { return _positionOffset; }
    void setPositionOffset(const Vec2& offset) { _positionOffset = offset; }

    const ValueMap& getProperties() const { return _properties; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }

    const ValueVector& getObjects() const { return _objects; }
    ValueVector& getObjects() { return _objects; }
    void setObjects(const ValueVector& objects) { _objects = objects; }

private:
    std::string _groupName;
    Vec2 _positionOffset;
    ValueMap _properties;
    ValueVector _objects;
};

} // namespace kaze
