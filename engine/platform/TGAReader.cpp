/*
 * Turns a TGA file held in memory into a calloc'd TGAImage of raw pixels. tgaLoadBuffer reads the
 * header with tgaLoadHeader, then refuses colour-mapped images, other types, odd depths, bad sides
 * and data too short to hold the pixels. Only then does it allocate zeroed pixels and fill them
 * with tgaLoadImageData or tgaLoadRLEImageData, which swap bytes 0 and 2 of 24- and 32-bit pixels.
 * It reverses the rows when descriptor bit 0x20 was set. Any non-null result carries a status and
 * is freed with tgaDestroy, even on failure.
 */
#include "platform/TGAReader.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace kaze {

namespace {

// Both pixel readers start at this offset.
constexpr long kHeaderSize = 18;

int bytesPerPixel(const TGAImage* info)
{
    // Depths reaching the readers are 8, 16, 24 or 32, since tgaLoadBuffer checks them, so this is
    // 1 to 4.
    return info->pixelDepth / 8;
}

size_t imageBytes(const TGAImage* info)
{
    return static_cast<size_t>(info->width) * static_cast<size_t>(info->height) * static_cast<size_t>(bytesPerPixel(info));
}

void swapRedBlue(uint8_t* pixel, int bytes)
{
    if (bytes >= 3)
        std::swap(pixel[0], pixel[2]);
}

} // namespace

bool tgaLoadHeader(const uint8_t* buffer, long size, TGAImage* info)
{
    // Each check guards the bytes read next: the type at 2, sides and depth up to 16, the
    // descriptor at 17; a header cut short at 17 still leaves width, height and depth set.
    if (size <= 2)
        return false;
    info->type = buffer[2];
    if (size <= 16)
        return false;
    // Little-endian 16-bit; the signed cast turns sides above 32767 negative, and tgaLoadBuffer
    // then refuses them.
    info->width = static_cast<int16_t>(buffer[12] | (buffer[13] << 8));
    info->height = static_cast<int16_t>(buffer[14] | (buffer[15] << 8));
    info->pixelDepth = buffer[16];
    if (size <= 17)
        return false;
    info->flipped = (buffer[17] & 0x20) != 0 ? 1 : 0;
    info->attributeBits = buffer[17] & 0x0F;
    return true;
}

bool tgaLoadImageData(const uint8_t* buffer, long size, TGAImage* info)
{
    const size_t total = imageBytes(info);
    // For example, 2x2 at 24-bit needs 12 bytes after the 18-byte header, so size must be at least
    // 30.
    if (size < kHeaderSize || static_cast<size_t>(size - kHeaderSize) < total)
        return false;
    std::memcpy(info->imageData, buffer + kHeaderSize, total);
    const int bytes = bytesPerPixel(info);
    if (bytes >= 3) {
        for (size_t i = 0; i < total; i += static_cast<size_t>(bytes))
            swapRedBlue(info->imageData + i, bytes);
    }
    return true;
}

bool tgaLoadRLEImageData(const uint8_t* buffer, long size, TGAImage* info)
{
    const int bytes = bytesPerPixel(info);
    const size_t pixels = static_cast<size_t>(info->width) * static_cast<size_t>(info->height);
    long position = kHeaderSize;
    int left = 0; // pixels of the current packet still to write
    bool run = false;
    uint8_t pixel[4] = {};
    uint8_t* out = info->imageData;
    for (size_t i = 0; i < pixels; ++i, out += bytes) {
        // A raw packet reads a fresh pixel at every step, while a run packet reads one at its
        // start and repeats it; 0x82 gives three copies of one pixel, 0x02 three stored pixels.
        bool readPixel = !run;
        if (left == 0) {
            if (position >= size)
                return false;
            const uint8_t packet = buffer[position++];
            run = (packet & 0x80) != 0;
            left = (packet & 0x7F) + 1;
            readPixel = true;
        }
        if (readPixel) {
            // The whole pixel must lie within the buffer before it is copied.
            if (size - position < bytes)
                return false;
            std::memcpy(pixel, buffer + position, static_cast<size_t>(bytes));
            position += bytes;
            swapRedBlue(pixel, bytes);
        }
        std::memcpy(out, pixel, static_cast<size_t>(bytes));
        --left;
    }
    return true;
}

void tgaFlipImage(TGAImage* info)
{
    const size_t rowBytes = static_cast<size_t>(info->width) * static_cast<size_t>(bytesPerPixel(info));
    // At least one byte, so a zero-width row never asks malloc for zero bytes.
    auto* row = static_cast<uint8_t*>(std::malloc(rowBytes > 0 ? rowBytes : 1));
    if (row == nullptr) {
        info->status = TGA_ERROR_MEMORY;
        return;
    }
    // Swaps row y with row height-1-y; for height 5 that is 0↔4 and 1↔3, and the middle row stays.
    for (int y = 0; y < info->height / 2; ++y) {
        uint8_t* top = info->imageData + static_cast<size_t>(y) * rowBytes;
        uint8_t* bottom = info->imageData + static_cast<size_t>(info->height - 1 - y) * rowBytes;
        std::memcpy(row, top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row, rowBytes);
    }
    std::free(row);
    info->flipped = 0;
}

TGAImage* tgaLoadBuffer(const uint8_t* buffer, long size, int maxSide)
{
    if (buffer == nullptr)
        return nullptr;
    auto* info = static_cast<TGAImage*>(std::calloc(1, sizeof(TGAImage)));
    if (info == nullptr)
        return nullptr;
    if (!tgaLoadHeader(buffer, size, info)) {
        // A short header is reported with the memory status, as the header's enum says.
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    if (info->type == 1) {
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        info->status = TGA_ERROR_COMPRESSED_FILE;
        return info;
    }
    // A header is only believed for whole-byte pixels and a size the caller can take.
    const bool depthKnown = info->pixelDepth == 8 || info->pixelDepth == 16 || info->pixelDepth == 24 ||
                            info->pixelDepth == 32;
    if (!depthKnown || info->width <= 0 || info->height <= 0 || info->width > maxSide || info->height > maxSide) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    // Refuse data that cannot hold the pixels before allocating them: raw pixels are stored
    // whole, and a run-length packet gives at most 128 pixels for a count byte and one pixel.
    const size_t available = static_cast<size_t>(size - kHeaderSize);
    const size_t pixelCount = static_cast<size_t>(info->width) * static_cast<size_t>(info->height);
    // For example, 300 pixels at 24-bit run-length need at least (300+127)/128 = 3 packets of 4
    // bytes, 12 bytes.
    const size_t needed = info->type == 10 ? (pixelCount + 127) / 128 * (1 + static_cast<size_t>(bytesPerPixel(info)))
                                           : imageBytes(info);
    if (available < needed) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    // Zeroed, so no pixel is ever left holding stale memory.
    info->imageData = static_cast<uint8_t*>(std::calloc(imageBytes(info), 1));
    if (info->imageData == nullptr) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    const bool loaded =
        info->type == 10 ? tgaLoadRLEImageData(buffer, size, info) : tgaLoadImageData(buffer, size, info);
    if (!loaded) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    info->status = TGA_OK;
    // Flipping happens only after a successful load; if no row buffer can be had, tgaFlipImage
    // replaces TGA_OK with the memory status.
    if (info->flipped != 0)
        tgaFlipImage(info);
    return info;
}

void tgaDestroy(TGAImage* info)
{
    if (info == nullptr)
        return;
    // imageData is still null when loading stopped before its allocation.
    std::free(info->imageData);
    std::free(info);
}

} // namespace kaze
