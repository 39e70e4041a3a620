/*
 * Converts text among UTF-8, UTF-16 and UTF-32 and checks UTF-8 for legality. UTF-16 input is
 * decoded one code point at a time, joining surrogate pairs, and each point is written as UTF-8 of
 * its length. The UTF-8 converters share one walk in which readUTF8Sequence sizes a sequence from
 * its lead byte, checks it with isLegalUTF8 and folds it into a value that a per-format writer
 * stores. Every converter leaves its cursors just past the last code point it wrote. The two
 * string helpers wrap these converters around buffers sized up front.
 */
#include "base/ConvertUTF.h"

#include <cstring>

namespace kaze {

namespace {

constexpr UTF32 UNI_MAX_BMP = 0xFFFF;
constexpr UTF32 UNI_MAX_UTF16 = 0x10FFFF;
constexpr UTF32 UNI_MAX_LEGAL_UTF32 = 0x10FFFF;
constexpr UTF32 UNI_SUR_HIGH_START = 0xD800;
constexpr UTF32 UNI_SUR_HIGH_END = 0xDBFF;
constexpr UTF32 UNI_SUR_LOW_START = 0xDC00;
constexpr UTF32 UNI_SUR_LOW_END = 0xDFFF;
constexpr int halfShift = 10;
constexpr UTF32 halfBase = 0x10000;
constexpr UTF32 halfMask = 0x3FF;

// Number of continuation bytes announced by a lead byte. 4 and 5 belong to sequences that are
// never legal, but they still tell how far a sequence reaches.
int trailingBytesForUTF8(UTF8 lead)
{
    // Lead bytes below 0xC0 count as single bytes, so a stray continuation byte reads as length 1
    // and is then rejected by the legality check.
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// Subtracted after accumulating a sequence, by its trailing count: removes the marker bits of
// the lead and continuation bytes.
constexpr UTF32 offsetsFromUTF8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                      0x03C82080UL, 0xFA082080UL, 0x82082080UL};

// First-byte marks by sequence length.
constexpr UTF8 firstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

bool isSurrogate(UTF32 ch)
{
    return ch >= UNI_SUR_HIGH_START && ch <= UNI_SUR_LOW_END;
}

} // namespace

ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart,
                                    UTF8* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF16* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd) {
        const UTF16* oldSource = source;
        UTF32 ch = *source++;
        // A high surrogate needs the next unit; only a following low surrogate joins it, and in
        // lenient mode an unpaired high surrogate is encoded on its own as a three-byte value.
        if (ch >= UNI_SUR_HIGH_START && ch <= UNI_SUR_HIGH_END) {
            if (source < sourceEnd) {
                const UTF32 ch2 = *source;
                if (ch2 >= UNI_SUR_LOW_START && ch2 <= UNI_SUR_LOW_END) {
                    // For example 0xD83D 0xDE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
                    ch = ((ch - UNI_SUR_HIGH_START) << halfShift) + (ch2 - UNI_SUR_LOW_START) + halfBase;
                    ++source;
                } else if (flags == strictConversion) {
                    --source;
                    result = sourceIllegal;
                    break;
                }
            } else {
                // A high surrogate as the last unit reports sourceExhausted in either mode, with
                // the cursor left on it so more input can complete the pair.
                --source;
                result = sourceExhausted;
                break;
            }
        } else if (flags == strictConversion && ch >= UNI_SUR_LOW_START && ch <= UNI_SUR_LOW_END) {
            --source;
            result = sourceIllegal;
            break;
        }

        int bytesToWrite;
        if (ch < 0x80) {
            bytesToWrite = 1;
        } else if (ch < 0x800) {
            bytesToWrite = 2;
        } else if (ch < 0x10000) {
            bytesToWrite = 3;
        } else if (ch < 0x110000) {
            bytesToWrite = 4;
        } else {
            bytesToWrite = 3;
            ch = UNI_REPLACEMENT_CHAR;
        }

        // The whole code point must fit; otherwise the cursor goes back to its first unit, so a
        // pair is never split across calls.
        if (targetEnd - target < bytesToWrite) {
            source = oldSource;
            result = targetExhausted;
            break;
        }
        // Bytes are filled from the last backwards, six bits each with the 10 marker, then the
        // lead takes the remaining bits and its length mark: U+00E9 becomes C3 A9.
        target += bytesToWrite;
        UTF8* out = target;
        for (int i = bytesToWrite; i > 1; --i) {
            *--out = static_cast<UTF8>((ch & 0x3F) | 0x80);
            ch >>= 6;
        }
        *--out = static_cast<UTF8>(ch | firstByteMark[bytesToWrite]);
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// The length is taken as given, so callers derive it from the lead byte; only the second byte's
// allowed range depends on the lead.
bool isLegalUTF8(const UTF8* source, int length)
{
    if (length < 1 || length > 4)
        return false;
    const UTF8 lead = source[0];
    // Continuation bytes after the second.
    for (int i = length - 1; i >= 2; --i) {
        if (source[i] < 0x80 || source[i] > 0xBF)
            return false;
    }
    if (length >= 2) {
        const UTF8 second = source[1];
        if (second < 0x80 || second > 0xBF)
            return false;
        switch (lead) {
        case 0xE0: // overlong three-byte form
            if (second < 0xA0)
                return false;
            break;
        case 0xED: // encoded surrogate
            if (second > 0x9F)
                return false;
            break;
        case 0xF0: // overlong four-byte form
            if (second < 0x90)
                return false;
            break;
        case 0xF4: // above U+10FFFF
            if (second > 0x8F)
                return false;
            break;
        default:
            break;
        }
    }
    // A continuation byte or an overlong two-byte lead cannot start a sequence.
    if (lead >= 0x80 && lead < 0xC2)
        return false;
    // Leads above 0xF4 would start values beyond U+10FFFF or sequences longer than four bytes.
    return lead <= 0xF4;
}

bool isLegalUTF8String(const UTF8** source, const UTF8* sourceEnd)
{
    while (*source != sourceEnd) {
        const int length = trailingBytesForUTF8(**source) + 1;
        // A sequence running past the end counts as illegal here, not merely incomplete, and
        // leaves the cursor on its lead.
        if (length > sourceEnd - *source || !isLegalUTF8(*source, length))
            return false;
        *source += length;
    }
    return true;
}

namespace {

// Reads the sequence at source into its value and length; sourceExhausted when the sequence
// reaches past the end, sourceIllegal when it is not legal.
ConversionResult readUTF8Sequence(const UTF8* source, const UTF8* sourceEnd, UTF32& ch, int& length)
{
    const int trailing = trailingBytesForUTF8(*source);
    // A lead 0xE2 announces two trailing bytes, so with only itself and one more byte before the
    // end this reports sourceExhausted.
    if (trailing >= sourceEnd - source)
        return sourceExhausted;
    length = trailing + 1;
    if (!isLegalUTF8(source, length))
        return sourceIllegal;
    ch = 0;
    // Each byte is shifted in whole and the marker bits removed afterwards: C3 A9 gives (0xC3 <<
    // 6) + 0xA9 = 0x3169, minus 0x3080 = 0xE9.
    for (int i = 0; i < length; ++i)
        ch = (ch << 6) + source[i];
    ch -= offsetsFromUTF8[trailing];
    return conversionOK;
}

// The walk shared by the UTF-8 converters: each sequence is read and its value handed to put,
// which writes it or answers why it cannot. The source cursor passes only the sequences that
// were written, so on any stop it rests at the start of the sequence at fault.
template <typename Unit, typename Put>
ConversionResult convertFromUTF8(const UTF8** sourceStart, const UTF8* sourceEnd, Unit** targetStart,
                                 Unit* targetEnd, Put put)
{
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    Unit* target = *targetStart;
    while (source < sourceEnd) {
        UTF32 ch = 0;
        int length = 0;
        result = readUTF8Sequence(source, sourceEnd, ch, length);
        if (result != conversionOK)
            break;
        // Checked before put, so every writer can store at least one unit; only the UTF-16 writer
        // needs a second check, for pairs.
        if (target >= targetEnd) {
            result = targetExhausted;
            break;
        }
        result = put(ch, target, targetEnd);
        if (result != conversionOK)
            break;
        source += length;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

} // namespace

// Legal UTF-8 never encodes a surrogate or a value above U+10FFFF, so the lenient
// replacements below only matter to the mode's contract.
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags)
{
    return convertFromUTF8(sourceStart, sourceEnd, targetStart, targetEnd,
                           [flags](UTF32 ch, UTF16*& target, UTF16* end) {
                               if (ch > UNI_MAX_UTF16 || isSurrogate(ch)) {
                                   if (flags == strictConversion)
                                       return sourceIllegal;
                                   *target++ = static_cast<UTF16>(UNI_REPLACEMENT_CHAR);
                               } else if (ch <= UNI_MAX_BMP) {
                                   *target++ = static_cast<UTF16>(ch);
                               } else {
                                   // A value above U+FFFF needs a pair; with one unit of room left
                                   // this reports targetExhausted and writes nothing.
                                   if (end - target < 2)
                                       return targetExhausted;
                                   // For U+1F600, v = 0xF600: the high unit is 0x3D + 0xD800 =
                                   // 0xD83D and the low unit 0x200 + 0xDC00 = 0xDE00.
                                   const UTF32 v = ch - halfBase;
                                   *target++ = static_cast<UTF16>((v >> halfShift) + UNI_SUR_HIGH_START);
                                   *target++ = static_cast<UTF16>((v & halfMask) + UNI_SUR_LOW_START);
                               }
                               return conversionOK;
                           });
}

ConversionResult ConvertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd, UTF32** targetStart,
                                    UTF32* targetEnd, ConversionFlags flags)
{
    return convertFromUTF8(sourceStart, sourceEnd, targetStart, targetEnd,
                           [flags](UTF32 ch, UTF32*& target, UTF32*) {
                               // The end pointer goes unused: the walk has already checked that
                               // one unit fits, and UTF-32 never needs more.
                               if (ch > UNI_MAX_LEGAL_UTF32 || isSurrogate(ch)) {
                                   if (flags == strictConversion)
                                       return sourceIllegal;
                                   *target++ = UNI_REPLACEMENT_CHAR;
                               } else {
                                   *target++ = ch;
                               }
                               return conversionOK;
                           });
}

bool convertUTF8ToWide(int wideCharWidth, const std::string& source, char*& result, const UTF8*& errorPtr)
{
    const auto* begin = reinterpret_cast<const UTF8*>(source.data());
    const UTF8* end = begin + source.size();
    const UTF8* cursor = begin;
    ConversionResult status = conversionOK;
    // Width 1 output is UTF-8 itself, so the text is validated and then copied byte for byte; on
    // failure nothing is copied.
    if (wideCharWidth == 1) {
        if (!isLegalUTF8String(&cursor, end)) {
            status = sourceIllegal;
        } else {
            std::memcpy(result, source.data(), source.size());
            result += source.size();
        }
    } else if (wideCharWidth == 2) {
        // Never more UTF-16 units than UTF-8 bytes.
        auto* target = reinterpret_cast<UTF16*>(result);
        // The target limit is one unit per source byte, which the caller's buffer must provide; on
        // failure result stays put though units before the fault may already be written.
        status = ConvertUTF8toUTF16(&cursor, end, &target, target + source.size(), strictConversion);
        if (status == conversionOK)
            result = reinterpret_cast<char*>(target);
    } else if (wideCharWidth == 4) {
        auto* target = reinterpret_cast<UTF32*>(result);
        status = ConvertUTF8toUTF32(&cursor, end, &target, target + source.size(), strictConversion);
        if (status == conversionOK)
            result = reinterpret_cast<char*>(target);
    }
    // Only a failure sets errorPtr; widths other than 1, 2 or 4 leave status conversionOK and
    // touch neither pointer.
    if (status != conversionOK)
        errorPtr = cursor;
    return status == conversionOK;
}

bool convertUTF16ToUTF8String(const std::u16string& source, std::string& out)
{
    if (source.empty())
        return true;

    const UTF16* begin = source.data();
    const UTF16* end = begin + source.size();
    std::u16string swapped;
    // A swapped mark means the units arrived byte-reversed, so the whole text is swapped into a
    // copy, after which its first unit reads as the native mark.
    if (source[0] == UNI_UTF16_BYTE_ORDER_MARK_SWAPPED) {
        swapped.resize(source.size());
        for (size_t i = 0; i < source.size(); ++i)
            swapped[i] = static_cast<UTF16>(((source[i] & 0xFF) << 8) | (source[i] >> 8));
        begin = swapped.data();
        end = begin + swapped.size();
    }
    // The native mark is skipped rather than converted; a source holding only the mark yields an
    // empty string.
    if (*begin == UNI_UTF16_BYTE_ORDER_MARK_NATIVE)
        ++begin;

    // Each unit gives at most three bytes and each pair four, so four bytes per unit is ample: a
    // mark followed by two ASCII letters gets 3 * 4 + 1 = 13 bytes, shrunk to 2 afterwards.
    out.resize(source.size() * UNI_MAX_UTF8_BYTES_PER_CODE_POINT + 1);
    auto* target = reinterpret_cast<UTF8*>(&out[0]);
    auto* targetEnd = target + out.size();
    // Strict mode makes any unpaired surrogate a failure, including a high surrogate at the very
    // end.
    if (ConvertUTF16toUTF8(&begin, end, &target, targetEnd, strictConversion) != conversionOK) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(target - reinterpret_cast<UTF8*>(&out[0])));
    return true;
}

} // namespace kaze
