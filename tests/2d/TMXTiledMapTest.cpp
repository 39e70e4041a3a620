/*
 * Checks how TMXTiledMap turns TMX files into TMXLayer children. Each test writes PNG tilesets and
 * map XML into the fixture's files, loads them, and inspects either the layers' quads or the
 * pixels of a drawn frame. SetUp writes two images that every test shares: the 8 x 8 quarters tile
 * and a 64 x 32 strip holding a red and a green 32 x 32 tile. Each test builds its XML with the
 * tmxfiles helpers map, tileset, layer and data, and loads it through loadMap. It then reads layer
 * state, or calls drawFrame before sampling pixels with expectColour or quartersAt, whose y grows
 * upward from the frame's bottom edge.
 */
#include "SpriteFixture.h"

#include "2d/TMXLayer.h"
#include "2d/TMXTiledMap.h"
#include "2d/TMXXMLParser.h"
#include "renderer/TextureAtlas.h"
#include "support/TMXFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace kaze;
using namespace kaze::tmxfiles;
using spritefixtures::kBlue;
using spritefixtures::kGreen;
using spritefixtures::kRed;
using spritefixtures::kWhite;

namespace {

const Color4B kClear(0, 0, 0, 0);
// The colour the tests expect where no tile is drawn; sameColour ignores its alpha.
const Color4B kMapBackground(0, 0, 0, 255);

// Compares only red, green and blue, so a pixel read back with any alpha still matches.
bool sameColour(const Color4B& a, const Color4B& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Formats r, g and b only, the same channels sameColour compares, for failure messages.
std::string colourName(const Color4B& c)
{
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// An 8 x 8 tile in 4 x 4 quarters: red top-left, green top-right, blue bottom-left, white
// bottom-right, so that every flip and turn shows.
std::vector<Color4B> quarterTile()
{
    std::vector<Color4B> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.push_back(y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite));
    return pixels;
}

// Tiles of one colour each, side x side pixels, in a row, with margin and spacing filled with
// a colour no tile has.
std::vector<Color4B> solidTiles(const std::vector<Color4B>& colours, int side, int margin, int spacing, int* width,
                                int* height)
{
    *width = 2 * margin + int(colours.size()) * side + (int(colours.size()) - 1) * spacing;
    *height = 2 * margin + side;
    // The whole image starts as the fill colour and only the tile squares are overwritten below.
    // For {kRed, kGreen}, side 32 and no margin or spacing, width is 64 and height is 32.
    std::vector<Color4B> pixels(size_t(*width * *height), Color4B(255, 0, 255, 255));
    // Tile t starts margin + t * (side + spacing) pixels in. With margin 2, side 8 and spacing 3,
    // the tiles start at x = 2, 13 and 24 in a 34 x 12 image.
    for (size_t t = 0; t < colours.size(); ++t)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                pixels[size_t((margin + y) * *width + margin + int(t) * (side + spacing) + x)] = colours[t];
    return pixels;
}

// Adds the shared tileset images to SpriteTest, plus helpers that load maps and read drawn
// colours.
class TMXTiledMapTest : public SpriteTest
{
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        write("quarters.png", spritefixtures::png(8, 8, quarterTile()));
        int width = 0;
        int height = 0;
        // With first gid 1, gid 1 is the red tile and gid 2 the green one.
        const std::vector<Color4B> solid = solidTiles({kRed, kGreen}, 32, 0, 0, &width, &height);
        write("solid.png", spritefixtures::png(width, height, solid));
    }

    // Writes the XML under name and loads it from there, so each call sees the file just written.
    // Returns whatever create returns, which the tests check for null.
    TMXTiledMap* loadMap(const std::string& name, const std::string& xml)
    {
        write(name, xml);
        return TMXTiledMap::create(name);
    }

    // Layers are found by tag, and the tests expect kept layers to be tagged 0, 1 and so on. A
    // missing layer records a failure and returns null, so callers still assert before use.
    static TMXLayer* layerAt(TMXTiledMap* map, int tag)
    {
        auto* layer = dynamic_cast<TMXLayer*>(map->getChildByTag(tag));
        EXPECT_NE(layer, nullptr) << "no layer with tag " << tag;
        return layer;
    }

    // The quarters' colours of the 8 x 8 tile drawn with its lower-left pixel at (x, y):
    // top-left, top-right, bottom-left, bottom-right.
    std::array<Color4B, 4> quartersAt(int x, int y) const
    {
        // Samples each quarter at its centre, 2 and 6 pixels in, away from the quarter borders. y
        // + 6 is the upper half because y grows upward.
        return {pixel(x + 2, y + 6), pixel(x + 6, y + 6), pixel(x + 2, y + 2), pixel(x + 6, y + 2)};
    }

    // Reports the position and both colours, since most tests check many pixels in loops.
    void expectColour(int x, int y, const Color4B& expected) const
    {
        const Color4B got = pixel(x, y);
        EXPECT_TRUE(sameColour(got, expected)) << "at (" << x << ", " << y << "): " << colourName(got) << " instead of "
                                               << colourName(expected);
    }
};

// Every combination of the three flags, read back from the screen. The diagonal flag
// exchanges x and y before the other two mirror.
TEST_F(TMXTiledMapTest, FlipFlagsMirrorAndTurnTheTile)
{
    const struct
    {
        uint32_t flags;
        std::array<Color4B, 4> quarters; // top-left, top-right, bottom-left, bottom-right
    } cases[] = {
        {0, {kRed, kGreen, kBlue, kWhite}},
        {TMXTileHorizontalFlag, {kGreen, kRed, kWhite, kBlue}},
        {TMXTileVerticalFlag, {kBlue, kWhite, kRed, kGreen}},
        {TMXTileHorizontalFlag | TMXTileVerticalFlag, {kWhite, kBlue, kGreen, kRed}},
        {TMXTileDiagonalFlag, {kRed, kBlue, kGreen, kWhite}},
        // A quarter turn clockwise.
        {TMXTileDiagonalFlag | TMXTileHorizontalFlag, {kBlue, kRed, kWhite, kGreen}},
        // A quarter turn anticlockwise.
        {TMXTileDiagonalFlag | TMXTileVerticalFlag, {kGreen, kWhite, kRed, kBlue}},
        {TMXFlippedAll, {kWhite, kGreen, kBlue, kRed}},
    };
    // Tile i carries case i's flags on gid 1. An 8 x 1 map therefore lays the eight cases side by
    // side, and case i's tile starts at x = 8 i, y = 0.
    std::vector<uint32_t> gids;
    for (const auto& c : cases)
        gids.push_back(1 | c.flags);
    TMXTiledMap* map = loadMap("flips.tmx", tmxfiles::map("orthogonal", 8, 1, 8, 8,
                                                          tileset(1, "quarters", 8, 8, "quarters.png", 8, 8)
                                                              + layer("flips", 8, 1, data(gids, Encoding::Zlib))));
    ASSERT_NE(map, nullptr);
    drawFrame(map);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Every failure below is tagged with the case's flags in hex.
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << cases[i].flags);
        const std::array<Color4B, 4> seen = quartersAt(int(i) * 8, 0);
        for (size_t q = 0; q < 4; ++q)
            EXPECT_TRUE(sameColour(seen[q], cases[i].quarters[q]))
                << "quarter " << q << ": " << colourName(seen[q]) << " instead of " << colourName(cases[i].quarters[q]);
    }
}

// A 10 x 10 map of 32-pixel tiles with only three cells set. At scale 2, every size and position
// is expected at half its scale-1 value.
TEST_F(TMXTiledMapTest, TilesArePlacedFromTheTopRowDownAtEveryContentScale)
{
    // Cells are row-major from the top row: index 9 is column 9 of row 0, and 99 is column 9 of
    // row 9.
    std::vector<uint32_t> gids(100, 0);
    gids[0] = 1;      // (0, 0): red
    gids[99] = 2;     // (9, 9): green
    gids[9] = 2;      // (9, 0): green
    const std::string xml = tmxfiles::map("orthogonal", 10, 10, 32, 32, tileset(1, "solid", 32, 32, "solid.png", 64, 32)
                                                                             + layer("ground", 10, 10, data(gids, Encoding::Base64)));
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        engine->contentScaleFactor = scale;
        // Empties the texture cache so solid.png is loaded again under the new scale, rather than
        // reused from the previous pass.
        cache->removeAllTextures();
        TMXTiledMap* map = loadMap("placed.tmx", xml);
        ASSERT_NE(map, nullptr);
        TMXLayer* ground = layerAt(map, 0);
        ASSERT_NE(ground, nullptr);
        // Row 0 is the top row. Its lower edge is expected at (10 - 1 - 0) x 32 = 288, and at 144
        // when the scale is 2.
        EXPECT_TRUE(ground->getPositionAt(Vec2(0, 0)).equals(Vec2(0, 288 / scale)));
        EXPECT_TRUE(ground->getPositionAt(Vec2(9, 9)).equals(Vec2(288 / scale, 0)));
        EXPECT_TRUE(ground->getContentSize().equals(Size(320 / scale, 320 / scale)));
        EXPECT_TRUE(map->getContentSize().equals(Size(320 / scale, 320 / scale)));
        // Quads in row order from the top row.
        EXPECT_EQ(ground->getAtlasIndexArray(), (std::vector<int>{0, 9, 99}));
        ASSERT_EQ(ground->getTextureAtlas()->getTotalQuads(), 3);

        drawFrame(map);
        // At scale 2, side is 16 and top is 144. The samples check the inner corners of red cell
        // (0, 0), the empty cell beside it, and green cells (9, 0) and (9, 9).
        const int side = int(32 / scale);
        const int top = int(288 / scale);
        expectColour(1, top + 1, kRed);
        expectColour(side - 1, top + side - 1, kRed);
        expectColour(side + 1, top + 1, kMapBackground);
        expectColour(top + 1, top + 1, kGreen);
        expectColour(top + 1, 1, kGreen);
        expectColour(top + side - 1, side - 1, kGreen);
        // These are cell (8, 9), left of the bottom-right green tile, and cell (0, 9); both are
        // empty.
        expectColour(top - 1, 1, kMapBackground);
        expectColour(1, 1, kMapBackground);
    }
}

TEST_F(TMXTiledMapTest, EveryEncodingBuildsTheSameQuads)
{
    // Nine cells with two zeros give seven quads. getTiles must return these nine values unchanged
    // under every encoding.
    const std::vector<uint32_t> gids = {1, 0, 2, 0x80000001u, 0x20000002u, 0, 2, 1, 0xC0000002u};
    // Filled from the first encoding, Base64; every later encoding must produce the same list.
    std::vector<std::vector<float>> reference;
    for (Encoding encoding : {Encoding::Base64, Encoding::Gzip, Encoding::Zlib, Encoding::Xml}) {
        SCOPED_TRACE(encodingName(encoding));
        TMXTiledMap* map = loadMap("encoded.tmx", tmxfiles::map("orthogonal", 3, 3, 32, 32,
                                                                tileset(1, "solid", 32, 32, "solid.png", 64, 32)
                                                                    + layer("l", 3, 3, data(gids, encoding))));
        ASSERT_NE(map, nullptr);
        TMXLayer* l = layerAt(map, 0);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getTiles(), gids);
        // Each quad is flattened to its bottom-left and top-right positions and texture
        // coordinates, which is enough to compare placement and texture mapping.
        std::vector<std::vector<float>> quads;
        const V3F_C4B_T2F_Quad* q = l->getTextureAtlas()->getQuads();
        for (ssize_t i = 0; i < l->getTextureAtlas()->getTotalQuads(); ++i)
            quads.push_back({q[i].bl.vertices.x, q[i].bl.vertices.y, q[i].tr.vertices.x, q[i].tr.vertices.y,
                             q[i].bl.texCoords.u, q[i].bl.texCoords.v, q[i].tr.texCoords.u, q[i].tr.texCoords.v});
        EXPECT_EQ(quads.size(), 7u);
        if (reference.empty())
            reference = quads;
        EXPECT_EQ(quads, reference);
    }
}

TEST_F(TMXTiledMapTest, TileRectanglesSkipMarginAndSpacing)
{
    int width = 0;
    int height = 0;
    // The tileset below is given the same spacing 3 and margin 2 as this image.
    const std::vector<Color4B> pixels = solidTiles({kRed, kGreen, kBlue}, 8, 2, 3, &width, &height);
    write("spaced.png", spritefixtures::png(width, height, pixels));
    TMXTiledMap* map = loadMap("spaced.tmx", tmxfiles::map("orthogonal", 3, 1, 8, 8,
                                                           tileset(1, "spaced", 8, 8, "spaced.png", width, height, 3, 2)
                                                               + layer("l", 3, 1, data({3, 1, 2}, Encoding::Base64))));
    ASSERT_NE(map, nullptr);
    drawFrame(map);
    // Gids 3, 1 and 2 put blue, red and green in that order. Sampling pixels 0 and 7 of each
    // 8-pixel tile means a texture rectangle shifted even one pixel into the margin or spacing
    // would read the fill colour.
    for (int x : {0, 7}) {
        for (int y : {0, 7}) {
            expectColour(x, y, kBlue);
            expectColour(8 + x, y, kRed);
            expectColour(16 + x, y, kGreen);
        }
    }
}

TEST_F(TMXTiledMapTest, VertexZFromTheLayersProperties)
{
    // Builds a 2 x 10 map of gid 1 and splices a properties element into the layer. It does this
    // by replacing the closing text that the layer helper writes, so it relies on that exact text.
    const auto withProperties = [](const std::string& properties) {
        std::vector<uint32_t> gids(2 * 10, 1);
        std::string xml = tmxfiles::map("orthogonal", 2, 10, 8, 8,
                                        tileset(1, "quarters", 8, 8, "quarters.png", 8, 8)
                                            + layer("l", 2, 10, data(gids, Encoding::Base64)));
        const std::string end = "</data>\n </layer>";
        xml.replace(xml.find(end), end.size(), "</data>\n  <properties>" + properties + "</properties>\n </layer>");
        return xml;
    };
    // The layer has two cells a row, so every second quad gives one z per row, top row first. Both
    // corners of each quad must share that z.
    const auto zOfRows = [](TMXLayer* l) {
        std::vector<float> z;
        const V3F_C4B_T2F_Quad* q = l->getTextureAtlas()->getQuads();
        for (ssize_t i = 0; i < l->getTextureAtlas()->getTotalQuads(); i += 2) {
            EXPECT_EQ(q[i].bl.vertices.z, q[i].tr.vertices.z);
            z.push_back(q[i].bl.vertices.z);
        }
        return z;
    };

    TMXTiledMap* plain = loadMap("plainz.tmx", withProperties(""));
    ASSERT_NE(plain, nullptr);
    // Without a kz_vertexz property, every z is expected to be 0.
    EXPECT_EQ(zOfRows(layerAt(plain, 0)), std::vector<float>(10, 0.0f));

    TMXTiledMap* fixed = loadMap("fixedz.tmx", withProperties("<property name=\"kz_vertexz\" value=\"-5\"/>"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(zOfRows(layerAt(fixed, 0)), std::vector<float>(10, -5.0f));
    // A fixed value is also expected back from getVertexZForPos for a cell.
    EXPECT_EQ(layerAt(fixed, 0)->getVertexZForPos(Vec2(1, 3)), -5);

    TMXTiledMap* automatic = loadMap("autoz.tmx", withProperties("<property name=\"kz_vertexz\" value=\"automatic\"/>"
                                                                 "<property name=\"kz_alpha_func\" value=\"0.5\"/>"));
    ASSERT_NE(automatic, nullptr);
    TMXLayer* layer = layerAt(automatic, 0);
    // automatic gives each row its own z: -10 for the top row, rising by one to -1 for the bottom
    // row.
    EXPECT_EQ(zOfRows(layer), (std::vector<float>{-10, -9, -8, -7, -6, -5, -4, -3, -2, -1}));
    // kz_alpha_func is expected to switch the layer to the alpha-test program and set its
    // threshold. The uniform is read back from GL, starting at -1 so the expected 0.5 can only
    // come from the read.
    ASSERT_NE(layer->getGLProgramState(), nullptr);
    GLProgram* alphaTest = layer->getGLProgramState()->getGLProgram();
    EXPECT_EQ(alphaTest, program(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST));
    GLfloat alphaValue = -1;
    glGetUniformfv(alphaTest->getProgram(), alphaTest->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE),
                   &alphaValue);
    EXPECT_FLOAT_EQ(alphaValue, 0.5f);
}

TEST_F(TMXTiledMapTest, IsometricAndHexagonalPlacement)
{
    // Every cell of a 4 x 3 layer is filled, and the layer gets an offset of x 1, y 2 tiles.
    const std::vector<uint32_t> gids(4 * 3, 1);
    TMXTiledMap* iso = loadMap("iso.tmx", tmxfiles::map("isometric", 4, 3, 16, 8,
                                                        tileset(1, "quarters", 8, 8, "quarters.png", 8, 8)
                                                            + layer("l", 4, 3, data(gids, Encoding::Gzip), "x=\"1\" y=\"2\"")));
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->getMapOrientation(), TMXOrientationIso);
    TMXLayer* isoLayer = layerAt(iso, 0);
    // (tw / 2 x (w + x - y - 1), th / 2 x (2h - x - y - 2))
    EXPECT_TRUE(isoLayer->getPositionAt(Vec2(0, 0)).equals(Vec2(8 * 3, 4 * 4)));
    EXPECT_TRUE(isoLayer->getPositionAt(Vec2(3, 2)).equals(Vec2(8 * 4, 4 * -1)));
    // Offset (1, 2) tiles: (tw / 2 x (x - y), th / 2 x (-x - y)).
    EXPECT_TRUE(isoLayer->getPosition().equals(Vec2(-8, -12)));

    TMXTiledMap* hex = loadMap("hex.tmx", tmxfiles::map("hexagonal", 4, 3, 16, 8,
                                                        tileset(1, "quarters", 8, 8, "quarters.png", 8, 8)
                                                            + layer("l", 4, 3, data(gids, Encoding::Xml), "x=\"1\" y=\"2\"")));
    ASSERT_NE(hex, nullptr);
    TMXLayer* hexLayer = layerAt(hex, 0);
    // Expected hexagonal spacing is 12 pixels between columns and 8 between rows, starting at y =
    // 16 for row 0.
    EXPECT_TRUE(hexLayer->getPositionAt(Vec2(0, 0)).equals(Vec2(0, 16)));
    EXPECT_TRUE(hexLayer->getPositionAt(Vec2(1, 0)).equals(Vec2(12, 12))) << "odd columns sit half a tile lower";
    EXPECT_TRUE(hexLayer->getPositionAt(Vec2(2, 2)).equals(Vec2(24, 0)));
    // Unlike the isometric and orthogonal layers, this one is expected to stay put despite its
    // offset.
    EXPECT_TRUE(hexLayer->getPosition().equals(Vec2(0, 0)));

    // Orthogonal offsets move right and down.
    TMXTiledMap* ortho = loadMap("offset.tmx", tmxfiles::map("orthogonal", 4, 3, 16, 8,
                                                             tileset(1, "quarters", 8, 8, "quarters.png", 8, 8)
                                                                 + layer("l", 4, 3, data(gids, Encoding::Xml), "x=\"1\" y=\"2\"")));
    ASSERT_NE(ortho, nullptr);
    // 16 is 1 tile x 16 wide, and -16 is -(2 tiles x 8 high).
    EXPECT_TRUE(layerAt(ortho, 0)->getPosition().equals(Vec2(16, -16)));
}

TEST_F(TMXTiledMapTest, LayersAreTheVisibleOnesWithTilesInFileOrder)
{
    const std::vector<uint32_t> small = {1, 1, 1, 1};
    const std::vector<uint32_t> wide = {1, 0, 0, 0, 0, 0};
    // Of the six layers, only first and wide are expected as children. hidden is invisible, and
    // the csv, all-empty and short layers (three gids for four cells) are expected to be dropped.
    const std::string body = " <properties><property name=\"level\" value=\"3\"/></properties>\n"
                             + tileset(1, "quarters", 8, 8, "quarters.png", 8, 8)
                             + layer("first", 2, 2, data(small, Encoding::Base64))
                             + layer("hidden", 2, 2, data(small, Encoding::Base64), "visible=\"0\"")
                             + layer("csv", 2, 2, data(small, Encoding::Csv))
                             + layer("empty", 2, 2, data({0, 0, 0, 0}, Encoding::Base64))
                             + layer("short", 2, 2, data({1, 1, 1}, Encoding::Base64))
                             + layer("wide", 6, 1, data(wide, Encoding::Zlib), "opacity=\"0.5\"")
                             + " <objectgroup name=\"things\"><object name=\"o\" x=\"1\" y=\"2\"/></objectgroup>\n";
    TMXTiledMap* map = loadMap("layers.tmx", tmxfiles::map("orthogonal", 6, 2, 8, 8, body));
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getChildrenCount(), 2);
    TMXLayer* first = layerAt(map, 0);
    TMXLayer* second = layerAt(map, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getLayerName(), "first");
    EXPECT_EQ(second->getLayerName(), "wide");
    // The second kept layer takes tag and z order 1 from its place among the kept layers, not from
    // its place in the file.
    EXPECT_EQ(second->getLocalZOrder(), 1);
    // opacity 0.5 gives 0.5 x 255 = 127.5, which is expected as 127 in the vertex alpha.
    EXPECT_EQ(second->getTextureAtlas()->getQuads()[0].bl.colors.a, 127);
    // The widest layer and the tallest layer set the map's size.
    EXPECT_TRUE(map->getContentSize().equals(Size(48, 16)));
    EXPECT_TRUE(map->getMapSize().equals(Size(6, 2)));
    EXPECT_TRUE(map->getTileSize().equals(Size(8, 8)));
    ASSERT_EQ(map->getObjectGroups().size(), 1);
    EXPECT_EQ(map->getObjectGroups().at(0)->getGroupName(), "things");
    EXPECT_EQ(map->getProperties().at("level").asString(), "3");
    EXPECT_EQ(map->getDescription(), "<TMXTiledMap | Tag = -1, Layers = 2");
    EXPECT_EQ(second->getDescription(), "<TMXLayer | tag = 1, size = 8,8>");
    // An unknown property name gives a Value of type NONE instead of failing.
    EXPECT_EQ(second->getProperty("missing").getType(), Value::Type::NONE);

    // Drawn with one batch command a layer.
    drawFrame(map);
    EXPECT_EQ(renderer->getDrawnBatches(), 2);
}

TEST_F(TMXTiledMapTest, TilesBelowTheTilesetAndMissingImagesDrawNothing)
{
    // The first tileset starts at gid 5, so gid 3 maps to no tile and only gid 5 gets a quad, at
    // atlas index 1. The second tileset's image is never written, and its layer is expected to be
    // left out of the map.
    const std::string body = tileset(5, "quarters", 8, 8, "quarters.png", 8, 8)
                             + layer("below", 2, 1, data({3, 5}, Encoding::Base64))
                             + tileset(20, "missing", 8, 8, "missing.png", 8, 8)
                             + layer("noimage", 2, 1, data({20, 21}, Encoding::Base64));
    TMXTiledMap* map = loadMap("below.tmx", tmxfiles::map("orthogonal", 2, 1, 8, 8, body));
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getChildrenCount(), 1);
    TMXLayer* below = layerAt(map, 0);
    EXPECT_EQ(below->getLayerName(), "below");
    EXPECT_EQ(below->getTextureAtlas()->getTotalQuads(), 1);
    EXPECT_EQ(below->getAtlasIndexArray(), std::vector<int>{1});

    // A map file that does not exist makes create return null.
    EXPECT_EQ(TMXTiledMap::create("nothing-here.tmx"), nullptr);
}

// The atlas is sized by the tiles a layer has, not by its cells.
TEST_F(TMXTiledMapTest, ALargeNearlyEmptyLayerReservesOnlyWhatItUses)
{
    // 4096 x 4096 = 16,777,216 cells; only the first two get gid 1, given as tile elements.
    const int side = 4096; // 2^24 cells, the most a map may have
    TMXTiledMap* map = loadMap("sparse.tmx", tmxfiles::map("orthogonal", side, side, 8, 8,
                                                           tileset(1, "quarters", 8, 8, "quarters.png", 8, 8)
                                                               + layer("sparse", side, side,
                                                                       "<data><tile gid=\"1\"/><tile gid=\"1\"/></data>")));
    ASSERT_NE(map, nullptr);
    TMXLayer* sparse = layerAt(map, 0);
    ASSERT_NE(sparse, nullptr);
    EXPECT_EQ(sparse->getTextureAtlas()->getTotalQuads(), 2);
    // A capacity of at most 8 shows the atlas was sized from the tile count, not the cell count.
    EXPECT_LE(sparse->getTextureAtlas()->getCapacity(), 8);
    EXPECT_TRUE(sparse->getContentSize().equals(Size(side * 8.0f, side * 8.0f)));
}

} // namespace
