/*
 * Parses numbers, points, sizes and rectangles from text such as "{1,2}" and "{{1,2},{3,4}}",
 * returning the zero value on malformed text instead of failing. splitBracedPair does the
 * brace-and-comma splitting shared by all three shape parsers, and every number passes through
 * utils::atof, which trims the fraction before calling std::atof.
 */
#include "math/TextParsers.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace kaze {

namespace {

constexpr size_t kNumberBufferLength = 256;
constexpr size_t kFractionDigitsKept = 7;

bool isDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

float toFloat(const std::string& piece)
{
    return static_cast<float>(utils::atof(piece.c_str()));
}

} // namespace

namespace utils {

double atof(const char* text)
{
    // Null text reads as 0.
    if (!text)
        return 0.0;

    char buffer[kNumberBufferLength];
    // At most 255 characters are copied, so longer text is cut and the terminator always fits.
    const size_t length = strnlen(text, kNumberBufferLength - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';

    // Drop the fraction digits beyond the seventh but keep what follows them, so that
    // "1.23456789e5" reads as 1.2345678e5, not as 1.2345678.
    if (char* dot = std::strchr(buffer, '.')) {
        char* fraction = dot + 1;
        size_t digits = 0;
        while (isDigit(fraction[digits]))
            ++digits;
        if (digits > kFractionDigitsKept) {
            char* rest = fraction + digits;
            // The ranges overlap, hence memmove; the +1 moves the terminator too. "0.123456789"
            // has 9 digits and an empty rest, so it becomes "0.1234567".
            std::memmove(fraction + kFractionDigitsKept, rest, std::strlen(rest) + 1);
        }
    }
    return std::atof(buffer);
}

} // namespace utils

bool splitBracedPair(const std::string& text, std::vector<std::string>& parts)
{
    parts.clear();
    // Only the first '{' and the first '}' count, and text outside them is ignored: "x{1,2}y"
    // parses.
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;

    const std::string content = text.substr(open + 1, close - open - 1);
    // Nested braces fail here, so rectFromString strips the outer pair before splitting.
    if (content.empty() || content.find('{') != std::string::npos)
        return false;

    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t comma = content.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(content.substr(start));
            break;
        }
        pieces.push_back(content.substr(start, comma - start));
        // Stops early once three pieces exist before another comma; a trailing third piece is
        // caught by the size check below.
        if (pieces.size() > 2)
            return false;
        start = comma + 1;
    }
    // An empty piece such as in "{1,}" fails.
    if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty())
        return false;
    parts = std::move(pieces);
    return true;
}

Vec2 pointFromString(const std::string& text)
{
    std::vector<std::string> parts;
    if (!splitBracedPair(text, parts))
        return Vec2::ZERO;
    return Vec2(toFloat(parts[0]), toFloat(parts[1]));
}

Size sizeFromString(const std::string& text)
{
    std::vector<std::string> parts;
    if (!splitBracedPair(text, parts))
        return Size::ZERO;
    return Size(toFloat(parts[0]), toFloat(parts[1]));
}

Rect rectFromString(const std::string& text)
{
    if (text.empty())
        return Rect::ZERO;

    const size_t open = text.find('{');
    size_t close = std::string::npos;
    size_t from = 0;
    // Looks for the third '}', which closes the outer pair in "{{1,2},{3,4}}"; with fewer than
    // three, close stays npos.
    for (int i = 0; i < 3; ++i) {
        close = text.find('}', from);
        if (close == std::string::npos)
            break;
        from = close + 1;
    }
    if (open == std::string::npos || close == std::string::npos)
        return Rect::ZERO;

    // For "{{1,2},{3,4}}": "{1,2},{3,4}".
    const std::string content = close > open ? text.substr(open + 1, close - open - 1) : text.substr(open + 1);
    const size_t firstClose = content.find('}');
    if (firstClose == std::string::npos)
        return Rect::ZERO;
    // The first comma after the first '}' splits origin from size: in "{1,2},{3,4}" it is at index
    // 5.
    const size_t separator = content.find(',', firstClose);
    if (separator == std::string::npos)
        return Rect::ZERO;

    std::vector<std::string> originParts;
    std::vector<std::string> sizeParts;
    if (!splitBracedPair(content.substr(0, separator), originParts)
        || !splitBracedPair(content.substr(separator + 1), sizeParts))
        return Rect::ZERO;
    return Rect(toFloat(originParts[0]), toFloat(originParts[1]), toFloat(sizeParts[0]), toFloat(sizeParts[1]));
}

} // namespace kaze
