/*
 * Decodes block-compressed textures of two families into four bytes per pixel, row by row, from
 * 4×4-pixel blocks. decodeBlocks walks the blocks in order. For the 16-byte kinds it decodes the
 * alpha half first. It then asks the family's palette function for four colours and picks each
 * pixel's colour by a 2-bit index, replacing its alpha when the kind carries alpha. Edge blocks
 * write only the pixels inside width and height, and blockCompressedSize gives the input length
 * the loop consumes.
 */
#include "platform/BlockDecoders.h"

namespace kaze {

namespace {

// Block layouts shared by both families.
enum BlockKind
{
    // The decode flags are cast to these values at the two entry points, so the flag values must
    // match them.
    kColourOnly = 1,
    kExplicitAlpha = 3,
    kInterpolatedAlpha = 5,
};

// Little-endian: byte 0 is the low byte.
uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t readU64(const uint8_t* p)
{
    return static_cast<uint64_t>(readU32(p)) | (static_cast<uint64_t>(readU32(p + 4)) << 32);
}

// Byte 0 goes lowest; each value is masked to 8 bits first.
uint32_t pack(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3)
{
    return (b0 & 0xFF) | ((b1 & 0xFF) << 8) | ((b2 & 0xFF) << 16) | ((b3 & 0xFF) << 24);
}

uint32_t channel(uint32_t word, int byte)
{
    return (word >> (8 * byte)) & 0xFF;
}

// ((2·a + b) × 21) >> 6 in each of bytes 0 to 2, with the given alpha in byte 3.
uint32_t twoThirds(uint32_t a, uint32_t b, uint32_t alpha)
{
    // ×21 >> 6 stands in for ÷3: a=255, b=0 gives 510×21 = 10710, >>6 = 167, where 510/3 is 170.
    uint32_t out[3];
    for (int i = 0; i < 3; ++i)
        out[i] = ((2 * channel(a, i) + channel(b, i)) * 21) >> 6;
    return pack(out[0], out[1], out[2], alpha);
}

// The 16 alpha values of a block: explicit 4-bit values or an 8-entry interpolation table.
void decodeAlpha(uint64_t block, int kind, uint8_t alpha[16])
{
    if (kind == kExplicitAlpha) {
        // Four bits per pixel; ×17 spreads 0..15 over 0..255 (15×17 = 255).
        for (int i = 0; i < 16; ++i)
            alpha[i] = static_cast<uint8_t>(((block >> (4 * i)) & 0xF) * 17);
        return;
    }
    // Two endpoints in the low 16 bits, then a 3-bit index per pixel from bit 16, 48 bits in all.
    const int a0 = static_cast<int>(block & 0xFF);
    const int a1 = static_cast<int>((block >> 8) & 0xFF);
    int table[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    // Six steps between the endpoints: a0=255, a1=0 gives table[2] = 6×255/7 = 218.
    if (a0 >= a1) {
        for (int i = 1; i <= 6; ++i)
            table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        // Otherwise four steps, and indices 6 and 7 mean fully transparent and fully opaque.
        for (int i = 1; i <= 4; ++i)
            table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    for (int i = 0; i < 16; ++i)
        alpha[i] = static_cast<uint8_t>(table[(block >> (16 + 3 * i)) & 7]);
}

// Palette of an S3TC colour block.
void s3tcPalette(const uint8_t* colourBlock, int kind, uint32_t palette[4])
{
    const uint16_t c0 = readU16(colourBlock);
    const uint16_t c1 = readU16(colourBlock + 2);
    // The alpha kinds get 0 here because decodeBlocks overwrites every pixel's alpha afterwards.
    const uint32_t baseAlpha = kind == kColourOnly ? 255 : 0;
    auto expand = [baseAlpha](uint16_t c) {
        // 5:6:5 to 8 bits each. Green's top two bits refill its low bits, so 63 becomes 252|3 =
        // 255, while red and blue are only shifted, so 31 becomes 248.
        const uint32_t r5 = (c >> 11) & 0x1F;
        const uint32_t g6 = (c >> 5) & 0x3F;
        const uint32_t b5 = c & 0x1F;
        return pack(r5 << 3, (g6 << 2) | (g6 >> 4), b5 << 3, baseAlpha);
    };
    palette[0] = expand(c0);
    palette[1] = expand(c1);
    // A colour-only block with c0 <= c1 has three colours and a fourth that is 0 in every byte,
    // alpha included.
    if (kind == kColourOnly && c0 <= c1) {
        uint32_t mid[3];
        for (int i = 0; i < 3; ++i)
            mid[i] = (channel(palette[0], i) + channel(palette[1], i)) >> 1;
        palette[2] = pack(mid[0], mid[1], mid[2], baseAlpha);
        palette[3] = 0;
    } else {
        palette[2] = twoThirds(palette[0], palette[1], baseAlpha);
        palette[3] = twoThirds(palette[1], palette[0], baseAlpha);
    }
}

// Palette of an ATITC colour block.
void atitcPalette(const uint8_t* colourBlock, int kind, uint32_t palette[4])
{
    const uint32_t c0 = readU16(colourBlock);
    const uint32_t c1 = readU16(colourBlock + 2);
    const uint32_t baseAlpha = kind == kColourOnly ? 255 : 0;
    // c0's byte 1 comes from bits 4 to 9 and its byte 2 from bits 10 to 14; c1's come from bits 5
    // to 10 and 11 to 15.
    const uint32_t first = pack((c0 & 0x1F) << 3, (((c0 >> 4) & 0x3F) << 2) | ((c0 >> 8) & 3), ((c0 >> 10) & 0x1F) << 3,
                                baseAlpha);
    const uint32_t second = pack((c1 & 0x1F) << 3, (((c1 >> 5) & 0x3F) << 2) | ((c1 >> 9) & 3), ((c1 >> 11) & 0x1F) << 3,
                                 baseAlpha);
    // Top bit of c0 clear: first, two blends nearer first and nearer second, then second.
    if ((c0 & 0x8000) == 0) {
        palette[0] = first;
        palette[1] = twoThirds(first, second, baseAlpha);
        palette[2] = twoThirds(second, first, baseAlpha);
        palette[3] = second;
        return;
    }
    // The darker mode: black, then first minus a quarter of second, computed on the packed
    // words the way the format defines it (borrows cross from byte 0 into byte 2; no clamping).
    const uint32_t redBlue = ((first & 0xFF00FF) - ((second & 0xFF00FF) >> 2)) & 0xFF00FE;
    // Green is taken with 8 extra bits: 200 and 100 give (51200 − 6400) >> 8 = 175.
    const uint32_t green = (((channel(first, 1) << 8) - (channel(second, 1) << 6)) >> 8) & 0xFF;
    // Index 0 is zero in every byte, alpha included.
    palette[0] = 0;
    palette[1] = redBlue | (green << 8) | (baseAlpha << 24);
    palette[2] = first;
    palette[3] = second;
}

using PaletteFunction = void (*)(const uint8_t*, int, uint32_t[4]);

// Expects decodeData to hold width×height×4 bytes and encodeData the blockCompressedSize of the
// same size and kind.
void decodeBlocks(const uint8_t* encodeData, uint8_t* decodeData, int width, int height, int kind,
                  PaletteFunction makePalette)
{
    if (width <= 0 || height <= 0)
        return;
    const int blockBytes = kind == kColourOnly ? 8 : 16;
    // Partial blocks count whole: a 10×6 image is 3 blocks across and 2 down.
    const int blocksAcross = (width + 3) / 4;
    const int blocksDown = (height + 3) / 4;
    const uint8_t* block = encodeData;
    for (int by = 0; by < blocksDown; ++by) {
        for (int bx = 0; bx < blocksAcross; ++bx, block += blockBytes) {
            uint8_t alpha[16];
            const uint8_t* colourBlock = block;
            // The alpha kinds keep alpha in the first 8 bytes and the colour block in the last 8.
            if (kind != kColourOnly) {
                decodeAlpha(readU64(block), kind, alpha);
                colourBlock = block + 8;
            }
            uint32_t palette[4];
            makePalette(colourBlock, kind, palette);
            // After the two endpoints: 2 bits per pixel, pixel 0 in the lowest bits, row by row.
            const uint32_t indices = readU32(colourBlock + 4);
            // Edge blocks stop at width and height, and their outside texels are skipped.
            for (int y = 0; y < 4 && by * 4 + y < height; ++y) {
                for (int x = 0; x < 4 && bx * 4 + x < width; ++x) {
                    const int i = 4 * y + x;
                    uint32_t pixel = palette[(indices >> (2 * i)) & 3];
                    if (kind != kColourOnly)
                        pixel = (pixel & 0x00FFFFFF) | (static_cast<uint32_t>(alpha[i]) << 24);
                    // The row is widened to 64 bits before the multiply, so large images do not
                    // overflow int.
                    uint8_t* out = decodeData + (static_cast<int64_t>(by * 4 + y) * width + bx * 4 + x) * 4;
                    out[0] = static_cast<uint8_t>(channel(pixel, 0));
                    out[1] = static_cast<uint8_t>(channel(pixel, 1));
                    out[2] = static_cast<uint8_t>(channel(pixel, 2));
                    out[3] = static_cast<uint8_t>(channel(pixel, 3));
                }
            }
        }
    }
}

} // namespace

int64_t blockCompressedSize(int width, int height, int blockBytes)
{
    if (width <= 0 || height <= 0)
        return 0;
    // 10×6 with 16-byte blocks is 3×2×16 = 96 bytes.
    return static_cast<int64_t>((width + 3) / 4) * ((height + 3) / 4) * blockBytes;
}

void s3tcDecode(const uint8_t* encodeData, uint8_t* decodeData, int width, int height, S3TCDecodeFlag decodeFlag)
{
    // The flag's value is the block kind, so it selects both the block size and the alpha
    // decoding.
    decodeBlocks(encodeData, decodeData, width, height, static_cast<int>(decodeFlag), s3tcPalette);
}

void atitcDecode(const uint8_t* encodeData, uint8_t* decodeData, int width, int height, ATITCDecodeFlag decodeFlag)
{
    decodeBlocks(encodeData, decodeData, width, height, static_cast<int>(decodeFlag), atitcPalette);
}

} // namespace kaze
