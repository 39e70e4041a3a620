#include "2d/TMXXMLParser.h"
#include "base/AutoreleasePool.h"
#include "platform/FileFixture.h"
#include "base/FileRefusal.h"
#include "support/LogCapture.h"
#include "support/ScopedEngineContext.h"
#include "support/TMXFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kaze;
using namespace kaze::tmxfiles;

namespace {

// Sizes and rectangles compared exactly, printed readably when they differ.
std::vector<float> values(const Size& size)
{
    return {size.width, size.height};
}
std::vector<float> values(const Rect& rect)
{
    return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
}

// A resource root of the test's own, an installed engine context for the content scale factor,
// and the autorelease pool emptied after every test.
class TMXMapInfoTest : public kaze::test::FileFixture
{
protected:
    void TearDown() override
    {
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        FileFixture::TearDown();
    }

    // Writes the map under the resource root and reads it back.
    TMXMapInfo* load(const std::string& xml, const std::string& name = "map.tmx")
    {
        put(name, xml);
        return TMXMapInfo::create(name);
    }

    static const ValueMap& object(TMXMapInfo* info, size_t group, size_t index)
    {
        return info->getObjectGroups().at(static_cast<ptrdiff_t>(group))->getObjects().at(index).asValueMap();
    }

    ScopedEngineContext engine;
};

const std::string kTileset = tileset(1, "tiles", 32, 32, "tiles.png", 128, 64);

// 4 x 3 cells: empty ones, plain tiles and every combination of the flip flags.
const std::vector<uint32_t> kGids = {
    1, 0, 2, 3,
    0x80000001u, 0x40000002u, 0x20000003u, 0xE0000004u,
    0, 0, 8, 0xA0000005u,
};

TEST_F(TMXMapInfoTest, EveryEncodingGivesTheSameGidsWithTheirFlags)
{
    for (Encoding encoding : {Encoding::Base64, Encoding::Gzip, Encoding::Zlib, Encoding::Xml}) {
        SCOPED_TRACE(encodingName(encoding));
        TMXMapInfo* info = load(map("orthogonal", 4, 3, 32, 32, kTileset + layer("ground", 4, 3, data(kGids, encoding))));
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getLayers().size(), 1u);
        const TMXLayerInfo* ground = info->getLayers().at(0);
        EXPECT_EQ(ground->name, "ground");
        EXPECT_EQ(values(ground->layerSize), values(Size(4, 3)));
        EXPECT_EQ(ground->tiles, kGids);
    }
}

TEST_F(TMXMapInfoTest, LayersOfDifferentEncodingsInOneMapEachDecode)
{
    const std::vector<uint32_t> other = {7, 7, 0, 6, 5, 4};
    TMXMapInfo* info = load(map("orthogonal", 4, 3, 32, 32,
                                kTileset + layer("xml", 4, 3, data(kGids, Encoding::Xml))
                                    + layer("zlib", 3, 2, data(other, Encoding::Zlib))
                                    + layer("plain", 4, 3, data(kGids, Encoding::Base64))));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getLayers().size(), 3u);
    EXPECT_EQ(info->getLayers().at(0)->tiles, kGids);
    EXPECT_EQ(info->getLayers().at(1)->tiles, other);
    EXPECT_EQ(info->getLayers().at(2)->tiles, kGids);
}

// A layer keeps gids only when its payload holds exactly one gid per cell; anything else would
// be read short or past its end by whoever draws the layer.
TEST_F(TMXMapInfoTest, LayersWithoutAUsablePayloadHaveNoTiles)
{
    const std::string cells = gidBytes(kGids);
    const std::string zlib = deflated(cells, 15);
    const struct
    {
        const char* what;
        std::string data;
    } cases[] = {
        {"csv", data(kGids, Encoding::Csv)},
        {"unknown encoding", "<data encoding=\"hex\">0100000000000000</data>"},
        {"one gid short", "<data encoding=\"base64\">" + base64(cells.substr(0, cells.size() - 4)) + "</data>"},
        {"one gid too many", "<data encoding=\"base64\">" + base64(cells + cells.substr(0, 4)) + "</data>"},
        {"half a gid short", "<data encoding=\"base64\">" + base64(cells.substr(0, cells.size() - 2)) + "</data>"},
        {"no payload", "<data encoding=\"base64\"></data>"},
        {"broken base64", "<data encoding=\"base64\">QUJD=Q</data>"},
        {"truncated zlib", "<data encoding=\"base64\" compression=\"zlib\">" + base64(zlib.substr(0, zlib.size() / 2))
                               + "</data>"},
        {"zlib of too few cells", "<data encoding=\"base64\" compression=\"zlib\">"
                                      + base64(deflated(cells.substr(0, 8), 15)) + "</data>"},
        {"gzip that is not gzip", "<data encoding=\"base64\" compression=\"gzip\">" + base64(cells) + "</data>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMXMapInfo* info = load(map("orthogonal", 4, 3, 32, 32, kTileset + layer("bad", 4, 3, c.data)));
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getLayers().size(), 1u);
        EXPECT_TRUE(info->getLayers().at(0)->tiles.empty());
    }
}

TEST_F(TMXMapInfoTest, XmlTilesBeyondTheLayerSizeAreIgnored)
{
    std::vector<uint32_t> gids = {1, 2, 3, 4, 5, 6, 7};
    TMXMapInfo* info = load(map("orthogonal", 2, 2, 32, 32, kTileset + layer("l", 2, 2, data(gids, Encoding::Xml))));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getLayers().at(0)->tiles, (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST_F(TMXMapInfoTest, LayerSizesThatWouldDriveLargeAllocationsAreRefused)
{
    const struct
    {
        const char* width;
        const char* height;
    } cases[] = {
        {"-4", "3"}, {"4", "-3"}, {"nan", "3"}, {"inf", "3"}, {"1e30", "1e30"},
        {"4294967297", "4294967297"}, {"65536", "65536"}, // 2^32 cells: beyond the cap, and 2^34 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        const std::string xml = map("orthogonal", 4, 3, 32, 32,
                                    kTileset + " <layer name=\"big\" width=\"" + c.width + "\" height=\"" + c.height
                                        + "\">\n  <data><tile gid=\"1\"/></data>\n </layer>\n"
                                        + " <layer name=\"big64\" width=\"" + c.width + "\" height=\"" + c.height
                                        + "\">\n  " + data(kGids, Encoding::Base64) + "\n </layer>\n");
        TMXMapInfo* info = load(xml);
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getLayers().size(), 2u);
        for (const TMXLayerInfo* refused : info->getLayers()) {
            EXPECT_EQ(refused->layerSize.width * refused->layerSize.height, 0);
            EXPECT_TRUE(refused->tiles.empty());
        }
    }
}

TEST_F(TMXMapInfoTest, LayersShareOneCellBudget)
{
    // Two layers of 2^23 + 1 cells: the first fits, the second would pass the map's budget.
    const int side = 2897; // 2897^2 = 8392609 > 2^23
    TMXMapInfo* info = load(map("orthogonal", side, side, 32, 32,
                                kTileset + layer("first", side, side, "<data/>") + layer("second", side, side, "<data/>")));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getLayers().size(), 2u);
    EXPECT_EQ(info->getLayers().at(0)->tiles.size(), size_t(side) * side);
    EXPECT_EQ(values(info->getLayers().at(1)->layerSize), values(Size(0, 0)));
    EXPECT_TRUE(info->getLayers().at(1)->tiles.empty());
}

TEST_F(TMXMapInfoTest, LayerAttributes)
{
    TMXMapInfo* info = load(map("orthogonal", 2, 2, 32, 32,
                                kTileset + layer("plain", 2, 2, "<data/>")
                                    + layer("hidden", 2, 2, "<data/>", "visible=\"0\" opacity=\"0.5\" x=\"3\" y=\"-2\"")
                                    + layer("hiddenToo", 2, 2, "<data/>", "visible=\"false\" opacity=\"7\"")
                                    + layer("shown", 2, 2, "<data/>", "visible=\"1\" opacity=\"-1\"")));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getLayers().size(), 4u);
    const TMXLayerInfo* plain = info->getLayers().at(0);
    EXPECT_TRUE(plain->visible);
    EXPECT_EQ(plain->opacity, 255);
    EXPECT_EQ(plain->offset, Vec2(0, 0));
    const TMXLayerInfo* hidden = info->getLayers().at(1);
    EXPECT_FALSE(hidden->visible);
    EXPECT_EQ(hidden->opacity, 127);
    EXPECT_EQ(hidden->offset, Vec2(3, -2));
    EXPECT_FALSE(info->getLayers().at(2)->visible);
    EXPECT_EQ(info->getLayers().at(2)->opacity, 255);
    EXPECT_TRUE(info->getLayers().at(3)->visible);
    EXPECT_EQ(info->getLayers().at(3)->opacity, 0);
}

TEST_F(TMXMapInfoTest, MapAttributesAndOrientations)
{
    const struct
    {
        const char* name;
        int32_t orientation;
    } cases[] = {
        {"orthogonal", TMXOrientationOrtho},
        {"isometric", TMXOrientationIso},
        {"hexagonal", TMXOrientationHex},
        {"staggered", TMXOrientationOrtho},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMXMapInfo* info = load(map(c.name, 12, 7, 64, 32, ""));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getOrientation(), c.orientation);
        EXPECT_EQ(values(info->getMapSize()), values(Size(12, 7)));
        EXPECT_EQ(values(info->getTileSize()), values(Size(64, 32)));
    }
}

TEST_F(TMXMapInfoTest, TileRectanglesFollowMarginAndSpacing)
{
    TMXMapInfo* info = load(map("orthogonal", 2, 2, 32, 32, tileset(5, "spaced", 32, 20, "tiles.png", 100, 80, 1, 2)));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets().size(), 1u);
    TMXTilesetInfo* tiles = info->getTilesets().at(0);
    EXPECT_EQ(tiles->name, "spaced");
    EXPECT_EQ(tiles->firstGid, 5);
    EXPECT_EQ(tiles->spacing, 1);
    EXPECT_EQ(tiles->margin, 2);
    EXPECT_EQ(values(tiles->tileSize), values(Size(32, 20)));
    EXPECT_EQ(tiles->sourceImage, _root + "tiles.png");

    // (100 - 2 x 2 + 1) / (32 + 1) = 2 columns.
    tiles->imageSize = Size(100, 80);
    const struct
    {
        uint32_t gid;
        Rect rect;
    } cases[] = {
        {5, Rect(2, 2, 32, 20)},
        {6, Rect(35, 2, 32, 20)},
        {7, Rect(2, 23, 32, 20)},
        {8, Rect(35, 23, 32, 20)},
        {8 | TMXTileHorizontalFlag | TMXTileDiagonalFlag, Rect(35, 23, 32, 20)},
        {9, Rect(2, 44, 32, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gid);
        EXPECT_EQ(values(tiles->getRectForGID(c.gid)), values(c.rect));
    }
}

TEST_F(TMXMapInfoTest, TileRectanglesOfDegenerateTilesetsStayInOneRow)
{
    TMXTilesetInfo tiles;
    tiles.firstGid = 1;
    tiles.tileSize = Size(16, 16);
    // Image not known yet, image narrower than one tile, and tiles of no width: one row.
    for (const Size& image : {Size(0, 0), Size(10, 16), Size(64, 64)}) {
        tiles.imageSize = image;
        tiles.tileSize.width = image.width == 64 ? 0 : 16;
        EXPECT_EQ(tiles.getRectForGID(3).origin, Vec2(2 * tiles.tileSize.width, 0));
    }
}

TEST_F(TMXMapInfoTest, FirstGids)
{
    put("external.tsx", "<?xml version=\"1.0\"?>\n<tileset firstgid=\"3\" name=\"outside\" tilewidth=\"16\" "
                        "tileheight=\"8\">\n <image source=\"outside.png\"/>\n <tile id=\"2\">\n  <properties>\n"
                        "   <property name=\"kind\" value=\"wall\"/>\n  </properties>\n </tile>\n</tileset>\n");
    TMXMapInfo* info = load(map("orthogonal", 2, 2, 32, 32,
                                tileset(-5, "negative", 32, 32, "a.png", 64, 64)
                                    + " <tileset firstgid=\"11\" source=\"external.tsx\"/>\n"
                                    + tileset(40, "after", 32, 32, "b.png", 64, 64)));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets().size(), 3u);
    EXPECT_EQ(info->getTilesets().at(0)->firstGid, 0);
    const TMXTilesetInfo* outside = info->getTilesets().at(1);
    EXPECT_EQ(outside->name, "outside");
    EXPECT_EQ(outside->firstGid, 11);
    EXPECT_EQ(values(outside->tileSize), values(Size(16, 8)));
    EXPECT_EQ(outside->sourceImage, _root + "outside.png");
    EXPECT_EQ(info->getTilesets().at(2)->firstGid, 40);
    ASSERT_EQ(info->getTileProperties().count(13), 1u);
    EXPECT_EQ(info->getTileProperties().at(13).asValueMap().at("kind").asString(), "wall");
}

// Names inside a map are relative to its folder and may not leave it; a tileset file may not
// name another one (it could name itself).
TEST_F(TMXMapInfoTest, FileNamesStayInsideTheMapsFolder)
{
    put("maps/inner/good.tsx", tileset(1, "good", 8, 8, "inner/good.png", 8, 8));
    put("maps/evil.tsx", tileset(1, "evil", 8, 8, "x.png", 8, 8));
    put("secret.tsx", tileset(1, "secret", 8, 8, "x.png", 8, 8));
    put("maps/self.tsx", "<tileset name=\"self\" tilewidth=\"8\" tileheight=\"8\">\n"
                         " <tileset firstgid=\"1\" source=\"self.tsx\"/>\n</tileset>\n");
    const std::string absolute = put(outside("abs.tsx"), tileset(1, "absolute", 8, 8, "x.png", 8, 8));

    const struct
    {
        std::string source;
        std::vector<std::string> names; // the tilesets it adds
    } cases[] = {
        {"inner/good.tsx", {"good"}},
        {"./inner/../inner/good.tsx", {"good"}},
        {"inner/../../secret.tsx", {}},
        {"../secret.tsx", {}},
        {absolute, {}},
        {"self.tsx", {"self"}},
        {"", {""}}, // no source: a tileset of its own, without a name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        TMXMapInfo* info = load(map("orthogonal", 2, 2, 8, 8, " <tileset firstgid=\"1\" source=\"" + c.source + "\"/>\n"),
                                "maps/map.tmx");
        ASSERT_NE(info, nullptr);
        std::vector<std::string> names;
        for (const TMXTilesetInfo* tiles : info->getTilesets())
            names.push_back(tiles->name);
        EXPECT_EQ(names, c.names);
        if (c.names == std::vector<std::string>{"good"}) {
            // Images inside a tileset file are relative to the map, as the map's own are.
            EXPECT_EQ(info->getTilesets().at(0)->sourceImage, _root + "maps/inner/good.png");
        }
    }

    const struct
    {
        const char* source;
        std::string path;
    } images[] = {
        {"tiles.png", _root + "maps/tiles.png"},
        {"sub/../tiles.png", _root + "maps/sub/../tiles.png"},
        {"../tiles.png", ""},
        {"sub/../../tiles.png", ""},
        {"/etc/passwd", ""},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.source);
        TMXMapInfo* info = load(map("orthogonal", 2, 2, 8, 8, tileset(1, "t", 8, 8, image.source, 8, 8)), "maps/map.tmx");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getTilesets().at(0)->sourceImage, image.path);
    }
}

TEST_F(TMXMapInfoTest, MapsFromMemoryResolveAgainstTheirResourceFolder)
{
    TMXMapInfo* info = TMXMapInfo::createWithXML(map("orthogonal", 2, 2, 8, 8, tileset(1, "t", 8, 8, "t.png", 8, 8)
                                                                            + tileset(2, "u", 8, 8, "../u.png", 8, 8)),
                                                 "levels");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getTilesets().at(0)->sourceImage, "levels/t.png");
    EXPECT_EQ(info->getTilesets().at(1)->sourceImage, "");
    EXPECT_EQ(TMXMapInfo::createWithXML("", "levels"), nullptr);
}

TEST_F(TMXMapInfoTest, ObjectsArePlacedBottomUpInPoints)
{
    const std::string groups = " <objectgroup name=\"things\">\n"
                               "  <object name=\"box\" type=\"crate\" x=\"10\" y=\"20\" width=\"24\" height=\"16\"/>\n"
                               "  <object name=\"dot\" x=\"0\" y=\"0\"/>\n"
                               " </objectgroup>\n"
                               " <objectgroup name=\"moved\" x=\"1\" y=\"2\">\n"
                               "  <object name=\"box\" gid=\"3\" x=\"10\" y=\"20\" width=\"24\" height=\"16\"/>\n"
                               " </objectgroup>\n";
    const std::string xml = map("orthogonal", 10, 10, 32, 32, groups);
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        engine.contentScaleFactor = scale;
        TMXMapInfo* info = load(xml);
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getObjectGroups().size(), 2u);
        EXPECT_EQ(info->getObjectGroups().at(0)->getGroupName(), "things");
        EXPECT_EQ(info->getObjectGroups().at(1)->getPositionOffset(), Vec2(32, 64));

        const ValueMap& box = object(info, 0, 0);
        EXPECT_EQ(box.at("name").asString(), "box");
        EXPECT_EQ(box.at("type").asString(), "crate");
        EXPECT_EQ(box.at("gid").getType(), Value::Type::NONE);
        EXPECT_FLOAT_EQ(box.at("x").asFloat(), 10 / scale);
        EXPECT_FLOAT_EQ(box.at("y").asFloat(), (320 - 20 - 16) / scale);
        EXPECT_FLOAT_EQ(box.at("width").asFloat(), 24 / scale);
        EXPECT_FLOAT_EQ(box.at("height").asFloat(), 16 / scale);

        const ValueMap& dot = object(info, 0, 1);
        EXPECT_FLOAT_EQ(dot.at("y").asFloat(), 320 / scale);
        EXPECT_FLOAT_EQ(dot.at("width").asFloat(), 0);

        const ValueMap& moved = object(info, 1, 0);
        EXPECT_EQ(moved.at("gid").asString(), "3");
        EXPECT_FLOAT_EQ(moved.at("x").asFloat(), (10 + 32) / scale);
        EXPECT_FLOAT_EQ(moved.at("y").asFloat(), (320 - 20 - 64 - 16) / scale);
    }
}

TEST_F(TMXMapInfoTest, PolygonsAndPolylinesKeepTheirPointsInPixels)
{
    engine.contentScaleFactor = 2;
    const std::string groups = " <objectgroup name=\"shapes\" x=\"1\" y=\"2\">\n"
                               "  <object name=\"line\" x=\"5\" y=\"5\">\n"
                               "   <polyline points=\"0,0 10,5  -3,7 4\"/>\n"
                               "  </object>\n"
                               "  <object name=\"area\" x=\"5\" y=\"5\">\n"
                               "   <polygon points=\"1,2 3,4 5,6\"/>\n"
                               "  </object>\n"
                               "  <object name=\"nothing\"><polygon points=\"\"/></object>\n"
                               " </objectgroup>\n";
    TMXMapInfo* info = load(map("orthogonal", 10, 10, 8, 8, groups));
    ASSERT_NE(info, nullptr);
    const auto points = [](const Value& list) {
        std::vector<std::pair<int, int>> out;
        for (const Value& point : list.asValueVector()) {
            const ValueMap& p = point.asValueMap();
            out.emplace_back(p.at("x").asInt(), p.count("y") ? p.at("y").asInt() : -999);
        }
        return out;
    };
    const ValueMap& line = object(info, 0, 0);
    ASSERT_EQ(line.count("polylinePoints"), 1u);
    EXPECT_EQ(line.count("points"), 0u);
    EXPECT_EQ(points(line.at("polylinePoints")),
              (std::vector<std::pair<int, int>>{{8, 16}, {18, 21}, {5, 23}, {12, -999}}));
    const ValueMap& area = object(info, 0, 1);
    EXPECT_EQ(points(area.at("points")), (std::vector<std::pair<int, int>>{{9, 18}, {11, 20}, {13, 22}}));
    EXPECT_EQ(object(info, 0, 2).count("points"), 0u);
}

TEST_F(TMXMapInfoTest, PropertiesGoToTheElementTheyFollow)
{
    const std::string body =
        " <properties><property name=\"title\" value=\"first\"/><property name=\"title\" value=\"second\"/></properties>\n"
        + tileset(1, "t", 8, 8, "t.png", 16, 16, 0, 0,
                  "  <tile id=\"1\"><properties><property name=\"solid\" value=\"1\"/>"
                  "<property name=\"solid\" value=\"2\"/></properties></tile>\n")
        + layer("l", 1, 1, "<data><tile gid=\"2\"/></data>",
                "") // properties come after the data here: the layer is still the parent
        + " <objectgroup name=\"g\">\n  <properties><property name=\"a\" value=\"1\"/><property name=\"a\" value=\"2\"/>"
          "</properties>\n  <object name=\"o\"><properties><property name=\"b\" value=\"1\"/>"
          "<property name=\"b\" value=\"2\"/></properties></object>\n </objectgroup>\n";
    // Properties of the layer go inside the layer element.
    std::string xml = map("orthogonal", 1, 1, 8, 8, body);
    const std::string layerEnd = "</data>\n </layer>";
    xml.replace(xml.find(layerEnd), layerEnd.size(),
                "</data>\n  <properties><property name=\"kz_vertexz\" value=\"-5\"/>"
                "<property name=\"kz_vertexz\" value=\"9\"/></properties>\n </layer>");

    TMXMapInfo* info = load(xml);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getProperties().at("title").asString(), "first");
    EXPECT_EQ(info->getTileProperties().at(2).asValueMap().at("solid").asString(), "2");
    EXPECT_EQ(info->getLayers().at(0)->getProperties().at("kz_vertexz").asString(), "-5");
    EXPECT_EQ(info->getObjectGroups().at(0)->getProperties().at("a").asString(), "1");
    EXPECT_EQ(object(info, 0, 0).at("b").asString(), "2");
}

// Elements that belong to a parent which the file never opened are ignored.
TEST_F(TMXMapInfoTest, ElementsWithoutTheirParentAreIgnored)
{
    const std::string orphans[] = {
        "<property name=\"p\" value=\"1\"/>",
        "<tile id=\"1\"/><property name=\"p\" value=\"1\"/>",
        "<image source=\"t.png\"/>",
        "<data encoding=\"base64\">AQAAAA==</data>",
        "<data><tile gid=\"1\"/></data>",
        "<object name=\"o\" x=\"1\"/><property name=\"p\" value=\"1\"/>",
        "<polygon points=\"1,1 2,2\"/>",
        "<polyline points=\"1,1 2,2\"/>",
        "<objectgroup name=\"g\"/><polygon points=\"1,1\"/><property name=\"p\" value=\"1\"/>",
    };
    for (const std::string& orphan : orphans) {
        SCOPED_TRACE(orphan);
        TMXMapInfo* info = TMXMapInfo::createWithXML("<root>" + orphan + "</root>", "");
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->getProperties().empty());
        EXPECT_TRUE(info->getTilesets().empty());
        EXPECT_TRUE(info->getLayers().empty());
        EXPECT_LE(info->getTileProperties().size(), 0u);
        for (const TMXObjectGroup* group : info->getObjectGroups()) {
            EXPECT_TRUE(group->getObjects().empty());
            EXPECT_TRUE(group->getProperties().empty());
        }
    }
}

TEST_F(TMXMapInfoTest, UnreadableFilesGiveNoMapButBrokenOnesGiveOne)
{
    EXPECT_EQ(TMXMapInfo::create("missing.tmx"), nullptr);
    put("empty.tmx", "");
    EXPECT_EQ(TMXMapInfo::create("empty.tmx"), nullptr);

    std::string xml = map("orthogonal", 4, 3, 32, 32, kTileset + layer("kept", 4, 3, data(kGids, Encoding::Zlib)));
    xml.resize(xml.find("</map>"));
    xml += "<layer name=\"cut\" width=\"2";
    TMXMapInfo* info = load(xml);
    ASSERT_NE(info, nullptr);
    for (const TMXLayerInfo* kept : info->getLayers())
        EXPECT_TRUE(kept->tiles.empty() || kept->tiles == kGids);
}

// What a map holds besides its cells is capped as they are: what passes a cap is left out
// whole, with everything inside it, and the log says so once.
TEST_F(TMXMapInfoTest, LayersTilesetsGroupsObjectsPointsAndTilesAreCappedAsCellsAre)
{
    const auto times = [](int64_t count, const std::string& element) {
        std::string out;
        out.reserve(size_t(count) * element.size());
        for (int64_t i = 0; i < count; ++i)
            out += element;
        return out;
    };
    const std::string property = "<properties><property name=\"p\" value=\"x\"/></properties>";
    const auto lastObject = [](TMXMapInfo* info) -> const ValueMap& {
        return info->getObjectGroups().at(0)->getObjects().back().asValueMap();
    };
    const struct
    {
        const char* what;
        std::string body;
        std::function<void(TMXMapInfo*)> check;
    } cases[] = {
        {"layers",
         times(TMXMapInfo::kMaxLayers, layer("l", 1, 1, "<data><tile gid=\"1\"/></data>"))
             + layer("extra", 1, 1, "<data><tile gid=\"7\"/></data>" + property),
         [](TMXMapInfo* info) {
             ASSERT_EQ(info->getLayers().size(), TMXMapInfo::kMaxLayers);
             EXPECT_EQ(info->getLayers().back()->tiles, std::vector<uint32_t>{1});
             EXPECT_TRUE(info->getLayers().back()->getProperties().empty());
         }},
        {"tilesets",
         times(TMXMapInfo::kMaxTilesets, "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\"/>")
             + "<tileset firstgid=\"9\" name=\"extra\"><image source=\"x.png\"/><tile id=\"1\">" + property
             + "</tile></tileset>",
         [](TMXMapInfo* info) {
             ASSERT_EQ(info->getTilesets().size(), TMXMapInfo::kMaxTilesets);
             EXPECT_EQ(info->getTilesets().back()->name, "t");
             EXPECT_EQ(info->getTilesets().back()->sourceImage, "");
             EXPECT_TRUE(info->getTileProperties().empty());
         }},
        {"object groups",
         times(TMXMapInfo::kMaxObjectGroups, "<objectgroup name=\"g\"/>")
             + "<objectgroup name=\"extra\"><object name=\"o\"/></objectgroup>",
         [](TMXMapInfo* info) {
             ASSERT_EQ(info->getObjectGroups().size(), TMXMapInfo::kMaxObjectGroups);
             EXPECT_EQ(info->getObjectGroups().back()->getGroupName(), "g");
             EXPECT_TRUE(info->getObjectGroups().back()->getObjects().empty());
         }},
        {"objects",
         "<objectgroup name=\"g\">" + times(TMXMapInfo::kMaxObjects, "<object name=\"o\"/>")
             + "<object name=\"extra\">" + property + "<polygon points=\"1,1\"/></object></objectgroup>",
         [&](TMXMapInfo* info) {
             ASSERT_EQ(info->getObjectGroups().at(0)->getObjects().size(), size_t(TMXMapInfo::kMaxObjects));
             EXPECT_EQ(lastObject(info).at("name").asString(), "o");
             EXPECT_EQ(lastObject(info).count("p"), 0u);
             EXPECT_EQ(lastObject(info).count("points"), 0u);
         }},
        {"points",
         "<objectgroup name=\"g\"><object name=\"all\"><polygon points=\""
             + times(TMXMapInfo::kMaxObjectPoints, "1,2 ")
             + "\"/></object><object name=\"one more\"><polyline points=\"3,4\"/></object></objectgroup>",
         [&](TMXMapInfo* info) {
             const ValueVector& objects = info->getObjectGroups().at(0)->getObjects();
             ASSERT_EQ(objects.size(), 2u);
             EXPECT_EQ(objects[0].asValueMap().at("points").asValueVector().size(), size_t(TMXMapInfo::kMaxObjectPoints));
             EXPECT_EQ(lastObject(info).count("polylinePoints"), 0u);
         }},
        {"tiles with properties",
         "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\">"
             + [&] {
                   std::string tiles;
                   for (int64_t id = 0; id < TMXMapInfo::kMaxTiles; ++id)
                       tiles += "<tile id=\"" + std::to_string(id) + "\"/>";
                   return tiles;
               }()
             + "<tile id=\"0\">" + property + "</tile><tile id=\"-1\">" + property + "</tile></tileset>",
         [](TMXMapInfo* info) {
             ASSERT_EQ(info->getTileProperties().size(), size_t(TMXMapInfo::kMaxTiles));
             // A tile already kept takes its properties; a new one is left out.
             EXPECT_EQ(info->getTileProperties().at(1).asValueMap().at("p").asString(), "x");
             EXPECT_EQ(info->getTileProperties().count(0), 0u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        TMXMapInfo* info = load(map("orthogonal", 1, 1, 8, 8, c.body));
        ASSERT_NE(info, nullptr);
        c.check(info);
        EXPECT_EQ(log.count(std::string("TMX map: ") + _root + "map.tmx: more than "), 1u) << log.text();
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}

// Every refusal is said once a map, naming the file, however often the map repeats it.
TEST_F(TMXMapInfoTest, RefusalsAreLoggedOnceAMapNamingTheFile)
{
    put("maps/nesting.tsx", "<tileset name=\"n\"><tileset firstgid=\"1\" source=\"inner.tsx\"/></tileset>");
    const std::string shortPayload = "<data encoding=\"base64\">" + base64(gidBytes({1, 2})) + "</data>";
    const struct
    {
        const char* what;
        std::string body;
        std::string said;
    } cases[] = {
        {"a layer too large",
         " <layer name=\"big\" width=\"100000\" height=\"100000\"><data/></layer>\n"
         " <layer name=\"bigger\" width=\"200000\" height=\"100000\"><data/></layer>\n",
         "map.tmx: layer 'big' of '100000' x '100000' tiles is not a size the map's 16777216 cells can hold: it has no "
         "tiles"},
        {"an encoding the reader does not take",
         layer("a", 4, 3, data(kGids, Encoding::Csv)) + layer("b", 4, 3, data(kGids, Encoding::Csv)),
         "map.tmx: layer 'a' is encoded as 'csv', which the reader does not take: it has no tiles"},
        {"a payload of the wrong length",
         layer("a", 4, 3, shortPayload) + layer("b", 4, 3, shortPayload),
         "map.tmx: the tile data of layer 'a' does not hold one gid for each of its 12 cells: it has no tiles"},
        {"a tileset file that cannot be read",
         " <tileset firstgid=\"1\" source=\"none.tsx\"/>\n <tileset firstgid=\"5\" source=\"none.tsx\"/>\n",
         "map.tmx: the tileset file '" + _root + "maps/none.tsx' cannot be read"},
        {"a tileset file naming another",
         " <tileset firstgid=\"1\" source=\"nesting.tsx\"/>\n <tileset firstgid=\"5\" source=\"nesting.tsx\"/>\n",
         "map.tmx: the tileset file '" + _root + "maps/nesting.tsx' names another one, 'inner.tsx', which is not read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        ASSERT_NE(load(map("orthogonal", 4, 3, 32, 32, c.body), "maps/map.tmx"), nullptr);
        EXPECT_EQ(log.count(c.said), 1u) << log.text();
        EXPECT_EQ(log.count("TMX map: " + _root + "maps/"), 1u) << log.text();
    }
}

// A map that cannot be read is refused; a part of one left out (past a cap, a name leading
// out of the map's folder, tile data it cannot take, what follows an XML error) is said as a
// cut of the map. Either is one line naming the map and why, kept for the caller.
TEST_F(TMXMapInfoTest, RefusalsAndPartsLeftOutAreOneLineNamingTheMap)
{
    put("maps/empty.tmx", "");
    put("maps/inner.tsx", "<tileset name=\"i\" tilewidth=\"8\" tileheight=\"8\"><image source=\"../../x.png\" "
                          "width=\"8\" height=\"8\"/></tileset>");
    std::string layers;
    for (int i = 0; i <= TMXMapInfo::kMaxLayers; ++i)
        layers += "<layer name=\"l\" width=\"1\" height=\"1\"/>";
    const std::string mapFile = _root + "maps/map.tmx";
    const struct
    {
        const char* what;
        std::string body; // the map's, written to maps/map.tmx; empty: `file` is read as it is
        std::string file; // as the reading names it
        bool made;
        std::string reason;
    } cases[] = {
        {"a missing file", "", "maps/none.tmx", false, "there is no such file"},
        {"an empty file", "", _root + "maps/empty.tmx", false, "it is empty"},
        {"damaged XML", "<layer name=\"a\"></tileset>", mapFile, true,
         "it is not well-formed XML (XML_ERROR_MISMATCHED_ELEMENT at line "},
        {"damaged tile data", layer("a", 4, 3, "<data encoding=\"base64\">@@@@</data>"), mapFile, true,
         "the tile data of layer 'a' does not hold one gid for each of its 12 cells: it has no tiles"},
        {"layers past the cap", layers, mapFile, true, "more than 4096 layers: the rest are left out"},
        {"an image leading out of the map's folder", tileset(1, "t", 8, 8, "../x.png", 8, 8), mapFile, true,
         "the file name '../x.png' is refused: it leads out of the file's folder"},
        {"a tileset file leading out of the map's folder", " <tileset firstgid=\"1\" source=\"../t.tsx\"/>\n", mapFile,
         true, "the file name '../t.tsx' is refused: it leads out of the file's folder"},
        {"an image of a tileset file leading out of the map's folder", " <tileset firstgid=\"1\" source=\"inner.tsx\"/>\n",
         mapFile, true, "the tileset file '" + _root + "maps/inner.tsx': the file name '../../x.png' is refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = c.body.empty() ? c.file.substr(c.file.find("maps/")) : "maps/map.tmx";
        if (!c.body.empty())
            put(name, map("orthogonal", 4, 3, 32, 32, c.body));
        LogCapture log;
        EXPECT_EQ(TMXMapInfo::create(name) != nullptr, c.made);
        const std::string line = "TMX map: " + c.file + (c.made ? ": " : " is refused: ") + c.reason;
        EXPECT_EQ(log.count(line), 1u) << log.text();
        EXPECT_EQ(log.count("TMX map: "), 1u) << log.text();
        EXPECT_EQ(lastFileRefusal().reader, "TMX map");
        EXPECT_EQ(lastFileRefusal().file, c.file);
        EXPECT_EQ(lastFileRefusal().reason.rfind(c.reason, 0), 0u) << lastFileRefusal().reason;
        AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }

    // A map read whole leaves no reason behind.
    LogCapture log;
    ASSERT_NE(load(map("orthogonal", 4, 3, 32, 32, kTileset), "maps/map.tmx"), nullptr);
    EXPECT_TRUE(lastFileRefusal().empty());
    EXPECT_EQ(log.text(), "");
}

} // namespace
