#pragma once

#include <cstdint>

namespace kaze {

// Size of the PKM header that precedes ETC1 blocks in a file.
constexpr int ETC_PKM_HEADER_SIZE = 16;

// Bytes of ETC1 data a width x height image needs: 8 bytes for every started 4x4 block.
int64_t etc1DataSize(uint32_t width, uint32_t height);

// Decodes ETC1 blocks (rows of blocks over width and height rounded up to 4) into pixels of
// pixelSize bytes: 3 writes R, G, B; 2 writes a machine-order RGB565 word. Rows start `stride`
// bytes apart; only the width x height pixels are written. Answers -1 for another pixel size,
// else 0.
int32_t etc1DecodeImage(const uint8_t* in, uint8_t* out, uint32_t width, uint32_t height, uint32_t pixelSize,
                        uint32_t stride);

// The PKM header (ETC_PKM_HEADER_SIZE bytes): "PKM 10", format 0, and padded sizes at least the
// real ones and less than 4 larger.
bool etc1PkmIsValid(const uint8_t* header);
uint32_t etc1PkmGetWidth(const uint8_t* header);
uint32_t etc1PkmGetHeight(const uint8_t* header);

} // namespace kaze
