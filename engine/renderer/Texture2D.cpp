/*
 * Uploads pixel data to GL textures and keeps their size, format, premultiplied-alpha flag and
 * filter settings. Images and rendered text pass through convertDataToFormat, which turns grey,
 * grey-alpha, RGB or RGBA pixels into another uncompressed format through pairs of per-pixel read
 * and write templates. initWithData then hands a single level to initWithMipmaps, where every init
 * path ends: it makes a new GL texture, sets filters and wrapping, and checks each level's size
 * and GL errors. The default pixel format for images and text, and the PVR premultiplied-alpha
 * flag, are shared by all textures through two file-scope globals.
 */
#include "renderer/Texture2D.h"

#include "platform/Configuration.h"
#include "base/Formatter.h"
#include "platform/Device.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/internal/DirectorBridge.h"
#include "renderer/GLStateCache.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kaze {

namespace {

// Target format of initWithImage without a format and of initWithString; AUTO keeps the source
// format.
PixelFormat g_defaultAlphaPixelFormat = PixelFormat::AUTO;
// Used as the premultiplied flag of PVR images whose image object does not carry one.
bool g_PVRHaveAlphaPremultiplied = false;

// ---- Pixel conversion ----------------------------------------------------------------------

// One source pixel spread out: colour channels, alpha (255 for formats without) and the
// intensity that grey targets take.
struct Pixel
{
    unsigned r, g, b, a, i;
};

unsigned intensityOf(unsigned r, unsigned g, unsigned b)
{
    // Weights are thousandths with 500 added to round to nearest: white (255, 255, 255) gives
    // 255500 / 1000 = 255, and pure red gives (76245 + 500) / 1000 = 76.
    return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

template <PixelFormat F>
Pixel readPixel(const unsigned char* p);

template <>
Pixel readPixel<PixelFormat::I8>(const unsigned char* p)
{
    // A grey pixel spreads its one byte over every colour channel and the intensity, with opaque
    // alpha.
    return {p[0], p[0], p[0], 255, p[0]};
}

template <>
Pixel readPixel<PixelFormat::AI88>(const unsigned char* p)
{
    // Byte 0 is the grey value and byte 1 the alpha, the same order writePixel<AI88> stores.
    return {p[0], p[0], p[0], p[1], p[0]};
}

template <>
Pixel readPixel<PixelFormat::RGB888>(const unsigned char* p)
{
    return {p[0], p[1], p[2], 255, intensityOf(p[0], p[1], p[2])};
}

template <>
Pixel readPixel<PixelFormat::RGBA8888>(const unsigned char* p)
{
    return {p[0], p[1], p[2], p[3], intensityOf(p[0], p[1], p[2])};
}

// 16-bit pixels are stored in the machine's byte order, as GL reads them.
void store16(unsigned char* p, unsigned value)
{
    const uint16_t v = static_cast<uint16_t>(value);
    // memcpy stores the two bytes at any address, with no aligned uint16_t store needed.
    std::memcpy(p, &v, sizeof v);
}

template <PixelFormat F>
void writePixel(unsigned char* p, const Pixel& px);

template <>
void writePixel<PixelFormat::RGBA8888>(unsigned char* p, const Pixel& px)
{
    p[0] = static_cast<unsigned char>(px.r);
    p[1] = static_cast<unsigned char>(px.g);
    p[2] = static_cast<unsigned char>(px.b);
    p[3] = static_cast<unsigned char>(px.a);
}

template <>
void writePixel<PixelFormat::RGB888>(unsigned char* p, const Pixel& px)
{
    p[0] = static_cast<unsigned char>(px.r);
    p[1] = static_cast<unsigned char>(px.g);
    p[2] = static_cast<unsigned char>(px.b);
}

template <>
void writePixel<PixelFormat::RGB565>(unsigned char* p, const Pixel& px)
{
    // Keeps the top 5, 6 and 5 bits: (255, 128, 0) gives 31 << 11 | 32 << 5 | 0 = 0xFC00.
    store16(p, (px.r >> 3) << 11 | (px.g >> 2) << 5 | (px.b >> 3));
}

template <>
void writePixel<PixelFormat::RGBA4444>(unsigned char* p, const Pixel& px)
{
    // Keeps the top 4 bits of each channel: (255, 128, 0, 255) gives 0xF80F.
    store16(p, (px.r >> 4) << 12 | (px.g >> 4) << 8 | (px.b >> 4) << 4 | (px.a >> 4));
}

template <>
void writePixel<PixelFormat::RGB5A1>(unsigned char* p, const Pixel& px)
{
    // Alpha becomes one bit, set when a is 128 or more.
    store16(p, (px.r >> 3) << 11 | (px.g >> 3) << 6 | (px.b >> 3) << 1 | (px.a >> 7));
}

template <>
void writePixel<PixelFormat::AI88>(unsigned char* p, const Pixel& px)
{
    p[0] = static_cast<unsigned char>(px.i);
    p[1] = static_cast<unsigned char>(px.a);
}

template <>
void writePixel<PixelFormat::I8>(unsigned char* p, const Pixel& px)
{
    p[0] = static_cast<unsigned char>(px.i);
}

template <>
void writePixel<PixelFormat::A8>(unsigned char* p, const Pixel& px)
{
    // Only alpha survives; for sources without alpha it would always be 255, which is why
    // findConverter refuses those.
    p[0] = static_cast<unsigned char>(px.a);
}

template <PixelFormat From, PixelFormat To>
void convertPixels(const unsigned char* in, unsigned char* out, ssize_t count, int inBytes, int outBytes)
{
    // The pointers move by the formats' byte sizes, so count pixels read count * inBytes bytes and
    // write count * outBytes.
    for (ssize_t n = 0; n < count; ++n, in += inBytes, out += outBytes)
        writePixel<To>(out, readPixel<From>(in));
}

using ConvertFunction = void (*)(const unsigned char*, unsigned char*, ssize_t, int, int);

template <PixelFormat From>
ConvertFunction converterTo(PixelFormat to)
{
    switch (to) {
    case PixelFormat::RGBA8888:
        return &convertPixels<From, PixelFormat::RGBA8888>;
    case PixelFormat::RGB888:
        return &convertPixels<From, PixelFormat::RGB888>;
    case PixelFormat::RGB565:
        return &convertPixels<From, PixelFormat::RGB565>;
    case PixelFormat::RGBA4444:
        return &convertPixels<From, PixelFormat::RGBA4444>;
    case PixelFormat::RGB5A1:
        return &convertPixels<From, PixelFormat::RGB5A1>;
    case PixelFormat::AI88:
        return &convertPixels<From, PixelFormat::AI88>;
    case PixelFormat::I8:
        return &convertPixels<From, PixelFormat::I8>;
    case PixelFormat::A8:
        return &convertPixels<From, PixelFormat::A8>;
    default:
        // Any other target has no converter, and the caller keeps the source format.
        return nullptr;
    }
}

// The conversion from one format to another, or null when there is none: only grey, grey with
// alpha, RGB and RGBA pixels are converted, to every other uncompressed format except BGRA,
// and never from a format without alpha to alpha only.
ConvertFunction findConverter(PixelFormat from, PixelFormat to)
{
    if (from == to)
        return nullptr;
    switch (from) {
    case PixelFormat::I8:
        return to == PixelFormat::A8 ? nullptr : converterTo<PixelFormat::I8>(to);
    case PixelFormat::AI88:
        return converterTo<PixelFormat::AI88>(to);
    case PixelFormat::RGB888:
        return to == PixelFormat::A8 ? nullptr : converterTo<PixelFormat::RGB888>(to);
    case PixelFormat::RGBA8888:
        return converterTo<PixelFormat::RGBA8888>(to);
    default:
        return nullptr;
    }
}

// ---- Upload helpers ------------------------------------------------------------------------

int unpackAlignmentFor(int64_t bytesPerRow)
{
    // The largest of 8, 4, 2 and 1 that divides the row, so GL looks for no padding between rows:
    // 3 RGB888 pixels (9 bytes) give 1, while 10 RGBA4444 pixels (20 bytes) give 4.
    if (bytesPerRow % 8 == 0)
        return 8;
    if (bytesPerRow % 4 == 0)
        return 4;
    if (bytesPerRow % 2 == 0)
        return 2;
    return 1;
}

// Bytes GL reads for one uncompressed level of w x h pixels with the unpack alignment.
int64_t uncompressedLevelBytes(int w, int h, int bpp, int alignment)
{
    if (w <= 0 || h <= 0)
        return 0;
    const int64_t rowBytes = static_cast<int64_t>(w) * bpp / 8;
    // Rows are padded up to the alignment, but the last one is not: w = 3, bpp = 24, alignment 4
    // gives rowBytes 9, stride 12, and for h = 2 a total of 12 + 9 = 21.
    const int64_t stride = (rowBytes + alignment - 1) / alignment * alignment;
    return stride * (h - 1) + rowBytes;
}

// Errors another part of the program left in GL would otherwise be taken for this upload's.
void clearStaleGLErrors()
{
    // Bounded to 16 reads, so the loop ends even if errors keep being reported.
    for (int n = 0; n < 16 && glGetError() != GL_NO_ERROR; ++n) {
    }
}

bool anyCompressedTextureSupport()
{
    Configuration* conf = Configuration::getInstance();
    return conf->supportsPVRTC() || conf->supportsETC() || conf->supportsS3TC() || conf->supportsATITC();
}

} // namespace

// ---- Texture2D -----------------------------------------------------------------------------

Texture2D::Texture2D() = default;

Texture2D::~Texture2D()
{
    // The GL texture is deleted only when one was made.
    safeRelease(_shaderProgram);
    if (_name != 0)
        glStateDeleteTexture(_name);
}

std::string Texture2D::getDescription() const
{
    return formatString("<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>", _name,
                        static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh), static_cast<double>(_maxS),
                        static_cast<double>(_maxT));
}

Size Texture2D::getContentSize() const
{
    const float scale = directorBridge::contentScaleFactor();
    // The stored size is in pixels; dividing by the scale gives, for 200 x 100 at scale 2, 100 x
    // 50.
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

void Texture2D::setGLProgram(GLProgram* program)
{
    safeAssign(_shaderProgram, program);
}

bool Texture2D::initWithData(const void* data, ssize_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size& /*contentSize*/)
{
    MipmapInfo mipmap;
    // MipmapInfo holds a non-const pointer; GL only reads the data.
    mipmap.address = static_cast<unsigned char*>(const_cast<void*>(data));
    // MipmapInfo::len is 32-bit, so longer data is capped; a negative dataLen stays negative and
    // counts as 0 in the size check.
    mipmap.len = static_cast<int32_t>(std::min<ssize_t>(dataLen, INT32_MAX));
    return initWithMipmaps(&mipmap, 1, pixelFormat, pixelsWide, pixelsHigh);
}

bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat, int pixelsWide,
                                int pixelsHigh)
{
    if (mipmaps == nullptr || mipmapsNum < 1)
        return false;
    const PixelFormatInfo* info = findPixelFormatInfo(pixelFormat);
    if (info == nullptr)
        return false;
    if (info->compressed && !anyCompressedTextureSupport())
        return false;

    int alignment = 1;
    // Only a single uncompressed level gets a wider alignment; chains and compressed data keep 1,
    // so their rows are read tightly packed.
    if (mipmapsNum == 1 && !info->compressed)
        alignment = unpackAlignmentFor(static_cast<int64_t>(pixelsWide) * info->bpp / 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    // Re-initialising replaces the old GL texture, so one Texture2D holds one name.
    if (_name != 0) {
        glStateDeleteTexture(_name);
        _name = 0;
    }
    glGenTextures(1, &_name);
    glStateBindTexture2D(_name);

    const bool chain = mipmapsNum > 1;
    GLint minFilter = _antialiasEnabled ? GL_LINEAR : GL_NEAREST;
    if (chain)
        minFilter = _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
    // GLES2 allows only clamp-to-edge wrapping on non-power-of-two textures.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Cleared first so the check after each level sees only that level's errors.
    clearStaleGLErrors();
    int width = pixelsWide;
    int height = pixelsHigh;
    for (int level = 0; level < mipmapsNum; ++level) {
        const MipmapInfo& mipmap = mipmaps[level];
        if (info->compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, level, info->internalFormat, width, height, 0, mipmap.len,
                                   mipmap.address);
        } else {
            // GL reads the whole level from the pointer: a short buffer would be overrun.
            if (mipmap.address != nullptr
                && uncompressedLevelBytes(width, height, info->bpp, alignment) > std::max<int32_t>(mipmap.len, 0))
                return false;
            // A null address skips the size check: GL then allocates the level without filling it.
            glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(info->internalFormat), width, height, 0,
                         info->format, info->type, mipmap.address);
        }
        if (glGetError() != GL_NO_ERROR)
            return false;
        // Each level halves, never below 1: 5 x 3 gives 2 x 1, then 1 x 1.
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }

    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    // The texture is uploaded at its exact size, so coordinates run over the whole of it.
    _maxS = 1.0f;
    _maxT = 1.0f;
    // Reset here; initWithImage and initWithString set it after the upload.
    _hasPremultipliedAlpha = false;
    _hasMipmaps = chain;
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE));
    return true;
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height)
{
    const PixelFormatInfo* info = findPixelFormatInfo(_pixelFormat);
    if (_name == 0 || info == nullptr)
        return false;
    glStateBindTexture2D(_name);
    // The data must match the texture's stored format and the unpack alignment last set.
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type, data);
    return true;
}

bool Texture2D::initWithImage(Image* image)
{
    return initWithImage(image, g_defaultAlphaPixelFormat);
}

bool Texture2D::initWithImage(Image* image, PixelFormat format)
{
    if (image == nullptr)
        return false;
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    // Without a GL context yet the limit is unknown; GL itself then refuses what it cannot hold.
    if (maxTextureSize > 0 && (image->getWidth() > maxTextureSize || image->getHeight() > maxTextureSize))
        return false;

    const PixelFormat renderFormat = image->getRenderFormat();
    const int width = image->getWidth();
    const int height = image->getHeight();

    // Mipmapped and compressed images are uploaded as stored, without conversion.
    if (image->getNumberOfMipmaps() > 1)
        return initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), renderFormat, width, height);

    if (image->isCompressed())
        return initWithData(image->getData(), image->getDataLen(), renderFormat, width, height,
                            Size(static_cast<float>(width), static_cast<float>(height)));

    // NONE or AUTO keep the image's own format.
    const PixelFormat target =
        (format == PixelFormat::NONE || format == PixelFormat::AUTO) ? renderFormat : format;
    unsigned char* data = image->getData();
    unsigned char* converted = nullptr;
    ssize_t convertedLen = 0;
    // Returns the format actually produced: without a converter the original data and format come
    // back, and the upload goes ahead unconverted.
    const PixelFormat uploadFormat =
        convertDataToFormat(data, image->getDataLen(), renderFormat, target, &converted, &convertedLen);
    const bool uploaded = initWithData(converted, convertedLen, uploadFormat, width, height,
                                       Size(static_cast<float>(width), static_cast<float>(height)));
    // Frees only a buffer convertDataToFormat allocated, never the image's own data.
    if (converted != data)
        std::free(converted);
    if (!uploaded)
        return false;

    // The image's own flag comes first, then the PVR setting, else not premultiplied.
    if (image->hasPremultipliedAlpha())
        _hasPremultipliedAlpha = image->isPremultipliedAlpha();
    else if (image->getFileType() == ImageFormat::PVR)
        _hasPremultipliedAlpha = g_PVRHaveAlphaPremultiplied;
    else
        _hasPremultipliedAlpha = false;
    return true;
}

PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat originFormat,
                                           PixelFormat format, unsigned char** outData, ssize_t* outDataLen)
{
    *outData = const_cast<unsigned char*>(data);
    *outDataLen = dataLen;
    // Pass-through: the output points at the input data, so callers must not free it.
    if (format == originFormat || format == PixelFormat::AUTO)
        return originFormat;
    const ConvertFunction convert = findConverter(originFormat, format);
    if (convert == nullptr || data == nullptr || dataLen <= 0)
        return originFormat;

    const int inBytes = static_cast<int>(getBitsPerPixelForFormat(originFormat) / 8);
    const int outBytes = static_cast<int>(getBitsPerPixelForFormat(format) / 8);
    // Bytes after the last whole pixel are dropped: 400 bytes of RGBA8888 make 100 pixels, or 200
    // bytes of RGB565.
    const ssize_t pixels = dataLen / inBytes;
    const ssize_t outLen = pixels * outBytes;
    // At least one byte is requested, so a zero-length result never makes malloc return null and
    // count as failure; the caller frees the buffer with free.
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(std::max<ssize_t>(outLen, 1))));
    if (out == nullptr)
        return originFormat;
    convert(data, out, pixels, inBytes, outBytes);
    *outData = out;
    *outDataLen = outLen;
    return format;
}

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition)
{
    if (text == nullptr || text[0] == '\0')
        return false;

    // The vertical code fills the high nibble and the horizontal the low one, OR'd into one
    // Device::TextAlign: CENTER over LEFT gives 0x31. An unknown vertical alignment fails; any
    // horizontal alignment but CENTER and LEFT takes 0x2.
    unsigned vertical;
    switch (textDefinition.vertAlignment) {
    case TextVAlignment::TOP:
        vertical = 0x10;
        break;
    case TextVAlignment::CENTER:
        vertical = 0x30;
        break;
    case TextVAlignment::BOTTOM:
        vertical = 0x20;
        break;
    default:
        return false;
    }
    unsigned horizontal;
    switch (textDefinition.alignment) {
    case TextHAlignment::CENTER:
        horizontal = 0x3;
        break;
    case TextHAlignment::LEFT:
        horizontal = 0x1;
        break;
    default:
        horizontal = 0x2;
        break;
    }
    const unsigned align = vertical | horizontal;

    const float scale = directorBridge::contentScaleFactor();
    FontDefinition scaled = textDefinition;
    // The size is scaled and truncated: 13 at scale 1.5 gives 19.5, then 19.
    scaled.fontSize = static_cast<int32_t>(static_cast<float>(scaled.fontSize) * scale);
    scaled.dimensions = Size(scaled.dimensions.width * scale, scaled.dimensions.height * scale);
    scaled.stroke.strokeSize *= scale;
    // Shadows are switched off for the device rendering.
    scaled.shadow.shadowEnabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data pixels = Device::getTextureDataForText(text, scaled, static_cast<Device::TextAlign>(align), width, height,
                                                premultiplied);
    if (pixels.isNull())
        return false;

    unsigned char* data = pixels.getBytes();
    // The device's pixels are RGBA8888, 4 bytes each; the length comes from the returned size, not
    // from the Data object.
    ssize_t dataLen = static_cast<ssize_t>(width) * height * 4;
    PixelFormat format = PixelFormat::RGBA8888;
    unsigned char* converted = data;
    // No conversion when the default is AUTO or already RGBA8888.
    if (g_defaultAlphaPixelFormat != PixelFormat::AUTO && g_defaultAlphaPixelFormat != PixelFormat::RGBA8888)
        format = convertDataToFormat(data, dataLen, PixelFormat::RGBA8888, g_defaultAlphaPixelFormat, &converted,
                                     &dataLen);
    const bool uploaded = initWithData(converted, dataLen, format, width, height,
                                       Size(static_cast<float>(width), static_cast<float>(height)));
    if (converted != data)
        std::free(converted);
    // Set after initWithData, which resets it, and even when the upload failed.
    _hasPremultipliedAlpha = premultiplied;
    return uploaded;
}

void Texture2D::applyFilters()
{
    // Before a texture exists only the flag changes; initWithMipmaps reads it at the next upload.
    if (_name == 0)
        return;
    glStateBindTexture2D(_name);
    GLint minFilter = _antialiasEnabled ? GL_LINEAR : GL_NEAREST;
    if (_hasMipmaps)
        minFilter = _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST);
}

void Texture2D::setAliasTexParameters()
{
    // Returns early when nothing changes, so no bind or GL calls are made.
    if (!_antialiasEnabled)
        return;
    _antialiasEnabled = false;
    applyFilters();
}

void Texture2D::setAntiAliasTexParameters()
{
    if (_antialiasEnabled)
        return;
    _antialiasEnabled = true;
    applyFilters();
}

unsigned int Texture2D::getBitsPerPixelForFormat() const
{
    return getBitsPerPixelForFormat(_pixelFormat);
}

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format)
{
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    // Unknown formats give 0 bits per pixel.
    return info ? static_cast<unsigned int>(info->bpp) : 0;
}

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap()
{
    return kaze::getPixelFormatInfoMap();
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format)
{
    // Affects later initWithImage and initWithString calls, not textures already made.
    g_defaultAlphaPixelFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat()
{
    return g_defaultAlphaPixelFormat;
}

void Texture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    g_PVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

} // namespace kaze
