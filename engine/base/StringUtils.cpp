/*
 * Converts text between UTF-8, UTF-16 and UTF-32, classifies UTF-16 units as whitespace or CJK,
 * trims UTF-16 vectors and escapes text for printing in messages. escapeForMessage relies on the
 * private utf8Sequence decoder to decide which multibyte sequences to copy, which to print as code
 * points and which to escape byte by byte.
 */
#include "base/StringUtils.h"

#include "base/ConvertUTF.h"

namespace kaze {
namespace StringUtils {

bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16)
{
    // Empty input clears the output and counts as success.
    if (utf8.empty()) {
        outUtf16.clear();
        return true;
    }
    // One unit per byte is always enough, plus a terminator.
    std::u16string buffer(utf8.size() + 1, u'\0');
    char* cursor = reinterpret_cast<char*>(&buffer[0]);
    const UTF8* error = nullptr;
    // On failure outUtf16 is left as it was.
    if (!convertUTF8ToWide(2, utf8, cursor, error))
        return false;
    // Copies up to the terminating zero unit, which gives the converted length.
    outUtf16.assign(buffer.c_str());
    return true;
}

bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8)
{
    if (utf16.empty()) {
        outUtf8.clear();
        return true;
    }
    return convertUTF16ToUTF8String(utf16, outUtf8);
}

std::string UTF32ToUTF8(const std::u32string& utf32)
{
    std::string out;
    for (char32_t c : utf32) {
        // Example: U+00E9 is below 0x800, so it becomes 0xC3 (0xC0 | 0xE9 >> 6) and 0xA9 (0x80 |
        // 0xE9 & 0x3F).
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void trimUTF16Vector(std::vector<char16_t>& str)
{
    size_t end = str.size();
    // Only trailing whitespace is removed; an all-space vector ends up empty.
    while (end > 0 && isUnicodeSpace(str[end - 1]))
        --end;
    str.erase(str.begin() + static_cast<std::ptrdiff_t>(end), str.end());
}

bool isUnicodeSpace(char16_t ch)
{
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680
        || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F
        || ch == 0x3000;
}

bool isCJKUnicode(char16_t ch)
{
    return (ch >= 0x4E00 && ch <= 0x9FBF) || (ch >= 0x2E80 && ch <= 0x2FDF) || (ch >= 0x2FF0 && ch <= 0x30FF)
        || (ch >= 0x3100 && ch <= 0x31BF) || (ch >= 0x31C0 && ch <= 0x4DFF) || (ch >= 0xAC00 && ch <= 0xD7AF)
        || (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F);
}

namespace {

// The length of the well-formed UTF-8 sequence at text[at] (2 to 4) with its code point, or 0.
size_t utf8Sequence(std::string_view text, size_t at, char32_t* codePoint)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    // Leads 0xC0 and 0xC1 are excluded since they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is rejected.
    if (text.size() - at < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Example: E2 82 AC builds 0x2, then 0x82, then 0x20AC, which is at least 0x800, so 3 is
    // returned. Overlong forms, values past U+10FFFF and surrogates return 0.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

// Characters that print nothing of their own but change what the text around them shows; all
// lie below U+10000.
bool isInvisibleControl(char32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F;
}

} // namespace

std::string escapeForMessage(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            char32_t c = 0;
            const size_t length = utf8Sequence(text, at, &c);
            // Valid sequences of visible characters are copied unchanged.
            if (length > 0 && !isInvisibleControl(c)) {
                out.append(text.substr(at, length));
                at += length;
                continue;
            }
            if (length > 0) {
                out += "\\u{";
                for (int shift = 12; shift >= 0; shift -= 4)
                    out += hex[(c >> shift) & 0xF];
                out += '}';
                at += length;
                continue;
            }
        }
        // ASCII bytes and bytes that start no valid sequence arrive here, one byte at a time; 0xFF
        // becomes \xFF and 0x1B becomes \x1B.
        ++at;
        if (byte == '\\')
            out += "\\\\";
        else if (byte == '\t')
            out += "\\t";
        else if (byte == '\n')
            out += "\\n";
        else if (byte == '\r')
            out += "\\r";
        else if (byte >= 0x20 && byte < 0x7F)
            out += static_cast<char>(byte);
        else
            out.append({'\\', 'x', hex[byte >> 4], hex[byte & 0xF]});
    }
    return out;
}

int getIndexOfLastNotChar16(const std::vector<char16_t>& str, char16_t c)
{
    for (int i = static_cast<int>(str.size()) - 1; i >= 0; --i) {
        if (str[static_cast<size_t>(i)] != c)
            return i;
    }
    // -1 for an empty vector or one made only of c.
    return -1;
}

} // namespace StringUtils
} // namespace kaze
