/*
 * Builds the node for a TMX map. create parses the file into map info, and buildWithMapInfo copies
 * the map's sizes, object groups and properties. It then makes a TMXLayer for each visible layer
 * whose tileset is found and whose layer builds, runs its setupTiles and adds it as a child. Z
 * order and tag both come from a running count of added layers, and the content size grows to
 * cover each.
 */
#include "2d/TMXTiledMap.h"

#include "2d/TMXLayer.h"
#include "2d/TMXXMLParser.h"

#include <algorithm>
#include <new>

namespace kaze {

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile)
{
    auto* map = new (std::nothrow) TMXTiledMap();
    if (map && map->initWithTMXFile(tmxFile)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile)
{
    // Starts at zero so buildWithMapInfo can grow it to the largest layer.
    setContentSize(Size(0, 0));
    TMXMapInfo* mapInfo = TMXMapInfo::create(tmxFile);
    if (!mapInfo)
        return false;
    buildWithMapInfo(mapInfo);
    return true;
}

void TMXTiledMap::buildWithMapInfo(TMXMapInfo* mapInfo)
{
    _mapSize = mapInfo->getMapSize();
    _tileSize = mapInfo->getTileSize();
    _mapOrientation = mapInfo->getOrientation();
    _objectGroups = mapInfo->getObjectGroups();
    _properties = mapInfo->getProperties();
    _tileProperties = mapInfo->getTileProperties();

    int index = 0;
    for (TMXLayerInfo* layerInfo : mapInfo->getLayers()) {
        if (!layerInfo->visible)
            continue;
        // A layer without tiles, or whose image cannot be loaded, has nothing to draw.
        TMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
        TMXLayer* layer = tileset ? TMXLayer::create(tileset, layerInfo, mapInfo) : nullptr;
        if (!layer)
            continue;
        layer->setupTiles();
        // index counts only added layers, so skipped layers leave no gap in the tags.
        Node::addChildWithTag(layer, index, index);
        ++index;
        const Size& size = layer->getContentSize();
        setContentSize(Size(std::max(_contentSize.width, size.width), std::max(_contentSize.height, size.height)));
    }
}

TMXTilesetInfo* TMXTiledMap::tilesetForLayer(const TMXLayerInfo* layerInfo, const TMXMapInfo* mapInfo)
{
    const Vector<TMXTilesetInfo*>& tilesets = mapInfo->getTilesets();
    // With tilesets at first gids 1 and 101, a layer holding gid 150 gets the second; one holding
    // only gid 5 gets the first.
    for (auto tileset = tilesets.rbegin(); tileset != tilesets.rend(); ++tileset) {
        const auto firstGid = static_cast<uint32_t>((*tileset)->firstGid);
        for (uint32_t gid : layerInfo->tiles) {
            if (gid != 0 && (gid & TMXFlippedMask) >= firstGid)
                return *tileset;
        }
    }
    return nullptr;
}

std::string TMXTiledMap::getDescription() const
{
    return "<TMXTiledMap | Tag = " + std::to_string(_tag) + ", Layers = " + std::to_string(_children.size());
}

} // namespace kaze
