/*
 * Checks Texture2D::convertDataToFormat from three sides: listed source and target pairs must
 * produce exact bytes in a new buffer, every other pair must hand back the input pointer in its
 * own format, and output length must follow the number of whole source pixels. The convert helper
 * runs one conversion, copies the result into a vector and frees the converter's buffer only when
 * it differs from the input. The expected bytes are built by sourcePixels and words, so the tables
 * depend on the machine's byte order.
 */
#include "renderer/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using kaze::PixelFormat;
using kaze::Texture2D;

namespace {

using Bytes = std::vector<unsigned char>;

// Two source pixels per origin format, chosen so that shifts, rounding of the intensity and
// the top alpha bit all show: 0x80 keeps the 1-bit alpha, 0x7F drops it.
Bytes sourcePixels(PixelFormat format)
{
    // Each case holds exactly two pixels of its format: I8 uses 1 byte per pixel, AI88 2, RGB888 3
    // and RGBA8888 4. The empty default is never reached by the listed conversions, because every
    // listed source is one of these four.
    switch (format) {
    case PixelFormat::I8:
        return {0xB7, 0x08};
    case PixelFormat::AI88:
        return {0xB7, 0x9C, 0x08, 0x7F};
    case PixelFormat::RGB888:
        return {0xF8, 0x84, 0x1C, 0x12, 0x34, 0x56};
    case PixelFormat::RGBA8888:
        return {0xF8, 0x84, 0x1C, 0x80, 0x12, 0x34, 0x56, 0x7F};
    default:
        return {};
    }
}

// 16-bit pixels as GL reads them: machine byte order.
Bytes words(std::initializer_list<uint16_t> values)
{
    Bytes bytes;
    for (uint16_t value : values) {
        unsigned char two[2];
        // Copying with memcpy instead of shifting keeps the host's byte order. On a little-endian
        // machine, 0xB5B6 becomes the bytes B6 B5, which is what the converter writes through a
        // 16-bit store.
        std::memcpy(two, &value, 2);
        bytes.insert(bytes.end(), two, two + 2);
    }
    return bytes;
}

struct Converted
{
    PixelFormat format;
    Bytes bytes;
    // True when the converter returned the input's own pointer instead of allocating.
    bool sameBuffer;
};

Converted convert(const Bytes& input, PixelFormat from, PixelFormat to)
{
    unsigned char* out = nullptr;
    ssize_t outLen = -1;
    const PixelFormat result = Texture2D::convertDataToFormat(input.data(), static_cast<ssize_t>(input.size()),
                                                              from, to, &out, &outLen);
    // The result is copied into a vector before any freeing, so the checks never read released
    // memory.
    Converted converted{result, Bytes(out, out + outLen), out == input.data()};
    // Only a separate output buffer belongs to the caller and is released with std::free. The
    // input stays owned by its vector.
    if (out != input.data())
        std::free(out);
    return converted;
}

} // namespace

TEST(PixelConversion, ListedConversionsMatchTheirBitLayouts)
{
    struct Case
    {
        PixelFormat from;
        PixelFormat to;
        Bytes expected;
    } cases[] = {
        {PixelFormat::I8, PixelFormat::RGBA8888, {0xB7, 0xB7, 0xB7, 0xFF, 0x08, 0x08, 0x08, 0xFF}},
        {PixelFormat::I8, PixelFormat::RGB888, {0xB7, 0xB7, 0xB7, 0x08, 0x08, 0x08}},
        {PixelFormat::I8, PixelFormat::RGB565, words({0xB5B6, 0x0841})},
        {PixelFormat::I8, PixelFormat::AI88, {0xB7, 0xFF, 0x08, 0xFF}},
        {PixelFormat::I8, PixelFormat::RGBA4444, words({0xBBBF, 0x000F})},
        {PixelFormat::I8, PixelFormat::RGB5A1, words({0xB5AD, 0x0843})},

        {PixelFormat::AI88, PixelFormat::RGBA8888, {0xB7, 0xB7, 0xB7, 0x9C, 0x08, 0x08, 0x08, 0x7F}},
        {PixelFormat::AI88, PixelFormat::RGB888, {0xB7, 0xB7, 0xB7, 0x08, 0x08, 0x08}},
        {PixelFormat::AI88, PixelFormat::RGB565, words({0xB5B6, 0x0841})},
        {PixelFormat::AI88, PixelFormat::A8, {0x9C, 0x7F}},
        {PixelFormat::AI88, PixelFormat::I8, {0xB7, 0x08}},
        {PixelFormat::AI88, PixelFormat::RGBA4444, words({0xBBB9, 0x0007})},
        {PixelFormat::AI88, PixelFormat::RGB5A1, words({0xB5AD, 0x0842})},

        {PixelFormat::RGB888, PixelFormat::RGBA8888, {0xF8, 0x84, 0x1C, 0xFF, 0x12, 0x34, 0x56, 0xFF}},
        {PixelFormat::RGB888, PixelFormat::RGB565, words({0xFC23, 0x11AA})},
        // (299 R + 587 G + 114 B + 500) / 1000: 155 and 46, one above the truncated values.
        {PixelFormat::RGB888, PixelFormat::I8, {0x9B, 0x2E}},
        {PixelFormat::RGB888, PixelFormat::AI88, {0x9B, 0xFF, 0x2E, 0xFF}},
        {PixelFormat::RGB888, PixelFormat::RGBA4444, words({0xF81F, 0x135F})},
        {PixelFormat::RGB888, PixelFormat::RGB5A1, words({0xFC07, 0x1195})},

        {PixelFormat::RGBA8888, PixelFormat::RGB888, {0xF8, 0x84, 0x1C, 0x12, 0x34, 0x56}},
        {PixelFormat::RGBA8888, PixelFormat::RGB565, words({0xFC23, 0x11AA})},
        {PixelFormat::RGBA8888, PixelFormat::A8, {0x80, 0x7F}},
        {PixelFormat::RGBA8888, PixelFormat::I8, {0x9B, 0x2E}},
        {PixelFormat::RGBA8888, PixelFormat::AI88, {0x9B, 0x80, 0x2E, 0x7F}},
        {PixelFormat::RGBA8888, PixelFormat::RGBA4444, words({0xF818, 0x1357})},
        {PixelFormat::RGBA8888, PixelFormat::RGB5A1, words({0xFC07, 0x1194})},
    };
    for (const Case& c : cases) {
        // The formats are printed as enum numbers, so a failing row can be found among the many
        // checked in one loop.
        SCOPED_TRACE(testing::Message() << "from " << static_cast<int>(c.from) << " to " << static_cast<int>(c.to));
        const Converted out = convert(sourcePixels(c.from), c.from, c.to);
        EXPECT_EQ(out.format, c.to);
        // Every listed pair must allocate. Writing in place would be impossible anyway whenever
        // the target pixel is wider than the source.
        EXPECT_FALSE(out.sameBuffer);
        EXPECT_EQ(out.bytes, c.expected);
    }
}

TEST(PixelConversion, OtherPairsHandBackTheInputInItsOwnFormat)
{
    struct Case
    {
        PixelFormat from;
        PixelFormat to;
    } cases[] = {
        {PixelFormat::RGBA8888, PixelFormat::RGBA8888},
        {PixelFormat::RGBA8888, PixelFormat::AUTO},
        {PixelFormat::RGBA8888, PixelFormat::BGRA8888},
        {PixelFormat::RGBA8888, PixelFormat::PVRTC4},
        {PixelFormat::RGB888, PixelFormat::A8},
        {PixelFormat::I8, PixelFormat::A8},
        {PixelFormat::AI88, PixelFormat::BGRA8888},
        {PixelFormat::RGB565, PixelFormat::RGBA8888},
        {PixelFormat::A8, PixelFormat::RGBA8888},
        {PixelFormat::BGRA8888, PixelFormat::RGBA8888},
        {PixelFormat::PVRTC4A, PixelFormat::RGBA8888},
    };
    // The values do not matter: each case must get back these same eight bytes through the same
    // pointer.
    const Bytes input = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << static_cast<int>(c.from) << " to " << static_cast<int>(c.to));
        const Converted out = convert(input, c.from, c.to);
        // Returning the source format, not the target, is how the caller learns that no conversion
        // took place.
        EXPECT_EQ(out.format, c.from);
        EXPECT_TRUE(out.sameBuffer);
        EXPECT_EQ(out.bytes, input);
    }
}

TEST(PixelConversion, OutputHoldsEveryWholeSourcePixel)
{
    // Seven RGB bytes are two pixels and a stray byte: eight RGBA bytes, four 16-bit bytes.
    const Bytes seven = {10, 20, 30, 40, 50, 60, 70};
    EXPECT_EQ(convert(seven, PixelFormat::RGB888, PixelFormat::RGBA8888).bytes,
              (Bytes{10, 20, 30, 0xFF, 40, 50, 60, 0xFF}));
    // Two whole RGB pixels become two 16-bit pixels, 4 bytes. The stray seventh byte is dropped,
    // not half-converted.
    EXPECT_EQ(convert(seven, PixelFormat::RGB888, PixelFormat::RGB565).bytes.size(), 4u);

    // A 64 x 64 picture keeps its pixel count in every target.
    const Bytes rgba(64 * 64 * 4, 0x5A);
    struct Size
    {
        PixelFormat to;
        size_t bytes;
    } sizes[] = {{PixelFormat::RGB888, 64 * 64 * 3}, {PixelFormat::RGBA4444, 64 * 64 * 2},
                 {PixelFormat::AI88, 64 * 64 * 2},   {PixelFormat::A8, 64 * 64},
                 {PixelFormat::I8, 64 * 64},         {PixelFormat::RGB5A1, 64 * 64 * 2}};
    // 64 x 64 is 4096 pixels. RGB888 needs 12288 bytes, and RGBA4444, AI88 and RGB5A1 need 8192
    // each.
    for (const Size& s : sizes)
        EXPECT_EQ(convert(rgba, PixelFormat::RGBA8888, s.to).bytes.size(), s.bytes);
}
