/*
 * Tests for LabelAtlas and FontCharMap built from PNGs of coloured cells that the fixture writes
 * into its scratch folder. Labels are drawn headless onto a cleared frame and read back pixel by
 * pixel. Character maps are plists written on the spot and loaded directly or through
 * FontAtlasCache. Refusals must leave exactly one log line naming the file and the same reason in
 * lastFileRefusal. Each atlas taken from the cache must be released by the test, because TearDown
 * expects the cache to be empty.
 */
#include "FontTestSupport.h"

#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontCharMap.h"
#include "2d/LabelAtlas.h"
#include "base/FileRefusal.h"
#include "platform/PropertyList.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

using kaze::Color4B;
using kaze::FontAtlas;
using kaze::FontAtlasCache;
using kaze::FontCharMap;
using kaze::FontLetterDefinition;
using kaze::LabelAtlas;

namespace {

// Cell i of a generated image gets colour i, so a byte that is i past the first character draws
// colour i; with '0' first, '2' draws blue.
const Color4B kCellColours[] = {Color4B::RED, Color4B::GREEN, Color4B::BLUE, Color4B(255, 255, 0, 255)};

} // namespace

class LabelAtlasTest : public FontTest
{
protected:
    // Four 16 x 32 cells, '0' to '3', in red, green, blue and yellow.
    kaze::Texture2D* digits()
    {
        // 64 / 16 gives 4 cells in the only 32-pixel row, holding '0' to '3'. The texture is added
        // to the fixture's cache, which the fixture releases in TearDown.
        const std::string file =
            writeCellPng("digits.png", 64, 32, 16, 32, {std::begin(kCellColours), std::end(kCellColours)});
        kaze::Texture2D* texture = textureCache->addImage(file);
        EXPECT_NE(texture, nullptr);
        return texture;
    }

    void draw(kaze::Node* node)
    {
        // Clearing first keeps the previous draw out of the read-back, so anything the label
        // leaves untouched reads as black.
        glClear(GL_COLOR_BUFFER_BIT);
        // Only the node itself is drawn, under an identity transform.
        node->draw(renderer.get(), kaze::Mat4::IDENTITY, 0);
        renderer->render();
    }

    // Read-back alpha is set to 255, so comparisons look only at the colour channels.
    static Color4B opaque(Color4B c) { return Color4B(c.r, c.g, c.b, 255); }

    // The plist lands in the scratch folder, so a relative textureFilename such as "chars.png"
    // names an image written beside it.
    std::string writeCharMapPlist(const std::string& name, const kaze::ValueMap& dict)
    {
        return writeFile(name, kaze::PropertyList::serialize(dict));
    }
};

TEST_F(LabelAtlasTest, EachByteDrawsItsCell)
{
    // Each byte minus '0' picks a cell: "2103" selects cells 2, 1, 0 and 3. Four 16-point cells
    // side by side give the 64 x 32 content size.
    LabelAtlas* label = LabelAtlas::create("2103", digits(), 16, 32, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getItemsPerRow(), 4);
    EXPECT_EQ(label->getItemsPerColumn(), 1);
    EXPECT_TRUE(label->getContentSize().equals(kaze::Size(64, 32)));
    draw(label);
    // These are the colours of "2103" from left to right.
    const Color4B expected[] = {kCellColours[2], kCellColours[1], kCellColours[0], kCellColours[3]};
    for (int i = 0; i < 4; ++i) {
        // Pixel x = 16i + 8 is the middle of letter i and y = 16 is half its height. Pixel y = 40
        // lies above the 32-point-high label.
        EXPECT_EQ(opaque(pixel(16 * i + 8, 16)), expected[i]) << "letter " << i;
        EXPECT_EQ(opaque(pixel(16 * i + 8, 40)), Color4B::BLACK) << "above letter " << i;
    }

    // A shorter text draws only itself; a longer one grows the atlas.
    label->setString("3");
    // Only as many quads are drawn as the text has bytes, so the second cell of the last frame
    // must now read black.
    EXPECT_EQ(label->getQuadsToDraw(), 1);
    draw(label);
    EXPECT_EQ(opaque(pixel(8, 16)), kCellColours[3]);
    EXPECT_EQ(opaque(pixel(24, 16)), Color4B::BLACK);

    label->setString("0123012301");
    // Ten letters need at least ten quads in the texture atlas.
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), 10);
    EXPECT_EQ(label->getQuadsToDraw(), 10);
    EXPECT_TRUE(label->getContentSize().equals(kaze::Size(160, 32)));
    draw(label);
    EXPECT_EQ(opaque(pixel(16 * 9 + 8, 16)), kCellColours[1]);
    // The description quotes the label's current string.
    EXPECT_EQ(label->getDescription(), "<LabelAtlas | Tag = -1, Label = '0123012301'>");
}

// Byte 'A' + 17 is cell 17. In the 256-pixel image with 16 x 32-pixel cells there are 16 per row
// and 8 per column, so cell 17 sits at row 1, column 1: u = 16 / 256 and v = 32 / 256. At scale 2
// the item sizes are in points, 8 x 16, which is the same pixel grid.
TEST_F(LabelAtlasTest, CellsAreFoundRowByRowInPointsOfTheScreen)
{
    const struct
    {
        float scale;
        int imageSide;
        int itemWidth;
        int itemHeight;
        int perRow;
        int perColumn;
        // Where byte start + 17 lands in the texture.
        float left;
        float top;
    } cases[] = {
        {1, 256, 16, 32, 16, 8, 16.0f / 256, 32.0f / 256},
        {2, 256, 8, 16, 16, 8, 16.0f / 256, 32.0f / 256},
        {1, 64, 16, 16, 4, 4, 16.0f / 64, 64.0f / 64}, // row 4 lies beyond the image
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        setContentScale(c.scale);
        kaze::Texture2D* texture = textureCache->addImage(
            writeCellPng("map" + std::to_string(c.imageSide) + ".png", c.imageSide, c.imageSide, 16, 16, {}));
        ASSERT_NE(texture, nullptr);
        LabelAtlas* label = LabelAtlas::create(std::string(1, char('A' + 17)) + "A", texture, c.itemWidth,
                                               c.itemHeight, 'A');
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getItemsPerRow(), c.perRow);
        EXPECT_EQ(label->getItemsPerColumn(), c.perColumn);
        const kaze::V3F_C4B_T2F_Quad* quads = label->getTextureAtlas()->getQuads();
        EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, c.left);
        EXPECT_FLOAT_EQ(quads[0].tl.texCoords.v, c.top);
        // Every case has cells 16 pixels wide, so u grows by 16 / imageSide across the quad.
        EXPECT_FLOAT_EQ(quads[0].br.texCoords.u, c.left + 16.0f / float(c.imageSide));
        // The second byte, 'A', is cell 0 and starts at u = 0.
        EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u, 0);
        // Vertices in points, one cell after the other.
        EXPECT_EQ(quads[1].bl.vertices.x, float(c.itemWidth));
        EXPECT_EQ(quads[1].bl.vertices.y, 0);
        EXPECT_EQ(quads[1].tr.vertices.x, float(2 * c.itemWidth));
        EXPECT_EQ(quads[1].tr.vertices.y, float(c.itemHeight));
        // Releases what this pass left in the autorelease pool before the next content scale is
        // set.
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    }
}

// With colour (255, 128, 0) at opacity 128, the vertex colour becomes (255·128/255, 128·128/255,
// 0) = (128, 64, 0) with alpha 128.
TEST_F(LabelAtlasTest, OpacityIsMultipliedIntoTheColourOfPremultipliedTextures)
{
    LabelAtlas* label = LabelAtlas::create("01", digits(), 16, 32, '0');
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->isOpacityModifyRGB());
    label->setColor(kaze::Color3B(255, 128, 0));
    label->setOpacity(128);
    // getColor still returns the colour as set, not the multiplied one.
    EXPECT_EQ(label->getColor(), kaze::Color3B(255, 128, 0));
    const kaze::V3F_C4B_T2F_Quad& quad = label->getTextureAtlas()->getQuads()[1];
    EXPECT_EQ(quad.br.colors, Color4B(128, 64, 0, 128));
    draw(label);
    const Color4B shown = pixel(24, 16); // green cell at half opacity over black
    // The green cell has g = 255, and modulated by the vertex colour's 64 it gives about 64 over
    // black. Its red is 0 whatever the colour's red.
    EXPECT_NEAR(shown.g, 64, 2);
    EXPECT_EQ(shown.r, 0);
}

TEST_F(LabelAtlasTest, CharMapFontsCutTheImageIntoLetters)
{
    // At scale 2 the 32 x 48-pixel cells become 16 x 24 points.
    setContentScale(2);
    writeCellPng("chars.png", 128, 96, 32, 48, {std::begin(kCellColours), std::end(kCellColours)});
    kaze::ValueMap dict;
    dict["version"] = kaze::Value(1);
    dict["textureFilename"] = kaze::Value("chars.png");
    dict["itemWidth"] = kaze::Value(32);
    dict["itemHeight"] = kaze::Value(48);
    dict["firstChar"] = kaze::Value(48);
    const std::string plist = writeCharMapPlist("chars.plist", dict);

    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(plist);
    ASSERT_NE(atlas, nullptr);
    // A second request returns the same atlas and takes another reference, which the next line
    // gives back. The last reference is released at the end of the test.
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(plist), atlas);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
    // The line height is the cell height in points: 48 / 2 = 24.
    EXPECT_EQ(atlas->getCommonLineHeight(), 24);

    FontLetterDefinition zero;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'0', zero));
    EXPECT_TRUE(zero.validDefinition);
    EXPECT_EQ(zero.U, 0);
    EXPECT_EQ(zero.width, 16);
    EXPECT_EQ(zero.height, 24);
    // The advance keeps the pixel width of 32, while width and height are in points.
    EXPECT_EQ(zero.xAdvance, 32);
    // 128 x 96 pixels are 4 x 2 cells: '0' to '7', '5' at row 1, column 1.
    FontLetterDefinition five;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'5', five));
    // Byte '5' is cell 5; with 4 cells per row that is row 1, column 1, giving U = 32 / 2 and V =
    // 48 / 2.
    EXPECT_EQ(five.U, 16);
    EXPECT_EQ(five.V, 24);
    // '8' lies past the eight cells, and '/' lies below the first character, 48.
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(U'8', five));
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(U'/', five));
    // A character map gives zero kerning for each letter of the text.
    EXPECT_EQ(atlas->getFont()->getHorizontalKerningForText(U"01234"), std::vector<int32_t>(5, 0));
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
}

TEST_F(LabelAtlasTest, UnusableCharMapsMakeNoFont)
{
    writeCellPng("chars.png", 64, 64, 16, 16, {});
    kaze::ValueMap good;
    good["textureFilename"] = kaze::Value("chars.png");
    good["itemWidth"] = kaze::Value(16);
    good["itemHeight"] = kaze::Value(16);
    good["firstChar"] = kaze::Value(32);
    ASSERT_NE(FontCharMap::create(writeCharMapPlist("good.plist", good)), nullptr);

    const struct
    {
        const char* key;
        kaze::Value value;
    } breaks[] = {
        {"itemWidth", kaze::Value(0)},
        {"itemHeight", kaze::Value(-16)},
        {"itemWidth", kaze::Value(1)}, // half a pixel on a 2x screen: no cell at all
        {"textureFilename", kaze::Value("none.png")},
        {"textureFilename", kaze::Value(5)},
        {"firstChar", kaze::Value(kaze::ValueVector())},
    };
    // Set only after the good map has been made, so the 1-pixel width in the list is half a point.
    setContentScale(2);
    for (const auto& b : breaks) {
        SCOPED_TRACE(b.key);
        kaze::ValueMap dict = good;
        dict[b.key] = b.value;
        // Each broken variant replaces one key of the good map and overwrites the same bad.plist.
        EXPECT_EQ(FontCharMap::create(writeCharMapPlist("bad.plist", dict)), nullptr);
    }
    kaze::ValueMap missing = good;
    missing.erase("firstChar");
    EXPECT_EQ(FontCharMap::create(writeCharMapPlist("missing.plist", missing)), nullptr);
    // The image is named directly here, with a zero among its cell numbers.
    EXPECT_EQ(FontCharMap::create((folder / "chars.png").string(), 0, 16, 32), nullptr);
    EXPECT_EQ(LabelAtlas::create("1", nullptr, 16, 16, 32), nullptr);
}

// Whatever a character map names as its image, no image outside the map's folder is opened.
TEST_F(LabelAtlasTest, CharMapImagesStayInsideTheMapsFolder)
{
    // Creates maps/sub so that names can also lead down into a subfolder of the map's folder.
    std::filesystem::create_directories(folder / "maps" / "sub");
    writeCellPng("maps/chars.png", 64, 64, 16, 16, {});
    const std::string outside = writeCellPng("outside.png", 64, 64, 16, 16, {});
    int file = 0;
    for (const auto& c : kaze::test::namesAroundAFolder("chars.png", "outside.png", outside)) {
        SCOPED_TRACE(c.name);
        kaze::ValueMap dict;
        dict["textureFilename"] = kaze::Value(c.name);
        dict["itemWidth"] = kaze::Value(16);
        dict["itemHeight"] = kaze::Value(16);
        dict["firstChar"] = kaze::Value(32);
        // Every name gets its own plist inside maps, so the image it names is resolved from there.
        const std::string plist = writeCharMapPlist("maps/map" + std::to_string(++file) + ".plist", dict);
        LogCapture log;
        EXPECT_EQ(FontCharMap::create(plist) != nullptr, c.inside);
        EXPECT_EQ(log.count("FontCharMap: " + plist + " is refused: the file name '"), c.inside ? 0u : 1u) << log.text();
        EXPECT_EQ(log.count(plist), c.inside ? 0u : 1u) << log.text();
        // A refused name must not have loaded the outside image into the texture cache.
        EXPECT_EQ(textureCache->getTextureForKey(outside), nullptr);
    }

    // Cells smaller than a point of the screen make no font either, and the log says why.
    kaze::ValueMap dict;
    dict["textureFilename"] = kaze::Value("chars.png");
    dict["itemWidth"] = kaze::Value(1);
    dict["itemHeight"] = kaze::Value(1);
    dict["firstChar"] = kaze::Value(32);
    setContentScale(2);
    LogCapture log;
    // Cells of 1 x 1 pixels at scale 2 are half a point on each side, so the map is refused.
    EXPECT_EQ(FontCharMap::create(writeCharMapPlist("maps/tiny.plist", dict)), nullptr);
    EXPECT_EQ(log.count("tiny.plist is refused: cells of 1 x 1 pixels are less than a point on this screen"), 1u)
        << log.text();
}

// A character map that cannot be made is refused in one line naming its plist (or its image)
// and why, kept for the caller. Character maps have no cap of their own: a plist past the
// property-list reader's is refused as the map.
TEST_F(LabelAtlasTest, CharMapsThatCannotBeMadeAreOneLineNamingTheFile)
{
    writeCellPng("chars.png", 64, 64, 16, 16, {});
    kaze::ValueMap good;
    good["textureFilename"] = kaze::Value("chars.png");
    good["itemWidth"] = kaze::Value(16);
    good["itemHeight"] = kaze::Value(16);
    good["firstChar"] = kaze::Value(32);
    kaze::ValueMap outside = good;
    outside["textureFilename"] = kaze::Value("../chars.png");
    kaze::ValueMap noImage = good;
    noImage["textureFilename"] = kaze::Value("none.png");
    // The plist nests 120 arrays under one key, which the XML reader refuses for depth before any
    // key of the map is checked.
    std::string deep = "<plist><dict><key>textureFilename</key>";
    for (int i = 0; i < 120; ++i)
        deep += "<array>";
    for (int i = 0; i < 120; ++i)
        deep += "</array>";
    deep += "</dict></plist>";
    const struct
    {
        const char* what;
        std::string file;
        const char* reason;
        size_t lines; // naming the file (an image that cannot be loaded says its own too)
    } cases[] = {
        {"a missing plist", (folder / "missing.plist").string(), "there is no such file", 1},
        {"a damaged plist", writeFile("cut.plist", "<plist><dict><key>itemWidth</key>"), "it is not well-formed XML", 1},
        {"a plist past the property-list reader's cap", writeFile("deep.plist", deep),
         "its elements nest deeper than the XML reader goes", 1},
        {"an image leading out of its folder", writeCharMapPlist("outside.plist", outside),
         "the file name '../chars.png' is refused: it leads out of the file's folder", 1},
        {"an image that cannot be loaded", writeCharMapPlist("noimage.plist", noImage), "its image '", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(c.file), nullptr);
        EXPECT_EQ(log.count("FontCharMap: " + c.file + " is refused: " + c.reason), 1u) << log.text();
        // A plist's refusal names it once; only the image case has a second line, which names the
        // image rather than the plist.
        EXPECT_EQ(log.count(c.file), c.lines) << log.text();
        EXPECT_EQ(kaze::lastFileRefusal().reader, "FontCharMap");
        EXPECT_EQ(kaze::lastFileRefusal().file, c.file);
        // rfind at position 0 checks that the stored reason begins with the expected text; details
        // such as an error number may follow.
        EXPECT_EQ(kaze::lastFileRefusal().reason.rfind(c.reason, 0), 0u) << kaze::lastFileRefusal().reason;
    }

    // An image named directly is the file read: its own refusal is the map's, one line.
    const std::string image = (folder / "absent.png").string();
    LogCapture log;
    // When the image is named directly, the image itself is the file read, so its missing-file
    // refusal is logged as the map's.
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(image, 16, 16, 32), nullptr);
    EXPECT_EQ(log.count("FontCharMap: " + image + " is refused: there is no such file"), 1u) << log.text();
    EXPECT_EQ(log.count(image), 1u) << log.text();
}
