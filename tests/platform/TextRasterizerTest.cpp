/*
 * Tests font lookup, text measuring and text drawing against the DejaVu fonts installed on the
 * machine and against font files placed among the test's resources. Measuring tests compare
 * TextRasterizer::sizeWithFont with sizes worked out from the font's units through the units
 * helper. Drawing tests render into a Bitmap, an RGBA buffer wrapped in a TextRasterizer::Canvas,
 * then check where the ink lands, its colour and its clipping. Font-file tests also read
 * lastFileRefusal and capture the log, to check how each refused file is reported.
 */
#include "platform/freetype/KZFont.h"
#include "platform/freetype/TextRasterizer.h"

#include "FileFixture.h"
#include "InkBox.h"
#include "base/FileRefusal.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <vector>

using namespace kaze;

namespace {

// DejaVu Sans in font units (2048 an em): line height 2384 (ascender 1901, descender -483),
// advances i 569, space 651, A and V 1401, kerning A-V -131.
float units(float fontUnits, float size)
{
    // Scales font units to pixels at a size; for example, the line height 2384 at size 32 is 2384
    // * 32 / 2048 = 37.25.
    return fontUnits * size / 2048.0f;
}

// Returns null when the family is missing, after recording a test failure, so each caller still
// asserts non-null before dereferencing.
std::shared_ptr<KZFont> dejaVu(float size)
{
    auto font = KZFont::fontWithName("DejaVu Sans", size);
    EXPECT_NE(font, nullptr) << "DejaVu Sans is installed by scripts/setup";
    return font;
}

using Ink = test::InkBox;

// Owns zeroed RGBA pixels, four bytes each, and points its canvas at them; the canvas keeps a raw
// pointer into the vector, so a Bitmap must not be copied or moved while it is drawn to.
struct Bitmap
{
    std::vector<unsigned char> pixels;
    TextRasterizer::Canvas canvas;

    Bitmap(int width, int height, float originY = 0)
        : pixels(size_t(width) * size_t(height) * 4, 0)
    {
        canvas.pixels = pixels.data();
        canvas.width = width;
        canvas.height = height;
        canvas.originY = originY;
    }

    // Address of the four bytes of pixel (x, y) in row-major order; alpha is at offset 3.
    const unsigned char* at(int x, int y) const { return &pixels[(size_t(y) * size_t(canvas.width) + size_t(x)) * 4]; }

    // Bounding box of all pixels with ink, used to compare where glyphs land.
    Ink ink() const { return test::inkOf(pixels.data(), canvas.width, canvas.height); }
};

// A constraint of INT_MAX in both directions, so that no line wraps or is left out.
const Size kUnconstrained(float(INT_MAX), float(INT_MAX));

} // namespace

class FontLookup : public test::FileFixture
{
};

TEST_F(FontLookup, FindsInstalledFontsByFamilyFullOrPostScriptNameInAnyCase)
{
    struct Case
    {
        const char* name;
        const char* family; // nullptr: not found
    };
    // Lookup ignores case and accepts family, full and PostScript names; the family reported is
    // always the family, and an empty name finds nothing.
    const Case cases[] = {
        {"DejaVu Sans", "DejaVu Sans"},
        {"dejavu sans", "DejaVu Sans"},
        {"DejaVu Sans Bold", "DejaVu Sans"},
        {"DejaVuSans-Bold", "DejaVu Sans"},
        {"DejaVu Serif", "DejaVu Serif"},
        {"No Such Family Anywhere", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = KZFont::fontWithName(c.name, 12);
        if (c.family == nullptr) {
            EXPECT_EQ(font, nullptr);
        } else {
            ASSERT_NE(font, nullptr);
            EXPECT_EQ(font->getFamilyName(), c.family);
            EXPECT_FLOAT_EQ(font->getSize(), 12);
        }
    }
    auto system = KZFont::systemFontOfSize(12);
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(system->getFamilyName().empty());
}

TEST_F(FontLookup, OpensFontFilesAmongTheResources)
{
    // Copies the installed DejaVu Sans file into the fixture's resources, so that fontWithFile
    // opens it through a resource path and not a system path.
    put("fonts/Shipped.ttf", test::readFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));

    LogCapture log;
    auto shipped = KZFont::fontWithFile("fonts/Shipped.ttf", 20);
    ASSERT_NE(shipped, nullptr);
    EXPECT_EQ(shipped->getFamilyName(), "DejaVu Sans");
    EXPECT_FLOAT_EQ(shipped->getLineHeight(), units(2384, 20));
    // A successful open leaves no refusal recorded and writes nothing to the log.
    EXPECT_TRUE(lastFileRefusal().empty());
    EXPECT_EQ(log.text(), "");
}

// A font file that gives no font is refused in one line naming the reader, the file and the
// reason, said once for the process (text is drawn again at each change of it) and kept for
// the caller every time.
TEST_F(FontLookup, FontFilesThatGiveNoFontAreRefusedOnceWithTheirReason)
{
    // The real font file, so that its first 64 bytes can serve as a damaged font below.
    const std::string dejaVu = test::readFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_GT(dejaVu.size(), 1000u);
    // A folder carrying a font's name, which fontWithFile must refuse as a folder.
    std::filesystem::create_directories(_root + "fonts/Folder.ttf");
    // The name passed is not always the name reported: for files made by put the refusal names the
    // path that put returns, and for the folder it names the full path under the fixture root.
    const struct
    {
        const char* what;
        std::string name;
        std::string file; // as the refusal names it
        const char* reason; // the start of it
    } cases[] = {
        {"a missing file", "fonts/Missing.ttf", "fonts/Missing.ttf", "there is no such file"},
        {"no name", "", "", "it has no name"},
        {"an empty file", "fonts/Empty.ttf", put("fonts/Empty.ttf", ""), "it is empty"},
        {"a folder", "fonts/Folder.ttf", _root + "fonts/Folder.ttf", "it is a folder"},
        {"not a font", "fonts/NotAFont.ttf", put("fonts/NotAFont.ttf", "plain text, not a font"),
         "FreeType makes no face of it (error "},
        {"a damaged font", "fonts/Damaged.ttf", put("fonts/Damaged.ttf", dejaVu.substr(0, 64)),
         "FreeType makes no face of it (error "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        // Three attempts per file check that the refusal is recorded every time but logged only
        // once.
        for (int pass = 0; pass < 3; ++pass) {
            EXPECT_EQ(KZFont::fontWithFile(c.name, 20), nullptr);
            EXPECT_EQ(lastFileRefusal().reader, "KZFont");
            EXPECT_EQ(lastFileRefusal().file, c.file);
            // rfind at position 0 is a starts-with test, because the FreeType reason goes on with
            // an error number.
            EXPECT_EQ(lastFileRefusal().reason.rfind(c.reason, 0), 0u) << lastFileRefusal().reason;
        }
        // A fresh LogCapture per case, so one line per distinct file is expected even though the
        // other cases were refused before it.
        EXPECT_EQ(log.count("KZFont: " + c.file + " is refused: " + c.reason), 1u) << log.text();
        // No other line names the reader, so the repeated passes add nothing to the log.
        EXPECT_EQ(log.count("KZFont"), 1u) << log.text();
    }
}

TEST(TextMeasure, MeasuresWithTheFontsAdvancesKerningAndLineHeight)
{
    auto font = dejaVu(32);
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->getLineHeight(), units(2384, 32));
    EXPECT_FLOAT_EQ(font->getAscender(), units(1901, 32));

    // Width is the sum of the advances: 3 * 569 units is 26.671875 pixels at 32; height is one
    // line.
    const Size iii = TextRasterizer::sizeWithFont("iii", *font, kUnconstrained);
    EXPECT_FLOAT_EQ(iii.width, units(3 * 569, 32));
    EXPECT_FLOAT_EQ(iii.height, units(2384, 32));
    // Kerning is applied: (1401 + 1401 - 131) * 32 / 2048 = 41.734375, narrower than the two
    // advances alone.
    EXPECT_FLOAT_EQ(TextRasterizer::sizeWithFont("AV", *font, kUnconstrained).width, units(1401 + 1401 - 131, 32));
    // Empty text has no lines, so a height of zero and not one line height.
    EXPECT_FLOAT_EQ(TextRasterizer::sizeWithFont("", *font, kUnconstrained).height, 0);
}

TEST(TextMeasure, WrapsWordsAndLinesToTheConstraint)
{
    auto font = dejaVu(32);
    ASSERT_NE(font, nullptr);
    const float i = units(569, 32);
    const float space = units(651, 32);
    const float line = units(2384, 32);
    struct Case
    {
        const char* what;
        const char* text;
        Size constraint;
        float width;
        int lines;
    };
    // At 32 px an i is 8.890625 and a space 10.171875. With a width of 40, "iii " (36.84) fits but
    // the next word does not, so it wraps and the trailing space is not counted; "iiiiii" breaks
    // after four letters (35.56, while five would be 44.45). A height of 2 * 37.25 + 1 drops the
    // third line. A one-pixel width still places one letter on each line.
    const Case cases[] = {
        {"fits on one line", "iii iii", Size(1000, 1000), 6 * i + space, 1},
        {"wraps between words, the space hangs", "iii iii", Size(40, 1000), 3 * i, 2},
        {"a long word breaks between letters", "iiiiii", Size(40, 1000), 4 * i, 2},
        {"wraps after a hyphen", "ii-ii", Size(units(2 * 569 + 739, 32) + 1, 1000), units(2 * 569 + 739, 32), 2},
        {"newlines end lines", "ii\niii", kUnconstrained, 3 * i, 2},
        {"a closing newline adds an empty line", "ii\n", kUnconstrained, 2 * i, 2},
        {"carriage return and line feed are one break", "i\r\ni", kUnconstrained, i, 2},
        {"lines beyond the height are left out", "i\nii\niii", Size(1000, 2 * line + 1), 2 * i, 2},
        {"the first line counts even when too tall", "iii\ni", Size(1000, 10), 3 * i, 1},
        {"too narrow for one letter: a letter a line", "iii", Size(1, 1000), i, 3},
        {"a tab takes a space's room", "i\ti", kUnconstrained, 2 * i + space, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Size size = TextRasterizer::sizeWithFont(c.text, *font, c.constraint);
        EXPECT_FLOAT_EQ(size.width, c.width);
        EXPECT_FLOAT_EQ(size.height, float(c.lines) * line);
    }
}

TEST(TextMeasure, IdeographsBreakAnywhereAndBadBytesStillLayOut)
{
    auto font = dejaVu(20);
    ASSERT_NE(font, nullptr);
    // Whichever face draws it, one ideograph has some width; two of them wrap between them.
    const Size one = TextRasterizer::sizeWithFont("\xE6\x97\xA5", *font, kUnconstrained);
    ASSERT_GT(one.width, 0);
    // A width of one and a half ideographs allows only one on each line, so two of them take two
    // lines.
    const Size two = TextRasterizer::sizeWithFont("\xE6\x97\xA5\xE6\x97\xA5", *font, Size(one.width * 1.5f, 1000));
    EXPECT_FLOAT_EQ(two.width, one.width);
    EXPECT_FLOAT_EQ(two.height, 2 * font->getLineHeight());

    // Bytes that are not valid text still take some room beside the two i's and stay on one line.
    const Size broken = TextRasterizer::sizeWithFont("i\xFF\xE6\x97i", *font, kUnconstrained);
    EXPECT_GT(broken.width, 2 * units(569, 20));
    EXPECT_FLOAT_EQ(broken.height, font->getLineHeight());
}

TEST(TextDraw, AlignsEachLineInTheRectangle)
{
    auto font = dejaVu(32);
    ASSERT_NE(font, nullptr);
    const float width = 120;
    struct Case
    {
        TextRasterizer::Alignment alignment;
        float inkCentre; // of the letter H, whose side bearings are equal
    };
    // H's advance at 32 px; with equal side bearings, left-aligned ink is centred at half of it.
    const float h = units(1540, 32);
    const Case cases[] = {
        {TextRasterizer::Alignment::LEFT, h / 2},
        {TextRasterizer::Alignment::CENTER, width / 2},
        {TextRasterizer::Alignment::RIGHT, width - h / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.alignment));
        // A fresh bitmap for each alignment, so no ink from another case is counted.
        Bitmap bitmap(int(width), 40);
        TextRasterizer::drawInRect(bitmap.canvas, "H", Rect(0, 0, width, 40), *font, c.alignment, Color3B::WHITE, 0);
        const Ink ink = bitmap.ink();
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR(ink.centreX(), c.inkCentre, 1.0f);
    }

    // Two lines of different widths, centred: their ink shares one centre.
    Bitmap two(int(width), 80);
    // The newline makes two lines of 37.25 px each, with the second ending inside the 80 px
    // rectangle.
    TextRasterizer::drawInRect(two.canvas, "HHH\nH", Rect(0, 0, width, 80), *font, TextRasterizer::Alignment::CENTER,
                               Color3B::WHITE, 0);
    Ink firstLine, secondLine;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < int(width); ++x)
            if (two.at(x, y)[3] != 0) {
                // Rows above one line height belong to the first line; the rest belong to the
                // second.
                Ink& box = y < int(font->getLineHeight()) ? firstLine : secondLine;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
            }
    ASSERT_FALSE(secondLine.empty());
    // Comparing left + right, which is twice the centre, avoids halving integer pixel positions.
    EXPECT_NEAR(firstLine.left + firstLine.right, secondLine.left + secondLine.right, 2);
    // Three H's are more than twice as wide as one, which proves the lines really differ in width.
    EXPECT_GT(firstLine.right - firstLine.left, 2 * (secondLine.right - secondLine.left));
}

TEST(TextDraw, PlacesLinesFromTheRectangleAndTheCanvasOrigin)
{
    auto font = dejaVu(32);
    ASSERT_NE(font, nullptr);
    Bitmap plain(60, 100);
    TextRasterizer::drawInRect(plain.canvas, "H", Rect(0, 0, 60, 100), *font, TextRasterizer::Alignment::LEFT,
                               Color3B::WHITE, 0);
    // Reference ink for a rectangle at the top of a canvas whose origin is 0.
    const Ink base = plain.ink();
    ASSERT_FALSE(base.empty());
    // The cap height of DejaVu Sans is 1493 units: the H's top is that far above the baseline.
    EXPECT_NEAR(base.top, units(1901 - 1493, 32), 1.0f);
    // The baseline is one ascender below the rectangle's top: 1901 * 32 / 2048 ≈ 29.7, just under
    // the H's last row.
    EXPECT_NEAR(base.bottom + 1, units(1901, 32), 1.0f);

    struct Case
    {
        float originY;
        float rectY;
        int shift;
    };
    // The ink moves down by the rectangle's y plus the canvas originY, for example 20 + 3 = 23,
    // and does not move sideways.
    for (const Case& c : {Case{5, 0, 5}, Case{0, 7, 7}, Case{3, 20, 23}}) {
        Bitmap moved(60, 100, c.originY);
        TextRasterizer::drawInRect(moved.canvas, "H", Rect(0, c.rectY, 60, 100), *font,
                                   TextRasterizer::Alignment::LEFT, Color3B::WHITE, 0);
        const Ink ink = moved.ink();
        EXPECT_EQ(ink.top, base.top + c.shift);
        EXPECT_EQ(ink.bottom, base.bottom + c.shift);
        EXPECT_EQ(ink.left, base.left);
    }
}

TEST(TextDraw, WritesPremultipliedColourAndComposesOver)
{
    auto font = dejaVu(40);
    ASSERT_NE(font, nullptr);
    // Green at 128 shows the premultiplication on partly covered pixels, where 255 and 0 cannot.
    const Color3B orange(255, 128, 0);
    Bitmap bitmap(60, 60);
    TextRasterizer::drawInRect(bitmap.canvas, "H", Rect(0, 0, 60, 60), *font, TextRasterizer::Alignment::LEFT, orange, 0);
    int solid = 0, partial = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const unsigned char* p = bitmap.at(x, y);
            if (p[3] == 255) {
                ++solid;
                EXPECT_EQ(p[0], 255);
                EXPECT_EQ(p[1], 128);
                EXPECT_EQ(p[2], 0);
            } else if (p[3] > 0) {
                ++partial;
                // Premultiplied: red is 255 * a / 255, which is a itself; green is 128 * a / 255,
                // for example about 25.6 at alpha 51.
                EXPECT_EQ(p[0], p[3]);
                EXPECT_NEAR(p[1], 128 * p[3] / 255.0, 1.0);
                EXPECT_EQ(p[2], 0);
            } else {
                // Uncovered pixels stay at zero in every channel, not only in alpha.
                EXPECT_EQ(p[0] | p[1] | p[2], 0);
            }
        }
    // Both solid and edge pixels must occur, so that the checks above are not passing vacuously.
    EXPECT_GT(solid, 50);
    EXPECT_GT(partial, 10);

    // A second colour over the first: fully covered pixels take it wholly.
    TextRasterizer::drawInRect(bitmap.canvas, "H", Rect(0, 0, 60, 60), *font, TextRasterizer::Alignment::LEFT,
                               Color3B(0, 0, 255), 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const unsigned char* p = bitmap.at(x, y);
            // Where the blue covers fully, none of the orange below may remain.
            if (p[3] == 255 && p[2] == 255) {
                EXPECT_EQ(p[0] | p[1], 0);
            }
        }
}

TEST(TextDraw, AStrokeOutlinesTheGlyphsHalfItsWidthOutside)
{
    auto font = dejaVu(40);
    ASSERT_NE(font, nullptr);
    Bitmap filled(80, 80, 10);
    Bitmap stroked(80, 80, 10);
    const Rect rect(10, 0, 60, 60);
    TextRasterizer::drawInRect(filled.canvas, "H", rect, *font, TextRasterizer::Alignment::LEFT, Color3B::WHITE, 0);
    TextRasterizer::drawInRect(stroked.canvas, "H", rect, *font, TextRasterizer::Alignment::LEFT, Color3B::WHITE, 6);
    const Ink fill = filled.ink();
    const Ink stroke = stroked.ink();
    ASSERT_FALSE(fill.empty());
    // Stroke width 6 puts 3 pixels of ink outside every edge of the filled glyph, with one pixel
    // of slack.
    EXPECT_NEAR(fill.left - stroke.left, 3, 1);
    EXPECT_NEAR(stroke.right - fill.right, 3, 1);
    EXPECT_NEAR(fill.top - stroke.top, 3, 1);
    EXPECT_NEAR(stroke.bottom - fill.bottom, 3, 1);

}

TEST(TextDraw, AStrokeLeavesTheInsideOfTheGlyphsEmpty)
{
    auto font = dejaVu(100);
    ASSERT_NE(font, nullptr);
    Bitmap filled(120, 120);
    Bitmap stroked(120, 120);
    const Rect rect(0, 0, 120, 120);
    TextRasterizer::drawInRect(filled.canvas, "H", rect, *font, TextRasterizer::Alignment::LEFT, Color3B::WHITE, 0);
    TextRasterizer::drawInRect(stroked.canvas, "H", rect, *font, TextRasterizer::Alignment::LEFT, Color3B::WHITE, 2);
    // A row through the upper half of the left stem: solid across the stem when filled; when
    // stroked, ink at both edges of the stem and nothing in its middle.
    const Ink ink = filled.ink();
    // A row a quarter of the way down the ink passes through both stems of the H, above its
    // crossbar.
    const int row = ink.top + (ink.bottom - ink.top) / 4;
    int stemLeft = 0;
    // The first fully covered pixel from the left is the left edge of the left stem.
    while (stemLeft < 120 && filled.at(stemLeft, row)[3] != 255)
        ++stemLeft;
    int stemRight = stemLeft;
    while (stemRight + 1 < 120 && filled.at(stemRight + 1, row)[3] == 255)
        ++stemRight;
    // The stem must be wide enough that its middle lies clear of a 2-pixel stroke on either edge.
    ASSERT_GE(stemRight - stemLeft, 6);
    EXPECT_EQ(stroked.at((stemLeft + stemRight) / 2, row)[3], 0);
    EXPECT_GT(stroked.at(stemLeft, row)[3], 0);
    EXPECT_GT(stroked.at(stemRight, row)[3], 0);
}

TEST(TextDraw, ClipsToTheCanvas)
{
    auto font = dejaVu(40);
    ASSERT_NE(font, nullptr);
    // Guard bytes around a tiny canvas catch writes outside it.
    std::vector<unsigned char> memory(4 * 4 * 4 + 64, 0xAB);
    TextRasterizer::Canvas canvas;
    // 32 guard bytes on each side of the 64 bytes of a 4 by 4 canvas.
    canvas.pixels = memory.data() + 32;
    canvas.width = 4;
    canvas.height = 4;
    // Only the canvas pixels are zeroed; the guards keep 0xAB.
    std::fill(canvas.pixels, canvas.pixels + 64, 0);
    // Text far larger than the canvas, placed left of it, across it and near its right edge, with
    // a stroke, must write only inside it.
    for (float x : {-30.0f, -2.0f, 1.0f, 3.0f}) {
        TextRasterizer::drawInRect(canvas, "WW", Rect(x, -10, 100, 100), *font, TextRasterizer::Alignment::LEFT,
                                   Color3B::WHITE, 3);
    }
    // Any write outside the canvas changes a guard byte.
    for (size_t k = 0; k < 32; ++k) {
        EXPECT_EQ(memory[k], 0xAB);
        EXPECT_EQ(memory[memory.size() - 1 - k], 0xAB);
    }
}
