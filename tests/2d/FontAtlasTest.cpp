/*
 * Tests the glyph strings a font offers, the keys and reference counts by which FontAtlasCache
 * shares atlases, and how a TrueType atlas renders letters into 512 by 512 pages. Atlases come
 * from the cache, which hands back the same atlas for the same key and raises its count. Each get
 * is matched by a releaseFontAtlas, and the cache drops an atlas once its last user releases it.
 * FontAtlasPageTest records every atlas it fetches and releases them in TearDown, so a failed
 * ASSERT cannot leave atlases cached. Letter cells are read back with getLetterDefinitionForChar
 * after prepareLetterDefinitions has placed them.
 */
#include "FontTestSupport.h"

#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontCharMap.h"
#include "2d/FontFreeType.h"
#include "renderer/Texture2D.h"

#include <cmath>
#include <cstring>

using kaze::FontAtlas;
using kaze::FontAtlasCache;
using kaze::FontLetterDefinition;
using kaze::GlyphCollection;
using kaze::TTFConfig;

namespace {

// Letters placed on the atlas, each cell in page pixels (at content scale 1).
struct Cell
{
    // The character looked up, kept so that failures in expectInsidePages can name it in their
    // trace.
    char32_t letter;
    FontLetterDefinition definition;
};

// Looks up each character of text in order, repeats included, and records a failure without
// stopping for any character the atlas does not know. That character still gets an entry, holding
// the definition as the failed lookup left it, so index i of the result always matches position i
// of text.
std::vector<Cell> cells(const FontAtlas& atlas, const std::u32string& text)
{
    std::vector<Cell> result;
    for (char32_t c : text) {
        FontLetterDefinition definition;
        EXPECT_TRUE(atlas.getLetterDefinitionForChar(c, definition)) << unsigned(c);
        result.push_back({c, definition});
    }
    return result;
}

} // namespace

TEST(GlyphCollectionTest, BuiltInStringsHoldTheirCharactersInOrder)
{
    const std::string nehe = kaze::Font::neheGlyphs();
    // '!' through '~' are 94 one-byte characters at indexes 0 to 93, and the space comes last at
    // index 94 instead of before '!', which makes 95.
    ASSERT_EQ(nehe.size(), 95u);
    EXPECT_EQ(nehe.front(), '!');
    EXPECT_EQ(nehe[93], '~');
    EXPECT_EQ(nehe.back(), ' ');

    const std::string ascii = kaze::Font::asciiGlyphs();
    EXPECT_EQ(ascii.size(), 283u); // 189 characters, 94 of them two bytes long
    EXPECT_EQ(ascii.substr(0, 3), "\"!#");
    // The first 94 bytes are the printable characters up to '~'. U+00A1 to U+00FE follow as 94
    // two-byte characters, 188 bytes, and the space closes the string: 94 + 188 + 1 = 283.
    EXPECT_EQ(ascii.substr(94, 2), "\xC2\xA1"); // U+00A1 follows '~'
    EXPECT_EQ(ascii.substr(ascii.size() - 3), "\xC3\xBE "); // U+00FE, then the space
    EXPECT_EQ(ascii.find("\xC3\xBF"), std::string::npos);  // no U+00FF
}

TEST(GlyphCollectionTest, CustomTextIsKeptOnlyForDynamicAndCustomCollections)
{
    const struct
    {
        GlyphCollection collection;
        const char* custom;
        const char* expected;
    } cases[] = {
        {GlyphCollection::CUSTOM, "abc", "abc"},
        {GlyphCollection::DYNAMIC, "xyz", "xyz"},
        {GlyphCollection::DYNAMIC, nullptr, nullptr},
        {GlyphCollection::CUSTOM, nullptr, nullptr},
        {GlyphCollection::NEHE, "abc", kaze::Font::neheGlyphs()},
        {GlyphCollection::ASCII, "abc", kaze::Font::asciiGlyphs()},
    };
    // The collection lives on the base class: a font that makes no atlas shows it.
    struct Probe : kaze::Font
    {
        kaze::FontAtlas* createFontAtlas() override { return nullptr; }
        std::vector<int32_t> getHorizontalKerningForText(const std::u32string&) const override { return {}; }
    };
    // For NEHE and ASCII the supplied "abc" is ignored and the built-in string comes back,
    // compared by content rather than by pointer.
    for (const auto& c : cases) {
        Probe probe;
        // A custom text is set first so that each case shows the later call replacing it: a null
        // text or a built-in collection must not still return "old".
        probe.setCurrentGlyphCollection(GlyphCollection::CUSTOM, "old");
        probe.setCurrentGlyphCollection(c.collection, c.custom);
        const char* glyphs = probe.getCurrentGlyphCollection();
        if (c.expected == nullptr)
            EXPECT_EQ(glyphs, nullptr);
        else
            EXPECT_STREQ(glyphs, c.expected);
        EXPECT_EQ(probe.getGlyphCollection(), c.collection);
    }
}

// Groups the cache tests under their own name. They use FontTest's folder, writeFile and
// setContentScale.
class FontAtlasCacheTest : public FontTest
{
};

TEST_F(FontAtlasCacheTest, KeysNameEverythingThatShapesAnAtlas)
{
    // generateFontName joins the file name, the collection's name and the size with underscores,
    // and puts "df" before the size when the last argument is true.
    EXPECT_EQ(FontAtlasCache::generateFontName("a.ttf", 24, GlyphCollection::DYNAMIC, false), "a.ttf_DYNAMIC_24");
    EXPECT_EQ(FontAtlasCache::generateFontName("a.ttf", 24, GlyphCollection::NEHE, false), "a.ttf_NEHE_24");
    EXPECT_EQ(FontAtlasCache::generateFontName("a.ttf", 24, GlyphCollection::ASCII, true), "a.ttf_ASCII_df24");
    EXPECT_EQ(FontAtlasCache::generateFontName("a.fnt", 0, GlyphCollection::CUSTOM, false), "a.fnt_CUSTOM_0");

    // In the TTF keys the collection never shows (ASCII still gives DYNAMIC), and the outline size
    // ends every key. A distance field replaces the size with "df" and a value that halves when
    // the content scale doubles: 50 at scale 1, 25 at scale 2, for 24 points.
    const struct
    {
        float scale;
        TTFConfig config;
        const char* key;
    } ttf[] = {
        {1, TTFConfig("a.ttf", 24), "a.ttf_DYNAMIC_24_outline_0"},
        {1, TTFConfig("a.ttf", 24, GlyphCollection::ASCII), "a.ttf_DYNAMIC_24_outline_0"},
        {1, TTFConfig("a.ttf", 24, GlyphCollection::DYNAMIC, nullptr, false, 1), "a.ttf_DYNAMIC_24_outline_1"},
        {1, TTFConfig("a.ttf", 24, GlyphCollection::DYNAMIC, nullptr, true), "a.ttf_DYNAMIC_df50_outline_0"},
        {2, TTFConfig("a.ttf", 24, GlyphCollection::DYNAMIC, nullptr, true), "a.ttf_DYNAMIC_df25_outline_0"},
        // An outline turns the distance field off: the requested size counts.
        {2, TTFConfig("a.ttf", 24, GlyphCollection::DYNAMIC, nullptr, true, 2), "a.ttf_DYNAMIC_24_outline_2"},
    };
    for (const auto& c : ttf) {
        // The scale must be set before the key is made, since the df value in the key depends on
        // it.
        setContentScale(c.scale);
        EXPECT_EQ(FontAtlasCache::keyForTTF(c.config), c.key);
    }

    // Image offsets and cells are part of the key: different requests never share an atlas.
    EXPECT_NE(FontAtlasCache::keyForFNT("a.fnt", kaze::Vec2(0, 0)), FontAtlasCache::keyForFNT("a.fnt", kaze::Vec2(4, 0)));
    // Swapping the x and y of the offset gives a different key, so the two coordinates are not
    // merely added together.
    EXPECT_NE(FontAtlasCache::keyForFNT("a.fnt", kaze::Vec2(0, 4)), FontAtlasCache::keyForFNT("a.fnt", kaze::Vec2(4, 0)));
    // Swapping a char map's cell width and height, or changing its first character, gives a
    // different key.
    EXPECT_NE(FontAtlasCache::keyForCharMap("m.png", 16, 32, 48), FontAtlasCache::keyForCharMap("m.png", 32, 16, 48));
    EXPECT_NE(FontAtlasCache::keyForCharMap("m.png", 16, 32, 48), FontAtlasCache::keyForCharMap("m.png", 16, 32, 32));
}

TEST_F(FontAtlasCacheTest, LabelsOfOneFontShareAnAtlasUntilTheLastLetsGo)
{
    const TTFConfig config(dejaVuSans(), 18);
    FontAtlas* first = FontAtlasCache::getFontAtlasTTF(config);
    ASSERT_NE(first, nullptr);
    FontAtlas* second = FontAtlasCache::getFontAtlasTTF(config);
    EXPECT_EQ(second, first);
    // Each get of a cached key raises the atlas's count, so two gets leave a count of 2 and need
    // two releases.
    EXPECT_EQ(first->getReferenceCount(), 2u);

    TTFConfig outlined = config;
    outlined.outlineSize = 1;
    // The outline size is part of the key, so this request makes a second atlas rather than
    // sharing the first.
    FontAtlas* other = FontAtlasCache::getFontAtlasTTF(outlined);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), 2u);

    // Releasing one of two users returns true but keeps the atlas in the cache.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(second));
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), 2u);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(first)); // the last user: the atlas goes
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), 1u);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(other));
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), 0u);

    // A null atlas is not released and returns false.
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
}

TEST_F(FontAtlasCacheTest, FontsThatCannotBeMadeStoreNothing)
{
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(TTFConfig((folder / "missing.ttf").string(), 12)), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(TTFConfig(writeFile("junk.ttf", "not a font"), 12)), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT((folder / "missing.fnt").string()), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap((folder / "missing.png").string(), 8, 8, 32), nullptr);
    // Neither a missing file nor bytes that are not a font leave an entry behind in the cache.
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), 0u);
}

TEST_F(FontAtlasCacheTest, CharMapsOfOneImageWithDifferentCellsGetTheirOwnAtlases)
{
    const std::string image = writeCellPng("map.png", 64, 64, 16, 16, {kaze::Color4B::RED});
    // Both requests use the same image and first character 48 but different cells, so the keys
    // differ and each gets its own atlas. The third call repeats the first key, gets the first
    // atlas back and raises its count.
    FontAtlas* narrow = FontAtlasCache::getFontAtlasCharMap(image, 16, 32, 48);
    FontAtlas* wide = FontAtlasCache::getFontAtlasCharMap(image, 32, 16, 48);
    FontAtlas* again = FontAtlasCache::getFontAtlasCharMap(image, 16, 32, 48);
    ASSERT_NE(narrow, nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_NE(narrow, wide);
    EXPECT_EQ(again, narrow);

    FontLetterDefinition letter;
    ASSERT_TRUE(wide->getLetterDefinitionForChar(U'1', letter));
    // '1' is the character after the first one, 48 ('0'), so its cell starts one cell width in. U
    // equals the cell width: 32 here and 16 for the narrow atlas.
    EXPECT_EQ(letter.width, 32);
    EXPECT_EQ(letter.U, 32);
    ASSERT_TRUE(narrow->getLetterDefinitionForChar(U'1', letter));
    EXPECT_EQ(letter.width, 16);
    EXPECT_EQ(letter.U, 16);

    // A texture's atlases are told apart by cell and first character too.
    kaze::Texture2D* texture = narrow->getTexture(0);
    // A texture-based char map is keyed by its cells and first character as well, so first
    // characters 32 and 64 give two atlases.
    FontAtlas* fromTexture = FontAtlasCache::getFontAtlasCharMap(texture, 16, 16, 32);
    FontAtlas* shifted = FontAtlasCache::getFontAtlasCharMap(texture, 16, 16, 64);
    ASSERT_NE(fromTexture, nullptr);
    EXPECT_NE(fromTexture, shifted);

    // Five gets were made ('again' counts separately from 'narrow'), so five releases are needed,
    // and each returns true.
    for (FontAtlas* atlas : {narrow, wide, again, fromTexture, shifted})
        EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
}

class FontAtlasPageTest : public FontTest
{
protected:
    // Records the atlas even when the cache returns null. TearDown therefore releases every atlas
    // fetched, even after a failed ASSERT, and releasing a null entry just returns false.
    FontAtlas* atlasOf(const TTFConfig& config)
    {
        FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(config);
        EXPECT_NE(atlas, nullptr);
        _atlases.push_back(atlas);
        return atlas;
    }

    void TearDown() override
    {
        for (FontAtlas* atlas : _atlases)
            FontAtlasCache::releaseFontAtlas(atlas);
        FontTest::TearDown();
    }

    // Every cell lies inside its 512 x 512 page.
    static void expectInsidePages(const FontAtlas& atlas, const std::vector<Cell>& placed, float scale = 1)
    {
        // scale turns cell coordinates into page pixels. At content scale 2 the definitions are in
        // points, so a cell that ends at 256 points ends at 512 pixels.
        for (const Cell& cell : placed) {
            const FontLetterDefinition& d = cell.definition;
            // Invalid letters and zero-width letters such as the space take no cell, so they have
            // nothing to check.
            if (!d.validDefinition || d.width == 0)
                continue;
            SCOPED_TRACE(unsigned(cell.letter));
            EXPECT_GE(d.U, 0);
            EXPECT_GE(d.V, 0);
            EXPECT_LE((d.U + d.width) * scale, 512.0f);
            EXPECT_LE((d.V + d.height) * scale, 512.0f);
            EXPECT_NE(atlas.getTexture(d.textureID), nullptr);
        }
    }

private:
    // Every atlas atlasOf fetched, in order, each released once in TearDown.
    std::vector<FontAtlas*> _atlases;
};

TEST_F(FontAtlasPageTest, LettersAreRenderedOnceAndPlacedAgainstThePen)
{
    FontAtlas* atlas = atlasOf(TTFConfig(dejaVuSans(), 32));
    ASSERT_NE(atlas, nullptr);
    FontLetterDefinition definition;
    // Before any prepare the letter is unknown: the lookup fails and leaves the definition
    // invalid.
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(U'A', definition));
    EXPECT_FALSE(definition.validDefinition);

    // Prepare succeeds even though U+10FFFD is not in the font. That character just ends up with
    // an invalid definition.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"AgA \U0010FFFD"));
    const std::vector<Cell> placed = cells(*atlas, U"Ag \U0010FFFD");
    const FontLetterDefinition& a = placed[0].definition;
    EXPECT_TRUE(a.validDefinition);
    // The first letter placed takes the top-left corner of page 0.
    EXPECT_EQ(a.U, 0);
    EXPECT_EQ(a.V, 0);
    EXPECT_EQ(a.textureID, 0);
    EXPECT_GT(a.width, 15);
    EXPECT_GT(a.xAdvance, 15);
    // 'A' stands on the baseline: its top is ascender minus its height below the line top.
    EXPECT_NEAR(a.offsetY + a.height, float(atlas->getFontAscender()), 1.0f);
    // 'g' follows with a one-pixel gap and reaches below the baseline.
    const FontLetterDefinition& g = placed[1].definition;
    EXPECT_EQ(g.U, a.width + 1);
    EXPECT_GT(g.offsetY + g.height, float(atlas->getFontAscender()));

    const FontLetterDefinition& space = placed[2].definition;
    EXPECT_TRUE(space.validDefinition);
    EXPECT_EQ(space.width, 0);
    EXPECT_EQ(space.height, 0);
    EXPECT_GT(space.xAdvance, 0);
    EXPECT_FALSE(placed[3].definition.validDefinition); // not in the font

    // Preparing again renders nothing new.
    const std::vector<unsigned char> page = atlas->getCurrentPageData();
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"gA"));
    EXPECT_EQ(atlas->getCurrentPageData(), page);
    // The glyph's pixels are on the page at its cell.
    const size_t row = size_t(a.height / 2);
    bool inked = false;
    for (size_t x = 0; x < size_t(a.width); ++x)
        inked = inked || page[row * 512 + x] != 0;
    EXPECT_TRUE(inked);
}

TEST_F(FontAtlasPageTest, RowsWrapAndAFullPageStartsTheNext)
{
    FontAtlas* atlas = atlasOf(TTFConfig(dejaVuSans(), 100));
    ASSERT_NE(atlas, nullptr);
    const float line = atlas->getCommonLineHeight();
    ASSERT_GT(line, 100);
    std::u32string text;
    // Pairs each capital with its lower case, 'A', 'a', 'B', 'b' and so on: adding 0x20 to an
    // ASCII capital gives its lower-case letter. That is 52 letters at 100 points, more than one
    // page holds.
    for (char32_t c = U'A'; c <= U'Z'; ++c)
        text += std::u32string{c, char32_t(c + 0x20)};
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    const std::vector<Cell> placed = cells(*atlas, text);

    float lastV = 0;
    int page = 0;
    for (const Cell& cell : placed) {
        const FontLetterDefinition& d = cell.definition;
        ASSERT_TRUE(d.validDefinition);
        // A letter may change page only to the next page, only when another full row would pass
        // 512, and it must start at the top. For example, with a 120-pixel line the rows start at
        // 0, 120, 240 and 360, and a row at 480 would end at 600.
        if (d.textureID != page) {
            EXPECT_EQ(d.textureID, page + 1);
            EXPECT_GE(lastV + 2 * line, 512); // no room for another row
            EXPECT_EQ(d.V, 0);
            page = d.textureID;
        }
        lastV = d.V;
        // Rows are the common line height apart.
        EXPECT_EQ(std::fmod(d.V, line), 0.0f);
    }
    EXPECT_GE(page, 1);
    // The current page is the last one letters were placed on.
    EXPECT_EQ(atlas->getCurrentPage(), page);
    EXPECT_NE(atlas->getTexture(1), nullptr);
    expectInsidePages(*atlas, placed);
}

TEST_F(FontAtlasPageTest, CellsTallerThanTheLineThatDoNotFitStartANewPage)
{
    // U+0489 is taller than DejaVu Sans's line. At 215 points 'W' and 'M' fill most of the first
    // row, so the tall glyph starts the second row at the line height (about 250): a line still
    // fits there, but the glyph would reach row 531.
    FontAtlas* atlas = atlasOf(TTFConfig(dejaVuSans(), 215));
    ASSERT_NE(atlas, nullptr);
    const std::u32string text = U"WM\u0489";
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    const std::vector<Cell> placed = cells(*atlas, text);
    const float line = atlas->getCommonLineHeight();
    const FontLetterDefinition& tall = placed[2].definition;
    ASSERT_TRUE(tall.validDefinition);
    // These assertions set up the case: the glyph is taller than a line, two lines fit on a page,
    // but a line plus this glyph does not, and the glyph has no room left after 'M' on the first
    // row.
    ASSERT_GT(tall.height, line);
    ASSERT_LT(2 * line, 512);
    ASSERT_GT(line + tall.height, 512);
    ASSERT_GT(placed[1].definition.U + placed[1].definition.width + 1 + tall.width, 512);

    // Neither row works, so the glyph opens page 1 at its corner even though a plain line would
    // still fit on page 0.
    EXPECT_EQ(tall.textureID, 1);
    EXPECT_EQ(tall.U, 0);
    EXPECT_EQ(tall.V, 0);
    EXPECT_EQ(placed[0].definition.textureID, 0);
    expectInsidePages(*atlas, placed);
}

TEST_F(FontAtlasPageTest, GlyphsLargerThanAPageAreRefusedWithALogLine)
{
    LogCapture log;
    FontAtlas* atlas = atlasOf(TTFConfig(dejaVuSans(), 600));
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"W."));
    FontLetterDefinition w;
    // The lookup succeeds because the letter is known, but its definition is marked invalid. A
    // character the atlas never saw makes the lookup itself fail instead.
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'W', w));
    EXPECT_FALSE(w.validDefinition);
    EXPECT_TRUE(log.contains("larger than a font atlas page"));
    // Smaller glyphs of the same font still fit.
    FontLetterDefinition dot;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'.', dot));
    EXPECT_TRUE(dot.validDefinition);
    expectInsidePages(*atlas, {{U'.', dot}});
}

TEST_F(FontAtlasPageTest, LargeOutlinedAndDistanceFieldPagesStayInBounds)
{
    std::u32string text;
    // Every printable ASCII character from '!' to '~', followed by two combining marks; U+0489 was
    // shown above to be taller than a line.
    for (char32_t c = 0x21; c < 0x7F; ++c)
        text += c;
    text += U"\u0489\u0488";
    const struct
    {
        float scale;
        TTFConfig config;
    } cases[] = {
        {1, TTFConfig(dejaVuSans(), 150)},
        {2, TTFConfig(dejaVuSans(), 90, GlyphCollection::DYNAMIC, nullptr, false, 3)},
        {2, TTFConfig(dejaVuSans(), 12, GlyphCollection::DYNAMIC, nullptr, true)},
        {1, TTFConfig(dejaVuSans(), 12, GlyphCollection::DYNAMIC, nullptr, true)},
    };
    for (const auto& c : cases) {
        // The key names the failing case in the trace.
        SCOPED_TRACE(FontAtlasCache::keyForTTF(c.config));
        // The scale is set before the atlas is fetched, because the key and the glyph sizes both
        // depend on it.
        setContentScale(c.scale);
        FontAtlas* atlas = atlasOf(c.config);
        ASSERT_NE(atlas, nullptr);
        ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
        // The scale is passed on so that cell bounds are checked in page pixels.
        expectInsidePages(*atlas, cells(*atlas, text), c.scale);
    }
}

TEST_F(FontAtlasPageTest, OnlyTrueTypeAtlasesRenderLetters)
{
    const std::string image = writeCellPng("map.png", 32, 32, 16, 16, {kaze::Color4B::RED});
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(image, 16, 16, 65);
    ASSERT_NE(atlas, nullptr);
    // A char map atlas cannot render letters. Prepare returns false instead of adding 'Z', and 'Z'
    // stays unknown.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(U"Z"));
    FontLetterDefinition letter;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(U'Z', letter));
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
}
