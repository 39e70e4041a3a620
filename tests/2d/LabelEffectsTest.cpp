#include "FontTestSupport.h"

#include "2d/FontAtlas.h"
#include "2d/Label.h"

#include <algorithm>
#include <functional>
#include <string>

using kaze::Color4B;
using kaze::Label;
using kaze::Size;
using kaze::TTFConfig;
using kaze::Vec2;

namespace {

// One drawn frame, read back once; coordinates as GL has them (origin bottom-left, one point a
// pixel under the fixture's projection).
class Frame
{
public:
    Frame(std::vector<uint8_t> rows, int width, int height)
        : _rows(std::move(rows))
        , _width(width)
        , _height(height)
    {
    }

    Color4B at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= _width || y >= _height)
            return Color4B(0, 0, 0, 255);
        const uint8_t* p = &_rows[(size_t(_height - 1 - y) * _width + size_t(x)) * 4];
        return Color4B(p[0], p[1], p[2], p[3]);
    }

    // The smallest box holding every pixel that passes; empty (right < left) when none does.
    struct Box
    {
        int left = 0, bottom = 0, right = -1, top = -1;
        bool empty() const { return right < left; }
    };
    Box box(const std::function<bool(Color4B)>& passes) const
    {
        Box b{_width, _height, -1, -1};
        for (int y = 0; y < _height; ++y) {
            for (int x = 0; x < _width; ++x) {
                if (!passes(at(x, y)))
                    continue;
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.bottom = std::min(b.bottom, y);
                b.top = std::max(b.top, y);
            }
        }
        return b.right < 0 ? Box{} : b;
    }
    int count(const std::function<bool(Color4B)>& passes) const
    {
        int n = 0;
        for (int y = 0; y < _height; ++y) {
            for (int x = 0; x < _width; ++x)
                n += passes(at(x, y)) ? 1 : 0;
        }
        return n;
    }

private:
    std::vector<uint8_t> _rows;
    int _width;
    int _height;
};

bool lit(Color4B p)
{
    return p.r > 64 || p.g > 64 || p.b > 64;
}
bool black(Color4B p)
{
    return p.r < 16 && p.g < 16 && p.b < 16;
}
bool red(Color4B p)
{
    return p.r > 200 && p.g < 60 && p.b < 60;
}
bool green(Color4B p)
{
    return p.g > 100 && p.r < 60 && p.b < 60;
}
// A glow fades out from the glyph's edge: any green at all, none of the text's red.
bool glow(Color4B p)
{
    return p.g >= 8 && p.r < 16 && p.b < 16;
}
bool blue(Color4B p)
{
    return p.b > 100 && p.r < 60 && p.g < 60;
}

std::string describe(Color4B p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

} // namespace

// Labels drawn headless with their effects and read back: probes inside a glyph, around it
// and on the empty background, measured against the same text drawn without the effect.
class LabelEffectsTest : public FontTest
{
protected:
    Frame draw(kaze::Node* node)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        node->visit(renderer.get(), kaze::Mat4::IDENTITY, 0);
        renderer->render();
        return Frame(framePixels(), kWidth, kHeight);
    }

    // A label of "H" with its bottom-left corner at (100, 100): two upright stems and a bar
    // give clean edges to probe on every side.
    static Label* letterH(float size, bool distanceField = false)
    {
        Label* label = Label::create();
        EXPECT_TRUE(label->setTTFConfig(
            TTFConfig(dejaVuSans(), int(size), kaze::GlyphCollection::DYNAMIC, nullptr, distanceField)));
        label->setString("H");
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(Vec2(100, 100));
        return label;
    }

    // The left stem of the H in a frame where `ink` marks the glyph: its columns at the middle
    // row of the glyph's box.
    struct Stem
    {
        int left, right, middle, bottom, top;
    };
    static Stem leftStem(const Frame& frame, const std::function<bool(Color4B)>& ink)
    {
        const Frame::Box box = frame.box(ink);
        EXPECT_FALSE(box.empty());
        // A quarter up the glyph: below the bar, where only the stems are inked.
        const int row = box.bottom + (box.top - box.bottom) / 4;
        int right = box.left;
        while (right + 1 <= box.right && ink(frame.at(right + 1, row)))
            ++right;
        return Stem{box.left, right, row, box.bottom, box.top};
    }
};

TEST_F(LabelEffectsTest, AnOutlineRingsTheGlyphInTheEffectColour)
{
    Label* label = letterH(40);
    const Frame plain = draw(label);
    const Stem stem = leftStem(plain, lit);
    ASSERT_GE(stem.right - stem.left, 3) << "a stem of a 40-point H is several pixels wide";

    label->setTextColor(Color4B::RED);
    label->enableOutline(Color4B::BLUE, 2);
    const Frame outlined = draw(label);
    const int centre = (stem.left + stem.right) / 2;
    EXPECT_PRED1(red, outlined.at(centre, stem.middle)) << describe(outlined.at(centre, stem.middle));
    // The ring just outside the stem on either side, and above and below the glyph.
    for (const auto& [x, y] : {std::pair{stem.left - 1, stem.middle}, std::pair{stem.right + 1, stem.middle},
                               std::pair{centre, stem.top + 1}, std::pair{centre, stem.bottom - 1}}) {
        EXPECT_PRED1(blue, outlined.at(x, y)) << x << ", " << y << ": " << describe(outlined.at(x, y));
    }
    for (const auto& [x, y] : {std::pair{stem.left - 5, stem.middle}, std::pair{centre, stem.top + 5},
                               std::pair{20, 20}}) {
        EXPECT_PRED1(black, outlined.at(x, y)) << x << ", " << y << ": " << describe(outlined.at(x, y));
    }
    // The glyph keeps its place: the red body covers the plain glyph's box.
    const Frame::Box body = outlined.box(red);
    const Frame::Box ink = plain.box(lit);
    EXPECT_NEAR(body.left, ink.left, 1);
    EXPECT_NEAR(body.right, ink.right, 1);
    EXPECT_NEAR(body.bottom, ink.bottom, 1);
    EXPECT_NEAR(body.top, ink.top, 1);
}

TEST_F(LabelEffectsTest, DistanceFieldGlyphsLandWhereTheirPlainGlyphsDo)
{
    // On both screens the distance field is rendered at 50 pixels and scaled to the label.
    struct Case
    {
        float contentScale;
        float size;
    };
    for (const Case& c : {Case{1, 50}, Case{1, 30}, Case{2, 25}}) {
        SCOPED_TRACE("content scale " + std::to_string(c.contentScale) + ", size " + std::to_string(c.size));
        setContentScale(c.contentScale);
        const Frame::Box plain = draw(letterH(c.size)).box(lit);
        const Frame::Box field = draw(letterH(c.size, true)).box(lit);
        ASSERT_FALSE(plain.empty());
        ASSERT_FALSE(field.empty());
        // Hinting moves the plain glyph's edges by up to a pixel; the field's are unhinted.
        EXPECT_NEAR(field.left, plain.left, 1);
        EXPECT_NEAR(field.right, plain.right, 1);
        EXPECT_NEAR(field.bottom, plain.bottom, 1);
        EXPECT_NEAR(field.top, plain.top, 1);
    }
}

TEST_F(LabelEffectsTest, AGlowSurroundsADistanceFieldGlyphOnEverySide)
{
    Label* label = letterH(50, true);
    label->setTextColor(Color4B::RED);
    label->enableGlow(Color4B::GREEN);
    const Frame glowing = draw(label);
    const Stem stem = leftStem(glowing, red);
    const Frame::Box body = glowing.box([](Color4B p) { return p.r > 128; });
    ASSERT_GE(stem.right - stem.left, 3);
    const int centre = (stem.left + stem.right) / 2;
    const int barRow = (body.bottom + body.top) / 2;
    EXPECT_PRED1(red, glowing.at(centre, stem.middle)) << describe(glowing.at(centre, stem.middle));
    // The field reaches three pixels out on every side: two and three pixels off each outer
    // edge of the glyph still glow, fading; five pixels off is the background.
    struct Probe
    {
        const char* side;
        int x, y, dx, dy;
    };
    for (const Probe& p : {Probe{"left", body.left, stem.middle, -1, 0}, Probe{"right", body.right, stem.middle, 1, 0},
                           Probe{"top", centre, body.top, 0, 1}, Probe{"bottom", centre, body.bottom, 0, -1},
                           Probe{"right of the bar", body.right, barRow, 1, 0}}) {
        for (int step = 2; step <= 3; ++step) {
            const Color4B near = glowing.at(p.x + step * p.dx, p.y + step * p.dy);
            EXPECT_PRED1(glow, near) << p.side << ", " << step << " off: " << describe(near);
        }
        const Color4B far = glowing.at(p.x + 5 * p.dx, p.y + 5 * p.dy);
        EXPECT_PRED1(black, far) << p.side << ": " << describe(far);
    }
    EXPECT_PRED1(black, glowing.at(20, 20));
}

TEST_F(LabelEffectsTest, AShadowDrawsTheTextAgainShiftedByTheOffsetInPoints)
{
    // Offset (2, -2) points on a screen of content scale 2: (4, -4) in the parent's points.
    setContentScale(2);
    struct Case
    {
        const char* kind;
        std::function<Label*()> make;
    };
    const Case cases[] = {
        {"TrueType", [] { return letterH(20); }},
        {"distance field", [] { return letterH(20, true); }},
        {"outlined",
         [] {
             Label* label = letterH(20);
             label->enableOutline(Color4B::BLUE, 1);
             return label;
         }},
        {"system font",
         [] {
             Label* label = Label::create();
             label->setSystemFontName("DejaVu Sans");
             label->setSystemFontSize(20);
             label->setString("H");
             label->setAnchorPoint(Vec2(0, 0));
             label->setPosition(Vec2(100, 100));
             return label;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Label* label = c.make();
        const Frame plain = draw(label);
        const Stem stem = leftStem(plain, lit);

        label->enableShadow(Color4B(0, 255, 0, 255), Size(2, -2), 0);
        const Frame shadowed = draw(label);
        // The text itself is drawn over its shadow, where it was.
        EXPECT_PRED1(lit, shadowed.at(stem.left, stem.middle));
        EXPECT_FALSE(green(shadowed.at(stem.left, stem.middle)));
        // Right of the stem and below the glyph's foot lies the shifted stem, in the shadow colour.
        const Color4B beside = shadowed.at(stem.right + 3, stem.middle);
        EXPECT_PRED1(green, beside) << describe(beside);
        const Color4B below = shadowed.at((stem.left + stem.right) / 2 + 4, stem.bottom - 2);
        EXPECT_PRED1(green, below) << describe(below);
        // Every shadow pixel is a glyph pixel moved by (4, -4), and the shadow reaches as far.
        const Frame::Box shadow = shadowed.box(green);
        const Frame::Box ink = plain.box(lit);
        EXPECT_EQ(shadow.right, ink.right + 4);
        EXPECT_EQ(shadow.bottom, ink.bottom - 4);
        int strays = 0;
        for (int y = shadow.bottom; y <= shadow.top; ++y) {
            for (int x = shadow.left; x <= shadow.right; ++x)
                strays += green(shadowed.at(x, y)) && !lit(plain.at(x - 4, y + 4)) ? 1 : 0;
        }
        EXPECT_EQ(strays, 0);
        EXPECT_PRED1(black, shadowed.at(ink.left - 2, ink.top + 2)) << describe(shadowed.at(ink.left - 2, ink.top + 2));
        EXPECT_PRED1(black, shadowed.at(20, 20));
    }
}

TEST_F(LabelEffectsTest, AShadowIsInItsOwnColourAtItsOpacityTimesTheLabels)
{
    Label* label = letterH(30);
    const Stem stem = leftStem(draw(label), lit);
    const int x = stem.right + 2;
    const int y = stem.bottom - 2;

    // A red text's shadow is still the shadow's green.
    label->setTextColor(Color4B::RED);
    label->enableShadow(Color4B(0, 255, 0, 255), Size(3, -3), 0);
    Frame frame = draw(label);
    EXPECT_PRED1(green, frame.at(x, y)) << describe(frame.at(x, y));
    EXPECT_PRED1(red, frame.at(stem.left + 1, stem.middle)) << describe(frame.at(stem.left + 1, stem.middle));

    // Half-opaque shadow on a fully opaque label, then the label at half opacity too.
    label->enableShadow(Color4B(0, 255, 0, 128), Size(3, -3), 0);
    frame = draw(label);
    EXPECT_NEAR(frame.at(x, y).g, 128, 8);
    label->setOpacity(128);
    frame = draw(label);
    EXPECT_NEAR(frame.at(x, y).g, 64, 8);
    EXPECT_NEAR(frame.at(stem.left + 1, stem.middle).r, 128, 8);

    // The blur radius is not used: the shadow is as sharp as without it.
    label->enableShadow(Color4B(0, 255, 0, 128), Size(3, -3), 5);
    const Frame blurred = draw(label);
    EXPECT_EQ(blurred.count(lit), frame.count(lit));
    EXPECT_EQ(blurred.at(x, y), frame.at(x, y));

    // The shadow follows the label when it moves.
    label->setPosition(Vec2(150, 130));
    frame = draw(label);
    EXPECT_NEAR(frame.at(x + 50, y + 30).g, 64, 8);
    EXPECT_PRED1(black, frame.at(x, y)) << describe(frame.at(x, y));

    label->disableEffect();
    frame = draw(label);
    EXPECT_PRED1(black, frame.at(x + 50, y + 30)) << describe(frame.at(x + 50, y + 30));
}
