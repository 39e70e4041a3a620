#include "FontTestSupport.h"

#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontFreeType.h"

#include "base/FileRefusal.h"
#include "platform/FileUtils.h"

#include <algorithm>

using kaze::FontAtlas;
using kaze::FontAtlasCache;
using kaze::FontFreeType;
using kaze::FontLetterDefinition;
using kaze::GlyphCollection;
using kaze::TTFConfig;

TEST(DistanceMapTest, ASolidGlyphBecomesSixteenLevelsAPixelAroundItsEdge)
{
    // A 10 x 12 glyph of full coverage: the field is 16 x 18, the glyph in the middle at
    // columns 3 to 12 and rows 3 to 14, the spread of 3 on every side.
    const std::vector<unsigned char> glyph(10 * 12, 255);
    const std::vector<unsigned char> field = FontFreeType::makeDistanceMap(glyph.data(), 10, 12);
    ASSERT_EQ(field.size(), 16u * 18u);
    auto at = [&](int x, int y) { return int(field[size_t(y) * 16 + x]); };

    // Across the middle row, from outside into the glyph: half a pixel either side of the
    // edge is 128 -/+ 8, each pixel further 16 more.
    const int middle[] = {88, 104, 120, 136, 152, 168};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(at(x, 8), middle[x]) << "column " << x;
    // The field is symmetric left to right and top to bottom.
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(at(x, y), at(15 - x, y)) << x << ", " << y;
            EXPECT_EQ(at(x, y), at(x, 17 - y)) << x << ", " << y;
        }
    }
    // Above and below the glyph only outside distances: the rows next to it are half a pixel
    // out, the outermost two and a half.
    for (int y : {0, 1, 2, 15, 16, 17}) {
        for (int x = 0; x < 16; ++x)
            EXPECT_LT(at(x, y), 128) << x << ", " << y;
    }
    EXPECT_EQ(at(8, 2), 120);
    EXPECT_EQ(at(8, 0), 88);
    EXPECT_EQ(at(8, 3), 136);
    // Partial coverage on the edge sits between the two sides.
    std::vector<unsigned char> soft(glyph);
    for (int y = 0; y < 12; ++y)
        soft[size_t(y) * 10] = 128;
    const std::vector<unsigned char> softField = FontFreeType::makeDistanceMap(soft.data(), 10, 12);
    EXPECT_GT(int(softField[8 * 16 + 3]), 120);
    EXPECT_LT(int(softField[8 * 16 + 3]), 136);
}

class FontFreeTypeTest : public FontTest
{
protected:
    void TearDown() override
    {
        for (FontAtlas* atlas : atlases)
            FontAtlasCache::releaseFontAtlas(atlas);
        FontTest::TearDown();
    }

    FontAtlas* atlasOf(const TTFConfig& config)
    {
        FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(config);
        EXPECT_NE(atlas, nullptr) << config.fontFilePath;
        if (atlas != nullptr)
            atlases.push_back(atlas);
        return atlas;
    }

    static FontFreeType* fontOf(FontAtlas* atlas) { return dynamic_cast<FontFreeType*>(atlas->getFont()); }

    static FontLetterDefinition letter(FontAtlas* atlas, char32_t c)
    {
        EXPECT_TRUE(atlas->prepareLetterDefinitions(std::u32string(1, c)));
        FontLetterDefinition definition;
        EXPECT_TRUE(atlas->getLetterDefinitionForChar(c, definition)) << unsigned(c);
        return definition;
    }

    std::vector<FontAtlas*> atlases;
};

TEST_F(FontFreeTypeTest, SizesArePointsTimesTheContentScale)
{
    FontAtlas* large = atlasOf(TTFConfig(dejaVuSans(), 24));
    ASSERT_NE(large, nullptr);
    const FontLetterDefinition big = letter(large, U'H');
    setContentScale(2);
    FontAtlas* retina = atlasOf(TTFConfig(dejaVuSans(), 12));
    ASSERT_NE(retina, nullptr);
    EXPECT_EQ(fontOf(retina)->getFontMaxHeight(), fontOf(large)->getFontMaxHeight());
    EXPECT_EQ(fontOf(retina)->getFontAscender(), fontOf(large)->getFontAscender());
    EXPECT_EQ(retina->getCommonLineHeight(), float(fontOf(large)->getFontMaxHeight()));

    // The same glyph in as many pixels: page positions and sizes in points, the rest in pixels.
    const FontLetterDefinition small = letter(retina, U'H');
    EXPECT_EQ(small.width * 2, big.width);
    EXPECT_EQ(small.height * 2, big.height);
    EXPECT_EQ(small.xAdvance, big.xAdvance);
    EXPECT_EQ(small.offsetY, big.offsetY);
}

TEST_F(FontFreeTypeTest, OutlinesGrowTheAdvanceAndFillTwoBytesAPixel)
{
    setContentScale(2);
    FontAtlas* plain = atlasOf(TTFConfig(dejaVuSans(), 20));
    FontAtlas* outlined = atlasOf(TTFConfig(dejaVuSans(), 20, GlyphCollection::DYNAMIC, nullptr, false, 1));
    ASSERT_TRUE(plain && outlined);
    EXPECT_EQ(fontOf(outlined)->getOutlineSize(), 2.0f);
    EXPECT_EQ(outlined->getCurrentPageData().size(), 512u * 512u * 2u);
    EXPECT_EQ(plain->getCurrentPageData().size(), 512u * 512u);

    const FontLetterDefinition a = letter(plain, U'A');
    const FontLetterDefinition b = letter(outlined, U'A');
    EXPECT_EQ(b.xAdvance, a.xAdvance + 4);
    EXPECT_GT(b.width, a.width);

    // Byte 0 holds the outline, byte 1 the glyph: the outline reaches further than the glyph.
    const std::vector<unsigned char>& page = outlined->getCurrentPageData();
    size_t outlineOnly = 0;
    size_t glyph = 0;
    for (size_t i = 0; i < page.size(); i += 2) {
        outlineOnly += page[i] != 0 && page[i + 1] == 0;
        glyph += page[i + 1] != 0;
    }
    EXPECT_GT(glyph, 0u);
    EXPECT_GT(outlineOnly, 0u);

    // A space has no outline but keeps its place in the text.
    const FontLetterDefinition space = letter(outlined, U' ');
    EXPECT_TRUE(space.validDefinition);
    EXPECT_GT(space.xAdvance, 0);
}

TEST_F(FontFreeTypeTest, DistanceFieldsAreRenderedLargeWithAMargin)
{
    setContentScale(2);
    FontAtlas* atlas = atlasOf(TTFConfig(dejaVuSans(), 12, GlyphCollection::DYNAMIC, nullptr, true));
    ASSERT_NE(atlas, nullptr);
    FontFreeType* font = fontOf(atlas);
    EXPECT_TRUE(font->isDistanceFieldEnabled());
    EXPECT_EQ(atlas->getLetterMargin(), 6.0f);

    // The cell is the glyph's box grown by the spread on every side, starting up and to the
    // left of it; sizes in points. The box is the unhinted bitmap's own, whole pixels.
    FontFreeType::GlyphBitmap bitmap;
    ASSERT_TRUE(font->getGlyphBitmap(U'O', bitmap));
    EXPECT_EQ(bitmap.rect.size.width, float(bitmap.width));
    EXPECT_EQ(bitmap.rect.size.height, float(bitmap.height));
    const FontLetterDefinition field = letter(atlas, U'O');
    EXPECT_EQ(field.width * 2, bitmap.rect.size.width + 6);
    EXPECT_EQ(field.height * 2, bitmap.rect.size.height + 6);
    EXPECT_EQ(field.offsetX, bitmap.rect.origin.x - 3);
    EXPECT_EQ(field.offsetY, float(atlas->getFontAscender()) + bitmap.rect.origin.y - 3);
    // The cell's middle row crosses the ring of the 'O': values above 128 inside it, the
    // margin's below.
    const std::vector<unsigned char>& page = atlas->getCurrentPageData();
    const size_t row = size_t((field.V + field.height / 2) * 2) * 512;
    const size_t left = size_t(field.U * 2);
    EXPECT_LT(int(page[row + left]), 128);
    const auto begin = page.begin() + long(row + left);
    EXPECT_GT(int(*std::max_element(begin, begin + long(field.width * 2))), 128);

    // Rendered at 25 points on a 2x screen: 50 pixels, whatever size was asked for.
    setContentScale(1);
    FontAtlas* reference = atlasOf(TTFConfig(dejaVuSans(), 50));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(font->getFontMaxHeight(), fontOf(reference)->getFontMaxHeight());
}

TEST_F(FontFreeTypeTest, KerningMovesTheSecondLetterOfAPair)
{
    FontAtlas* atlas = atlasOf(TTFConfig(dejaVuSans(), 40));
    ASSERT_NE(atlas, nullptr);
    FontFreeType* font = fontOf(atlas);
    const int av = font->getHorizontalKerningForChars(U'A', U'V');
    const int va = font->getHorizontalKerningForChars(U'V', U'A');
    EXPECT_LT(av, 0);
    EXPECT_EQ(font->getHorizontalKerningForText(U"AVA"), (std::vector<int32_t>{0, av, va}));
    EXPECT_EQ(font->getHorizontalKerningForText(U"").size(), 0u);
    EXPECT_EQ(font->getHorizontalKerningForText(U"A"), (std::vector<int32_t>{0}));
}

TEST_F(FontFreeTypeTest, InstalledFontsResolveByNameAndCoverCharactersBeyondTheBMP)
{
    // A CJK face with CJK Extension B: the large-number unit U+25771.
    FontAtlas* cjk = atlasOf(TTFConfig("M PLUS 1", 24));
    ASSERT_NE(cjk, nullptr);
    const FontLetterDefinition jo = letter(cjk, U'\U00025771');
    EXPECT_TRUE(jo.validDefinition);
    EXPECT_GT(jo.width, 10);
    EXPECT_GT(jo.xAdvance, 10);
    // A face without kerning tables gives zeros.
    EXPECT_EQ(fontOf(cjk)->getHorizontalKerningForText(U"\u4E07\u4EBF\U00025771"), (std::vector<int32_t>{0, 0, 0}));

    // The phone's system font names get fontconfig's substitute; font files must exist.
    EXPECT_NE(atlasOf(TTFConfig("Helvetica", 24)), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(TTFConfig("Helvetica.ttf", 24)), nullptr);
}

TEST_F(FontFreeTypeTest, BuiltInCollectionsArePreparedWithTheAtlas)
{
    FontAtlas* nehe = atlasOf(TTFConfig(dejaVuSans(), 16, GlyphCollection::NEHE));
    ASSERT_NE(nehe, nullptr);
    FontLetterDefinition definition;
    EXPECT_TRUE(nehe->getLetterDefinitionForChar(U'~', definition));
    EXPECT_TRUE(nehe->getLetterDefinitionForChar(U' ', definition));
    EXPECT_FALSE(nehe->getLetterDefinitionForChar(U'\u00E9', definition));

    FontAtlas* custom = atlasOf(TTFConfig(dejaVuSans(), 17, GlyphCollection::CUSTOM, "\xC3\xA9\xF0\x9F\x98\x80"));
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(custom->getLetterDefinitionForChar(U'\u00E9', definition));
    EXPECT_TRUE(custom->getLetterDefinitionForChar(U'\U0001F600', definition));
    EXPECT_FALSE(custom->getLetterDefinitionForChar(U'A', definition));
}

TEST_F(FontFreeTypeTest, FontsThatCannotBeOpenedAreNotMade)
{
    EXPECT_EQ(FontFreeType::create((folder / "none.ttf").string(), 12, GlyphCollection::DYNAMIC, nullptr), nullptr);
    EXPECT_EQ(FontFreeType::create(writeFile("empty.ttf", ""), 12, GlyphCollection::DYNAMIC, nullptr), nullptr);
    EXPECT_EQ(FontFreeType::create(writeFile("text.ttf", "hello"), 12, GlyphCollection::DYNAMIC, nullptr), nullptr);
    // A face that opens and is shared by two sizes.
    FontFreeType* small = FontFreeType::create(dejaVuSans(), 12, GlyphCollection::DYNAMIC, nullptr);
    FontFreeType* large = FontFreeType::create(dejaVuSans(), 24, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_TRUE(small && large);
    EXPECT_LT(small->getFontMaxHeight(), large->getFontMaxHeight());
    small->release();
    large->release();
}

// A TrueType font that cannot be made is refused in one line naming it and why, kept for the
// caller. The reader has no cap of its own; FreeType's refusal of a size it cannot hold stands
// for one.
TEST_F(FontFreeTypeTest, FontsThatCannotBeMadeAreOneLineNamingTheFile)
{
    std::string damaged;
    {
        const kaze::Data whole = kaze::FileUtils::getInstance()->getDataFromFile(dejaVuSans());
        ASSERT_FALSE(whole.isNull());
        damaged.assign(reinterpret_cast<const char*>(whole.getBytes()), 64);
    }
    const struct
    {
        const char* what;
        std::string font;
        int size;
        std::string reason;
    } cases[] = {
        {"a missing file", (folder / "none.ttf").string(), 12, "there is no such file or installed font"},
        {"an empty file", writeFile("empty.ttf", ""), 12, "it is empty"},
        {"not a font", writeFile("text.ttf", "hello"), 12, "FreeType makes no face of it (error "},
        {"a damaged font", writeFile("cut.ttf", damaged), 12, "FreeType makes no face of it (error "},
        {"a size FreeType cannot hold", dejaVuSans(), 40000000, "FreeType refuses its size of 40000000 points"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(TTFConfig(c.font, c.size)), nullptr);
        EXPECT_EQ(log.count("FontFreeType: " + c.font + " is refused: " + c.reason), 1u) << log.text();
        EXPECT_EQ(log.count(c.font), 1u) << log.text();
        EXPECT_EQ(kaze::lastFileRefusal().reader, "FontFreeType");
        EXPECT_EQ(kaze::lastFileRefusal().file, c.font);
        EXPECT_EQ(kaze::lastFileRefusal().reason.rfind(c.reason, 0), 0u) << kaze::lastFileRefusal().reason;
    }
}
