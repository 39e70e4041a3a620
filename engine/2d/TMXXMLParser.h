#pragma once

#include "2d/TMXObjectGroup.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "platform/SAXParser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kaze {

class FileReading;

// A tile id (gid) carries three flag bits above the tile number; gid 0 is an empty cell.
enum TMXTileFlags : uint32_t
{
    TMXTileHorizontalFlag = 0x80000000u,
    TMXTileVerticalFlag = 0x40000000u,
    TMXTileDiagonalFlag = 0x20000000u,
    TMXFlippedAll = TMXTileHorizontalFlag | TMXTileVerticalFlag | TMXTileDiagonalFlag,
    TMXFlippedMask = ~TMXFlippedAll,
};

enum TMXOrientation : int32_t
{
    TMXOrientationOrtho = 0,
    TMXOrientationHex = 1,
    TMXOrientationIso = 2,
};

// One layer as read from the file.
class TMXLayerInfo : public Ref
{
public:
    ValueMap& getProperties() { return properties; }
    const ValueMap& getProperties() const { return properties; }

    ValueMap properties;
    std::string name;
    // In tiles. A layer whose size the reader refused (negative, not a number, beyond the
    // map's cell budget) has size (0, 0) and no tiles.
    Size layerSize;
    // width x height gids, row by row from the top row; empty when the layer has no tiles (an
    // unsupported encoding, or a payload that failed or had the wrong length). A TMXLayer
    // takes the gids over, leaving this empty.
    std::vector<uint32_t> tiles;
    bool visible = true;
    uint8_t opacity = 255;
    // In tiles.
    Vec2 offset;
};

// One tileset: where its tiles sit in its image.
class TMXTilesetInfo : public Ref
{
public:
    // The tile's rectangle in the image, in pixels. A tileset too narrow for one column (or
    // whose image size is not known yet) lays its tiles out in one row.
    Rect getRectForGID(uint32_t gid) const;

    std::string name;
    int32_t firstGid = 0;
    Size tileSize;
    int32_t spacing = 0;
    int32_t margin = 0;
    // Full path of the image, or empty when the file named none the reader accepts.
    std::string sourceImage;
    // Filled in when a layer loads the image.
    Size imageSize;
};

// Reads a TMX tile map (the Tiled editor's XML) and keeps what it found: map size and
// orientation, tilesets, layers with their gids, object groups, and the properties of the
// map, its layers, object groups, objects and tiles.
//
// Tile data may be base64 (plain, gzip or zlib) or one "tile" element per cell; a layer in any
// other encoding (CSV, ...) gets no tiles. Every file name inside the map (external tilesets,
// images) is read relative to the map's folder (pathInsideFolder): absolute names and names that
// climb out of that folder are refused, as are external tilesets that name further tilesets.
// Whatever the reader refuses or leaves out it says through its reading of the map ("TMX map"):
// a map that cannot be read is refused; a part left out (past a cap, a refused name, tile data
// it cannot take, what follows an XML error) is a cut of the map, said once for each kind in a
// map, naming the file; either reason stays for the caller (lastFileRefusal).
class TMXMapInfo : public Ref, public SAXDelegator
{
public:
    // Gid cells over all layers of one map: a layer that would pass it gets no tiles, so a
    // small file cannot make the reader allocate without bound.
    static constexpr int64_t kMaxTileCells = int64_t(1) << 24;
    // What else one map may hold, for the same reason (each costs hundreds of bytes for a few
    // bytes of file): layers, tilesets and object groups beyond these counts, tiles described in
    // tilesets (their properties) beyond kMaxTiles, objects beyond kMaxObjects over all groups,
    // and polygons or polylines whose points would pass kMaxObjectPoints over all objects are
    // left out, with what they hold.
    static constexpr int32_t kMaxLayers = 4096;
    static constexpr int32_t kMaxTilesets = 4096;
    static constexpr int32_t kMaxObjectGroups = 4096;
    static constexpr int64_t kMaxTiles = int64_t(1) << 16;
    static constexpr int64_t kMaxObjects = int64_t(1) << 16;
    static constexpr int64_t kMaxObjectPoints = int64_t(1) << 16;

    // Null when the file cannot be read or is empty (refused, with the reason). A malformed file
    // keeps what was read before the error (and says that the rest is left out).
    static TMXMapInfo* create(const std::string& tmxFile);
    // Reads the map from memory; file names inside it resolve against resourcePath (through
    // the search paths when it is empty). Null when the text is empty.
    static TMXMapInfo* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    ~TMXMapInfo() override;

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
    // Parses a map or tileset file into this map info; false when it cannot be read or is empty.
    bool parseXMLFile(const std::string& xmlFilename);

    // SAXDelegator
    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* text, int length) override;

    int32_t getOrientation() const { return _orientation; }
    void setOrientation(int32_t orientation) { _orientation = orientation; }
    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& mapSize) { _mapSize = mapSize; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& tileSize) { _tileSize = tileSize; }

    const Vector<TMXLayerInfo*>& getLayers() const { return _layers; }
    Vector<TMXLayerInfo*>& getLayers() { return _layers; }
    const Vector<TMXTilesetInfo*>& getTilesets() const { return _tilesets; }
    Vector<TMXTilesetInfo*>& getTilesets() { return _tilesets; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }

    const ValueMap& getProperties() const { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    const ValueMapIntKey& getTileProperties() const { return _tileProperties; }
    void setTileProperties(const ValueMapIntKey& tileProperties) { _tileProperties = tileProperties; }

    const std::string& getTMXFileName() const { return _tmxFileName; }
    const std::string& getResources() const { return _resources; }

private:
    // The element that receives "property" elements.
    enum class Parent : int32_t
    {
        None = 0,
        Map,
        Layer,
        ObjectGroup,
        Object,
        Tile,
    };
    // How the "data" element being read holds its tiles.
    enum class Encoding
    {
        None,
        XmlTiles,
        Base64,
        Base64Gzip,
        Base64Zlib,
    };

    TMXMapInfo();
    void internalInit(const std::string& tmxFileName, const std::string& resourcePath);
    bool parseXMLData(const char* xml, size_t length);

    // What the reader refuses or leaves out, each said once a map.
    enum class Refusal : uint32_t
    {
        LayerSize = 1u << 0,
        Encoding = 1u << 1,
        Payload = 1u << 2,
        Layers = 1u << 3,
        Tilesets = 1u << 4,
        ObjectGroups = 1u << 5,
        Objects = 1u << 6,
        Points = 1u << 7,
        TilesetFile = 1u << 8,
        NestedTileset = 1u << 9,
        Tiles = 1u << 10,
        Malformed = 1u << 11,
    };

    // The folder names inside the map are relative to ("" for the search paths).
    std::string baseFolder() const;
    // baseFolder() + name when name stays inside that folder, else empty, with the name's
    // refusal a cut of the map (fileNameRefusal).
    std::string pathInsideMap(const std::string& name);
    // Says what was left out as a cut of the map, unless this kind was said before in this map.
    void report(Refusal kind, const std::string& why);
    // Says a part left out as a cut of the map; outside a parse, at once.
    void cutPart(const std::string& what);
    // Reads a map or tileset file into this map info; false, with why, when it cannot be read
    // or is empty.
    bool readXMLFile(const std::string& path, std::string& why);
    // Leaves out the element being started and everything inside it.
    void skipElement() { _skippedDepth = 1; }

    void startMap(const ValueMap& attributes);
    void startTileset(const ValueMap& attributes);
    void startTile(const ValueMap& attributes);
    void startLayer(const ValueMap& attributes);
    void startObjectGroup(const ValueMap& attributes);
    void startData(const ValueMap& attributes);
    void startObject(const ValueMap& attributes);
    void startProperty(const ValueMap& attributes);
    void startPoints(const ValueMap& attributes, const char* key);
    void endData();

    int32_t _orientation = TMXOrientationOrtho;
    Size _mapSize;
    Size _tileSize;
    Vector<TMXLayerInfo*> _layers;
    Vector<TMXTilesetInfo*> _tilesets;
    Vector<TMXObjectGroup*> _objectGroups;
    Parent _parentElement = Parent::None;
    int32_t _parentGID = 0;
    Encoding _encoding = Encoding::None;
    bool _storingCharacters = false;
    ValueMap _properties;
    size_t _xmlTileIndex = 0;
    std::string _tmxFileName;
    std::string _resources;
    std::string _currentString;
    ValueMapIntKey _tileProperties;
    int32_t _currentFirstGID = -1;
    bool _recordFirstGID = true;
    // Set while an external tileset file is read.
    bool _inExternalTileset = false;
    // Cells still allowed to layers (kMaxTileCells at the start).
    int64_t _tileCellsLeft = kMaxTileCells;
    int64_t _objectsLeft = kMaxObjects;
    int64_t _objectPointsLeft = kMaxObjectPoints;
    // The depth inside an element being left out (0: none is).
    int32_t _skippedDepth = 0;
    // Refusal bits already said.
    uint32_t _reported = 0;
    // The file whose elements are being read, for messages.
    std::string _readingFile;
    // The reading of the map while one of its files is parsed: what the parse refuses or leaves
    // out goes into it.
    FileReading* _reading = nullptr;
};

} // namespace kaze
