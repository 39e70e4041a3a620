// The UTF converters. The input read as UTF-8: every converter agrees on whether it is legal,
// never leaves its buffers (even a short target), and legal text goes to UTF-16 and UTF-32 and
// back unchanged. The input read as UTF-16: what converts to UTF-8 converts back unchanged.
#include "FuzzSupport.h"

#include "base/ConvertUTF.h"
#include "base/StringUtils.h"

#include <cstdint>
#include <vector>

using namespace kaze;
using namespace kaze::fuzz;

namespace {

// The code points of UTF-16 text that converted from legal UTF-8.
std::u32string codePoints(const std::u16string& text)
{
    std::u32string points;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            FUZZ_CHECK(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF);
            points += 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else {
            FUZZ_CHECK(unit < 0xDC00 || unit > 0xDFFF);
            points += unit;
        }
    }
    return points;
}

void fuzzUTF8(const std::string& text, size_t room)
{
    const auto* begin = reinterpret_cast<const UTF8*>(text.data());
    const UTF8* end = begin + text.size();
    const UTF8* cursor = begin;
    const bool legal = isLegalUTF8String(&cursor, end);
    FUZZ_CHECK(legal == (cursor == end));

    // Exactly as many units as needed, or fewer: short targets stop cleanly.
    for (const ConversionFlags flags : {strictConversion, lenientConversion}) {
        std::vector<UTF16> units(room);
        const UTF8* source = begin;
        UTF16* target = units.data();
        const ConversionResult result = ConvertUTF8toUTF16(&source, end, &target, target + units.size(), flags);
        FUZZ_CHECK(source >= begin && source <= end && target >= units.data() && target <= units.data() + room);
        FUZZ_CHECK((result == conversionOK) == (source == end));
        if (legal && result != targetExhausted)
            FUZZ_CHECK(result == conversionOK);
        if (!legal)
            FUZZ_CHECK(result != conversionOK);

        std::vector<UTF32> points(room);
        source = begin;
        UTF32* pointTarget = points.data();
        const ConversionResult pointResult =
            ConvertUTF8toUTF32(&source, end, &pointTarget, pointTarget + points.size(), flags);
        FUZZ_CHECK(pointTarget <= points.data() + room && (pointResult == conversionOK) == (source == end));
    }

    std::u16string utf16;
    FUZZ_CHECK(StringUtils::UTF8ToUTF16(text, utf16) == legal);
    std::vector<char> wide(text.size() * 4 + 4);
    char* result = wide.data();
    const UTF8* error = nullptr;
    FUZZ_CHECK(convertUTF8ToWide(4, text, result, error) == legal);
    if (!legal) {
        FUZZ_CHECK(error == cursor);
        return;
    }
    // StringUtils stops at the first U+0000: compare up to there. Back from UTF-16, a leading
    // U+FEFF or U+FFFE is taken for a byte-order mark.
    const bool marked = !utf16.empty()
        && (utf16[0] == UNI_UTF16_BYTE_ORDER_MARK_NATIVE || utf16[0] == UNI_UTF16_BYTE_ORDER_MARK_SWAPPED);
    std::string back;
    if (!marked) {
        FUZZ_CHECK(StringUtils::UTF16ToUTF8(utf16, back));
        FUZZ_CHECK(back == text.substr(0, text.find('\0')));
    }
    const auto* wideBegin = reinterpret_cast<const char32_t*>(wide.data());
    const std::u32string points(wideBegin, reinterpret_cast<const char32_t*>(result));
    FUZZ_CHECK(points.substr(0, points.find(U'\0')) == codePoints(utf16));
}

void fuzzUTF16(const std::u16string& text)
{
    std::string utf8;
    if (!StringUtils::UTF16ToUTF8(text, utf8)) {
        FUZZ_CHECK(utf8.empty());
        return;
    }
    const auto* begin = reinterpret_cast<const UTF8*>(utf8.data());
    FUZZ_CHECK(isLegalUTF8String(&begin, begin + utf8.size()));
    // The mark is read and dropped; a swapped one swaps every unit first.
    std::u16string expected = text;
    if (!expected.empty() && expected[0] == UNI_UTF16_BYTE_ORDER_MARK_SWAPPED) {
        for (char16_t& unit : expected)
            unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
    }
    if (!expected.empty() && expected[0] == UNI_UTF16_BYTE_ORDER_MARK_NATIVE)
        expected.erase(0, 1);
    std::u16string back;
    FUZZ_CHECK(StringUtils::UTF8ToUTF16(utf8, back));
    FUZZ_CHECK(back == expected.substr(0, expected.find(u'\0')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sizes the UTF-16 and UTF-32 targets: from none to one unit per byte.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    fuzzUTF8(text, data[0] >= 128 ? text.size() : std::min<size_t>(data[0], text.size()));
    std::u16string units(text.size() / 2, u'\0');
    std::memcpy(units.data(), text.data(), units.size() * 2);
    fuzzUTF16(units);
    return 0;
}
