/*
 * Decodes ETC1-compressed images and checks PKM file headers. etc1DecodeImage walks the 8-byte
 * blocks in row order. decodeBlock turns each block into a 4x4 RGB tile, and only the part of the
 * tile inside the image is copied out, as 24-bit RGB or as a 16-bit RGB565 word. The PKM helpers
 * read big-endian 16-bit fields at fixed header offsets.
 */
#include "platform/ETC1.h"

#include <algorithm>
#include <cstring>

namespace kaze {

namespace {

// Intensity modifiers by table codeword; a pixel's 2-bit index (msb, lsb) picks one entry.
constexpr int kModifiers[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},   {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

// Big-endian: the bytes 0x01 0x40 give 320.
uint32_t readBE16(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 8) | p[1];
}

uint8_t clampByte(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// Repeats the nibble so 4 bits span 0 to 255: 0xA becomes 0xAA.
int expand4(uint32_t value)
{
    return static_cast<int>((value << 4) | value);
}

// Copies the top bits into the low bits so 5 bits span 0 to 255: 0x1F becomes 0xFF, and 0x10
// becomes 0x84.
int expand5(uint32_t value)
{
    return static_cast<int>((value << 3) | (value >> 2));
}

// A 3-bit two's-complement difference added to a 5-bit base, kept to 5 bits.
uint32_t addDelta(uint32_t base, uint32_t delta)
{
    // Bit 2 is the sign. Delta 6 means -2, so base 3 becomes 1.
    const int signedDelta = (delta & 4) != 0 ? static_cast<int>(delta) - 8 : static_cast<int>(delta);
    return static_cast<uint32_t>(static_cast<int>(base) + signedDelta) & 0x1F;
}

// Decodes one 8-byte block into 4x4 RGB pixels (row-major, 3 bytes each).
void decodeBlock(const uint8_t* in, uint8_t out[48])
{
    // The first four bytes form a big-endian word holding the colours, table codewords and the two
    // flag bits. The last four hold the pixel indices.
    const uint32_t high = (static_cast<uint32_t>(in[0]) << 24) | (static_cast<uint32_t>(in[1]) << 16) |
                          (static_cast<uint32_t>(in[2]) << 8) | in[3];
    const uint32_t low = (static_cast<uint32_t>(in[4]) << 24) | (static_cast<uint32_t>(in[5]) << 16) |
                         (static_cast<uint32_t>(in[6]) << 8) | in[7];
    int base[2][3];
    // Differential mode stores a 5-bit colour plus a 3-bit delta per channel. Flip splits the
    // block into top and bottom halves instead of left and right.
    const bool differential = (high & 2) != 0;
    const bool flip = (high & 1) != 0;
    for (int c = 0; c < 3; ++c) {
        const int shift = 24 - 8 * c; // red at the top byte, then green, then blue
        if (differential) {
            // The channel's byte holds the base in its top 5 bits and the delta in its low 3 bits.
            // The second subblock's colour is base plus delta.
            const uint32_t value = (high >> (shift + 3)) & 0x1F;
            base[0][c] = expand5(value);
            base[1][c] = expand5(addDelta(value, (high >> shift) & 7));
        } else {
            // Individual mode: the high nibble is the first subblock's channel and the low nibble
            // is the second's.
            base[0][c] = expand4((high >> (shift + 4)) & 0xF);
            base[1][c] = expand4((high >> shift) & 0xF);
        }
    }
    // Bits 7 to 5 choose the first subblock's modifier row, and bits 4 to 2 the second's.
    const int tables[2] = {static_cast<int>((high >> 5) & 7), static_cast<int>((high >> 2) & 7)};
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int bit = x * 4 + y; // indices run down the columns
            // The index's high bit comes from the upper 16 bits of the low word, and its low bit
            // from the lower 16. For pixel x=1, y=2, bit is 6, so bits 22 and 6 are read.
            const int index = static_cast<int>((((low >> (16 + bit)) & 1) << 1) | ((low >> bit) & 1));
            const int modifier = kModifiers[tables[sub]][index];
            uint8_t* pixel = out + (y * 4 + x) * 3;
            for (int c = 0; c < 3; ++c)
                pixel[c] = clampByte(base[sub][c] + modifier);
        }
    }
}

} // namespace

int64_t etc1DataSize(uint32_t width, uint32_t height)
{
    // A 5x3 image needs 2x1 blocks, which is 16 bytes.
    return static_cast<int64_t>((width + 3) / 4) * ((height + 3) / 4) * 8;
}

int32_t etc1DecodeImage(const uint8_t* in, uint8_t* out, uint32_t width, uint32_t height, uint32_t pixelSize,
                        uint32_t stride)
{
    // Rejected before any output is written.
    if (pixelSize != 2 && pixelSize != 3)
        return -1;
    uint8_t block[48];
    for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
        // Edge blocks are clipped. For width 5, the second block column copies min(4, 5-4) = 1
        // column.
        const uint32_t rows = std::min<uint32_t>(4, height - by * 4);
        for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx, in += 8) {
            const uint32_t columns = std::min<uint32_t>(4, width - bx * 4);
            decodeBlock(in, block);
            for (uint32_t y = 0; y < rows; ++y) {
                uint8_t* target = out + static_cast<size_t>(by * 4 + y) * stride + static_cast<size_t>(bx * 4) * pixelSize;
                for (uint32_t x = 0; x < columns; ++x, target += pixelSize) {
                    const uint8_t* rgb = block + (y * 4 + x) * 3;
                    if (pixelSize == 3) {
                        std::memcpy(target, rgb, 3);
                    } else {
                        // Keeps the top 5, 6 and 5 bits of R, G and B, so white becomes 0xFFFF.
                        // memcpy writes it in machine byte order at any alignment.
                        const uint16_t word = static_cast<uint16_t>(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
                        std::memcpy(target, &word, 2);
                    }
                }
            }
        }
    }
    return 0;
}

bool etc1PkmIsValid(const uint8_t* header)
{
    // Bytes 6 and 7 hold the format, and only format 0 is accepted.
    if (std::memcmp(header, "PKM 10", 6) != 0 || header[6] != 0 || header[7] != 0)
        return false;
    const uint32_t encodedWidth = readBE16(header + 8);
    const uint32_t encodedHeight = readBE16(header + 10);
    const uint32_t width = etc1PkmGetWidth(header);
    const uint32_t height = etc1PkmGetHeight(header);
    // Padded sizes sit at offsets 8 and 10, real sizes at 12 and 14. A real width of 5 needs a
    // padded width of 5 to 8.
    return encodedWidth >= width && encodedWidth - width < 4 && encodedHeight >= height && encodedHeight - height < 4;
}

uint32_t etc1PkmGetWidth(const uint8_t* header)
{
    return readBE16(header + 12);
}

uint32_t etc1PkmGetHeight(const uint8_t* header)
{
    return readBE16(header + 14);
}

} // namespace kaze
