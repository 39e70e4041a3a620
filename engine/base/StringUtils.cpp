#include "base/StringUtils.h"

#include "base/ConvertUTF.h"

namespace kaze {
namespace StringUtils {

bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16)
{
    if (utf8.empty()) {
        outUtf16.clear();
        return true;
    }
    // One unit per byte is always enough, plus a terminator.
    std::u16string buffer(utf8.size() + 1, u'\0');
    char* cursor = reinterpret_cast<char*>(&buffer[0]);
    const UTF8* error = nullptr;
    if (!convertUTF8ToWide(2, utf8, cursor, error))
        return false;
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

int getIndexOfLastNotChar16(const std::vector<char16_t>& str, char16_t c)
{
    for (int i = static_cast<int>(str.size()) - 1; i >= 0; --i) {
        if (str[static_cast<size_t>(i)] != c)
            return i;
    }
    return -1;
}

} // namespace StringUtils
} // namespace kaze
