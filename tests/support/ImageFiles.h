#pragma once

// Small image files made on the spot: through the libraries' own encoders (PNG, JPEG, TIFF,
// WebP) or byte by byte (PVR, DDS, KTX, PKM, TGA, the compressed wrappers). Shared by the
// image tests, the image benchmark and the fuzzers' seed corpus.

#include <cstdint>
#include <string>
#include <vector>

namespace kaze::imagefiles {

using Bytes = std::vector<unsigned char>;

void putLE16(Bytes& bytes, size_t offset, uint32_t value);
void putLE32(Bytes& bytes, size_t offset, uint32_t value);
void putBE16(Bytes& bytes, size_t offset, uint32_t value);
void append(Bytes& bytes, const Bytes& more);

// rows: height rows packed as libpng takes them (width × channels × depth / 8 bytes, rounded up).
struct PngOptions
{
    int colorType = 6; // PNG_COLOR_TYPE_RGB_ALPHA
    int bitDepth = 8;
    bool interlaced = false;
    Bytes palette;      // RGB triples, for colour type 3
    Bytes transparency; // the tRNS chunk: palette alphas, or one grey/RGB sample of 16-bit values
};
Bytes encodePng(int width, int height, const Bytes& rows, const PngOptions& options);
// components 1 (grey) or 3 (RGB).
Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels, int quality = 95);
// samples 3 (RGB) or 4 (RGB with unassociated alpha), 8 bits each, in one strip per rowsPerStrip rows.
Bytes encodeTiff(int width, int height, int samples, const Bytes& pixels, int rowsPerStrip = 0);
Bytes encodeWebpLossless(int width, int height, const Bytes& rgba);

Bytes gzip(const Bytes& bytes);
Bytes kzz(const Bytes& bytes);

// PVR version 2: 52-byte header then payload; dataLength < 0 means the payload's size.
Bytes pvrV2(uint32_t width, uint32_t height, uint8_t pixelType, const Bytes& payload, int64_t dataLength = -1);
// PVR version 3: code is the 8 pixel-format bytes (channel letters, bit counts) or, for PVRTC, the
// format number in byte 0 and zeros.
Bytes pvrV3(uint32_t width, uint32_t height, const Bytes& code, uint32_t flags, uint32_t mipmaps, const Bytes& metadata,
            const Bytes& payload);
Bytes dds(uint32_t width, uint32_t height, const std::string& fourCC, uint32_t mipmaps, const Bytes& payload);
// KTX with each level preceded by its 4-byte size.
Bytes ktx(uint32_t internalFormat, uint32_t width, uint32_t height, uint32_t mipmaps, uint32_t keyValueBytes,
          const std::vector<Bytes>& levels);
Bytes pkm(uint16_t width, uint16_t height, const Bytes& blocks, uint16_t encodedWidth = 0, uint16_t encodedHeight = 0);
Bytes tga(uint8_t type, int16_t width, int16_t height, uint8_t depth, uint8_t descriptor, const Bytes& payload);

// Small valid files of every kind the image decoder reads; `kind` names the loader that reads
// them ("png", "jpeg", "tiff", "webp", "pvr", "pkm", "dds", "ktx", "tga"; wrapped files are
// "gzip" and "kzz").
struct SampleFile
{
    std::string name;
    std::string kind;
    Bytes bytes;
};
std::vector<SampleFile> sampleFiles();

// A deterministic test picture: width × height pixels of `channels` bytes, varied in every channel.
Bytes pattern(int width, int height, int channels);

} // namespace kaze::imagefiles
