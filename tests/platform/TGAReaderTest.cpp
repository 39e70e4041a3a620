/*
 * Checks tgaLoadBuffer on TGA images built in memory by tga(type, width, height, depth, fifth
 * argument, data): the byte order of raw pixels, run-length packets, reversed rows and the status
 * that each broken file gets. Images are held in TGAPointer, so tgaDestroy runs even when an
 * assertion returns early.
 */
#include "platform/TGAReader.h"

#include "support/ImageFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kaze;
using namespace kaze::imagefiles;

namespace {

struct TGADeleter
{
    void operator()(TGAImage* image) const { tgaDestroy(image); }
};
using TGAPointer = std::unique_ptr<TGAImage, TGADeleter>;

// maxSide defaults to 4096, the limit that the "wider than the limit" case goes one past.
TGAPointer load(const Bytes& file, int maxSide = 4096)
{
    return TGAPointer(tgaLoadBuffer(file.data(), static_cast<long>(file.size()), maxSide));
}

Bytes pixels(const TGAImage& image)
{
    // Copies width × height × pixelDepth/8 bytes, so it only fits depths in whole bytes; a 2×1
    // image at 24 bits gives 6 bytes.
    return Bytes(image.imageData, image.imageData + image.width * image.height * (image.pixelDepth / 8));
}

} // namespace

TEST(TGAReader, RawPixelsSwapRedAndBlueFrom24Bits)
{
    struct Case
    {
        const char* name;
        uint8_t type;
        uint8_t depth;
        Bytes stored;
        Bytes read;
    };
    // For 32 and 24 bits, the first and third bytes of each pixel swap ({1,2,3,4} reads
    // {3,2,1,4}), while 16-bit and 8-bit grey pixels come back as stored.
    const Case cases[] = {
        {"32-bit", 2, 32, {1, 2, 3, 4, 5, 6, 7, 8}, {3, 2, 1, 4, 7, 6, 5, 8}},
        {"24-bit", 2, 24, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
        {"16-bit as stored", 2, 16, {0x12, 0x34, 0x56, 0x78}, {0x12, 0x34, 0x56, 0x78}},
        {"grey", 3, 8, {9, 200}, {9, 200}},
    };
    for (const Case& c : cases) {
        const TGAPointer image = load(tga(c.type, 2, 1, c.depth, 0, c.stored));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->status, TGA_OK) << c.name;
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->height, 1);
        EXPECT_EQ(pixels(*image), c.read) << c.name;
    }
}

TEST(TGAReader, RunLengthPackets)
{
    // 0x83: one pixel four times; 0x03: four pixels as stored.
    const Bytes packets = {0x83, 1, 2, 3, 0x03, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    // A 4×2 image needs 8 pixels: the run fills four of them with 1,2,3, read back as 3,2,1, and
    // the raw packet supplies the other four, each swapped the same way.
    const TGAPointer image = load(tga(10, 4, 2, 24, 0, packets));
    ASSERT_EQ(image->status, TGA_OK);
    EXPECT_EQ(pixels(*image), (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 12, 11, 10, 15, 14, 13, 18, 17, 16, 21, 20, 19}));

    // A packet longer than the image is cut at the last pixel.
    const TGAPointer grey = load(tga(10, 3, 1, 8, 0, {0xFF, 7}));
    ASSERT_EQ(grey->status, TGA_OK);
    EXPECT_EQ(pixels(*grey), (Bytes{7, 7, 7}));
}

TEST(TGAReader, FlippedRowsAreReversed)
{
    // With 0x20 passed, the three rows {1,2},{3,4},{5,6} come back last row first, and flipped
    // reads 0.
    const TGAPointer image = load(tga(3, 2, 3, 8, 0x20, {1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(image->status, TGA_OK);
    EXPECT_EQ(image->flipped, 0);
    EXPECT_EQ(pixels(*image), (Bytes{5, 6, 3, 4, 1, 2}));
}

TEST(TGAReader, RefusedFiles)
{
    struct Case
    {
        const char* name;
        Bytes file;
        int status;
    };
    // full is a complete 2×2 raw 24-bit file with 12 pixel bytes; the short-data and short-header
    // cases are cut from it.
    const Bytes full = tga(2, 2, 2, 24, 0, Bytes(12, 7));
    const Case cases[] = {
        {"colour-mapped", tga(1, 2, 2, 8, 0, Bytes(4, 0)), TGA_ERROR_INDEXED_COLOR},
        {"run-length colour-mapped type", tga(9, 2, 2, 8, 0, Bytes(4, 0)), TGA_ERROR_COMPRESSED_FILE},
        {"raw data one byte short", Bytes(full.begin(), full.end() - 1), TGA_ERROR_READING_FILE},
        {"run-length data ends early", tga(10, 4, 4, 8, 0, {0x83, 1, 0x01, 2}), TGA_ERROR_READING_FILE},
        {"run-length pixel cut", tga(10, 2, 1, 24, 0, {0x81, 1, 2}), TGA_ERROR_READING_FILE},
        {"run-length data far short of its size", tga(10, 4096, 4096, 32, 0, {0xFF, 1, 2, 3, 4}), TGA_ERROR_READING_FILE},
        {"header cut before the descriptor", Bytes(full.begin(), full.begin() + 17), TGA_ERROR_MEMORY},
        {"header cut before the size", Bytes(full.begin(), full.begin() + 10), TGA_ERROR_MEMORY},
        {"negative width", tga(2, -2, 2, 24, 0, Bytes(12, 7)), TGA_ERROR_MEMORY},
        {"zero height", tga(2, 2, 0, 24, 0, {}), TGA_ERROR_MEMORY},
        {"depth not whole bytes", tga(2, 2, 2, 15, 0, Bytes(8, 7)), TGA_ERROR_MEMORY},
        {"wider than the limit", tga(10, 4097, 1, 32, 0, {0xFF, 1, 2, 3, 4}), TGA_ERROR_MEMORY},
    };
    // Every refusal here still returns an image whose status names the problem: cut headers, bad
    // sizes or depths and a side over maxSide report TGA_ERROR_MEMORY, while data that runs out
    // reports TGA_ERROR_READING_FILE, even for a 4096-square image declared over five bytes.
    for (const Case& c : cases) {
        const TGAPointer image = load(c.file);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->status, c.status) << c.name;
    }
    // Only a null buffer gets no image at all.
    EXPECT_EQ(tgaLoadBuffer(nullptr, 10, 4096), nullptr);
}
