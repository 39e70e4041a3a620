#pragma once

#include <string>

namespace kaze {

// Conversions between UTF-8, UTF-16 and UTF-32 with the usual result codes, strict and
// lenient modes. Each converter advances both cursors past what it converted and never reads
// at or beyond the source end nor writes at or beyond the target end.

typedef unsigned char UTF8;
typedef char16_t UTF16;
typedef char32_t UTF32;

enum ConversionResult
{
    conversionOK = 0,    // everything converted
    sourceExhausted = 1, // the input ends inside a sequence
    targetExhausted = 2, // the output room ends
    sourceIllegal = 3    // an illegal sequence or value
};

enum ConversionFlags
{
    strictConversion = 0,
    lenientConversion = 1
};

constexpr UTF32 UNI_REPLACEMENT_CHAR = 0xFFFD;
constexpr UTF16 UNI_UTF16_BYTE_ORDER_MARK_NATIVE = 0xFEFF;
constexpr UTF16 UNI_UTF16_BYTE_ORDER_MARK_SWAPPED = 0xFFFE;
constexpr int UNI_MAX_UTF8_BYTES_PER_CODE_POINT = 4;

ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart,
                                    UTF8* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart,
                                    UTF32* targetEnd, ConversionFlags flags);

// One UTF-8 sequence of the given length (1 to 4): no overlong form, no surrogate, nothing
// above U+10FFFF.
bool isLegalUTF8(const UTF8* source, int length);
// Walks the text sequence by sequence; on false the cursor is left at the offending sequence.
bool isLegalUTF8String(const UTF8** source, const UTF8* sourceEnd);

// Converts UTF-8 text to characters of 1, 2 or 4 bytes (strict). result must have room for
// as many characters as the source has bytes; on success it is advanced past the output, on
// failure errorPtr points at the offending input and false is returned. Other widths
// convert nothing and answer true.
bool convertUTF8ToWide(int wideCharWidth, const std::string& source, char*& result, const UTF8*& errorPtr);

// Converts UTF-16 text to UTF-8 (strict). A leading byte-order mark is honoured and dropped:
// a swapped mark swaps every unit first. On failure out is emptied and false is returned;
// an empty source leaves out untouched.
bool convertUTF16ToUTF8String(const std::u16string& source, std::string& out);

} // namespace kaze
