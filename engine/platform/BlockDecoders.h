#pragma once

#include <cstdint>

namespace kaze {

// Which block layout a 4x4-block decoder reads: colour only (8-byte blocks), or an 8-byte
// alpha block before the colour block (16-byte blocks), with explicit 4-bit alpha or with
// alpha interpolated between two end values.
enum class S3TCDecodeFlag
{
    DXT1 = 1,
    DXT3 = 3,
    DXT5 = 5,
};

enum class ATITCDecodeFlag
{
    ATC_RGB = 1,
    ATC_EXPLICIT_ALPHA = 3,
    ATC_INTERPOLATED_ALPHA = 5,
};

// Bytes of compressed data a width x height image needs: one block for every started 4x4 square.
int64_t blockCompressedSize(int width, int height, int blockBytes);

// Decode S3TC (DXT1/3/5) or ATITC data into 4 bytes a pixel (bytes 0 to 3 of each 32-bit word),
// rows of `width` pixels. The data holds blockCompressedSize(width, height, 8 or 16) bytes, rows
// of blocks left to right, top to bottom; blocks at the right and bottom edges that reach past
// the image write only their pixels inside it, so every output pixel is written.
void s3tcDecode(const uint8_t* encodeData, uint8_t* decodeData, int width, int height, S3TCDecodeFlag decodeFlag);
void atitcDecode(const uint8_t* encodeData, uint8_t* decodeData, int width, int height, ATITCDecodeFlag decodeFlag);

} // namespace kaze
