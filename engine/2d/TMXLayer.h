#pragma once

#include "2d/SpriteBatchNode.h"
#include "base/Value.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kaze {

class Sprite;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;

// One layer of a tile map, drawn from one tileset's image. Tiles are not nodes: the layer's
// atlas holds one quad per non-empty cell, in row order from the top row, each computed by one
// reused sprite. The layer takes its gids over from the layer info.
class TMXLayer : public SpriteBatchNode
{
public:
    // Null when the tileset's image cannot be loaded, or the layer has no gids.
    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // Builds one quad per non-empty cell, after the internal properties "kz_vertexz" (a fixed
    // vertex z, or "automatic" for one per row) and "kz_alpha_func" have been applied.
    void setupTiles();

    // The layer property of that name, or an empty Value.
    Value getProperty(const std::string& propertyName) const;
    // Where the tile at (column, row from the top) sits, in points.
    Vec2 getPositionAt(const Vec2& tileCoordinate) const;
    int getVertexZForPos(const Vec2& tileCoordinate) const;
    // The layer's offset in pixels for an offset in tiles.
    Vec2 calculateLayerOffset(const Vec2& offset) const;

    const std::string& getLayerName() const { return _layerName; }
    const Size& getLayerSize() const { return _layerSize; }
    const Size& getMapTileSize() const { return _mapTileSize; }
    int32_t getLayerOrientation() const { return _layerOrientation; }
    const ValueMap& getProperties() const { return _properties; }
    TMXTilesetInfo* getTileSet() const { return _tileSet; }
    // width x height gids, row by row from the top; a removed tile becomes 0.
    const std::vector<uint32_t>& getTiles() const { return _tiles; }
    // For each quad of the atlas, the cell (x + y x width) it shows.
    const std::vector<int>& getAtlasIndexArray() const { return _atlasIndexArray; }

    std::string getDescription() const override;
    // Tiles are quads, not children: nothing is added.
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    // Empties the cell of a batched tile sprite before the batch node lets it go.
    void removeChild(Node* child, bool cleanup = true) override;

protected:
    TMXLayer() = default;
    ~TMXLayer() override;

private:
    void appendTileForGID(uint32_t gid, const Vec2& position);
    void setupTileSprite(Sprite* sprite, const Vec2& position, uint32_t gid);

    std::string _layerName;
    uint8_t _opacity = 255;
    int _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
    Sprite* _reusedTile = nullptr;
    std::vector<int> _atlasIndexArray;
    float _contentScaleFactor = 1.0f;
    Size _layerSize;
    Size _mapTileSize;
    std::vector<uint32_t> _tiles;
    TMXTilesetInfo* _tileSet = nullptr;
    int32_t _layerOrientation = 0;
    ValueMap _properties;
};

} // namespace kaze
