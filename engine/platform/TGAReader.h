#pragma once

#include <cstdint>

namespace kaze {

// Outcome of reading a TGA file.
enum
{
    TGA_OK = 0,
    TGA_ERROR_READING_FILE = 2, // pixel data short
    TGA_ERROR_INDEXED_COLOR = 3, // colour-mapped images are not read
    TGA_ERROR_MEMORY = 4,       // header short or refused, or no memory
    TGA_ERROR_COMPRESSED_FILE = 5, // an image type other than 2, 3 and 10
};

// A TGA file read into raw pixels: width x height x (pixelDepth / 8) bytes, rows in file order
// unless flipped was set and tgaFlipImage ran. 24- and 32-bit pixels have bytes 0 and 2
// swapped (so BGR becomes RGB); 8- and 16-bit pixels are as stored. The record and imageData
// come from malloc; tgaDestroy frees both.
struct TGAImage
{
    int32_t status;
    uint8_t type;
    uint8_t pixelDepth;
    int16_t width;
    int16_t height;
    uint8_t* imageData;
    int32_t flipped;
    // Bits of alpha a pixel carries (low nibble of the descriptor byte).
    uint8_t attributeBits;
};

// Reads a TGA file from memory. Null for null bytes; otherwise a record whose status says how
// far it got. Images with a side above maxSide are refused (TGA_ERROR_MEMORY) before anything
// is allocated for their pixels.
TGAImage* tgaLoadBuffer(const uint8_t* buffer, long size, int maxSide);
// The steps of tgaLoadBuffer.
bool tgaLoadHeader(const uint8_t* buffer, long size, TGAImage* info);
bool tgaLoadImageData(const uint8_t* buffer, long size, TGAImage* info);
bool tgaLoadRLEImageData(const uint8_t* buffer, long size, TGAImage* info);
// Reverses the row order and clears flipped; leaves it set (status TGA_ERROR_MEMORY) when no
// row buffer can be had.
void tgaFlipImage(TGAImage* info);
void tgaDestroy(TGAImage* info);

} // namespace kaze
