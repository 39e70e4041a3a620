#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kaze {
namespace StringUtils {

// UTF-8 to UTF-16 (strict). An empty text gives an empty out; on failure out is unchanged.
// The result ends at the first U+0000 of the text.
bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16);
// UTF-16 to UTF-8 (strict, byte-order mark honoured). On failure out is emptied.
bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8);
// Code points to UTF-8, for showing text kept as code points (labels, log lines).
std::string UTF32ToUTF8(const std::u32string& utf32);

// Erases the trailing run of Unicode spaces.
void trimUTF16Vector(std::vector<char16_t>& str);

// White space of the Basic Multilingual Plane, for line breaking.
bool isUnicodeSpace(char16_t ch);
// CJK ideographs, kana, hangul and their punctuation blocks, for line breaking.
bool isCJKUnicode(char16_t ch);

// Text from outside (a line of a file, a name read from one) made safe to show in a message:
// printable ASCII and well-formed UTF-8 of printable characters stay as they are; a backslash
// becomes "\\", tab, line feed and carriage return "\t", "\n" and "\r", any other control
// byte and every byte of malformed UTF-8 "\xNN", and the C1 controls, the line and paragraph
// separators and the marks that reorder text "\u{NNNN}".
std::string escapeForMessage(std::string_view text);

// Index of the last unit that differs from c, or -1 when there is none.
int getIndexOfLastNotChar16(const std::vector<char16_t>& str, char16_t c);

} // namespace StringUtils
} // namespace kaze
