/*
 * Tests the S3TC and ATITC block decoders by building compressed 4x4 blocks bit by bit, decoding
 * them, and comparing each pixel with a hand-worked palette or alpha table. The helpers pack
 * colour endpoints, 2-bit colour indices, 4-bit explicit alpha and 3-bit interpolated alpha codes
 * into little-endian bytes. They also join an alpha block in front of a colour block, which is the
 * layout the DXT3, DXT5 and alpha ATITC flags read. decodeBlock runs either decoder on one block
 * and returns its 16 RGBA pixels in row order. One test also checks that blocks on the image edge
 * write only the pixels that lie inside the image.
 */
#include "platform/BlockDecoders.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace kaze;

namespace {

using Pixel = std::array<int, 4>;
using Bytes = std::vector<uint8_t>;

// Writes the low byte first, so the value's bytes appear in little-endian order whatever the
// host's byte order is.
void appendLE16(Bytes& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Splits the value into two 16-bit halves and writes the low half first, which gives four bytes in
// little-endian order.
void appendLE32(Bytes& out, uint32_t value)
{
    appendLE16(out, value & 0xFFFF);
    appendLE16(out, value >> 16);
}

// A colour block whose 16 pixels use the 2-bit indices given in pixel order.
Bytes colourBlock(uint16_t c0, uint16_t c1, const std::array<int, 16>& indices)
{
    // Pixel i's index goes into bits 2i and 2i+1, so pixel 0 sits in the lowest two bits of the
    // 32-bit index word that follows the two endpoints.
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= static_cast<uint32_t>(indices[i]) << (2 * i);
    Bytes out;
    appendLE16(out, c0);
    appendLE16(out, c1);
    appendLE32(out, bits);
    return out;
}

// Pixel i takes palette entry i % 4.
constexpr std::array<int, 16> kEachIndex = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};

// Packs a 4-bit alpha for each pixel, pixel i in bits 4i to 4i+3, and writes the 64 bits as two
// little-endian words, low word first.
Bytes explicitAlphaBlock(const std::array<int, 16>& values)
{
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= static_cast<uint64_t>(values[i]) << (4 * i);
    Bytes out;
    appendLE32(out, static_cast<uint32_t>(bits));
    appendLE32(out, static_cast<uint32_t>(bits >> 32));
    return out;
}

// Lays out an 8-byte block: a0 in byte 0, a1 in byte 1, then 16 codes of 3 bits each starting at
// bit 16. That uses 16 + 48 = 64 bits in all.
Bytes interpolatedAlphaBlock(int a0, int a1, const std::array<int, 16>& codes)
{
    uint64_t bits = static_cast<uint64_t>(a0) | (static_cast<uint64_t>(a1) << 8);
    for (int i = 0; i < 16; ++i)
        bits |= static_cast<uint64_t>(codes[i]) << (16 + 3 * i);
    Bytes out;
    appendLE32(out, static_cast<uint32_t>(bits));
    appendLE32(out, static_cast<uint32_t>(bits >> 32));
    return out;
}

// Takes the first block by value so it can append the second to it and return the result, e.g. an
// alpha block followed by a colour block.
Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Pixel pixelAt(const Bytes& rgba, int width, int x, int y)
{
    // Assumes 4 bytes per pixel with rows packed tightly, so pixel (x, y) starts at byte (y *
    // width + x) * 4.
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

// Decodes one 4x4 block with either decoder and answers its 16 pixels.
template <typename Flag>
std::vector<Pixel> decodeBlock(void (*decoder)(const uint8_t*, uint8_t*, int, int, Flag), const Bytes& block, Flag flag)
{
    // The 0xCD fill marks bytes the decoder never writes, so a skipped pixel shows up as 205s
    // instead of passing by chance.
    Bytes out(64, 0xCD);
    decoder(block.data(), out.data(), 4, 4, flag);
    std::vector<Pixel> pixels;
    for (int i = 0; i < 16; ++i)
        pixels.push_back(pixelAt(out, 4, i % 4, i / 4));
    return pixels;
}

std::vector<Pixel> decodeS3TC(const Bytes& block, S3TCDecodeFlag flag)
{
    return decodeBlock(s3tcDecode, block, flag);
}

std::vector<Pixel> decodeATITC(const Bytes& block, ATITCDecodeFlag flag)
{
    return decodeBlock(atitcDecode, block, flag);
}

} // namespace

// Every case uses kEachIndex, so each pixel shows palette entry i % 4 and a single block checks
// all four palette entries at once.
TEST(S3TCDecode, ColourBlockPalettes)
{
    struct Case
    {
        const char* name;
        uint16_t c0;
        uint16_t c1;
        std::array<Pixel, 4> palette;
    };
    const Case cases[] = {
        // Four colours: the two thirds between red (248: no low-bit copy) and blue.
        {"four colours", 0xF800, 0x001F, {{{248, 0, 0, 255}, {0, 0, 248, 255}, {162, 0, 81, 255}, {81, 0, 162, 255}}}},
        // Green's six bits do replicate into the low bits: 63 becomes 255.
        {"green expands", 0x07E0, 0x0000, {{{0, 255, 0, 255}, {0, 0, 0, 255}, {0, 167, 0, 255}, {0, 83, 0, 255}}}},
        // c0 <= c1: the midpoint and transparent black.
        {"three colours", 0x001F, 0xF800, {{{0, 0, 248, 255}, {248, 0, 0, 255}, {124, 0, 124, 255}, {0, 0, 0, 0}}}},
        {"equal ends", 0x07E0, 0x07E0, {{{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 0}}}},
    };
    for (const Case& c : cases) {
        const auto pixels = decodeS3TC(colourBlock(c.c0, c.c1, kEachIndex), S3TCDecodeFlag::DXT1);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(pixels[i], c.palette[i % 4]) << c.name << " pixel " << i;
    }
}

// Nibble i is i, so the expected alpha is i * 17, which maps 0..15 onto 0..255 (15 * 17 = 255).
TEST(S3TCDecode, ExplicitAlphaKeepsFourColoursAndScalesNibbles)
{
    std::array<int, 16> nibbles{};
    for (int i = 0; i < 16; ++i)
        nibbles[i] = i;
    // Equal ends would mean three colours for DXT1; with an alpha block index 3 is a colour.
    const auto pixels =
        decodeS3TC(concat(explicitAlphaBlock(nibbles), colourBlock(0x07E0, 0x07E0, kEachIndex)), S3TCDecodeFlag::DXT3);
    for (int i = 0; i < 16; ++i) {
        // Palette entries 2 and 3 are expected to decode to a green of 251, not the 255 of the two
        // endpoints.
        const int green = i % 4 == 3 || i % 4 == 2 ? 251 : 255;
        EXPECT_EQ(pixels[i], (Pixel{0, green, 0, i * 17})) << i;
    }
}

TEST(S3TCDecode, InterpolatedAlphaTables)
{
    struct Case
    {
        const char* name;
        int a0;
        int a1;
        std::array<int, 8> table;
    };
    const Case cases[] = {
        {"seven steps", 255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
        {"five steps with the extremes", 0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
        // Equal ends take the seven-step table: codes 6 and 7 stay at the end value.
        {"equal ends", 100, 100, {100, 100, 100, 100, 100, 100, 100, 100}},
    };
    std::array<int, 16> codes{};
    for (int i = 0; i < 16; ++i)
        codes[i] = i % 8;
    for (const Case& c : cases) {
        // The colour block has every index at 0 and c0 = 0xF800, so every pixel's colour is (248,
        // 0, 0) and only its alpha differs between codes.
        const auto pixels = decodeS3TC(concat(interpolatedAlphaBlock(c.a0, c.a1, codes), colourBlock(0xF800, 0, {})),
                                       S3TCDecodeFlag::DXT5);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(pixels[i], (Pixel{248, 0, 0, c.table[i % 8]})) << c.name << " pixel " << i;
    }
}

// With 8 bytes per DXT1 block, four blocks make 32 bytes. blockCompressedSize(width, 6, 8) must
// agree for widths 6, 8 and 5, since each of them is two blocks wide.
TEST(S3TCDecode, EdgeBlocksWriteOnlyTheirPixelsInsideTheImage)
{
    // A 6 x 6 image is 2 x 2 blocks, each a solid colour; 8 x 6 is 2 x 2 blocks too.
    const uint16_t colours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const Pixel expected[] = {{248, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 248, 255}, {248, 255, 248, 255}};
    for (int width : {6, 8, 5}) {
        Bytes data;
        for (uint16_t colour : colours)
            data = concat(data, colourBlock(colour, 0, {}));
        ASSERT_EQ(blockCompressedSize(width, 6, 8), static_cast<int64_t>(data.size()));
        // The 16 bytes past the end of the image keep 0xCD. They catch an edge block that would
        // write its full 4x4 even where the image is narrower.
        Bytes out(static_cast<size_t>(width) * 6 * 4 + 16, 0xCD);
        s3tcDecode(data.data(), out.data(), width, 6, S3TCDecodeFlag::DXT1);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(pixelAt(out, width, x, y), expected[(y / 4) * 2 + x / 4]) << width << ": " << x << "," << y;
        }
        for (size_t i = static_cast<size_t>(width) * 6 * 4; i < out.size(); ++i)
            EXPECT_EQ(out[i], 0xCD) << "written past the image at " << i;
    }

    // A 1 x 1 level is one block of which one pixel is kept.
    Bytes one(4, 0xCD);
    s3tcDecode(colourBlock(0x07E0, 0, {}).data(), one.data(), 1, 1, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(pixelAt(one, 1, 0, 0), (Pixel{0, 255, 0, 255}));
}

// These are the same four-entries-per-block checks, run on the ATITC colour layout. Each palette
// lists what indices 0 to 3 decode to with ATC_RGB.
TEST(ATITCDecode, ColourModes)
{
    struct Case
    {
        const char* name;
        uint16_t c0;
        uint16_t c1;
        std::array<Pixel, 4> palette;
    };
    const Case cases[] = {
        {"interpolated", 0x7C00, 0x001F, {{{0, 0, 248, 255}, {81, 0, 162, 255}, {162, 0, 81, 255}, {248, 0, 0, 255}}}},
        // Each endpoint's green takes its own bit fields: 251 from c0, 255 from c1.
        {"greens", 0x03E0, 0x07E0, {{{0, 251, 0, 255}, {0, 248, 0, 255}, {0, 249, 0, 255}, {0, 255, 0, 255}}}},
        // Mode bit: black, first minus a quarter of second, first, second.
        {"darker", 0xD150, 0x4184, {{{0, 0, 0, 0}, {120, 73, 144, 255}, {128, 85, 160, 255}, {32, 48, 64, 255}}}},
        // A borrow out of byte 0 lowers byte 2.
        {"borrow", 0xD000, 0x001F, {{{0, 0, 0, 0}, {194, 0, 159, 255}, {0, 0, 160, 255}, {248, 0, 0, 255}}}},
    };
    for (const Case& c : cases) {
        const auto pixels = decodeATITC(colourBlock(c.c0, c.c1, kEachIndex), ATITCDecodeFlag::ATC_RGB);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(pixels[i], c.palette[i % 4]) << c.name << " pixel " << i;
    }
}

// The explicit half reverses the nibbles (pixel i gets 15 - i, alpha (15 - i) * 17). The
// interpolated half reverses the codes in each run of 8, so a code that decodes to the wrong table
// slot would fail at a known pixel.
TEST(ATITCDecode, AlphaBlocks)
{
    std::array<int, 16> values{};
    for (int i = 0; i < 16; ++i)
        values[i] = 15 - i;
    const auto explicitPixels =
        decodeATITC(concat(explicitAlphaBlock(values), colourBlock(0x7C00, 0x001F, {})), ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(explicitPixels[i], (Pixel{0, 0, 248, (15 - i) * 17})) << i;

    std::array<int, 16> codes{};
    for (int i = 0; i < 16; ++i)
        codes[i] = 7 - i % 8;
    const std::array<int, 8> table = {0, 255, 51, 102, 153, 204, 0, 255};
    // With ATC_RGB, this colour pair decodes index 0 to transparent black. Under
    // ATC_INTERPOLATED_ALPHA the pixel's alpha is expected from the alpha block, not from the
    // colour.
    const auto interpolated = decodeATITC(concat(interpolatedAlphaBlock(0, 255, codes), colourBlock(0xD000, 0x001F, {})),
                                          ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(interpolated[i], (Pixel{0, 0, 0, table[7 - i % 8]})) << i;
}
