/*
 * Tests the UTF conversion layer: the ConvertUTF routines, which advance a source and a target
 * pointer pair, and the StringUtils wrappers built over whole strings. The low-level cases check
 * which ConversionResult comes back and how far each pointer moved, in strict and lenient modes.
 * The wrapper cases check round trips, byte order marks, empty and malformed input, and what is
 * left in the output on failure. Every input is copied into an exact-size vector first. Exhaustive
 * and seeded random inputs are checked against isLegalUTF8String, and the file ends with the space
 * and CJK classifiers, trimming and message escaping.
 */
#include "base/ConvertUTF.h"
#include "base/StringUtils.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace kaze;

namespace {

// Builds a byte string from integers, each cut to a char, so a case can hold bytes 0x80 to 0xFF or
// an embedded zero, at which a string literal passed as const char* would end.
std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int v : values)
        text.push_back(static_cast<char>(v));
    return text;
}

// Every converter works on exact-size heap copies, so the sanitizer build catches a read or
// write one past the end.
template <typename T>
std::vector<T> exact(const std::basic_string<T>& text)
{
    return std::vector<T>(text.begin(), text.end());
}

// Like exact, but from a char string into UTF8 units, whose type differs from char.
std::vector<UTF8> exactBytes(const std::string& text)
{
    return std::vector<UTF8>(text.begin(), text.end());
}

// One UTF-8 input run through both the UTF-16 and the UTF-32 converter with targetRoom units of
// output; consumed is how many input bytes the source pointer moved over, and the two strings are
// what was written before the converter stopped.
struct Utf8Case
{
    const char* name;
    std::string input;
    size_t targetRoom;
    ConversionResult result;
    size_t consumed;
    std::u16string utf16;
    std::u32string utf32;
};

} // namespace

TEST(Unicode, RoundTripsBetweenUtf8AndUtf16)
{
    const std::pair<std::string, std::u16string> cases[] = {
        {"abc", u"abc"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
        {"\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}},
        {"\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}},
        {"\xEF\xBF\xBD", u"\uFFFD"},
    };
    for (const auto& c : cases) {
        std::u16string utf16;
        // ASSERT ends the test here, since the round trip below needs a converted string.
        ASSERT_TRUE(StringUtils::UTF8ToUTF16(c.first, utf16)) << c.first;
        EXPECT_EQ(utf16, c.second) << c.first;
        std::string utf8;
        ASSERT_TRUE(StringUtils::UTF16ToUTF8(utf16, utf8)) << c.first;
        EXPECT_EQ(utf8, c.first);
    }
    // Code points, one to four bytes each, with one outside the Basic Multilingual Plane.
    EXPECT_EQ(StringUtils::UTF32ToUTF8(U"a\u00E9\u65E5\U00025771"), "a\xC3\xA9\xE6\x97\xA5\xF0\xA5\x9D\xB1");
    EXPECT_EQ(StringUtils::UTF32ToUTF8(U""), "");

    // The outputs start as "stale" so the checks show that converting empty input clears them
    // rather than leaving or appending to them.
    std::u16string empty16 = u"stale";
    std::string empty8 = "stale";
    EXPECT_TRUE(StringUtils::UTF8ToUTF16("", empty16));
    EXPECT_TRUE(StringUtils::UTF16ToUTF8(u"", empty8));
    EXPECT_TRUE(empty16.empty());
    EXPECT_TRUE(empty8.empty());

    std::u16string cut;
    // The explicit length 5 keeps the zero byte inside the input.
    EXPECT_TRUE(StringUtils::UTF8ToUTF16(std::string("ab\0cd", 5), cut));
    EXPECT_EQ(cut, u"ab") << "the result ends at the first U+0000";
}

TEST(Unicode, JudgesSingleUtf8Sequences)
{
    const std::pair<std::string, bool> cases[] = {
        {"A", true},
        {bytes({0xC3, 0xA9}), true},
        {bytes({0xE0, 0xA0, 0x80}), true},
        {bytes({0xED, 0x9F, 0xBF}), true},
        {bytes({0xF0, 0x90, 0x80, 0x80}), true},
        {bytes({0xF4, 0x8F, 0xBF, 0xBF}), true},
        {bytes({0x80}), false},                   // continuation as lead
        {bytes({0xC0, 0x80}), false},             // overlong
        {bytes({0xC1, 0xBF}), false},             // overlong
        {bytes({0xE0, 0x9F, 0xBF}), false},       // overlong
        {bytes({0xF0, 0x8F, 0xBF, 0xBF}), false}, // overlong
        {bytes({0xED, 0xA0, 0x80}), false},       // encoded surrogate
        {bytes({0xF4, 0x90, 0x80, 0x80}), false}, // above U+10FFFF
        {bytes({0xF5, 0x80, 0x80, 0x80}), false},
        {bytes({0xC3, 0x41}), false},
        {bytes({0xED, 0x41, 0x80}), false},
        {bytes({0xE3, 0x81, 0x41}), false},
        {bytes({0xF0, 0x90, 0x80, 0xC0}), false},
        {bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), false}, // five bytes
        {"", false},
    };
    for (const auto& c : cases) {
        auto input = exactBytes(c.first);
        // isLegalUTF8 is handed the exact sequence length, so an empty input, a lead with a wrong
        // continuation and a five-byte form each give false.
        EXPECT_EQ(isLegalUTF8(input.data(), static_cast<int>(input.size())), c.second)
            << testing::PrintToString(c.first);
    }
}

TEST(Unicode, ReportsWhereUtf8ConversionStops)
{
    // A cut-off sequence gives sourceExhausted with the source left on its lead byte, e.g.
    // "ab\xE3\x81" stops after 2 bytes; an illegal one gives sourceIllegal at its start. A lone
    // 0xFF at the end is reported as cut off, while 0xFC followed by five bytes is illegal.
    const Utf8Case cases[] = {
        {"ascii", "abc", 8, conversionOK, 3, u"abc", U"abc"},
        {"supplementary", "a\xF0\x9F\x98\x80", 8, conversionOK, 5, std::u16string{u'a', 0xD83D, 0xDE00}, U"a\U0001F600"},
        {"cut inside a sequence", "ab\xE3\x81", 8, sourceExhausted, 2, u"ab", U"ab"},
        {"cut inside a four-byte sequence", "\xF0\x9F\x98", 8, sourceExhausted, 0, u"", U""},
        {"lone continuation byte", "a\x80z", 8, sourceIllegal, 1, u"a", U"a"},
        {"overlong", "a\xC0\x80", 8, sourceIllegal, 1, u"a", U"a"},
        {"encoded surrogate", "\xED\xA0\x80", 8, sourceIllegal, 0, u"", U""},
        {"above the last code point", "\xF4\x90\x80\x80", 8, sourceIllegal, 0, u"", U""},
        {"six-byte lead", "\xFC\x84\x80\x80\x80\x80z", 8, sourceIllegal, 0, u"", U""},
        {"six-byte lead at the end", "ab\xFF", 8, sourceExhausted, 2, u"ab", U"ab"},
        {"no room", "abc", 2, targetExhausted, 2, u"ab", U"ab"},
        {"no room for anything", "abc", 0, targetExhausted, 0, u"", U""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = exactBytes(c.input);
        {
            // With targetRoom 0 the vector is empty and the target end equals its start, so the
            // converter must stop before writing any unit.
            std::vector<UTF16> output(c.targetRoom);
            const UTF8* source = input.data();
            UTF16* target = output.data();
            EXPECT_EQ(ConvertUTF8toUTF16(&source, input.data() + input.size(), &target, output.data() + output.size(),
                                         strictConversion),
                      c.result);
            EXPECT_EQ(static_cast<size_t>(source - input.data()), c.consumed);
            // Only the units between the start and the advanced target pointer were written.
            EXPECT_EQ(std::u16string(output.data(), target), c.utf16);
        }
        {
            std::vector<UTF32> output(c.targetRoom);
            const UTF8* source = input.data();
            UTF32* target = output.data();
            ConversionResult result = ConvertUTF8toUTF32(&source, input.data() + input.size(), &target,
                                                         output.data() + output.size(), strictConversion);
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(static_cast<size_t>(source - input.data()), c.consumed);
            EXPECT_EQ(std::u32string(output.data(), target), c.utf32);
        }
    }

    // A surrogate pair needs two units: with one left the whole sequence waits.
    auto input = exactBytes("a\xF0\x9F\x98\x80");
    std::vector<UTF16> output(2);
    const UTF8* source = input.data();
    UTF16* target = output.data();
    EXPECT_EQ(ConvertUTF8toUTF16(&source, input.data() + input.size(), &target, output.data() + 2, strictConversion),
              targetExhausted);
    // Both pointers stop just after 'a': one byte read, one unit written.
    EXPECT_EQ(source - input.data(), 1);
    EXPECT_EQ(target - output.data(), 1);
}

TEST(Unicode, ReportsWhereUtf16ConversionStops)
{
    struct Case
    {
        const char* name;
        std::u16string input;
        ConversionFlags flags;
        size_t targetRoom;
        ConversionResult result;
        size_t consumed;
        std::string utf8;
    };
    // Room is in bytes: 'a' plus U+00E9 needs 1 + 2 = 3, so with 2 only 'a' is written; a
    // surrogate pair needs 4, so 3 gives nothing, while U+65E5 needs exactly 3. Lenient mode
    // writes an unpaired surrogate as its own three-byte form, but a high surrogate at the very
    // end is sourceExhausted even in lenient mode.
    const Case cases[] = {
        {"pair", {u'a', 0xD83D, 0xDE00}, strictConversion, 16, conversionOK, 3, "a\xF0\x9F\x98\x80"},
        {"high surrogate at the end", {u'a', 0xD83D}, strictConversion, 16, sourceExhausted, 1, "a"},
        {"high surrogate at the end, lenient", {u'a', 0xD83D}, lenientConversion, 16, sourceExhausted, 1, "a"},
        {"unpaired high surrogate", {0xD83D, u'b'}, strictConversion, 16, sourceIllegal, 0, ""},
        {"unpaired high surrogate, lenient", {0xD83D, u'b'}, lenientConversion, 16, conversionOK, 2, "\xED\xA0\xBD" "b"},
        {"lone low surrogate", {u'a', 0xDE00}, strictConversion, 16, sourceIllegal, 1, "a"},
        {"lone low surrogate, lenient", {0xDE00}, lenientConversion, 16, conversionOK, 1, "\xED\xB8\x80"},
        {"two-byte form needs room", {u'a', 0x00E9}, strictConversion, 2, targetExhausted, 1, "a"},
        {"four-byte form needs room", {0xD83D, 0xDE00}, strictConversion, 3, targetExhausted, 0, ""},
        {"exact room", {0x65E5}, strictConversion, 3, conversionOK, 1, "\xE6\x97\xA5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = exact(c.input);
        std::vector<UTF8> output(c.targetRoom);
        const UTF16* source = input.data();
        UTF8* target = output.data();
        EXPECT_EQ(ConvertUTF16toUTF8(&source, input.data() + input.size(), &target, output.data() + output.size(),
                                     c.flags),
                  c.result);
        EXPECT_EQ(static_cast<size_t>(source - input.data()), c.consumed);
        EXPECT_EQ(std::string(output.begin(), output.begin() + (target - output.data())), c.utf8);
    }
}

TEST(Unicode, HonoursUtf16ByteOrderMarks)
{
    // A leading 0xFEFF is dropped; a leading 0xFFFE means every later unit has its bytes swapped,
    // so 0x6100 reads as 0x0061 and 0x3DD8 0x00DE as the pair 0xD83D 0xDE00. A mark alone gives an
    // empty string.
    const std::pair<std::u16string, std::string> cases[] = {
        {{0xFEFF, u'a', u'b'}, "ab"},
        {{0xFFFE, 0x6100, 0x6200}, "ab"},
        {{0xFFFE, 0x3DD8, 0x00DE}, "\xF0\x9F\x98\x80"},
        {{0xFEFF}, ""},
        {{0xFFFE}, ""},
    };
    for (const auto& c : cases) {
        std::string out = "stale";
        EXPECT_TRUE(StringUtils::UTF16ToUTF8(c.first, out));
        EXPECT_EQ(out, c.second);
    }
}

// The two wrappers differ on failure: UTF8ToUTF16 leaves its output as it was, while UTF16ToUTF8
// empties it.
TEST(Unicode, MalformedTextFailsWithoutTouchingOrKeepingOutput)
{
    const std::string badUtf8[] = {
        "abc\xE3\x81",         // ends inside a sequence
        "\xF0\x9F",            // ends inside a four-byte sequence
        "\x80",                // lone continuation byte
        "ok\xC0\x80",          // overlong NUL
        "\xED\xA0\x80",        // encoded surrogate
        "\xF4\x90\x80\x80",    // above U+10FFFF
        "\xFE\xFF",            // bytes that never occur
        "\xFF",
    };
    for (const auto& text : badUtf8) {
        std::u16string out = u"kept";
        EXPECT_FALSE(StringUtils::UTF8ToUTF16(text, out)) << testing::PrintToString(text);
        EXPECT_EQ(out, u"kept");
    }

    const std::u16string badUtf16[] = {
        {u'a', 0xDC00},
        {0xD800},
        {0xD800, 0xD800},
        {0xFFFE, 0x00DC}, // swapped lone low surrogate
    };
    for (const auto& text : badUtf16) {
        std::string out = "dropped";
        EXPECT_FALSE(StringUtils::UTF16ToUTF8(text, out));
        EXPECT_TRUE(out.empty());
    }
}

// convertUTF8ToWide takes the unit width in bytes and advances the char cursor past what it wrote:
// width 1 copies the 7 bytes, width 2 gives 4 units ('a', U+00E9 and a pair), width 4 gives 3 code
// points. Width 3 returns true without moving the cursor.
TEST(Unicode, ConvertsToWideCharactersOfEachWidth)
{
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80";
    // The buffer is filled with 0x7F and sized well beyond the input, so only the cursor position
    // tells how much was written.
    std::vector<char> buffer(text.size() * 4 + 4, '\x7F');

    char* cursor = buffer.data();
    const UTF8* error = nullptr;
    ASSERT_TRUE(convertUTF8ToWide(1, text, cursor, error));
    EXPECT_EQ(cursor - buffer.data(), static_cast<std::ptrdiff_t>(text.size()));
    EXPECT_EQ(std::string(buffer.data(), text.size()), text);

    std::vector<UTF16> units(text.size());
    cursor = reinterpret_cast<char*>(units.data());
    ASSERT_TRUE(convertUTF8ToWide(2, text, cursor, error));
    EXPECT_EQ(reinterpret_cast<UTF16*>(cursor) - units.data(), 4);
    EXPECT_EQ(std::u16string(units.data(), 4), (std::u16string{u'a', 0x00E9, 0xD83D, 0xDE00}));

    std::vector<UTF32> points(text.size());
    cursor = reinterpret_cast<char*>(points.data());
    ASSERT_TRUE(convertUTF8ToWide(4, text, cursor, error));
    EXPECT_EQ(reinterpret_cast<UTF32*>(cursor) - points.data(), 3);
    EXPECT_EQ(std::u32string(points.data(), 3), U"a\u00E9\U0001F600");

    cursor = buffer.data();
    EXPECT_TRUE(convertUTF8ToWide(3, text, cursor, error));
    EXPECT_EQ(cursor, buffer.data());

    // 0xC3 must be followed by a continuation byte and 0x28 is not one, so for each width the call
    // fails, leaves the cursor at the start and points error at the lead, 2 bytes in.
    const std::string bad = "ab\xC3\x28";
    for (int width : {1, 2, 4}) {
        std::vector<UTF32> room(bad.size());
        cursor = reinterpret_cast<char*>(room.data());
        error = nullptr;
        EXPECT_FALSE(convertUTF8ToWide(width, bad, cursor, error)) << width;
        EXPECT_EQ(cursor, reinterpret_cast<char*>(room.data())) << width;
        EXPECT_EQ(error, reinterpret_cast<const UTF8*>(bad.data()) + 2) << width;
    }
}

// Every one- and two-byte input, and random longer ones, against the validator: conversion
// succeeds exactly for legal text and then round-trips.
TEST(Unicode, ArbitraryBytesConvertOnlyWhenLegal)
{
    // The validator's verdict on an exact copy must match whether UTF8ToUTF16 succeeds. The round
    // trip is skipped for text holding a zero byte, since the conversion ends at the first U+0000
    // and the result would be shorter.
    auto check = [](const std::string& text) {
        auto copy = exactBytes(text);
        const UTF8* cursor = copy.data();
        const bool legal = isLegalUTF8String(&cursor, copy.data() + copy.size());
        std::u16string utf16;
        ASSERT_EQ(StringUtils::UTF8ToUTF16(text, utf16), legal) << testing::PrintToString(text);
        if (legal && text.find('\0') == std::string::npos) {
            std::string back;
            ASSERT_TRUE(StringUtils::UTF16ToUTF8(utf16, back));
            ASSERT_EQ(back, text);
        }
    };
    // All 256 one-byte and 65536 two-byte inputs.
    for (int a = 0; a < 256; ++a) {
        check(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b)
            check(bytes({a, b}));
    }
    // A fixed seed makes the 20000 random texts the same on every run, so a failure can be
    // repeated.
    std::mt19937 random(1234);
    const int interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                               0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFC, 0xFF};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // random() % 7 is 0 to 6, so each text is 1 to 7 bytes, each byte picked from the list
        // above.
        const int length = 1 + static_cast<int>(random() % 7);
        for (int i = 0; i < length; ++i)
            text.push_back(static_cast<char>(interesting[random() % std::size(interesting)]));
        check(text);
    }
}

TEST(Unicode, HandlesLongTexts)
{
    std::string text;
    // Each copy is 10 bytes (1 + 2 + 3 + 4) and 5 UTF-16 units (1 + 1 + 1 + 2), hence 500000 units
    // for 100000 copies.
    for (int i = 0; i < 100000; ++i)
        text += "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";
    std::u16string utf16;
    ASSERT_TRUE(StringUtils::UTF8ToUTF16(text, utf16));
    EXPECT_EQ(utf16.size(), 500000u);
    std::string back;
    ASSERT_TRUE(StringUtils::UTF16ToUTF8(utf16, back));
    EXPECT_EQ(back, text);

    // Dropping the last byte leaves the final four-byte sequence cut off, and the whole conversion
    // fails.
    text.pop_back();
    EXPECT_FALSE(StringUtils::UTF8ToUTF16(text, utf16));
}

TEST(Unicode, ClassifiesUnitsForLineBreaking)
{
    for (char16_t space : {0x09, 0x0A, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F,
                           0x205F, 0x3000})
        EXPECT_TRUE(StringUtils::isUnicodeSpace(space)) << std::hex << int(space);
    for (char16_t other : {0x08, 0x0E, 0x1F, 0x21, 0x84, 0x200B, 0x3001, 0xFEFF})
        EXPECT_FALSE(StringUtils::isUnicodeSpace(other)) << std::hex << int(other);

    // The lists probe range ends: 0x9FBF, 0xD7AF and 0xFE4F count as CJK, while 0x9FC0, 0xD7B0 and
    // 0xFE50 just past them do not.
    for (char16_t cjk : {0x3042, 0x4E00, 0x9FBF, 0xAC00, 0xD7AF, 0x2E80, 0x30FF, 0x3100, 0xF900, 0xFE30, 0xFE4F})
        EXPECT_TRUE(StringUtils::isCJKUnicode(cjk)) << std::hex << int(cjk);
    for (char16_t other : {0xFF01, 0xA000, 0x9FC0, 0x2FE0, 0xD7B0, 0xFE50, 0x41})
        EXPECT_FALSE(StringUtils::isCJKUnicode(other)) << std::hex << int(other);
}

TEST(Unicode, TrimsTrailingSpacesAndFindsTheLastOtherUnit)
{
    // Only trailing spaces go, U+3000 among them; a leading U+3000 stays and an all-space text
    // becomes empty.
    const std::pair<std::u16string, std::u16string> trims[] = {
        {u"a b  \u3000", u"a b"},
        {u"a x", u"a x"},
        {u"   ", u""},
        {u"", u""},
        {u"\u3000a", u"\u3000a"},
    };
    for (const auto& c : trims) {
        std::vector<char16_t> units(c.first.begin(), c.first.end());
        StringUtils::trimUTF16Vector(units);
        EXPECT_EQ(std::u16string(units.begin(), units.end()), c.second);
    }

    // getIndexOfLastNotChar16 gives the index of the last unit other than the given one, e.g. 1
    // for "ab  ", and -1 when there is none, empty input included.
    const std::pair<std::u16string, int> lastNot[] = {
        {u"ab  ", 1},
        {u"    ", -1},
        {u"", -1},
        {u" a", 1},
    };
    for (const auto& c : lastNot) {
        std::vector<char16_t> units(c.first.begin(), c.first.end());
        EXPECT_EQ(StringUtils::getIndexOfLastNotChar16(units, u' '), c.second);
    }
}

// What a message shows of a text from outside: nothing a terminal would act on or hide, and
// readable text as it is.
TEST(Unicode, TextsForMessagesShowTheirControlBytesAndMalformedUtf8Escaped)
{
    const struct
    {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "tap 160 100", "tap 160 100"},
        {"utf-8 kept", "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9 \xF0\x9F\x98\x80", "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9 \xF0\x9F\x98\x80"},
        {"backslash", "a\\b", "a\\\\b"},
        {"tab, line feed, return", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"terminal escape", "x\x1B[2Jy", "x\\x1B[2Jy"},
        {"bell, zero, delete", bytes({7, 'a', 0, 0x7F}), "\\x07a\\x00\\x7F"},
        {"lone continuation byte", "a\x80z", "a\\x80z"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"cut-off sequence", "\xE6\x97", "\\xE6\\x97"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"C1 control", "a\xC2\x85z", "a\\u{0085}z"},
        {"right-to-left override", "abc\xE2\x80\xAEgnp.exe", "abc\\u{202E}gnp.exe"},
        {"line separator", "a\xE2\x80\xA8z", "a\\u{2028}z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StringUtils::escapeForMessage(c.text), c.shown);
    }
}
