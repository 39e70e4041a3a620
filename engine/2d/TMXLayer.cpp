/*
 * Turns one TMX layer's gids into quads of a sprite batch. create runs initWithTilesetInfo, which
 * loads the tileset image, sizes the atlas and takes over the gids; setupTiles must then run once
 * to apply the vertex-z properties and append a quad for each non-empty cell. Each quad is copied
 * from one retained sprite that is repositioned, flipped and rotated per tile, and
 * _atlasIndexArray records the cell each quad shows. removeChild empties the cell of a removed
 * tile sprite.
 */
#include "2d/TMXLayer.h"

#include "2d/Sprite.h"
#include "2d/TMXXMLParser.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

#include <algorithm>
#include <new>

namespace kaze {

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    auto* layer = new (std::nothrow) TMXLayer();
    if (layer && layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

TMXLayer::~TMXLayer()
{
    // Both were retained by this layer: the tileset in initWithTilesetInfo, the sprite when the
    // first tile was appended.
    safeRelease(_tileSet);
    safeRelease(_reusedTile);
}

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo)
{
    // Every failure returns before the gids are moved, so layerInfo keeps its tiles when no layer
    // is made.
    if (!tilesetInfo || !layerInfo || !mapInfo || layerInfo->tiles.empty())
        return false;
    TextureCache* cache = engineTextureCache("TMXLayer");
    if (!cache)
        return false;
    // Room for a third of the cells, as most layers fill about that much, but never more than
    // the tiles there are: a large, nearly empty layer must not reserve quads it never uses.
    const float total = layerInfo->layerSize.width * layerInfo->layerSize.height;
    const auto tileCount = static_cast<size_t>(
        std::count_if(layerInfo->tiles.begin(), layerInfo->tiles.end(), [](uint32_t gid) { return gid != 0; }));
    // For a 100 x 100 layer with 200 non-empty cells: min(10000 x 0.35 + 1, 201) gives 201 quads.
    const auto capacity = static_cast<ssize_t>(std::min(double(total) * 0.35 + 1, double(tileCount) + 1));
    Texture2D* texture = tilesetInfo->sourceImage.empty() ? nullptr : cache->addImage(tilesetInfo->sourceImage);
    if (!texture || !SpriteBatchNode::initWithTexture(texture, capacity))
        return false;

    _layerName = layerInfo->name;
    _layerSize = layerInfo->layerSize;
    // The gids are moved, not copied, and clearing leaves the layer info with a defined empty
    // list, so anything reading layerInfo->tiles must do so before this.
    _tiles = std::move(layerInfo->tiles);
    layerInfo->tiles.clear();
    _opacity = layerInfo->opacity;
    _properties = layerInfo->properties;
    _contentScaleFactor = engineContentScaleFactor();
    safeAssign(_tileSet, tilesetInfo);
    _mapTileSize = mapInfo->getTileSize();
    _layerOrientation = mapInfo->getOrientation();

    // Runs after the orientation and tile size are set, since calculateLayerOffset reads both;
    // dividing turns pixels into points.
    setPosition(calculateLayerOffset(layerInfo->offset) / _contentScaleFactor);
    _atlasIndexArray.reserve(tileCount);
    setContentSize(Size(_layerSize.width * _mapTileSize.width, _layerSize.height * _mapTileSize.height)
                   * (1.0f / _contentScaleFactor));
    _useAutomaticVertexZ = false;
    _vertexZvalue = 0;
    return true;
}

void TMXLayer::setupTiles()
{
    Texture2D* texture = _textureAtlas->getTexture();
    _tileSet->imageSize = texture->getContentSizeInPixels();
    texture->setAliasTexParameters();

    // Read before the loop below, because every appended tile takes its z from getVertexZForPos,
    // which depends on these settings.
    const auto vertexZ = _properties.find("kz_vertexz");
    if (vertexZ != _properties.end()) {
        if (vertexZ->second.asString() == "automatic") {
            _useAutomaticVertexZ = true;
            const auto alphaFunc = _properties.find("kz_alpha_func");
            const float alphaValue = alphaFunc == _properties.end() ? 0.0f : alphaFunc->second.asFloat();
            if (GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(
                    GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST)) {
                setGLProgramState(state);
                GLProgram* program = state->getGLProgram();
                program->use();
                program->setUniformLocationWith1f(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE),
                                                  alphaValue);
            }
        } else {
            // Any other value becomes one fixed z for every tile of the layer.
            _vertexZvalue = vertexZ->second.asInt();
        }
    }

    const int width = static_cast<int>(_layerSize.width);
    const int height = static_cast<int>(_layerSize.height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Cell (x, y) is at x + width x y, so quads are appended row by row from the top.
            const uint32_t gid = _tiles[static_cast<size_t>(x) + static_cast<size_t>(width) * static_cast<size_t>(y)];
            if (gid != 0)
                appendTileForGID(gid, Vec2(float(x), float(y)));
        }
    }
}

void TMXLayer::appendTileForGID(uint32_t gid, const Vec2& position)
{
    // Tiles below this tileset's first gid, once the flip bits are masked off, get no quad.
    if ((gid & TMXFlippedMask) < static_cast<uint32_t>(_tileSet->firstGid))
        return;
    const Rect pixels = _tileSet->getRectForGID(gid);
    const Rect rect(pixels.origin.x / _contentScaleFactor, pixels.origin.y / _contentScaleFactor,
                    pixels.size.width / _contentScaleFactor, pixels.size.height / _contentScaleFactor);
    // The cell index kept for this quad: in a 10-wide layer, tile (3, 2) gives 23.
    const int z = static_cast<int>(position.x + position.y * _layerSize.width);

    if (!_reusedTile) {
        // Created once and retained; if creation fails the tile is skipped, and the next call
        // tries again.
        _reusedTile = Sprite::createWithTextureRect(_textureAtlas->getTexture(), rect, false);
        if (!_reusedTile)
            return;
        _reusedTile->setBatchNode(this);
        _reusedTile->retain();
    } else {
        // Unbatched for a moment, so that the new rectangle does not touch the last tile's quad.
        _reusedTile->setBatchNode(nullptr);
        _reusedTile->setTextureRectFull(rect, false, rect.size);
        _reusedTile->setBatchNode(this);
    }
    setupTileSprite(_reusedTile, position, gid);

    const auto index = static_cast<ssize_t>(_atlasIndexArray.size());
    const ssize_t quadsBefore = _textureAtlas->getTotalQuads();
    insertQuadFromSprite(_reusedTile, index);
    // The atlas may have failed to grow: keep the index list matching the quads.
    if (_textureAtlas->getTotalQuads() > quadsBefore)
        _atlasIndexArray.insert(_atlasIndexArray.begin() + index, z);
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& position, uint32_t gid)
{
    // Everything an earlier tile may have changed is reset, because the same sprite is reused.
    sprite->setPosition(getPositionAt(position));
    sprite->setPositionZ(static_cast<float>(getVertexZForPos(position)));
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setOpacity(_opacity);
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    sprite->setRotation(0.0f);

    if (gid & TMXTileDiagonalFlag) {
        // The diagonal flip exchanges x and y: a quarter turn about the centre, mirrored as
        // the other two flags say.
        const Size size = sprite->getContentSize();
        const Vec2 corner = getPositionAt(position);
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Half the swapped size is used, because after a quarter turn the height lies along x and
        // the width along y.
        sprite->setPosition(Vec2(corner.x + size.height / 2, corner.y + size.width / 2));
        const uint32_t flags = gid & (TMXTileHorizontalFlag | TMXTileVerticalFlag);
        // Horizontal alone gives 90 degrees, vertical alone 270, both 90 mirrored in x, neither
        // 270 mirrored in x.
        if (flags == TMXTileHorizontalFlag) {
            sprite->setRotation(90.0f);
        } else if (flags == TMXTileVerticalFlag) {
            sprite->setRotation(270.0f);
        } else if (flags == (TMXTileHorizontalFlag | TMXTileVerticalFlag)) {
            sprite->setRotation(90.0f);
            sprite->setFlippedX(true);
        } else {
            sprite->setRotation(270.0f);
            sprite->setFlippedX(true);
        }
    } else {
        if (gid & TMXTileHorizontalFlag)
            sprite->setFlippedX(true);
        if (gid & TMXTileVerticalFlag)
            sprite->setFlippedY(true);
    }
}

Value TMXLayer::getProperty(const std::string& propertyName) const
{
    const auto found = _properties.find(propertyName);
    return found == _properties.end() ? Value() : found->second;
}

Vec2 TMXLayer::getPositionAt(const Vec2& tileCoordinate) const
{
    const float x = tileCoordinate.x;
    const float y = tileCoordinate.y;
    const float w = _layerSize.width;
    const float h = _layerSize.height;
    const float tw = _mapTileSize.width;
    const float th = _mapTileSize.height;
    Vec2 position;
    switch (_layerOrientation) {
    case TMXOrientationOrtho:
        // Rows count from the top: with 10 rows of height 32, row 0 sits at y 288 and row 9 at 0.
        position = Vec2(x * tw, (h - y - 1) * th);
        break;
    case TMXOrientationIso:
        // With a 10 x 10 map of 64 x 32 tiles, tile (0, 0) lands at (288, 288).
        position = Vec2(tw / 2 * (w + x - y - 1), th / 2 * (2 * h - x - y - 2));
        break;
    case TMXOrientationHex: {
        // Odd columns sit half a tile lower.
        const float shift = static_cast<int>(x) % 2 == 1 ? -th / 2 : 0.0f;
        // Columns are three quarters of a tile apart; an unknown orientation leaves the position
        // at the origin.
        position = Vec2(x * tw * 3 / 4, (h - y - 1) * th + shift);
        break;
    }
    default:
        break;
    }
    return position / _contentScaleFactor;
}

int TMXLayer::getVertexZForPos(const Vec2& tileCoordinate) const
{
    if (!_useAutomaticVertexZ)
        return _vertexZvalue;
    const float x = tileCoordinate.x;
    const float y = tileCoordinate.y;
    switch (_layerOrientation) {
    case TMXOrientationIso:
        // In a 10 x 10 map, tile (3, 4) gets -(20 - 7) = -13, so tiles further down the map get
        // higher z.
        return static_cast<int>(-(static_cast<float>(static_cast<int>(_layerSize.width + _layerSize.height)) - (x + y)));
    case TMXOrientationOrtho:
        // With 10 rows, row 0 gets -10 and row 9 gets -1.
        return static_cast<int>(-(_layerSize.height - y));
    default:
        return 0;
    }
}

Vec2 TMXLayer::calculateLayerOffset(const Vec2& offset) const
{
    switch (_layerOrientation) {
    case TMXOrientationOrtho:
        // y is negated because offsets count rows downward while positions count upward.
        return Vec2(offset.x * _mapTileSize.width, -offset.y * _mapTileSize.height);
    case TMXOrientationIso:
        // With 64 x 32 tiles, an offset of (1, 0) tiles moves the layer by (32, -16) pixels.
        return Vec2(_mapTileSize.width / 2 * (offset.x - offset.y), _mapTileSize.height / 2 * (-offset.x - offset.y));
    default:
        return Vec2(0, 0);
    }
}

std::string TMXLayer::getDescription() const
{
    // The size reported is the map tile size cut to whole pixels.
    return "<TMXLayer | tag = " + std::to_string(_tag) + ", size = " + std::to_string(static_cast<int>(_mapTileSize.width))
           + "," + std::to_string(static_cast<int>(_mapTileSize.height)) + ">";
}

void TMXLayer::addChildWithTag(Node*, int, int)
{
}

void TMXLayer::removeChild(Node* child, bool cleanup)
{
    // A null child or one belonging elsewhere is ignored and never reaches the base class.
    if (!child || child->getParent() != this)
        return;
    if (auto* sprite = dynamic_cast<Sprite*>(child)) {
        const ssize_t index = sprite->getAtlasIndex();
        // An index outside the list updates no cell, but the child still goes to the base class.
        if (index >= 0 && static_cast<size_t>(index) < _atlasIndexArray.size()) {
            const auto cell = static_cast<size_t>(_atlasIndexArray[static_cast<size_t>(index)]);
            if (cell < _tiles.size())
                _tiles[cell] = 0;
            // The entries after it move down one place.
            _atlasIndexArray.erase(_atlasIndexArray.begin() + index);
        }
    }
    SpriteBatchNode::removeChild(child, cleanup);
}

} // namespace kaze
