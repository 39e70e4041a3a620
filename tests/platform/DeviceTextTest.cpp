/*
 * Tests Device::getTextureDataForText, which draws text with a FontDefinition into a premultiplied
 * RGBA bitmap and reports its width and height. The tests check bitmap sizes against measured
 * DejaVu Sans metrics and against box, wrap and stroke settings. They also check where each
 * alignment puts the ink inside a box, that the stroke lies under the fill, and how font names
 * resolve to resource files, families or the system font. The fixture's put writes files under its
 * root; LogCapture and lastFileRefusal check that a font file giving no face is reported once and
 * still falls back. Failure cases must return null data and leave the outputs untouched.
 */
#include "platform/Device.h"
#include "platform/FontDefinition.h"

#include "FileFixture.h"
#include "InkBox.h"
#include "base/FileRefusal.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kaze;

namespace {

using Align = Device::TextAlign;

// Holds the outputs of one render. Width and height start at -1, so a call that fails to set them
// shows.
struct Rendered
{
    Data data;
    int width = -1;
    int height = -1;
    bool premultiplied = false;

    const unsigned char* at(int x, int y) const
    {
        // Pixels are 4 bytes each in rows of width pixels with no padding, which matches the size
        // check width * height * 4.
        return data.getBytes() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    }

    test::InkBox ink() const { return test::inkOf(data.getBytes(), width, height); }
};

FontDefinition definition(const std::string& font, int size, Size dimensions = Size())
{
    FontDefinition def;
    def.fontName = font;
    def.fontSize = size;
    def.dimensions = dimensions;
    return def;
}

Rendered render(const char* text, const FontDefinition& def, Align align)
{
    Rendered out;
    out.data = Device::getTextureDataForText(text, def, align, out.width, out.height, out.premultiplied);
    return out;
}

class DeviceText : public test::FileFixture
{
};

// DejaVu Sans at 32: "iii" measures 3 x 569 / 2048 x 32 = 26.67 by 2384 / 2048 x 32 = 37.25.
constexpr int kIIIWidth = 27;
constexpr int kLineHeight = 38;

} // namespace

TEST_F(DeviceText, BitmapSizesFollowTheMeasuredTextTheBoxAndTheStroke)
{
    struct Case
    {
        const char* what;
        const char* text;
        Size dimensions;
        bool stroke;
        float strokeSize;
        int width, height;
    };
    // Two lines of 37.25 come to 74.5, which rounds up to 75. This is the expected height both
    // when "iii iii" wraps in a 40-pixel box and when a newline splits it.
    const Case cases[] = {
        {"unconstrained: the measured size rounded up", "iii", Size(), false, 0, kIIIWidth, kLineHeight},
        {"a larger box", "iii", Size(200, 100), false, 0, 200, 100},
        {"a box too small: the text wraps in it, its first line counts", "iii", Size(10, 10), false, 0, 10, kLineHeight},
        {"fractional box sides are cut to whole pixels", "iii", Size(200.9f, 100.9f), false, 0, 200, 100},
        {"a stroke of 1.5 adds 2 on every side", "iii", Size(), true, 1.5f, kIIIWidth + 4, kLineHeight + 4},
        {"stroke around a box", "iii", Size(200, 100), true, 3, 206, 106},
        {"a width wraps lines", "iii iii", Size(40, 0), false, 0, 40, 75},
        {"a newline makes two lines", "iii\niii", Size(), false, 0, kIIIWidth, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FontDefinition def = definition("DejaVu Sans", 32, c.dimensions);
        def.stroke.strokeEnabled = c.stroke;
        def.stroke.strokeSize = c.strokeSize;
        const Rendered r = render(c.text, def, Align::TOP_LEFT);
        ASSERT_FALSE(r.data.isNull());
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        EXPECT_TRUE(r.premultiplied);
        EXPECT_EQ(r.data.getSize(), ssize_t(c.width) * c.height * 4);
    }
}

TEST_F(DeviceText, TheAlignmentPlacesTheTextInItsBox)
{
    // The ink of unboxed, top-left text is the reference. Each aligned render must match its rows
    // shifted down and its centre shifted right.
    const Rendered plain = render("iii", definition("DejaVu Sans", 32), Align::TOP_LEFT);
    const test::InkBox base = plain.ink();
    ASSERT_FALSE(base.empty());

    struct Case
    {
        Align align;
        int down;           // rows the text moves down from the top of the box
        float centreShift;  // how far the ink's centre moves right
    };
    // 26.671875 is the unrounded width of "iii". It leaves 173.33 pixels of a 200-wide box to the
    // right of left-aligned text, so centring moves the ink 86.66 pixels.
    const float widthLeft = 200 - 26.671875f;
    const Case cases[] = {
        {Align::TOP_LEFT, 0, 0},
        {Align::TOP, 0, widthLeft / 2},
        {Align::TOP_RIGHT, 0, widthLeft},
        {Align::LEFT, (100 - kLineHeight) / 2, 0},
        {Align::CENTER, (100 - kLineHeight) / 2, widthLeft / 2},
        {Align::BOTTOM, 100 - kLineHeight, widthLeft / 2},
        {Align::BOTTOM_RIGHT, 100 - kLineHeight, widthLeft},
        {Align::BOTTOM_LEFT, 100 - kLineHeight, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.align));
        const Rendered r = render("iii", definition("DejaVu Sans", 32, Size(200, 100)), c.align);
        ASSERT_EQ(r.width, 200);
        const test::InkBox ink = r.ink();
        EXPECT_EQ(ink.top, base.top + c.down);
        EXPECT_EQ(ink.bottom, base.bottom + c.down);
        // A 1-pixel tolerance allows for sub-pixel placement of the centred and right-aligned
        // text.
        EXPECT_NEAR(ink.centreX(), base.centreX() + c.centreShift, 1.0f);
    }
}

TEST_F(DeviceText, AStrokeIsDrawnUnderTheFillInItsOwnColour)
{
    FontDefinition def = definition("DejaVu Sans", 64);
    def.fontFillColor = Color3B::WHITE;
    def.stroke.strokeEnabled = true;
    def.stroke.strokeColor = Color3B(255, 0, 0);
    def.stroke.strokeSize = 4;
    const Rendered stroked = render("H", def, Align::TOP_LEFT);
    def.stroke.strokeEnabled = false;
    const Rendered filled = render("H", def, Align::TOP_LEFT);
    ASSERT_FALSE(stroked.data.isNull());
    // A stroke of 4 grows each side by 4, so the bitmap is 8 larger in each direction.
    EXPECT_EQ(stroked.width, filled.width + 8);
    EXPECT_EQ(stroked.height, filled.height + 8);

    // The text is set 4 pixels lower (the margin) and at the same column: fill pixels of the
    // plain text are fill pixels of the stroked one, and red shows only around them.
    int solidFill = 0, red = 0;
    for (int y = 0; y < filled.height; ++y)
        for (int x = 0; x < filled.width; ++x) {
            if (filled.at(x, y)[3] == 255) {
                ++solidFill;
                const unsigned char* p = stroked.at(x, y + 4);
                EXPECT_EQ(p[0], 255);
                EXPECT_EQ(p[1], 255);
                EXPECT_EQ(p[2], 255);
            }
        }
    for (int y = 0; y < stroked.height; ++y)
        for (int x = 0; x < stroked.width; ++x) {
            const unsigned char* p = stroked.at(x, y);
            // In premultiplied pixels, green can never exceed alpha. Red counts opaque pixels that
            // have no green, which are pure stroke colour.
            EXPECT_LE(p[1], p[3]);
            red += p[3] == 255 && p[1] == 0;
        }
    EXPECT_GT(solidFill, 100);
    EXPECT_GT(red, 100);
}

TEST_F(DeviceText, FontsResolveFromResourcesByFamilyOrFallBackToTheSystemFont)
{
    // The shipped file copies the system DejaVu Sans, so drawing through it must match the
    // reference byte for byte.
    put("fonts/Shipped.ttf", test::readFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));

    const Rendered reference = render("iii", definition("DejaVu Sans", 32), Align::TOP_LEFT);
    struct Case
    {
        const char* font;
        bool sameAsReference;
    };
    const Case cases[] = {
        {"fonts/Shipped.ttf", true},
        {"elsewhere/DejaVu Sans.ttf", true}, // not a file: the family its name gives
        {"DejaVuSans-Bold", false},
        {"Thonburi", false},
        {"", false},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        const Rendered r = render("iii", definition(c.font, 32), Align::TOP_LEFT);
        // Names that are neither a file nor a known family still draw, through the fallback. Only
        // the two cases marked the same are compared byte for byte.
        ASSERT_FALSE(r.data.isNull()) << "some font always draws";
        if (c.sameAsReference) {
            EXPECT_EQ(r.width, reference.width);
            EXPECT_EQ(r.height, reference.height);
            EXPECT_EQ(0, std::memcmp(r.data.getBytes(), reference.data.getBytes(), size_t(r.data.getSize())));
        }
    }
    // None of these names is a file that fails to give a face, so nothing is refused and the log
    // stays empty.
    EXPECT_EQ(log.text(), "") << "a name that is no file is a family, and nothing is refused";
}

// A font file that gives no font is refused, in one line said once however often text is drawn
// with it, and the text is drawn all the same: in the family its name gives, here the system
// font, as for a font not found.
TEST_F(DeviceText, AFontFileThatGivesNoFontIsSaidOnceAndTheTextStillDraws)
{
    const std::string dejaVu = test::readFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // The first 64 bytes of a real font are too short for FreeType to make a face. The empty file
    // is refused for being empty.
    const std::string damaged = put("fonts/Damaged.ttf", dejaVu.substr(0, 64));
    const std::string empty = put("fonts/Empty.ttf", "");
    // A family that exists nowhere falls back to the system font. Its bitmap is what both refused
    // files must reproduce.
    const Rendered system = render("iii", definition("No Such Family Anywhere", 32), Align::TOP_LEFT);
    ASSERT_FALSE(system.data.isNull());

    LogCapture log;
    for (const std::string& file : {damaged, empty}) {
        SCOPED_TRACE(file);
        for (int pass = 0; pass < 3; ++pass) {
            // Cutting off the fixture root turns the absolute path that put returned back into the
            // name the text is drawn with.
            const Rendered r = render("iii", definition(file.substr(_root.size()), 32), Align::TOP_LEFT);
            ASSERT_FALSE(r.data.isNull()) << "the text is drawn all the same";
            EXPECT_EQ(r.width, system.width);
            EXPECT_EQ(r.height, system.height);
            EXPECT_EQ(0, std::memcmp(r.data.getBytes(), system.data.getBytes(), size_t(r.data.getSize())));
            EXPECT_EQ(lastFileRefusal().reader, "KZFont");
            EXPECT_EQ(lastFileRefusal().file, file);
        }
        // Three passes per file but one log line: a repeated refusal of the same file is not
        // logged again.
        EXPECT_EQ(log.count(file), 1u) << log.text();
    }
    EXPECT_EQ(log.count("KZFont: " + damaged + " is refused: FreeType makes no face of it (error "), 1u) << log.text();
    EXPECT_EQ(log.count("KZFont: " + empty + " is refused: it is empty"), 1u) << log.text();
}

TEST_F(DeviceText, FailuresGiveEmptyDataAndLeaveTheOutputsAlone)
{
    struct Case
    {
        const char* what;
        const char* text;
        FontDefinition def;
    };
    // The box is 32767 wide, and a stroke of 1 adds to each side, which takes the width past the
    // 32767 limit.
    FontDefinition stroked = definition("DejaVu Sans", 32, Size(32767, 0));
    stroked.stroke.strokeEnabled = true;
    stroked.stroke.strokeSize = 1;
    const Case cases[] = {
        {"no text", nullptr, definition("DejaVu Sans", 32)},
        {"empty text", "", definition("DejaVu Sans", 32)},
        {"a font size of 0", "iii", definition("DejaVu Sans", 0)},
        {"wider than 32767 pixels", "iii", definition("DejaVu Sans", 32, Size(40000, 0))},
        {"taller than 32767 pixels", "iii", definition("DejaVu Sans", 32, Size(0, 33000))},
        {"the stroke takes it past 32767", "iii", stroked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting values of -7 and false show that a failing call leaves the outputs exactly as
        // they were.
        int width = -7, height = -7;
        bool premultiplied = false;
        const Data data = Device::getTextureDataForText(c.text, c.def, Align::TOP_LEFT, width, height, premultiplied);
        EXPECT_TRUE(data.isNull());
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -7);
        EXPECT_FALSE(premultiplied);
    }
}
