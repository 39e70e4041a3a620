/*
 * Reads a TMX map with a SAX parser, with this object as the parser's delegate: startElement,
 * endElement and textHandler send each element to a handler that fills the layers, tilesets,
 * object groups and properties. A map file, an in-memory string and each external tileset named by
 * the map all pass through parseXMLData into the same state, and a tileset file is read while
 * _inExternalTileset is set. The handlers share parse state: _parentElement decides where a
 * property goes, and _encoding with _currentString collects a layer's data until endData decodes
 * it. Budgets for cells, objects and points are spent as elements arrive, and each kind of thing
 * left out is said once through report into the active FileReading. internalInit must reset this
 * state before a parse starts.
 */
#include "2d/TMXXMLParser.h"

#include "base/Base64.h"
#include "base/FileRefusal.h"
#include "base/internal/EngineServices.h"
#include "base/internal/MallocBytes.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "base/ZipUtils.h"
#include "platform/FileUtils.h"
#include "platform/PathInsideFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace kaze {

namespace {

// A side of a layer above this many cells is refused before its area is computed, so the
// product cannot overflow.
constexpr float kMaxLayerSide = float(TMXMapInfo::kMaxTileCells);

// Integer conversion that saturates instead of overflowing; NaN reads as 0.
int toInt(double value)
{
    // NaN is checked first because std::clamp gives no meaningful result for NaN.
    if (std::isnan(value))
        return 0;
    // Clamping in double before the cast keeps the cast defined: 3e10 becomes INT_MAX and -3e10
    // becomes INT_MIN.
    value = std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    return static_cast<int>(value);
}

const Value* attribute(const ValueMap& attributes, const char* key)
{
    // Returns a pointer into the map, so it stays valid only as long as the attributes map does.
    const auto found = attributes.find(key);
    return found == attributes.end() ? nullptr : &found->second;
}

std::string attrString(const ValueMap& attributes, const char* key)
{
    const Value* value = attribute(attributes, key);
    // A missing attribute reads as the empty string, so callers cannot tell it from one written as
    // "".
    return value ? value->asString() : std::string();
}

int attrInt(const ValueMap& attributes, const char* key)
{
    const Value* value = attribute(attributes, key);
    // A missing attribute reads as 0, which is why callers clamp firstgid with std::max.
    return value ? value->asInt() : 0;
}

// Numbers that are not finite read as 0: every later computation may then convert to integers.
float attrFloat(const ValueMap& attributes, const char* key)
{
    const Value* value = attribute(attributes, key);
    const float number = value ? value->asFloat() : 0.0f;
    // A value such as "inf" or "nan" becomes 0.0f, so later multiplications and integer
    // conversions stay finite.
    return std::isfinite(number) ? number : 0.0f;
}

// Gids are unsigned 32-bit values: the editor writes flipped tiles as numbers above INT_MAX.
uint32_t attrGid(const ValueMap& attributes, const char* key)
{
    const std::string text = attrString(attributes, key);
    // The text is parsed as unsigned and then truncated to 32 bits, so "2147483649" gives
    // 0x80000001 (tile 1 with the horizontal flag). Text that is not a number gives 0, the empty
    // cell.
    return static_cast<uint32_t>(std::strtoull(text.c_str(), nullptr, 10));
}

// The value of a decimal or "true"/"false" flag attribute; "0" and "false" are false.
bool attrBool(const ValueMap& attributes, const char* key, bool absent)
{
    const Value* value = attribute(attributes, key);
    // The default applies only when the attribute is missing; a present but empty value goes
    // through asBool.
    return value ? value->asBool() : absent;
}

Value attrValue(const ValueMap& attributes, const char* key)
{
    const Value* value = attribute(attributes, key);
    // A missing key gives a default Value, so every object gets all five keys even when the file
    // names none of them.
    return value ? *value : Value();
}

std::string quoted(const std::string& text)
{
    // The text is escaped before it goes into a message, so file content cannot shape the
    // message's layout.
    return "'" + StringUtils::escapeForMessage(text) + "'";
}

ValueMap* lastObject(TMXObjectGroup* group)
{
    ValueVector& objects = group->getObjects();
    // Null when the group has no objects or its last entry is not a map; callers then drop the
    // property or shape.
    if (objects.empty() || objects.back().getType() != Value::Type::MAP)
        return nullptr;
    return &objects.back().asValueMap();
}

} // namespace

// ---- TMXTilesetInfo ---------------------------------------------------------------------------

Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const
{
    // The flag bits are masked off before firstGid is subtracted, and the subtraction wraps as
    // unsigned arithmetic does.
    const uint32_t index = (gid & TMXFlippedMask) - static_cast<uint32_t>(firstGid);
    const double stepX = double(tileSize.width) + spacing;
    const double stepY = double(tileSize.height) + spacing;
    // Counts the tiles that fit across the image. Example: width 100, margin 1, spacing 2, tile
    // width 32 gives (100 - 2 + 2) / 34 = 2.94, which is 2 columns.
    const double fit = (double(imageSize.width) - 2.0 * margin + spacing) / stepX;
    // A non-positive step, fewer than one tile across, or a count too large for uint32_t leaves
    // columns at 0, and the tiles then form a single row.
    const uint32_t columns = stepX > 0 && fit >= 1 && fit < 4294967296.0 ? static_cast<uint32_t>(fit) : 0;
    const uint32_t column = columns ? index % columns : index;
    const uint32_t row = columns ? index / columns : 0;
    // With the example above, index 3 gives column 1 and row 1, so the rectangle starts at x = y =
    // 1 + 34 = 35.
    return Rect(static_cast<float>(margin + column * stepX), static_cast<float>(margin + row * stepY),
                tileSize.width, tileSize.height);
}

// ---- TMXMapInfo -------------------------------------------------------------------------------

TMXMapInfo::TMXMapInfo() = default;
TMXMapInfo::~TMXMapInfo() = default;

// nothrow new plus delete of a possibly null pointer means a failed allocation or a failed parse
// both return null without leaking.
TMXMapInfo* TMXMapInfo::create(const std::string& tmxFile)
{
    auto* info = new (std::nothrow) TMXMapInfo();
    if (info && info->initWithTMXFile(tmxFile)) {
        // On success the object is handed to autorelease, so a caller that keeps it must retain
        // it.
        info->autorelease();
        return info;
    }
    delete info;
    return nullptr;
}

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    auto* info = new (std::nothrow) TMXMapInfo();
    if (info && info->initWithXML(tmxString, resourcePath)) {
        info->autorelease();
        return info;
    }
    delete info;
    return nullptr;
}

void TMXMapInfo::internalInit(const std::string& tmxFileName, const std::string& resourcePath)
{
    // The resolved full path is what baseFolder later splits, so file names inside the map resolve
    // next to the map.
    if (!tmxFileName.empty())
        _tmxFileName = FileUtils::getInstance()->fullPathForFilename(tmxFileName);
    if (!resourcePath.empty())
        _resources = resourcePath;
    _objectGroups.reserve(4);
    _currentString.clear();
    _storingCharacters = false;
    _encoding = Encoding::None;
    _parentElement = Parent::None;
    _currentFirstGID = -1;
    // The budgets and the reported bits start over, so each map gets its own caps and its own
    // one-time messages.
    _tileCellsLeft = kMaxTileCells;
    _objectsLeft = kMaxObjects;
    _objectPointsLeft = kMaxObjectPoints;
    _skippedDepth = 0;
    _reported = 0;
    // Messages about a map read from memory use this text, since there is no file name to give.
    _readingFile = _tmxFileName.empty() ? std::string("a map read from memory") : _tmxFileName;
}

bool TMXMapInfo::initWithTMXFile(const std::string& tmxFile)
{
    internalInit(tmxFile, "");
    return parseXMLFile(_tmxFileName);
}

bool TMXMapInfo::initWithXML(const std::string& tmxString, const std::string& resourcePath)
{
    internalInit("", resourcePath);
    // The reading must be live on the stack during the parse, because cutPart sends cuts through
    // _reading. The pointer is cleared before the reading goes out of scope.
    FileReading reading("TMX map", _readingFile);
    _reading = &reading;
    const bool parsed = parseXMLData(tmxString.data(), tmxString.size());
    _reading = nullptr;
    // refuse is called only when parsing failed (empty text or a parser that would not start), and
    // its result becomes the return value.
    return parsed || reading.refuse("it is empty");
}

bool TMXMapInfo::parseXMLFile(const std::string& xmlFilename)
{
    const std::string path = FileUtils::getInstance()->fullPathForFilename(xmlFilename);
    std::string why;
    // A nested call made during a parse, such as an external tileset, reports into the map's
    // reading that is already open instead of opening a second one.
    if (_reading != nullptr)
        return readXMLFile(path, why);
    // The map itself: its reading says what the map refuses or leaves out when it ends.
    FileReading reading("TMX map", path);
    _reading = &reading;
    const bool parsed = readXMLFile(path, why);
    _reading = nullptr;
    return parsed || reading.refuse(why);
}

bool TMXMapInfo::readXMLFile(const std::string& path, std::string& why)
{
    FileUtils* files = FileUtils::getInstance();
    const Data data = files->getDataFromFile(path);
    if (data.isNull()) {
        why = files->whyUnreadable(path);
        return false;
    }
    // Messages name the file being parsed at that moment. The outer name is restored afterwards,
    // so after a tileset file the map's own name is used again.
    std::string outer = std::exchange(_readingFile, path);
    const bool parsed =
        parseXMLData(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
    _readingFile = std::move(outer);
    return parsed;
}

bool TMXMapInfo::parseXMLData(const char* xml, size_t length)
{
    // Empty input is the one case parseXMLData reports as failure, apart from a parser that fails
    // to initialise.
    if (length == 0)
        return false;
    SAXParser parser;
    if (!parser.init("UTF-8"))
        return false;
    parser.setDelegator(this);
    // A malformed document is not refused: what was read before the error stays.
    if (!parser.parse(xml, length) && !parser.getError().empty())
        report(Refusal::Malformed, (_inExternalTileset ? "the tileset file " + quoted(_readingFile) : std::string("it"))
                                       + " is not well-formed XML (" + parser.getError()
                                       + "): what follows the error is left out");
    return true;
}

std::string TMXMapInfo::baseFolder() const
{
    // Example: "maps/level1.tmx" gives "maps/".
    const size_t slash = _tmxFileName.find_last_of('/');
    if (slash != std::string::npos)
        return _tmxFileName.substr(0, slash + 1);
    // With no slash in the map's name, the resource path is used. When that is also empty, the
    // empty result lets fullPathForFilename search its paths.
    return _resources.empty() ? std::string() : _resources + "/";
}

std::string TMXMapInfo::pathInsideMap(const std::string& name)
{
    const std::string refusal = fileNameRefusal(name);
    // An empty name is accepted by fileNameRefusal but still yields "", which callers treat as no
    // file.
    if (refusal.empty())
        return name.empty() ? std::string() : baseFolder() + name;
    cutPart(_inExternalTileset ? "the tileset file " + quoted(_readingFile) + ": " + refusal : refusal);
    return std::string();
}

void TMXMapInfo::report(Refusal kind, const std::string& why)
{
    const auto bit = static_cast<uint32_t>(kind);
    // Each Refusal kind is one bit. A second layer with a bad size, for example, adds nothing,
    // because the LayerSize bit is already set.
    if ((_reported & bit) != 0)
        return;
    _reported |= bit;
    cutPart(why);
}

void TMXMapInfo::cutPart(const std::string& what)
{
    if (_reading != nullptr) {
        _reading->cut(what);
        return;
    }
    // Outside a parse there is no open reading, so a temporary one carries the cut by itself.
    FileReading reading("TMX map", _readingFile);
    reading.cut(what);
}

void TMXMapInfo::startElement(void*, const char* name, const char** atts)
{
    // Inside a skipped element, every nested start only deepens the count, and endElement undoes
    // it, so the whole subtree is ignored.
    if (_skippedDepth > 0) {
        ++_skippedDepth;
        return;
    }
    ValueMap attributes;
    // Attributes come as alternating name and value strings ending in null. The loop also stops at
    // a name that has no value.
    for (size_t i = 0; atts && atts[i] && atts[i + 1]; i += 2)
        attributes.emplace(atts[i], Value(atts[i + 1]));

    const std::string element = name;
    if (element == "map")
        startMap(attributes);
    else if (element == "tileset")
        startTileset(attributes);
    else if (element == "tile")
        startTile(attributes);
    else if (element == "layer")
        startLayer(attributes);
    else if (element == "objectgroup")
        startObjectGroup(attributes);
    else if (element == "image") {
        // An image outside any tileset is ignored. Otherwise the last tileset read, including one
        // from an external file, gets the image path.
        if (_tilesets.empty())
            return;
        _tilesets.back()->sourceImage = pathInsideMap(attrString(attributes, "source"));
    } else if (element == "data")
        startData(attributes);
    else if (element == "object")
        startObject(attributes);
    else if (element == "property")
        startProperty(attributes);
    else if (element == "polygon")
        startPoints(attributes, "points");
    else if (element == "polyline")
        startPoints(attributes, "polylinePoints");
}

void TMXMapInfo::startMap(const ValueMap& attributes)
{
    const std::string orientation = attrString(attributes, "orientation");
    // Any other orientation keeps the value set before, which is orthogonal by default.
    if (orientation == "orthogonal")
        _orientation = TMXOrientationOrtho;
    else if (orientation == "isometric")
        _orientation = TMXOrientationIso;
    else if (orientation == "hexagonal")
        _orientation = TMXOrientationHex;
    _mapSize = Size(attrFloat(attributes, "width"), attrFloat(attributes, "height"));
    _tileSize = Size(attrFloat(attributes, "tilewidth"), attrFloat(attributes, "tileheight"));
    // Map-level properties go to _properties until the map element ends or another parent element
    // starts.
    _parentElement = Parent::Map;
}

void TMXMapInfo::startTileset(const ValueMap& attributes)
{
    const std::string source = attrString(attributes, "source");
    if (!source.empty()) {
        // A tileset file naming another one could name itself: only the map refers to files.
        if (_inExternalTileset) {
            report(Refusal::NestedTileset,
                   "the tileset file " + quoted(_readingFile) + " names another one, " + quoted(source) + ", which is not read");
            return;
        }
        const std::string path = pathInsideMap(source);
        if (path.empty())
            return;
        // The firstgid written on the map's reference is held in _currentFirstGID. Clearing
        // _recordFirstGID makes the tileset element in the external file take it, since that file
        // has no firstgid of its own.
        _currentFirstGID = std::max(attrInt(attributes, "firstgid"), 0);
        _recordFirstGID = false;
        _inExternalTileset = true;
        std::string why;
        // The path goes through fullPathForFilename again, so an empty baseFolder still resolves
        // through the search paths.
        if (!readXMLFile(FileUtils::getInstance()->fullPathForFilename(path), why) && !why.empty())
            report(Refusal::TilesetFile, "the tileset file " + quoted(path) + " cannot be read: " + why);
        _inExternalTileset = false;
        return;
    }

    if (_tilesets.size() >= kMaxTilesets) {
        report(Refusal::Tilesets, "more than " + std::to_string(kMaxTilesets) + " tilesets: the rest are left out");
        skipElement();
        return;
    }
    auto* tileset = new TMXTilesetInfo();
    tileset->name = attrString(attributes, "name");
    // In an external file, the firstgid taken from the map is used once and then set to 0, so a
    // second tileset element in the same file starts at gid 0.
    if (_recordFirstGID) {
        tileset->firstGid = std::max(attrInt(attributes, "firstgid"), 0);
    } else {
        tileset->firstGid = _currentFirstGID;
        _currentFirstGID = 0;
    }
    tileset->spacing = attrInt(attributes, "spacing");
    tileset->margin = attrInt(attributes, "margin");
    tileset->tileSize = Size(attrFloat(attributes, "tilewidth"), attrFloat(attributes, "tileheight"));
    _tilesets.pushBack(tileset);
    // The Vector retains the tileset, so releasing the creation reference leaves the Vector as the
    // only owner.
    tileset->release();
}

void TMXMapInfo::startTile(const ValueMap& attributes)
{
    if (_parentElement == Parent::Layer) {
        // One cell of XML-encoded data; cells beyond the layer's size are ignored.
        if (_layers.empty())
            return;
        std::vector<uint32_t>& tiles = _layers.back()->tiles;
        // _xmlTileIndex advances only while cells remain, so extra tile elements are dropped and
        // missing ones stay 0.
        if (_xmlTileIndex < tiles.size())
            tiles[_xmlTileIndex++] = attrGid(attributes, "gid");
        return;
    }
    if (_tilesets.empty())
        return;
    // Gids wrap as unsigned numbers do; a file with gids that large has no such tile anyway.
    const auto gid = static_cast<int32_t>(static_cast<uint32_t>(_tilesets.back()->firstGid)
                                          + static_cast<uint32_t>(attrInt(attributes, "id")));
    // The cap counts distinct gids, so describing a gid again is allowed once the cap is reached
    // and simply replaces its properties.
    if (int64_t(_tileProperties.size()) >= kMaxTiles && _tileProperties.count(gid) == 0) {
        report(Refusal::Tiles, "more than " + std::to_string(kMaxTiles) + " tiles described in tilesets: the rest are left out");
        skipElement();
        return;
    }
    _parentGID = gid;
    // A tile that is described again starts from an empty property map, which drops what was set
    // for it before.
    _tileProperties[_parentGID] = Value(ValueMap());
    _parentElement = Parent::Tile;
}

void TMXMapInfo::startLayer(const ValueMap& attributes)
{
    if (_layers.size() >= kMaxLayers) {
        report(Refusal::Layers, "more than " + std::to_string(kMaxLayers) + " layers: the rest are left out");
        skipElement();
        return;
    }
    auto* layer = new TMXLayerInfo();
    layer->name = attrString(attributes, "name");

    const float width = std::floor(attrFloat(attributes, "width"));
    const float height = std::floor(attrFloat(attributes, "height"));
    const bool sidesFit = width >= 0 && height >= 0 && width <= kMaxLayerSide && height <= kMaxLayerSide;
    // Both sides are at most 2^24, so the product fits easily in int64_t. Example: 100 x 50 uses
    // 5000 of the map's 16777216 cells.
    const int64_t cells = sidesFit ? int64_t(width) * int64_t(height) : 0;
    if (sidesFit && cells <= _tileCellsLeft) {
        layer->layerSize = Size(width, height);
        _tileCellsLeft -= cells;
    } else {
        // A refused layer is still added, with size (0, 0), so layer order and its properties are
        // kept.
        report(Refusal::LayerSize, "layer " + quoted(layer->name) + " of " + quoted(attrString(attributes, "width"))
                                       + " x " + quoted(attrString(attributes, "height"))
                                       + " tiles is not a size the map's " + std::to_string(kMaxTileCells)
                                       + " cells can hold: it has no tiles");
    }

    layer->visible = attrBool(attributes, "visible", true);
    if (attribute(attributes, "opacity")) {
        // Clamping first keeps the byte in range: opacity 0.5 gives 255 * 0.5 = 127.5, which
        // becomes 127.
        const float opacity = std::clamp(attrFloat(attributes, "opacity"), 0.0f, 1.0f);
        layer->opacity = static_cast<uint8_t>(255 * opacity);
    }
    layer->offset = Vec2(attrFloat(attributes, "x"), attrFloat(attributes, "y"));
    _layers.pushBack(layer);
    layer->release();
    _parentElement = Parent::Layer;
}

void TMXMapInfo::startObjectGroup(const ValueMap& attributes)
{
    if (_objectGroups.size() >= kMaxObjectGroups) {
        report(Refusal::ObjectGroups,
               "more than " + std::to_string(kMaxObjectGroups) + " object groups: the rest are left out");
        skipElement();
        return;
    }
    auto* group = new TMXObjectGroup();
    group->setGroupName(attrString(attributes, "name"));
    // The offset is stored in pixels: x = 2 with a tile width of 32 gives 64. It uses the map's
    // tile size, so it depends on the map element coming first.
    group->setPositionOffset(Vec2(attrFloat(attributes, "x") * _tileSize.width,
                                  attrFloat(attributes, "y") * _tileSize.height));
    _objectGroups.pushBack(group);
    group->release();
    _parentElement = Parent::ObjectGroup;
}

void TMXMapInfo::startData(const ValueMap& attributes)
{
    _encoding = Encoding::None;
    _currentString.clear();
    // Every data element restarts the text buffer and the XML cell index, so data from one layer
    // cannot leak into the next.
    _xmlTileIndex = 0;
    if (_layers.empty())
        return;
    TMXLayerInfo* layer = _layers.back();
    const std::string encoding = attrString(attributes, "encoding");
    const std::string compression = attrString(attributes, "compression");
    if (encoding.empty()) {
        _encoding = Encoding::XmlTiles;
        const size_t cells = size_t(layer->layerSize.width) * size_t(layer->layerSize.height);
        // XML tile mode allocates every cell now, zero-filled, so cells with no tile element read
        // as empty.
        layer->tiles.assign(cells, 0);
    } else if (encoding == "base64" && (compression.empty() || compression == "gzip" || compression == "zlib")) {
        // Only base64 data turns on text collection; for the other modes textHandler keeps
        // nothing.
        _storingCharacters = true;
        if (compression == "gzip")
            _encoding = Encoding::Base64Gzip;
        else if (compression == "zlib")
            _encoding = Encoding::Base64Zlib;
        else
            _encoding = Encoding::Base64;
    } else {
        // Any other encoding (CSV, ...) leaves the layer without tiles.
        report(Refusal::Encoding, "layer " + quoted(layer->name) + " is encoded as " + quoted(encoding)
                                      + (compression.empty() ? std::string() : " with " + quoted(compression))
                                      + ", which the reader does not take: it has no tiles");
    }
}

void TMXMapInfo::startObject(const ValueMap& attributes)
{
    if (_objectGroups.empty())
        return;
    if (_objectsLeft == 0) {
        report(Refusal::Objects, "more than " + std::to_string(kMaxObjects) + " objects: the rest are left out");
        skipElement();
        return;
    }
    // The budget is shared by all groups in the map, so 65536 objects in one group leave none for
    // the others.
    --_objectsLeft;
    TMXObjectGroup* group = _objectGroups.back();
    ValueMap object;
    for (const char* key : {"name", "type", "width", "height", "gid"})
        object[key] = attrValue(attributes, key);

    // The file's y axis points down and an object's corner is its top-left; ours points up
    // with the bottom-left corner.
    const Vec2& offset = group->getPositionOffset();
    const float x = float(attrInt(attributes, "x")) + offset.x;
    // Example: a map 10 tiles high of 32 pixels is 320 high, so an object at y 40 with height 16
    // and no offset lands at 320 - 40 - 16 = 264.
    const float y = _mapSize.height * _tileSize.height - float(attrInt(attributes, "y")) - offset.y
                    - float(attrInt(attributes, "height"));
    // Objects are kept in points; without an engine (tools) a map is read at scale 1.
    const float scale = engineServices::contentScaleFactor();
    // With a content scale factor of 2, that 264 becomes 132 points.
    object["x"] = Value(x / scale);
    object["y"] = Value(y / scale);
    // width and height were copied as text above and are replaced here by scaled floats; name,
    // type and gid stay as the file wrote them.
    object["width"] = Value(float(attrInt(attributes, "width")) / scale);
    object["height"] = Value(float(attrInt(attributes, "height")) / scale);
    group->getObjects().push_back(Value(std::move(object)));
    _parentElement = Parent::Object;
}

void TMXMapInfo::startProperty(const ValueMap& attributes)
{
    const std::string name = attrString(attributes, "name");
    const Value value = attrValue(attributes, "value");
    switch (_parentElement) {
    case Parent::Map:
        // emplace keeps the first value when a name is repeated for the map, a layer or a group;
        // the object and tile cases use operator[] and keep the last.
        _properties.emplace(name, value);
        break;
    case Parent::Layer:
        if (!_layers.empty())
            _layers.back()->properties.emplace(name, value);
        break;
    case Parent::ObjectGroup:
        if (!_objectGroups.empty())
            _objectGroups.back()->getProperties().emplace(name, value);
        break;
    case Parent::Object:
        if (!_objectGroups.empty()) {
            if (ValueMap* object = lastObject(_objectGroups.back()))
                (*object)[name] = value;
        }
        break;
    case Parent::Tile: {
        // operator[] creates the entry if the gid is absent, and the type check replaces any entry
        // that is not a map before properties are written into it.
        Value& tile = _tileProperties[_parentGID];
        if (tile.getType() != Value::Type::MAP)
            tile = Value(ValueMap());
        tile.asValueMap()[name] = value;
        break;
    }
    case Parent::None:
        break;
    }
}

void TMXMapInfo::startPoints(const ValueMap& attributes, const char* key)
{
    if (_objectGroups.empty())
        return;
    TMXObjectGroup* group = _objectGroups.back();
    ValueMap* object = lastObject(group);
    if (!object)
        return;
    // Both polygon and polyline read the attribute "points"; only the key under which the list is
    // stored differs.
    const std::string points = attrString(attributes, "points");
    if (points.empty())
        return;
    // Points are pairs between spaces; a shape that would pass the map's points is left out whole.
    int64_t count = 0;
    for (size_t at = 0; at < points.size(); ++at)
        count += points[at] != ' ' && (at == 0 || points[at - 1] == ' ') ? 1 : 0;
    if (count > _objectPointsLeft) {
        report(Refusal::Points, "more than " + std::to_string(kMaxObjectPoints)
                                    + " points of polygons and polylines: the shapes that pass them are left out");
        return;
    }
    // The budget is spent before parsing, so a shape that fits is always kept in full.
    _objectPointsLeft -= count;

    const int64_t offsetX = toInt(group->getPositionOffset().x);
    const int64_t offsetY = toInt(group->getPositionOffset().y);
    ValueVector list;
    size_t start = 0;
    while (start < points.size()) {
        const size_t end = std::min(points.find(' ', start), points.size());
        const std::string pair = points.substr(start, end - start);
        start = end + 1;
        if (pair.empty())
            continue;
        ValueMap point;
        const size_t comma = pair.find(',');
        // The group's pixel offset is added to each point and saturated by toInt. Text atoi cannot
        // read counts as 0.
        point["x"] = Value(toInt(double(std::atoi(pair.substr(0, comma).c_str())) + offsetX));
        if (comma != std::string::npos)
            point["y"] = Value(toInt(double(std::atoi(pair.c_str() + comma + 1)) + offsetY));
        list.emplace_back(std::move(point));
    }
    (*object)[key] = Value(std::move(list));
}

void TMXMapInfo::endElement(void*, const char* name)
{
    if (_skippedDepth > 0) {
        --_skippedDepth;
        return;
    }
    const std::string element = name;
    if (element == "data")
        endData();
    else if (element == "map" || element == "layer" || element == "objectgroup" || element == "object")
        _parentElement = Parent::None;
    else if (element == "tileset")
        _recordFirstGID = true;
}

void TMXMapInfo::endData()
{
    const Encoding encoding = _encoding;
    _encoding = Encoding::None;
    _storingCharacters = false;
    // The move is followed by clear because a moved-from string is left in a valid but unspecified
    // state.
    const std::string text = std::move(_currentString);
    _currentString.clear();
    // XML tile mode has already filled its cells, and the other modes leave the layer without
    // tiles.
    if (encoding != Encoding::Base64 && encoding != Encoding::Base64Gzip && encoding != Encoding::Base64Zlib)
        return;
    // base64Decode takes an unsigned int length, so longer text is dropped rather than cut short.
    if (_layers.empty() || text.size() > std::numeric_limits<unsigned int>::max())
        return;
    TMXLayerInfo* layer = _layers.back();
    const size_t cells = size_t(layer->layerSize.width) * size_t(layer->layerSize.height);
    // Each gid is 4 bytes: 100 x 50 cells need exactly 20000 bytes.
    const size_t expected = cells * 4;
    // A layer of no cells, or one whose size was refused (and said so), has no tiles to read.
    if (cells == 0)
        return;

    unsigned char* decodedRaw = nullptr;
    const int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                           static_cast<unsigned int>(text.size()), &decodedRaw);
    // MallocBytes owns the decoder's buffer, so every return below frees it.
    MallocBytes decoded(decodedRaw);
    if (!decoded) {
        report(Refusal::Payload, "the tile data of layer " + quoted(layer->name) + " is not base64: it has no tiles");
        return;
    }

    const unsigned char* bytes = decoded.get();
    ssize_t length = decodedLength;
    MallocBytes inflated;
    if (encoding != Encoding::Base64) {
        unsigned char* inflatedRaw = nullptr;
        // The expected size is passed as a hint for the inflated buffer; the length check below
        // still decides whether the result is used.
        length = ZipUtils::inflateMemoryWithHint(decoded.get(), decodedLength, &inflatedRaw,
                                                 static_cast<ssize_t>(expected));
        inflated.reset(inflatedRaw);
        bytes = inflated.get();
    }
    // A payload of any other length would leave cells unread or read past its end.
    if (!bytes || static_cast<size_t>(length) != expected) {
        report(Refusal::Payload, "the tile data of layer " + quoted(layer->name) + " does not hold one gid for each of its "
                                     + std::to_string(cells) + " cells: it has no tiles");
        return;
    }

    layer->tiles.resize(cells);
    for (size_t i = 0; i < cells; ++i) {
        const unsigned char* gid = bytes + i * 4;
        // Gids are little-endian: bytes 01 00 00 80 give 0x80000001, tile 1 flipped horizontally.
        layer->tiles[i] = uint32_t(gid[0]) | uint32_t(gid[1]) << 8 | uint32_t(gid[2]) << 16 | uint32_t(gid[3]) << 24;
    }
}

void TMXMapInfo::textHandler(void*, const char* text, int length)
{
    // The base64 decoder skips the whitespace around the text.
    if (_storingCharacters && length > 0)
        _currentString.append(text, static_cast<size_t>(length));
}

} // namespace kaze
