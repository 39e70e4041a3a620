/*
 * Turns the bytes of an image file into pixels the texture code can upload. initWithImageData
 * inflates a KZZ or gzip container if there is one, detects the format from the leading bytes and
 * hands the bytes to one reader per format. PNG, JPEG, TIFF and WebP decode through their
 * libraries into plain pixel formats; PVR keeps its stored levels as they are; DDS and KTX keep
 * their compressed blocks when the GL context can take them and otherwise decode them to RGBA8888;
 * anything unrecognised is tried as TGA. Every reader checks the image's sides against maxSide,
 * and a refusal leaves its reason in _refusal. The Image owns its pixel buffer and frees it with
 * std::free in reset and in the destructor.
 */
#include "platform/Image.h"

#include "platform/Configuration.h"
#include "base/FileRefusal.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "base/ZipUtils.h"
#include "platform/BlockDecoders.h"
#include "platform/ETC1.h"
#include "platform/FileUtils.h"
#include "platform/TGAReader.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kaze {

// What the library decoders share: the file's bytes and the largest side to accept in, and
// the pixels (from the C allocator, freed unless taken) with their size and format out.
struct ImageDecoder
{
    ImageDecoder(const unsigned char* data, ssize_t dataLen, int largestSide)
        : source(data)
        , sourceSize(static_cast<size_t>(dataLen))
        , maxSide(largestSide)
    {
    }
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;
    ~ImageDecoder() { std::free(pixels); }

    // Hands the pixels over to the caller.
    unsigned char* takePixels() { return std::exchange(pixels, nullptr); }
    // Whether a width x height image may be decoded; when not, `refusal` says why.
    bool sidesFit(uint32_t w, uint32_t h);

    // Borrowed: the caller keeps the bytes alive for as long as the decoder reads them.
    const unsigned char* source;
    size_t sourceSize;
    int maxSide;
    // Owned until takePixels is called. Otherwise the destructor frees it, and that includes the
    // case where a library error has jumped out of read().
    unsigned char* pixels = nullptr;
    size_t pixelsLen = 0;
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::NONE;
    // Set only by sidesFit; other failures leave it empty, and Image then supplies a general
    // reason.
    std::string refusal;
};

namespace {

// What the GL context can take, as far as the Configuration knows it.
struct Capabilities
{
    int maxTextureSize;
    bool npot;
    bool pvrtc;
    bool etc;
    bool s3tc;
    bool atitc;
    bool bgra8888;
};

Capabilities capabilities()
{
    // Asked anew on every call, so each decode sees the Configuration as it is at that moment.
    const Configuration* configuration = Configuration::getInstance();
    return {configuration->getMaxTextureSize(), configuration->supportsNPOT(),  configuration->supportsPVRTC(),
            configuration->supportsETC(),       configuration->supportsS3TC(),  configuration->supportsATITC(),
            configuration->supportsBGRA8888()};
}

uint32_t readLE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool startsWith(const unsigned char* data, ssize_t dataLen, ssize_t offset, const char* text)
{
    // The length is tested before memcmp, so a short buffer gives false instead of a read past its
    // end.
    const auto length = static_cast<ssize_t>(std::strlen(text));
    return dataLen >= offset + length && std::memcmp(data + offset, text, static_cast<size_t>(length)) == 0;
}

bool isPowerOfTwo(uint32_t value)
{
    // 64 passes (64 & 63 is 0), 48 does not (48 & 47 is 32), and 0 is excluded explicitly.
    return value != 0 && (value & (value - 1)) == 0;
}

bool sideFits(uint32_t side, int limit)
{
    return side >= 1 && side <= static_cast<uint32_t>(limit);
}

// Empty when a width x height image fits within limit pixels a side; otherwise why it does not.
std::string sidesRefusal(uint32_t width, uint32_t height, int limit)
{
    if (sideFits(width, limit) && sideFits(height, limit))
        return std::string();
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    // A zero side is reported on its own, as "its size is 0 x 10 pixels".
    if (width == 0 || height == 0)
        return "its size is " + size;
    // With limit 4096, a 5000 x 3000 image gives "its 5000 x 3000 pixels pass the largest side
    // decoded, 4096".
    return "its " + size + " pass the largest side decoded, " + std::to_string(limit);
}

// Colours scaled by their alpha: c × (a + 1) >> 8.
void premultiplyAlpha(unsigned char* pixels, size_t pixelCount)
{
    for (size_t i = 0; i < pixelCount; ++i, pixels += 4) {
        // Adding 1 lets alpha 255 keep a colour exactly (200 × 256 >> 8 = 200) and alpha 0 clear
        // it (200 × 1 >> 8 = 0); alpha 128 gives 200 × 129 >> 8 = 100.
        const unsigned a = pixels[3] + 1u;
        pixels[0] = static_cast<unsigned char>((pixels[0] * a) >> 8);
        pixels[1] = static_cast<unsigned char>((pixels[1] * a) >> 8);
        pixels[2] = static_cast<unsigned char>((pixels[2] * a) >> 8);
    }
}

// ---- PNG ----

// libpng reports errors by jumping back to read(); nothing with a destructor lives in that
// frame, and everything it allocates hangs off this object, which cleans up after a jump too.
struct PngDecoder : ImageDecoder
{
    using ImageDecoder::ImageDecoder;

    size_t offset = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    // One pointer per image row into pixels, as png_read_image expects.
    png_bytep* rows = nullptr;

    ~PngDecoder()
    {
        // info is passed for destruction only when it was created.
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        std::free(rows);
    }

    static void readBytes(png_structp png, png_bytep out, png_size_t length)
    {
        auto* self = static_cast<PngDecoder*>(png_get_io_ptr(png));
        // A request past the end of the buffer raises a libpng error, which jumps back into read()
        // and makes it return false.
        if (length > self->sourceSize - self->offset)
            png_error(png, "pngReaderCallback failed");
        std::memcpy(out, self->source + self->offset, length);
        self->offset += length;
    }

    static void quietError(png_structp png, png_const_charp)
    {
        // Ends the error by jumping to the setjmp in read(), without libpng's default printing.
        png_longjmp(png, 1);
    }

    static void quietWarning(png_structp, png_const_charp) {}

    bool read()
    {
        if (sourceSize < 8 || png_sig_cmp(source, 0, 8) != 0)
            return false;
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
        if (png == nullptr)
            return false;
        info = png_create_info_struct(png);
        if (info == nullptr)
            return false;
        // From here on any libpng error lands back here and read() returns false; what was
        // allocated so far hangs off this object and is freed by the destructor.
        if (setjmp(png_jmpbuf(png)) != 0)
            return false;
        png_set_read_fn(png, this, readBytes);
        // Every chunk's CRC already covers the compressed stream, so the stream's own checksum
        // is left unchecked: it cost a tenth of the decoding.
        png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info);
        const png_uint_32 h = png_get_image_height(png, info);
        // The header's sides are checked before any pixel memory is allocated.
        if (!sidesFit(w, h))
            return false;
        const png_byte colorType = png_get_color_type(png, info);
        const png_byte bitDepth = png_get_bit_depth(png, info);
        // These transforms bring every input to 8 bits per channel: palettes become RGB, 1, 2 and
        // 4-bit grey becomes 8-bit, a tRNS chunk becomes an alpha channel, and 16-bit channels are
        // cut to 8.
        if (colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png);
        if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
            png_set_tRNS_to_alpha(png);
        if (bitDepth == 16)
            png_set_strip_16(png);
        if (bitDepth < 8)
            png_set_packing(png);
        // Makes png_read_image deliver interlaced images as plain rows.
        png_set_interlace_handling(png);
        png_read_update_info(png, info);

        // After png_read_update_info the colour type and row size describe the transformed output,
        // which is why they are read again here rather than taken from colorType.
        switch (png_get_color_type(png, info)) {
        case PNG_COLOR_TYPE_GRAY:
            format = PixelFormat::I8;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            format = PixelFormat::AI88;
            break;
        case PNG_COLOR_TYPE_RGB:
            format = PixelFormat::RGB888;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            format = PixelFormat::RGBA8888;
            break;
        default:
            return false;
        }
        const size_t rowBytes = png_get_rowbytes(png, info);
        // Rows lie back to back in one buffer with no padding between them.
        pixelsLen = rowBytes * h;
        pixels = static_cast<unsigned char*>(std::malloc(pixelsLen));
        rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
        if (pixels == nullptr || rows == nullptr)
            return false;
        for (png_uint_32 y = 0; y < h; ++y)
            rows[y] = pixels + y * rowBytes;
        png_read_image(png, rows);
        png_read_end(png, nullptr);
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }
};

// ---- JPEG ----

struct JpegErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    // The message is printed first; the jump then lands at the setjmp in read(), which returns
    // false.
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// As PngDecoder: the library jumps back into read() on an error, and this object cleans up.
struct JpegDecoder : ImageDecoder
{
    using ImageDecoder::ImageDecoder;

    jpeg_decompress_struct cinfo{};
    JpegErrorManager error{};
    // Set once the decompress object exists, so the destructor destroys only one that was created.
    bool created = false;

    ~JpegDecoder()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }

    bool read()
    {
        // The error manager is installed before jpeg_create_decompress, so errors from creation
        // onwards already jump back here.
        cinfo.err = jpeg_std_error(&error.pub);
        error.pub.error_exit = jpegErrorExit;
        if (setjmp(error.jump) != 0)
            return false;
        jpeg_create_decompress(&cinfo);
        created = true;
        jpeg_mem_src(&cinfo, source, static_cast<unsigned long>(sourceSize));
        jpeg_read_header(&cinfo, TRUE);
        // Greyscale files stay one channel (I8); every other colour space is requested as
        // three-channel RGB888.
        if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
            cinfo.out_color_space = JCS_GRAYSCALE;
            format = PixelFormat::I8;
        } else {
            cinfo.out_color_space = JCS_RGB;
            format = PixelFormat::RGB888;
        }
        // Checked on the header's sides before jpeg_start_decompress and before the pixel buffer
        // is allocated.
        if (!sidesFit(cinfo.image_width, cinfo.image_height))
            return false;
        jpeg_start_decompress(&cinfo);
        width = static_cast<int>(cinfo.output_width);
        height = static_cast<int>(cinfo.output_height);
        const size_t rowBytes = static_cast<size_t>(cinfo.output_width) * static_cast<size_t>(cinfo.output_components);
        pixelsLen = rowBytes * cinfo.output_height;
        pixels = static_cast<unsigned char*>(std::malloc(pixelsLen));
        if (pixels == nullptr)
            return false;
        // Reads one scanline per call, straight into its row of the output buffer.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = pixels + static_cast<size_t>(cinfo.output_scanline) * rowBytes;
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
                return false;
        }
        return true;
    }
};

// ---- TIFF ----

struct TiffSource
{
    const unsigned char* data;
    toff_t size;
    toff_t offset;
};

// Serves libtiff from memory: a negative size, or a read that would pass the end, returns 0 bytes
// and moves nothing.
tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* source = static_cast<TiffSource*>(handle);
    if (size < 0 || static_cast<toff_t>(size) > source->size - source->offset)
        return 0;
    std::memcpy(buffer, source->data + source->offset, static_cast<size_t>(size));
    source->offset += static_cast<toff_t>(size);
    return size;
}

// Writes report 0 bytes written; the file is opened "r".
tmsize_t tiffWrite(thandle_t, void*, tmsize_t)
{
    return 0;
}

// Any other whence value, and any resulting position at or past the end, gives -1 and leaves the
// offset where it was.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TiffSource*>(handle);
    toff_t position = 0;
    switch (whence) {
    case SEEK_SET:
        position = offset;
        break;
    case SEEK_CUR:
        position = source->offset + offset;
        break;
    case SEEK_END:
        position = source->size + offset;
        break;
    default:
        return static_cast<toff_t>(-1);
    }
    if (position >= source->size)
        return static_cast<toff_t>(-1);
    source->offset = position;
    return position;
}

int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t handle)
{
    return static_cast<TiffSource*>(handle)->size;
}

// Returning 0 tells libtiff the data cannot be mapped, so everything is read through tiffRead.
int tiffMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void tiffUnmap(thandle_t, void*, toff_t) {}

// Swallows libtiff's errors and warnings; failures show up as return values instead.
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// The largest single buffer libtiff may allocate for one file.
constexpr tmsize_t kTiffMaxAllocation = 256 * 1024 * 1024;

// ---- PVR ----

constexpr int kPvrHeaderSize = 52;
constexpr uint32_t kPvrV3Version = 0x03525650; // "PVR" then 3, read little-endian

struct PvrV2Type
{
    uint8_t type;
    PixelFormat format;
};

// PVR v2 keeps the pixel type in the low byte of its flags word; each entry maps one such byte to
// a pixel format.
constexpr PvrV2Type kPvrV2Types[] = {
    {0x1A, PixelFormat::BGRA8888}, {0x12, PixelFormat::RGBA8888}, {0x10, PixelFormat::RGBA4444},
    {0x11, PixelFormat::RGB5A1},   {0x13, PixelFormat::RGB565},   {0x15, PixelFormat::RGB888},
    {0x1B, PixelFormat::A8},       {0x16, PixelFormat::I8},       {0x17, PixelFormat::AI88},
    {0x18, PixelFormat::PVRTC2A},  {0x19, PixelFormat::PVRTC4A},
};

struct PvrV3Type
{
    unsigned char code[8];
    PixelFormat format;
};

// A v3 pixel format of this kind is eight bytes: up to four channel letters, then the bits of each
// channel, compared as a whole.
constexpr PvrV3Type kPvrV3Types[] = {
    {{'b', 'g', 'r', 'a', 8, 8, 8, 8}, PixelFormat::BGRA8888},
    {{'r', 'g', 'b', 'a', 8, 8, 8, 8}, PixelFormat::RGBA8888},
    {{'r', 'g', 'b', 'a', 4, 4, 4, 4}, PixelFormat::RGBA4444},
    {{'r', 'g', 'b', 'a', 5, 5, 5, 1}, PixelFormat::RGB5A1},
    {{'r', 'g', 'b', 0, 5, 6, 5, 0}, PixelFormat::RGB565},
    {{'r', 'g', 'b', 0, 8, 8, 8, 0}, PixelFormat::RGB888},
    {{'a', 0, 0, 0, 8, 0, 0, 0}, PixelFormat::A8},
    {{'l', 0, 0, 0, 8, 0, 0, 0}, PixelFormat::I8},
    {{'l', 'a', 0, 0, 8, 8, 0, 0}, PixelFormat::AI88},
};

// The standard's own numbers for PVRTC (the whole 64-bit field; the upper half is zero).
constexpr PixelFormat kPvrV3Numbered[] = {PixelFormat::PVRTC2, PixelFormat::PVRTC2A, PixelFormat::PVRTC4,
                                          PixelFormat::PVRTC4A};

bool isPvrtc(PixelFormat format)
{
    return format == PixelFormat::PVRTC2 || format == PixelFormat::PVRTC2A || format == PixelFormat::PVRTC4 ||
           format == PixelFormat::PVRTC4A;
}

// Bytes of one PVR level. PVRTC needs at least 2 x 2 blocks of 8 x 4 (2 bpp) or 4 x 4 (4 bpp)
// pixels; every other format stores exactly its pixels.
int64_t pvrLevelSize(PixelFormat format, int width, int height)
{
    // info is dereferenced unchecked; both callers have already required findPixelFormatInfo to
    // find the format.
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    if (!isPvrtc(format))
        return static_cast<int64_t>(width) * height * info->bpp / 8;
    const int blockWidth = info->bpp == 2 ? 8 : 4;
    const int64_t blocksAcross = std::max(2, width / blockWidth);
    const int64_t blocksDown = std::max(2, height / 4);
    // For PVRTC4 (4 bpp, 4 x 4 blocks of 8 bytes) a 16 x 16 level is 4 × 4 × 8 = 128 bytes, and a
    // 4 x 4 level is rounded up to 2 × 2 blocks, 32 bytes.
    return blocksAcross * blocksDown * (blockWidth * 4 * info->bpp / 8);
}

const char* formatName(ImageFormat format)
{
    // The name used in refusals; S3TC and ATITC go by their file kinds, DDS and KTX.
    switch (format) {
    case ImageFormat::JPG:
        return "JPEG";
    case ImageFormat::PNG:
        return "PNG";
    case ImageFormat::TIFF:
        return "TIFF";
    case ImageFormat::WEBP:
        return "WebP";
    case ImageFormat::PVR:
        return "PVR";
    case ImageFormat::ETC:
        return "ETC";
    case ImageFormat::S3TC:
        return "DDS";
    case ImageFormat::ATITC:
        return "KTX";
    case ImageFormat::TGA:
        return "TGA";
    case ImageFormat::UNKNOWN:
        break;
    }
    return "image";
}

// ---- DDS, KTX ----

constexpr int kDdsHeaderSize = 128;
constexpr int kKtxHeaderSize = 64;

} // namespace

bool ImageDecoder::sidesFit(uint32_t w, uint32_t h)
{
    refusal = sidesRefusal(w, h, maxSide);
    return refusal.empty();
}

Image::Image() = default;

Image::~Image()
{
    std::free(_data);
}

void Image::reset()
{
    std::free(_data);
    _data = nullptr;
    _dataLen = 0;
    _width = 0;
    _height = 0;
    _fileType = ImageFormat::UNKNOWN;
    _renderFormat = PixelFormat::NONE;
    _preMulti = false;
    std::fill(std::begin(_mipmaps), std::end(_mipmaps), MipmapInfo{});
    _numberOfMipmaps = 0;
    // Back to true; only the PVR v2 reader sets it false.
    _premultipliedAlphaKnown = true;
    _refusal.clear();
}

int Image::maxSide()
{
    const int gl = capabilities().maxTextureSize;
    // The GL limit when the Configuration reports one, capped at MAX_SIDE; a reported size of 0 or
    // less falls back to MAX_SIDE.
    return gl > 0 ? std::min(gl, MAX_SIDE) : MAX_SIDE;
}

bool Image::sidesFit(uint32_t width, uint32_t height)
{
    _refusal = sidesRefusal(width, height, maxSide());
    return _refusal.empty();
}

bool Image::isCompressed() const
{
    return isCompressedPixelFormat(_renderFormat);
}

bool Image::initWithImageFile(const std::string& path)
{
    // The name goes through FileUtils' search paths; the resolved path is kept in _filePath.
    _filePath = FileUtils::getInstance()->fullPathForFilename(path);
    return loadFile(_filePath);
}

bool Image::initWithImageFileThreadSafe(const std::string& fullpath)
{
    // The path is used as given, without FileUtils' name resolution.
    _filePath = fullpath;
    return loadFile(_filePath);
}

bool Image::loadFile(const std::string& fullPath)
{
    FileReading reading("Image", fullPath);
    const Data data = FileUtils::getInstance()->readFileData(fullPath, reading);
    if (data.isNull()) {
        // A failed read passes on the reading's own reason, such as there being no such file or
        // the file being empty.
        _refusal = reading.refusal().reason;
        return false;
    }
    if (initWithImageData(data.getBytes(), data.getSize()))
        return true;
    // A decoding failure is handed to the reading with the reason the readers left in _refusal.
    return reading.refuse(_refusal);
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen)
{
    // Checked before reset, so refusing empty input keeps the image already held, though _refusal
    // is overwritten.
    if (data == nullptr || dataLen <= 0) {
        _refusal = "it holds no bytes";
        return false;
    }
    reset();

    unsigned char* unpacked = nullptr;
    const unsigned char* bytes = data;
    ssize_t length = dataLen;
    // The inflated bytes sit in unpacked, which is freed at the end once the format reader has
    // run.
    if (ZipUtils::isKZZBuffer(data, dataLen)) {
        length = ZipUtils::inflateKZZBuffer(data, dataLen, &unpacked);
        if (length <= 0) {
            std::free(unpacked);
            _refusal = "its compressed container cannot be inflated";
            return false;
        }
        bytes = unpacked;
    } else if (ZipUtils::isGZipBuffer(data, dataLen)) {
        length = ZipUtils::inflateMemory(data, dataLen, &unpacked);
        if (length <= 0) {
            std::free(unpacked);
            _refusal = "its gzip data cannot be inflated";
            return false;
        }
        bytes = unpacked;
    }

    bool ok = false;
    // Detection runs on the inflated bytes, so a gzipped PNG is read as a PNG.
    _fileType = detectFormat(bytes, length);
    switch (_fileType) {
    case ImageFormat::PNG:
        ok = initWithPngData(bytes, length);
        break;
    case ImageFormat::JPG:
        ok = initWithJpgData(bytes, length);
        break;
    case ImageFormat::TIFF:
        ok = initWithTiffData(bytes, length);
        break;
    case ImageFormat::WEBP:
        ok = initWithWebpData(bytes, length);
        break;
    case ImageFormat::PVR:
        ok = initWithPVRData(bytes, length);
        break;
    case ImageFormat::ETC:
        ok = initWithETCData(bytes, length);
        break;
    case ImageFormat::S3TC:
        ok = initWithS3TCData(bytes, length);
        break;
    case ImageFormat::ATITC:
        ok = initWithATITCData(bytes, length);
        break;
    default: {
        // Files of no other kind are taken for TGA, which has no mark of its own.
        TGAImage* tga = tgaLoadBuffer(bytes, length, maxSide());
        // initWithTGAData takes over the TGA's pixel buffer, so tgaDestroy below does not reach
        // it.
        ok = tga != nullptr && tga->status == TGA_OK && initWithTGAData(tga);
        // When the TGA header gave a size but loading failed, sidesFit is run again so an
        // oversized image is refused in those words; sides that fit leave _refusal empty for the
        // general message below.
        if (!ok && tga != nullptr && tga->width > 0 && tga->height > 0)
            sidesFit(static_cast<uint32_t>(tga->width), static_cast<uint32_t>(tga->height));
        tgaDestroy(tga);
        break;
    }
    }
    std::free(unpacked);
    // Readers that gave no reason get a general one: a PNG that fails inside libpng yields "its
    // PNG data is damaged or of a kind the engine does not read".
    if (!ok && _refusal.empty())
        _refusal = _fileType == ImageFormat::UNKNOWN
                     ? "it is neither an image of a kind the engine reads nor a whole TGA image"
                     : std::string("its ") + formatName(_fileType) + " data is damaged or of a kind the engine does not read";
    return ok;
}

bool Image::initWithRawData(const unsigned char* data, ssize_t dataLen, int width, int height, int bitsPerComponent,
                            bool preMulti)
{
    (void)bitsPerComponent;
    // The input is taken as RGBA at 4 bytes per pixel, whatever bitsPerComponent says: a 2 x 3
    // image needs at least 24 bytes, and bytes past those are not copied.
    if (data == nullptr || width <= 0 || height <= 0)
        return false;
    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    if (dataLen < bytes)
        return false;
    // All checks come before reset, so bad arguments keep the current image.
    reset();
    auto* pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)));
    if (pixels == nullptr)
        return false;
    std::memcpy(pixels, data, static_cast<size_t>(bytes));
    setPixels(pixels, bytes, width, height, PixelFormat::RGBA8888);
    _preMulti = preMulti;
    return true;
}

void Image::setPixels(unsigned char* pixels, ssize_t dataLen, int width, int height, PixelFormat format)
{
    // Takes ownership of pixels without freeing a buffer already held, so it relies on reset
    // having cleared _data first.
    _data = pixels;
    _dataLen = dataLen;
    _width = width;
    _height = height;
    _renderFormat = format;
}

void Image::takeDecoded(ImageDecoder& decoder)
{
    // pixelsLen is read before takePixels; the decoder's destructor then finds nothing to free.
    const auto dataLen = static_cast<ssize_t>(decoder.pixelsLen);
    setPixels(decoder.takePixels(), dataLen, decoder.width, decoder.height, decoder.format);
}

// ---- detection ----

bool Image::isPng(const unsigned char* data, ssize_t dataLen)
{
    static const unsigned char signature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    return dataLen >= 9 && std::memcmp(data, signature, sizeof signature) == 0;
}

bool Image::isJpg(const unsigned char* data, ssize_t dataLen)
{
    // FF D8 is JPEG's start-of-image marker.
    return dataLen >= 5 && data[0] == 0xFF && data[1] == 0xD8;
}

bool Image::isTiff(const unsigned char* data, ssize_t dataLen)
{
    // "II" marks a little-endian file and "MM" a big-endian one; each is followed by 42 in its own
    // byte order.
    return dataLen > 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 0x2A && data[3] == 0) ||
                           (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 0x2A));
}

bool Image::isWebp(const unsigned char* data, ssize_t dataLen)
{
    // A RIFF container whose form type, at byte 8, is WEBP.
    return dataLen > 12 && startsWith(data, dataLen, 0, "RIFF") && startsWith(data, dataLen, 8, "WEBP");
}

bool Image::isPvr(const unsigned char* data, ssize_t dataLen)
{
    // Either a v2 file, marked by "PVR!" at byte 44, or a v3 file, whose first word is
    // kPvrV3Version.
    return dataLen >= kPvrHeaderSize && (startsWith(data, dataLen, 44, "PVR!") || readLE32(data) == kPvrV3Version);
}

bool Image::isEtc(const unsigned char* data, ssize_t dataLen)
{
    return dataLen >= ETC_PKM_HEADER_SIZE && etc1PkmIsValid(data);
}

bool Image::isS3TC(const unsigned char* data, ssize_t dataLen)
{
    return startsWith(data, dataLen, 0, "DDS");
}

bool Image::isATITC(const unsigned char* data, ssize_t dataLen)
{
    // KTX files begin with one byte before "KTX", hence offset 1.
    return startsWith(data, dataLen, 1, "KTX");
}

ImageFormat Image::detectFormat(const unsigned char* data, ssize_t dataLen)
{
    // The first match wins; a buffer matching none goes to the TGA fallback.
    if (data == nullptr || dataLen <= 0)
        return ImageFormat::UNKNOWN;
    if (isPng(data, dataLen))
        return ImageFormat::PNG;
    if (isJpg(data, dataLen))
        return ImageFormat::JPG;
    if (isTiff(data, dataLen))
        return ImageFormat::TIFF;
    if (isWebp(data, dataLen))
        return ImageFormat::WEBP;
    if (isPvr(data, dataLen))
        return ImageFormat::PVR;
    if (isEtc(data, dataLen))
        return ImageFormat::ETC;
    if (isS3TC(data, dataLen))
        return ImageFormat::S3TC;
    if (isATITC(data, dataLen))
        return ImageFormat::ATITC;
    return ImageFormat::UNKNOWN;
}

// ---- library formats ----

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen)
{
    PngDecoder decoder(data, dataLen, maxSide());
    if (!decoder.read()) {
        _refusal = std::move(decoder.refusal);
        return false;
    }
    takeDecoded(decoder);
    // Only RGBA output is premultiplied; grey with alpha (AI88) is left as decoded, with _preMulti
    // false.
    _preMulti = _renderFormat == PixelFormat::RGBA8888;
    if (_preMulti)
        premultiplyAlpha(_data, static_cast<size_t>(_width) * static_cast<size_t>(_height));
    return true;
}

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen)
{
    JpegDecoder decoder(data, dataLen, maxSide());
    if (!decoder.read()) {
        _refusal = std::move(decoder.refusal);
        return false;
    }
    takeDecoded(decoder);
    _preMulti = false;
    return true;
}

bool Image::initWithTiffData(const unsigned char* data, ssize_t dataLen)
{
    TiffSource source{data, static_cast<toff_t>(dataLen), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return false;
    // Caps any single libtiff allocation at 256 MiB, in addition to the side check below.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kTiffMaxAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffQuiet, nullptr);
    TIFF* tif = TIFFClientOpenExt("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                  tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr)
        return false;

    uint32_t width = 0;
    uint32_t height = 0;
    // A missing tag leaves its side at 0, which sidesFit refuses as "its size is 0 x 0 pixels".
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    bool ok = sidesFit(width, height);
    if (ok) {
        const size_t bytes = static_cast<size_t>(width) * height * 4;
        // Zeroed: parts of a damaged file that cannot be read stay transparent black.
        auto* pixels = static_cast<unsigned char*>(std::calloc(bytes, 1));
        // libtiff converts any layout to 8-bit RGBA with the first row at the top; on failure the
        // buffer is freed and nothing is kept.
        ok = pixels != nullptr && TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<uint32_t*>(pixels),
                                                            ORIENTATION_TOPLEFT, 0) != 0;
        if (ok) {
            setPixels(pixels, static_cast<ssize_t>(bytes), static_cast<int>(width), static_cast<int>(height),
                      PixelFormat::RGBA8888);
            // TIFF output is marked premultiplied, unlike WebP's below.
            _preMulti = true;
        } else {
            std::free(pixels);
        }
    }
    TIFFClose(tif);
    return ok;
}

bool Image::initWithWebpData(const unsigned char* data, ssize_t dataLen)
{
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0)
        return false;
    // Only the header is parsed here, so the sides are checked before the buffer is allocated.
    if (WebPGetFeatures(data, static_cast<size_t>(dataLen), &config.input) != VP8_STATUS_OK)
        return false;
    const int width = config.input.width;
    const int height = config.input.height;
    if (!sidesFit(static_cast<uint32_t>(std::max(width, 0)), static_cast<uint32_t>(std::max(height, 0))))
        return false;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (pixels == nullptr)
        return false;
    // libwebp writes straight into the engine's buffer as unpremultiplied RGBA, which is why
    // _preMulti keeps reset's false.
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = width * 4;
    config.output.u.RGBA.size = bytes;
    if (WebPDecode(data, static_cast<size_t>(dataLen), &config) != VP8_STATUS_OK) {
        std::free(pixels);
        return false;
    }
    setPixels(pixels, static_cast<ssize_t>(bytes), width, height, PixelFormat::RGBA8888);
    return true;
}

// ---- PVR ----

bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen)
{
    // Version 2 is tried first; each version's reader rejects the other's header at its first
    // check.
    return initWithPVRv2Data(data, dataLen) || initWithPVRv3Data(data, dataLen);
}

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < kPvrHeaderSize || !startsWith(data, dataLen, 44, "PVR!"))
        return false;
    // A v2 header carries no premultiplied flag, so whether the alpha is premultiplied is left
    // unknown; v3 reads it from its flags.
    _premultipliedAlphaKnown = false;
    const Capabilities caps = capabilities();
    const uint32_t height = readLE32(data + 4);
    const uint32_t width = readLE32(data + 8);
    const uint8_t type = static_cast<uint8_t>(readLE32(data + 16) & 0xFF);
    const uint32_t dataLength = readLE32(data + 20);
    // Without NPOT support both sides must be powers of two.
    if (!caps.npot && (!isPowerOfTwo(width) || !isPowerOfTwo(height)))
        return false;
    const PvrV2Type* entry = std::find_if(std::begin(kPvrV2Types), std::end(kPvrV2Types),
                                          [type](const PvrV2Type& candidate) { return candidate.type == type; });
    if (entry == std::end(kPvrV2Types) || findPixelFormatInfo(entry->format) == nullptr)
        return false;
    // Formats the GL context cannot take are refused, not converted.
    if ((isPvrtc(entry->format) && !caps.pvrtc) || (entry->format == PixelFormat::BGRA8888 && !caps.bgra8888))
        return false;
    // The header's data length has to fit in what follows the 52-byte header.
    if (!sidesFit(width, height) || dataLength > dataLen - kPvrHeaderSize)
        return false;

    // Levels follow one another until the header's data length is used up; each must be whole.
    int32_t sizes[MIPMAP_MAX];
    int count = 0;
    int w = static_cast<int>(width);
    int h = static_cast<int>(height);
    int64_t offset = 0;
    // Example with a 32-bit format: an 8 x 8 file with data length 340 yields levels of 256, 64,
    // 16 and 4 bytes; a data length of 300 fails, since the second level's 64 bytes pass the 44
    // left.
    while (offset < dataLength) {
        const int64_t size = pvrLevelSize(entry->format, w, h);
        if (count == MIPMAP_MAX || size > dataLength - offset)
            return false;
        sizes[count++] = static_cast<int32_t>(size);
        offset += size;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    // count > 0 refuses a data length of 0.
    return count > 0
        && adoptPVRLevels(data + kPvrHeaderSize, dataLen - kPvrHeaderSize, sizes, count, width, height, entry->format);
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < kPvrHeaderSize || readLE32(data) != kPvrV3Version)
        return false;
    _premultipliedAlphaKnown = true;
    const Capabilities caps = capabilities();
    PixelFormat format = PixelFormat::NONE;
    const uint32_t highHalf = readLE32(data + 12);
    const uint32_t lowHalf = readLE32(data + 8);
    // The 64-bit format at byte 8: a high half of zero with a low half under 4 is a numbered PVRTC
    // format; anything else is an eight-byte channel code looked up in kPvrV3Types.
    if (highHalf == 0 && lowHalf < 4) {
        format = kPvrV3Numbered[lowHalf];
    } else {
        for (const PvrV3Type& candidate : kPvrV3Types) {
            if (std::memcmp(candidate.code, data + 8, 8) == 0)
                format = candidate.format;
        }
    }
    if (format == PixelFormat::NONE || findPixelFormatInfo(format) == nullptr)
        return false;
    if ((isPvrtc(format) && !caps.pvrtc) || (format == PixelFormat::BGRA8888 && !caps.bgra8888))
        return false;
    // Flags at 4, height at 24, width at 28, level count at 44, metadata length at 48; the
    // metadata itself is skipped.
    const uint32_t flags = readLE32(data + 4);
    const uint32_t height = readLE32(data + 24);
    const uint32_t width = readLE32(data + 28);
    const uint32_t mipmapCount = readLE32(data + 44);
    const uint32_t metadataLength = readLE32(data + 48);
    if (!sidesFit(width, height) || mipmapCount < 1 || mipmapCount > MIPMAP_MAX ||
        metadataLength > dataLen - kPvrHeaderSize)
        return false;

    const unsigned char* pixels = data + kPvrHeaderSize + metadataLength;
    const int64_t available = dataLen - kPvrHeaderSize - static_cast<int64_t>(metadataLength);
    int32_t sizes[MIPMAP_MAX];
    int w = static_cast<int>(width);
    int h = static_cast<int>(height);
    int64_t offset = 0;
    // Unlike v2, the level count comes from the header, and the levels only have to fit in the
    // bytes after the metadata; bytes past the last level are allowed.
    for (uint32_t i = 0; i < mipmapCount; ++i) {
        const int64_t size = pvrLevelSize(format, w, h);
        if (size > available - offset)
            return false;
        sizes[i] = static_cast<int32_t>(size);
        offset += size;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }

    if (!adoptPVRLevels(pixels, available, sizes, static_cast<int>(mipmapCount), width, height, format))
        return false;
    _preMulti = (flags & 2) != 0;
    return true;
}

bool Image::adoptPVRLevels(const unsigned char* pixels, int64_t available, const int32_t* sizes, int count,
                           uint32_t width, uint32_t height, PixelFormat format)
{
    // Copies every available byte, trailing ones included, and points each mipmap at its level
    // inside the copy, one after another from the start.
    auto* copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(available)));
    if (copy == nullptr)
        return false;
    std::memcpy(copy, pixels, static_cast<size_t>(available));
    setPixels(copy, available, static_cast<int>(width), static_cast<int>(height), format);
    unsigned char* address = _data;
    for (int i = 0; i < count; ++i) {
        _mipmaps[i] = {address, sizes[i]};
        address += sizes[i];
    }
    _numberOfMipmaps = count;
    return true;
}

// ---- ETC, S3TC, ATITC ----

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen)
{
    if (!isEtc(data, dataLen) || capabilities().etc)
        return false;
    const uint32_t width = etc1PkmGetWidth(data);
    const uint32_t height = etc1PkmGetHeight(data);
    // The sides come from the PKM header, and the blocks they call for must fit in the bytes after
    // it.
    if (!sidesFit(width, height) || etc1DataSize(width, height) > dataLen - ETC_PKM_HEADER_SIZE)
        return false;
    const size_t bytes = static_cast<size_t>(width) * height * 3;
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (pixels == nullptr)
        return false;
    // Decodes to three bytes per pixel with a row stride of width × 3.
    if (etc1DecodeImage(data + ETC_PKM_HEADER_SIZE, pixels, width, height, 3, width * 3) != 0) {
        std::free(pixels);
        return false;
    }
    setPixels(pixels, static_cast<ssize_t>(bytes), static_cast<int>(width), static_cast<int>(height),
              PixelFormat::RGB888);
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen)
{
    // A DDS file opens with a 4-byte magic and a 124-byte header, 128 bytes before the first
    // block.
    if (dataLen < kDdsHeaderSize || !isS3TC(data, dataLen))
        return false;
    PixelFormat format = PixelFormat::NONE;
    int decodeType = 0;
    // The four-character code at byte 84 picks the variant; DXT1 stores 8 bytes per 4 x 4 block,
    // DXT3 and DXT5 store 16.
    if (startsWith(data, dataLen, 84, "DXT1")) {
        format = PixelFormat::S3TC_DXT1;
        decodeType = static_cast<int>(S3TCDecodeFlag::DXT1);
    } else if (startsWith(data, dataLen, 84, "DXT3")) {
        format = PixelFormat::S3TC_DXT3;
        decodeType = static_cast<int>(S3TCDecodeFlag::DXT3);
    } else if (startsWith(data, dataLen, 84, "DXT5")) {
        format = PixelFormat::S3TC_DXT5;
        decodeType = static_cast<int>(S3TCDecodeFlag::DXT5);
    } else {
        return false;
    }
    const uint32_t height = readLE32(data + 12);
    const uint32_t width = readLE32(data + 16);
    // A level count of 0 in the header counts as one level.
    const uint32_t levels = std::max<uint32_t>(1, readLE32(data + 28));
    if (!sidesFit(width, height) || levels > MIPMAP_MAX)
        return false;
    // Blocks stay compressed only when the context takes S3TC and canUploadCompressed agrees;
    // otherwise passing PixelFormat::NONE makes initWithBlockLevels decode them to RGBA8888.
    const bool upload = capabilities().s3tc && canUploadCompressed(format);
    return initWithBlockLevels(data + kDdsHeaderSize, dataLen - kDdsHeaderSize, static_cast<int>(width),
                               static_cast<int>(height), static_cast<int>(levels), format == PixelFormat::S3TC_DXT1 ? 8 : 16,
                               0, upload ? format : PixelFormat::NONE, decodeType, false);
}

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen)
{
    if (dataLen < kKtxHeaderSize || !isATITC(data, dataLen))
        return false;
    PixelFormat format = PixelFormat::NONE;
    int decodeType = 0;
    // The KTX glInternalFormat at byte 28 picks the ATC variant; ATC_RGB uses 8-byte blocks and
    // the two alpha variants 16.
    switch (readLE32(data + 28)) {
    case 0x87EE:
        format = PixelFormat::ATC_INTERPOLATED_ALPHA;
        decodeType = static_cast<int>(ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
        break;
    case 0x8C93:
        format = PixelFormat::ATC_EXPLICIT_ALPHA;
        decodeType = static_cast<int>(ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
        break;
    case 0x8C92:
        format = PixelFormat::ATC_RGB;
        decodeType = static_cast<int>(ATITCDecodeFlag::ATC_RGB);
        break;
    default:
        return false;
    }
    const uint32_t width = readLE32(data + 36);
    const uint32_t height = readLE32(data + 40);
    const uint32_t levels = std::max<uint32_t>(1, readLE32(data + 56));
    const uint32_t keyValueBytes = readLE32(data + 60);
    // keyValueBytes must leave room for the 4 bytes that come before the first level.
    if (!sidesFit(width, height) || levels > MIPMAP_MAX ||
        keyValueBytes > dataLen - kKtxHeaderSize - 4)
        return false;
    // Levels start after the header, the key/value data and the first level's 4-byte size field;
    // levelGap 4 skips the size field in front of each later level.
    const int64_t start = kKtxHeaderSize + 4 + static_cast<int64_t>(keyValueBytes);
    const bool upload = capabilities().atitc && canUploadCompressed(format);
    return initWithBlockLevels(data + start, dataLen - start, static_cast<int>(width), static_cast<int>(height),
                               static_cast<int>(levels), format == PixelFormat::ATC_RGB ? 8 : 16, 4,
                               upload ? format : PixelFormat::NONE, decodeType, true);
}

bool Image::initWithBlockLevels(const unsigned char* blocks, ssize_t blocksLen, int width, int height, int levels,
                                int blockBytes, int levelGap, PixelFormat compressedFormat, int decodeType, bool atitc)
{
    // Plan every level first: each must lie whole inside the data. The chain ends early after
    // a 1 x 1 level.
    int64_t offsets[MIPMAP_MAX];
    int64_t sizes[MIPMAP_MAX];
    int widths[MIPMAP_MAX];
    int heights[MIPMAP_MAX];
    int count = 0;
    int64_t offset = 0;
    int64_t decodedTotal = 0;
    int w = width;
    int h = height;
    // Example: an 8 x 8 image whose header claims 6 levels plans 8, 4, 2 and 1 pixel wide levels
    // and stops after the 1 x 1 one, so count is 4 and decodedTotal is 256 + 64 + 16 + 4 = 340
    // bytes.
    while (count < levels) {
        const int64_t size = blockCompressedSize(w, h, blockBytes);
        if (count > 0)
            offset += levelGap;
        // The two tests together keep every level, gap included, within blocksLen before anything
        // is copied or decoded.
        if (offset > blocksLen || size > blocksLen - offset)
            return false;
        offsets[count] = offset;
        sizes[count] = size;
        widths[count] = w;
        heights[count] = h;
        decodedTotal += static_cast<int64_t>(w) * h * 4;
        ++count;
        offset += size;
        if (w == 1 && h == 1)
            break;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }

    if (compressedFormat != PixelFormat::NONE) {
        // The whole block data is copied and each mipmap points at its planned offset inside the
        // copy.
        auto* copy = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(blocksLen)));
        if (copy == nullptr)
            return false;
        std::memcpy(copy, blocks, static_cast<size_t>(blocksLen));
        setPixels(copy, blocksLen, width, height, compressedFormat);
        for (int i = 0; i < count; ++i)
            _mipmaps[i] = {_data + offsets[i], static_cast<int32_t>(sizes[i])};
    } else {
        // One buffer holds every decoded level as RGBA8888, back to back in level order.
        auto* decoded = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(decodedTotal)));
        if (decoded == nullptr)
            return false;
        setPixels(decoded, decodedTotal, width, height, PixelFormat::RGBA8888);
        unsigned char* out = _data;
        for (int i = 0; i < count; ++i) {
            if (atitc)
                atitcDecode(blocks + offsets[i], out, widths[i], heights[i], static_cast<ATITCDecodeFlag>(decodeType));
            else
                s3tcDecode(blocks + offsets[i], out, widths[i], heights[i], static_cast<S3TCDecodeFlag>(decodeType));
            const int64_t levelBytes = static_cast<int64_t>(widths[i]) * heights[i] * 4;
            _mipmaps[i] = {out, static_cast<int32_t>(levelBytes)};
            out += levelBytes;
        }
    }
    _numberOfMipmaps = count;
    return true;
}

// ---- TGA ----

bool Image::initWithTGAData(TGAImage* tgaData)
{
    if (tgaData == nullptr || tgaData->status != TGA_OK || tgaData->imageData == nullptr)
        return false;
    PixelFormat format = PixelFormat::NONE;
    // TGA types 2 and 10 are uncompressed and run-length true colour, type 3 uncompressed
    // greyscale; other types and depths are refused.
    if (tgaData->type == 2 || tgaData->type == 10) {
        if (tgaData->pixelDepth == 32)
            format = PixelFormat::RGBA8888;
        else if (tgaData->pixelDepth == 24)
            format = PixelFormat::RGB888;
        else if (tgaData->pixelDepth == 16)
            format = PixelFormat::RGB5A1;
    } else if (tgaData->type == 3 && tgaData->pixelDepth == 8) {
        format = PixelFormat::I8;
    }
    if (format == PixelFormat::NONE)
        return false;

    // The byte count follows the depth: a 4 x 2 image at 24 bits is 24 bytes.
    setPixels(tgaData->imageData, static_cast<ssize_t>(tgaData->width) * tgaData->height * tgaData->pixelDepth / 8,
              tgaData->width, tgaData->height, format);
    // Ownership moves to this Image; the null pointer keeps tgaDestroy from freeing the buffer now
    // held here.
    tgaData->imageData = nullptr;
    if (format == PixelFormat::RGB5A1) {
        // The file stores A1 R5 G5 B5 (alpha in the top bit, little-endian); textures take
        // R5 G5 B5 A1 (alpha in the low bit, machine order). Without attribute bits the top
        // bit means nothing and the pixel is opaque.
        const bool hasAlpha = tgaData->attributeBits != 0;
        for (ssize_t i = 0; i + 1 < _dataLen; i += 2) {
            // Example: 0xFC00 (alpha bit set, red 31) becomes 31 << 11 | 1 = 0xF801. 0x7C00
            // becomes 0xF800, transparent, when the file has attribute bits, and 0xF801, opaque,
            // when it has none.
            const unsigned stored = _data[i] | (_data[i + 1] << 8);
            const unsigned alpha = hasAlpha ? (stored >> 15) & 1 : 1;
            const auto converted = static_cast<uint16_t>(((stored >> 10) & 0x1F) << 11 | ((stored >> 5) & 0x1F) << 6 |
                                                         (stored & 0x1F) << 1 | alpha);
            std::memcpy(_data + i, &converted, 2);
        }
    }
    // Set here because detection reports TGA data as UNKNOWN.
    _fileType = ImageFormat::TGA;
    _preMulti = false;
    return true;
}

} // namespace kaze
