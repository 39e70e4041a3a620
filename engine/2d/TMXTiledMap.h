#pragma once

#include "2d/Node.h"
#include "2d/TMXObjectGroup.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "math/Size.h"

#include <cstdint>
#include <string>

namespace kaze {

class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;

// The node that shows a TMX tile map: one TMXLayer child per visible layer that has tiles,
// with z order and tag its index among those layers, plus the map's object groups and
// properties. The content size is the largest layer's in each direction.
class TMXTiledMap : public Node
{
public:
    // Null when the file cannot be read or is empty.
    static TMXTiledMap* create(const std::string& tmxFile);

    bool initWithTMXFile(const std::string& tmxFile);

    const Size& getMapSize() const { return _mapSize; }
    const Size& getTileSize() const { return _tileSize; }
    int32_t getMapOrientation() const { return _mapOrientation; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    const ValueMap& getProperties() const { return _properties; }
    const ValueMapIntKey& getTileProperties() const { return _tileProperties; }

    std::string getDescription() const override;

protected:
    TMXTiledMap() = default;

private:
    void buildWithMapInfo(TMXMapInfo* mapInfo);
    // The tileset the layer's tiles come from: the last one whose first gid a tile reaches.
    // Null when the layer has no tile from any tileset.
    static TMXTilesetInfo* tilesetForLayer(const TMXLayerInfo* layerInfo, const TMXMapInfo* mapInfo);

    Size _mapSize;
    Size _tileSize;
    int32_t _mapOrientation = 0;
    Vector<TMXObjectGroup*> _objectGroups;
    ValueMap _properties;
    ValueMapIntKey _tileProperties;
};

} // namespace kaze
