// The TMX map reader: whatever the document, a layer holds either no gids or exactly one per
// cell, the layers stay within the map's cell budget, layers, tilesets, object groups, objects,
// their points and described tiles stay within their caps, and every tile rectangle can be
// asked for.
#include "FuzzSupport.h"

#include "2d/TMXXMLParser.h"
#include "base/AutoreleasePool.h"

#include <cstdint>
#include <string>

using namespace kaze;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string xml(reinterpret_cast<const char*>(data), size);
    if (TMXMapInfo* info = TMXMapInfo::createWithXML(xml, "")) {
        int64_t cells = 0;
        for (const TMXLayerInfo* layer : info->getLayers()) {
            const int64_t layerCells = int64_t(layer->layerSize.width) * int64_t(layer->layerSize.height);
            FUZZ_CHECK(layer->layerSize.width >= 0 && layer->layerSize.height >= 0);
            FUZZ_CHECK(layer->tiles.empty() || int64_t(layer->tiles.size()) == layerCells);
            cells += layerCells;
        }
        FUZZ_CHECK(cells <= TMXMapInfo::kMaxTileCells);
        FUZZ_CHECK(info->getLayers().size() <= TMXMapInfo::kMaxLayers);
        FUZZ_CHECK(info->getTilesets().size() <= TMXMapInfo::kMaxTilesets);
        FUZZ_CHECK(info->getObjectGroups().size() <= TMXMapInfo::kMaxObjectGroups);
        FUZZ_CHECK(int64_t(info->getTileProperties().size()) <= TMXMapInfo::kMaxTiles);
        int64_t objects = 0;
        int64_t points = 0;
        for (const TMXObjectGroup* group : info->getObjectGroups()) {
            for (const Value& object : group->getObjects()) {
                ++objects;
                for (const char* key : {"points", "polylinePoints"}) {
                    const auto found = object.asValueMap().find(key);
                    if (found != object.asValueMap().end())
                        points += int64_t(found->second.asValueVector().size());
                }
            }
        }
        FUZZ_CHECK(objects <= TMXMapInfo::kMaxObjects);
        FUZZ_CHECK(points <= TMXMapInfo::kMaxObjectPoints);
        for (TMXTilesetInfo* tileset : info->getTilesets()) {
            tileset->imageSize = Size(256, 256);
            for (const TMXLayerInfo* layer : info->getLayers()) {
                for (size_t i = 0; i < layer->tiles.size() && i < 64; ++i)
                    tileset->getRectForGID(layer->tiles[i]);
            }
        }
    }
    AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return 0;
}
