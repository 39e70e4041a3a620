/*
 * Tests the ETC1 decoder and the PKM header helpers. etc1DecodeImage is checked on single blocks
 * in individual, flipped and differential modes, with 3-byte RGB and 2-byte RGB565 output. It is
 * also checked on a 5 x 5 image whose edge blocks must be clipped, and its results are compared
 * with worked colours. The header cases cover the magic, the format field and how the encoded
 * sizes must relate to the real sizes.
 */
#include "platform/ETC1.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace kaze;

namespace {

using RGB = std::array<int, 3>;
using Bytes = std::vector<uint8_t>;

// Individual mode: colours (8,4,2) and (1,2,3) in 4 bits, tables 0 (±2, ±8) and 7 (±47, ±183).
// Indices: column 0 walks through all four modifiers top to bottom; (2,0) takes -b and (3,3)
// +b; every other pixel takes +a.
const Bytes kIndividual = {0x81, 0x42, 0x23, 0x1C, 0x01, 0x0C, 0x81, 0x0A};

RGB rgbAt(const Bytes& rgb, int width, int x, int y)
{
    // Output pixels are 3 bytes, rows packed tightly at width * 3 bytes.
    const size_t at = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

Bytes decode(const Bytes& blocks, int width, int height)
{
    // 0xCD fills any byte the decoder skips, so a missed pixel fails the comparison.
    Bytes out(static_cast<size_t>(width) * height * 3, 0xCD);
    // The decoder returns 0 on success. Here it writes 3 bytes per pixel with a row stride of
    // width * 3.
    EXPECT_EQ(etc1DecodeImage(blocks.data(), out.data(), width, height, 3, width * 3), 0);
    return out;
}

} // namespace

TEST(ETC1Decode, IndividualModeSubBlocksSideBySide)
{
    const Bytes out = decode(kIndividual, 4, 4);
    // Left half from (136, 68, 34) with table 0.
    EXPECT_EQ(rgbAt(out, 4, 0, 0), (RGB{138, 70, 36}));
    EXPECT_EQ(rgbAt(out, 4, 0, 1), (RGB{144, 76, 42}));
    EXPECT_EQ(rgbAt(out, 4, 0, 2), (RGB{134, 66, 32}));
    EXPECT_EQ(rgbAt(out, 4, 0, 3), (RGB{128, 60, 26}));
    EXPECT_EQ(rgbAt(out, 4, 1, 2), (RGB{138, 70, 36}));
    // Right half from (17, 34, 51) with table 7, clamped at both ends.
    EXPECT_EQ(rgbAt(out, 4, 2, 0), (RGB{0, 0, 0}));
    EXPECT_EQ(rgbAt(out, 4, 3, 3), (RGB{200, 217, 234}));
    EXPECT_EQ(rgbAt(out, 4, 2, 1), (RGB{64, 81, 98}));
}

TEST(ETC1Decode, FlipBitStacksTheSubBlocks)
{
    Bytes block = kIndividual;
    // Setting the lowest bit of byte 3 is the only change from kIndividual. It must turn the two
    // side-by-side halves into top and bottom halves.
    block[3] |= 1;
    const Bytes out = decode(block, 4, 4);
    EXPECT_EQ(rgbAt(out, 4, 2, 0), (RGB{128, 60, 26})); // top half, -b of table 0
    EXPECT_EQ(rgbAt(out, 4, 0, 2), (RGB{0, 0, 4}));     // bottom half, -a of table 7
    EXPECT_EQ(rgbAt(out, 4, 3, 3), (RGB{200, 217, 234}));
    EXPECT_EQ(rgbAt(out, 4, 3, 1), (RGB{138, 70, 36}));
}

TEST(ETC1Decode, DifferentialModeAndRGB565Output)
{
    // Base (16, 8, 20) in 5 bits with differences (+3, -4, -1); tables 1 and 2; all indices +a.
    const Bytes block = {0x83, 0x44, 0xA7, 0x2A, 0, 0, 0, 0};
    const Bytes out = decode(block, 4, 4);
    EXPECT_EQ(rgbAt(out, 4, 1, 3), (RGB{137, 71, 170}));
    EXPECT_EQ(rgbAt(out, 4, 2, 0), (RGB{165, 42, 165}));

    std::vector<uint8_t> packed(4 * 4 * 2);
    // With 2 bytes per pixel the output is RGB565. memcpy reads the first pixel as a native 16-bit
    // value.
    ASSERT_EQ(etc1DecodeImage(block.data(), packed.data(), 4, 4, 2, 8), 0);
    uint16_t first = 0;
    std::memcpy(&first, packed.data(), 2);
    EXPECT_EQ(first, 0x8A35); // (137 >> 3) << 11 | (71 >> 2) << 5 | 170 >> 3

    // A pixel size of 4 is not accepted, and the decoder returns -1.
    EXPECT_EQ(etc1DecodeImage(block.data(), packed.data(), 4, 4, 4, 16), -1);
}

TEST(ETC1Decode, PartialBlocksAreClippedToTheImage)
{
    // A 5 x 5 image is 2 x 2 blocks; each block a flat colour (all indices +a of table 0).
    const Bytes colours[] = {{0x11, 0x11, 0x11}, {0x55, 0x55, 0x55}, {0x99, 0x99, 0x99}, {0xDD, 0xDD, 0xDD}};
    Bytes blocks;
    for (const Bytes& c : colours)
        blocks.insert(blocks.end(), {c[0], c[1], c[2], 0, 0, 0, 0, 0});
    ASSERT_EQ(etc1DataSize(5, 5), static_cast<int64_t>(blocks.size()));
    // 5 * 5 * 3 = 75 bytes of image plus 9 sentinel bytes, which catch edge blocks writing their
    // whole 4x4 past the image.
    Bytes out(5 * 5 * 3 + 9, 0xEE);
    ASSERT_EQ(etc1DecodeImage(blocks.data(), out.data(), 5, 5, 3, 15), 0);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Block k holds 0x11 * (1 + 4k), and table 0's +a adds 2. For example, block 3 gives
            // 17 * 13 + 2 = 223.
            const int v = 17 * (1 + 4 * ((y / 4) * 2 + x / 4)) + 2;
            EXPECT_EQ(rgbAt(out, 5, x, y), (RGB{v, v, v})) << x << "," << y;
        }
    }
    for (size_t i = 75; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE) << i;

    // A height of 0 decodes nothing and still returns success.
    EXPECT_EQ(etc1DecodeImage(blocks.data(), out.data(), 5, 0, 3, 15), 0);
}

TEST(ETC1Pkm, HeaderValidity)
{
    struct Case
    {
        const char* name;
        Bytes header;
        bool valid;
    };
    // The 16-byte header is a 6-byte magic followed by a big-endian 16-bit format, encoded width,
    // encoded height, width and height.
    auto header = [](const char* magic, int format, int encodedWidth, int encodedHeight, int width, int height) {
        Bytes out(16, 0);
        std::memcpy(out.data(), magic, 6);
        out[6] = static_cast<uint8_t>(format >> 8);
        out[7] = static_cast<uint8_t>(format);
        const int fields[] = {encodedWidth, encodedHeight, width, height};
        for (int i = 0; i < 4; ++i) {
            out[8 + 2 * i] = static_cast<uint8_t>(fields[i] >> 8);
            out[9 + 2 * i] = static_cast<uint8_t>(fields[i]);
        }
        return out;
    };
    const Case cases[] = {
        {"padded sizes", header("PKM 10", 0, 8, 260, 5, 257), true},
        {"exact sizes", header("PKM 10", 0, 4, 4, 4, 4), true},
        {"other magic", header("PKM 20", 0, 4, 4, 4, 4), false},
        {"other format", header("PKM 10", 1, 4, 4, 4, 4), false},
        {"width padded by 4", header("PKM 10", 0, 8, 4, 4, 4), false},
        {"height smaller than real", header("PKM 10", 0, 4, 3, 4, 4), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(etc1PkmIsValid(c.header.data()), c.valid) << c.name;
    }
    const Bytes sized = header("PKM 10", 0, 8, 260, 5, 257);
    EXPECT_EQ(etc1PkmGetWidth(sized.data()), 5u);
    EXPECT_EQ(etc1PkmGetHeight(sized.data()), 257u);
}
