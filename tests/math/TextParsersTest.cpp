/*
 * Table-driven tests for the text parsers. A braced pair "{a,b}" is read into a Vec2 or a Size,
 * and a nested pair "{{x,y},{w,h}}" is read into a Rect. Further tables cover splitBracedPair,
 * utils::atof and nextPowerOfTwo. Any rejected text must come back as zero. The cases cover stray
 * or doubled braces, missing pieces, every truncation, an embedded NUL and inputs far longer than
 * the conversion buffer.
 */
#include "math/MathUtil.h"
#include "math/TextParsers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace kaze;

TEST(TextParsers, PointAndSizeFromBracedPairs)
{
    struct Case {
        std::string text;
        float x, y; // both 0 for a rejected text
    };
    // Text around the pair is ignored, and so is a second pair after it. Pieces that are not
    // numbers still form a pair and read as 0. A fraction is cut to seven digits (10.123456789
    // reads as 10.1234567). The NUL in the last row, kept by the explicit length 6, does not end
    // the text.
    const Case cases[] = {
        {"{3,4}", 3, 4},
        {"x{ 3 , 4 }y", 3, 4},
        {"{-1.5,2e3}", -1.5f, 2000},
        {"{3,4}{5,6}", 3, 4},
        {"{abc,def}", 0, 0}, // two pieces, neither a number
        {"{10.123456789,5}", 10.1234567f, 5},
        // Malformed.
        {"", 0, 0},
        {"{3,4,5}", 0, 0},
        {"{3,4,}", 0, 0},
        {"{,4}", 0, 0},
        {"{3,}", 0, 0},
        {"{,}", 0, 0},
        {"{}", 0, 0},
        {"{34}", 0, 0},
        {"{{3,4}}", 0, 0},
        {"}{3,4}", 0, 0},
        {"3,4", 0, 0},
        {"{3,4", 0, 0},
        {"3,4}", 0, 0},
        {std::string("{3\0,4}", 6), 3, 4},
    };
    for (const auto& c : cases) {
        // Each text must give the same two numbers whether it is read as a point or as a size.
        const Vec2 p = pointFromString(c.text);
        EXPECT_EQ(p.x, c.x) << '"' << c.text << '"';
        EXPECT_EQ(p.y, c.y) << '"' << c.text << '"';
        const Size s = sizeFromString(c.text);
        EXPECT_EQ(s.width, c.x) << '"' << c.text << '"';
        EXPECT_EQ(s.height, c.y) << '"' << c.text << '"';
    }
}

TEST(TextParsers, SplitBracedPairLeavesTwoPiecesOrNone)
{
    // The stale entry shows that a successful split replaces the vector's contents instead of
    // appending to them.
    std::vector<std::string> parts{"stale"};
    ASSERT_TRUE(splitBracedPair("a{ 1 ,2}b", parts));
    // Pieces keep their inner spaces; only the braces and the comma are removed.
    EXPECT_EQ(parts, (std::vector<std::string>{" 1 ", "2"}));
    EXPECT_FALSE(splitBracedPair("{1,2,3}", parts));
    // A failed split leaves the vector empty, so nothing from an earlier call survives.
    EXPECT_TRUE(parts.empty());
}

TEST(TextParsers, RectFromNestedBracedPairs)
{
    struct Case {
        std::string text;
        Rect expected;
    };
    // Whitespace between tokens and an extra closing brace are accepted. A '}' before the first
    // '{' is skipped. A missing comma between the pairs, a wrong count in either pair, or a flat
    // four-number list gives Rect::ZERO.
    const Case cases[] = {
        {"{{1,2},{3,4}}", {1, 2, 3, 4}},
        {" {{ 1 , 2 } , { 3 , 4 }} ", {1, 2, 3, 4}},
        {"{{-1.5,2.25},{3e2,4}}", {-1.5f, 2.25f, 300, 4}},
        {"{{1,2},{3,4}}}", {1, 2, 3, 4}},
        // The third '}' comes before the first '{': everything after the '{' is read.
        {"}}}{{1,2},{3,4}", {1, 2, 3, 4}},
        // Malformed.
        {"", Rect::ZERO},
        {"{{1,2},{3,4}", Rect::ZERO},
        {"{{1,2}{3,4}}", Rect::ZERO},
        {"{{1,2,3},{4,5}}", Rect::ZERO},
        {"{{1,2},{3}}", Rect::ZERO},
        {"{{1,2},}}", Rect::ZERO},
        {"{{},{}}}", Rect::ZERO},
        {"{{1,2}}}", Rect::ZERO},
        {"}}}", Rect::ZERO},
        {"{1,2,3,4}", Rect::ZERO},
    };
    for (const auto& c : cases) {
        const Rect r = rectFromString(c.text);
        EXPECT_EQ(r.origin, c.expected.origin) << '"' << c.text << '"';
        EXPECT_EQ(r.size.width, c.expected.size.width) << '"' << c.text << '"';
        EXPECT_EQ(r.size.height, c.expected.size.height) << '"' << c.text << '"';
    }
}

TEST(TextParsers, EveryTruncationIsRejected)
{
    const std::string rect = "{{1,2},{3,4}}";
    // n stops one short of the full length, so every proper prefix, including the empty string,
    // must be rejected.
    for (size_t n = 0; n < rect.size(); ++n) {
        const Rect r = rectFromString(rect.substr(0, n));
        // The origin is also compared with == besides equals, so a prefix cannot pass on tolerance
        // alone.
        EXPECT_TRUE(r.equals(Rect::ZERO) && r.origin == Vec2::ZERO) << rect.substr(0, n);
    }
    const std::string point = "{3,4}";
    for (size_t n = 0; n < point.size(); ++n) {
        EXPECT_EQ(pointFromString(point.substr(0, n)), Vec2::ZERO) << point.substr(0, n);
        EXPECT_TRUE(sizeFromString(point.substr(0, n)).equals(Size::ZERO)) << point.substr(0, n);
    }
}

TEST(TextParsers, OversizedTextIsReadWithoutOverrun)
{
    // A number far longer than the conversion buffer: only its first 255 characters count.
    const std::string digits(10000, '1');
    // Even cut to 255 characters, a run of ones is far beyond float range, so x comes out infinite
    // while y is still read as 2.
    const Vec2 p = pointFromString("{" + digits + ",2}");
    EXPECT_TRUE(std::isinf(p.x));
    EXPECT_EQ(p.y, 2.0f);

    // A long fraction is cut, wherever it ends.
    const Vec2 q = pointFromString("{0." + std::string(5000, '0') + "5,0.5" + std::string(5000, '9') + "}");
    // The cut leaves only zeros before the 5, so x is 0. For y, "0.5" followed by nines keeps
    // seven fraction digits, giving 0.5999999.
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_FLOAT_EQ(q.y, 0.5999999f);

    const std::string padding(100000, ' ');
    // 100000 spaces on each side do not stop the pair from being found.
    EXPECT_EQ(pointFromString(padding + "{3,4}" + padding), Vec2(3, 4));
    const Rect r = rectFromString(padding + "{{1,2}," + padding + "{3,4}}" + padding);
    EXPECT_TRUE(r.equals(Rect(1, 2, 3, 4)));
    // Long runs of opening braces, closing braces or commas all end as zero.
    EXPECT_TRUE(rectFromString(std::string(100000, '{')).equals(Rect::ZERO));
    EXPECT_TRUE(rectFromString(std::string(100000, '}')).equals(Rect::ZERO));
    EXPECT_EQ(pointFromString("{" + std::string(100000, ',') + "}"), Vec2::ZERO);
}

TEST(TextParsers, AtofKeepsSevenFractionDigitsAndTheExponent)
{
    struct Case {
        const char* text;
        double expected;
    };
    // Null, empty and non-numeric text give 0, and reading stops at the first character that
    // cannot continue the number. For example, "3.14159265" is cut to "3.1415926" before
    // conversion, while any exponent after the cut fraction still applies.
    const Case cases[] = {
        {nullptr, 0.0},
        {"", 0.0},
        {"abc", 0.0},
        {"2", 2.0},
        {"  7.5", 7.5},
        {"12.5abc", 12.5},
        {"1.2.3", 1.2},
        {"3.14159265", std::atof("3.1415926")},
        {"-2.718281828", std::atof("-2.7182818")},
        {"1.1234567", std::atof("1.1234567")},
        // The exponent survives the cut of the fraction.
        {"1.23456789e5", std::atof("1.2345678e5")},
        {"1.123456789E-2", std::atof("1.1234567e-2")},
        {"6.02214076e+23", std::atof("6.0221407e+23")},
        {"6.0221407e+23", 6.0221407e+23},
        {"1.5e-3", 0.0015},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utils::atof(c.text), c.expected) << (c.text ? c.text : "(null)");

    // Only the first 255 characters are read.
    EXPECT_EQ(utils::atof((std::string(255, ' ') + "5").c_str()), 0.0);
    // 254 spaces plus "5" is exactly 255 characters, so the 5 is read. With 255 spaces the 5 falls
    // at position 256, outside the window, and the result is 0.
    EXPECT_EQ(utils::atof((std::string(254, ' ') + "5").c_str()), 5.0);
}

TEST(MathUtil, NextPowerOfTwo)
{
    struct Case {
        int in, out;
    };
    // 0 maps to 0 and a power of two maps to itself; anything else rounds up, so 1025 becomes 2048
    // and (1<<29)+1 becomes 1<<30.
    const Case cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {1024, 1024}, {1025, 2048}, {(1 << 29) + 1, 1 << 30}, {1 << 30, 1 << 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nextPowerOfTwo(c.in), c.out) << c.in;
}
