#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>

namespace kaze {

// The layout of a texture's pixels. Decoded images state theirs; textures upload in one.
enum class PixelFormat : int32_t
{
    NONE = -1,
    AUTO = 0,
    BGRA8888,
    RGBA8888,
    RGB888,
    RGB565,
    A8,
    I8,
    AI88,
    RGBA4444,
    RGB5A1,
    PVRTC4,
    PVRTC4A,
    PVRTC2,
    PVRTC2A,
    ETC,
    S3TC_DXT1,
    S3TC_DXT3,
    S3TC_DXT5,
    ATC_RGB,
    ATC_EXPLICIT_ALPHA,
    ATC_INTERPOLATED_ALPHA,
};

// How a format goes to GL and what it holds. Compressed rows have no format and type (-1).
struct PixelFormatInfo
{
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    int32_t bpp;
    bool compressed;
    bool alpha;
};

using PixelFormatInfoMap = std::map<PixelFormat, const PixelFormatInfo>;

// The formats a texture can be uploaded in. Formats without a row (AUTO, NONE, ETC, S3TC, ATITC)
// cannot be uploaded as they are.
const PixelFormatInfoMap& getPixelFormatInfoMap();
// The row of a format, or null when it has none.
const PixelFormatInfo* findPixelFormatInfo(PixelFormat format);

// True for the block-compressed families (PVRTC, ETC, S3TC, ATITC), whether or not they have a row.
bool isCompressedPixelFormat(PixelFormat format);

// Whether the texture upload path takes S3TC or ATITC data as it is. The texture side answers
// for its GL context; until it says yes every answer is false, and images in those formats are
// decoded to RGBA8888 in software so that they never render blank. Safe from any thread.
bool canUploadCompressed(PixelFormat format);
void setCanUploadCompressed(PixelFormat format, bool supported);

// One level of a texture's mipmap chain: bytes inside an image's pixel data.
struct MipmapInfo
{
    unsigned char* address = nullptr;
    int32_t len = 0;
};

} // namespace kaze
