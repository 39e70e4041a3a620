/*
 * Builds small image files in memory for tests. The PNG, JPEG, TIFF and WebP encoders write into
 * growable byte vectors through each library's own output hooks. The PVR, DDS, KTX, PKM and TGA
 * headers are zero-filled buffers whose fields are stamped in by the little- and big-endian put
 * helpers before the payload is appended. gzip and kzz wrap any bytes in zlib output. sampleFiles
 * strings these into one list of named files, most of them carrying pattern's deterministic
 * pixels.
 */
#include "support/ImageFiles.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kaze::imagefiles {

// Writes the low 16 bits, low byte first; at() throws std::out_of_range rather than growing, so a
// header must be sized before fields go in.
void putLE16(Bytes& bytes, size_t offset, uint32_t value)
{
    bytes.at(offset) = static_cast<unsigned char>(value);
    bytes.at(offset + 1) = static_cast<unsigned char>(value >> 8);
}

// Two 16-bit halves, low half first: 0x12345678 becomes 78 56 34 12.
void putLE32(Bytes& bytes, size_t offset, uint32_t value)
{
    putLE16(bytes, offset, value & 0xFFFF);
    putLE16(bytes, offset + 2, value >> 16);
}

// High byte first: 0x1234 becomes 12 34; bits above 16 are dropped.
void putBE16(Bytes& bytes, size_t offset, uint32_t value)
{
    bytes.at(offset) = static_cast<unsigned char>(value >> 8);
    bytes.at(offset + 1) = static_cast<unsigned char>(value);
}

void append(Bytes& bytes, const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// ---- PNG ----

namespace {

// Appends each chunk libpng hands over to the Bytes vector that encodePng registers as the I/O
// pointer.
void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void pngFlush(png_structp) {}

} // namespace

Bytes encodePng(int width, int height, const Bytes& rows, const PngOptions& options)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // On a libpng error control comes back here through longjmp with a nonzero value; the structs
    // are freed and the error becomes a std::runtime_error.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not encode the test picture");
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), options.bitDepth,
                 options.colorType, options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette bytes are taken three at a time, and a trailing one or two bytes that do not make a
    // triple are ignored, so 12 bytes give 4 colours.
    std::vector<png_color> palette;
    for (size_t i = 0; i + 2 < options.palette.size(); i += 3)
        palette.push_back({options.palette[i], options.palette[i + 1], options.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // An empty transparency adds no tRNS chunk. Palette images take the bytes as one alpha per
    // entry; other colour types read big-endian 16-bit samples, two bytes for grey and six for
    // RGB, so {0x00, 0x80} gives grey 128. at() throws if too few bytes are given.
    if (!options.transparency.empty()) {
        if (options.colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, options.transparency.data(), static_cast<int>(options.transparency.size()), nullptr);
        } else {
            png_color_16 colour{};
            const auto sample = [&](size_t i) {
                return static_cast<png_uint_16>(options.transparency.at(2 * i) << 8 | options.transparency.at(2 * i + 1));
            };
            if (options.colorType == PNG_COLOR_TYPE_GRAY) {
                colour.gray = sample(0);
            } else {
                colour.red = sample(0);
                colour.green = sample(1);
                colour.blue = sample(2);
            }
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    png_write_info(png, info);
    // The stride comes from libpng once the header is set, so rows must hold height × rowBytes
    // bytes; a 5-pixel row at 2 bits is 2 bytes.
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < height; ++y)
        rowPointers.push_back(const_cast<png_bytep>(rows.data() + y * rowBytes));
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---- JPEG ----

Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels, int quality)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Called after in_color_space is set, because jpeg_set_defaults bases its choices on it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Pixels are packed without padding: row n starts at n × width × components.
        auto* row = const_cast<JSAMPROW>(pixels.data() + static_cast<size_t>(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // libjpeg allocated and grew this buffer itself; it is copied out and released with free.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// ---- TIFF ----

namespace {

// In-memory file for libtiff, where position is the one cursor shared by read, write and seek.
struct TiffSink
{
    Bytes bytes;
    toff_t position = 0;
};

tmsize_t tiffSinkRead(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* sink = static_cast<TiffSink*>(handle);
    // Reads clamp to what remains, so a read at or past the end returns 0 bytes.
    const auto available = static_cast<tmsize_t>(sink->bytes.size()) - static_cast<tmsize_t>(sink->position);
    const tmsize_t count = std::max<tmsize_t>(0, std::min(size, available));
    std::memcpy(buffer, sink->bytes.data() + sink->position, static_cast<size_t>(count));
    sink->position += static_cast<toff_t>(count);
    return count;
}

tmsize_t tiffSinkWrite(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* sink = static_cast<TiffSink*>(handle);
    // A write past the end first extends the buffer, zero-filling any gap an earlier seek left.
    if (sink->bytes.size() < sink->position + static_cast<toff_t>(size))
        sink->bytes.resize(sink->position + static_cast<toff_t>(size));
    std::memcpy(sink->bytes.data() + sink->position, buffer, static_cast<size_t>(size));
    sink->position += static_cast<toff_t>(size);
    return size;
}

toff_t tiffSinkSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* sink = static_cast<TiffSink*>(handle);
    // Any whence other than SEEK_SET or SEEK_CUR is taken as SEEK_END.
    if (whence == SEEK_SET)
        sink->position = offset;
    else if (whence == SEEK_CUR)
        sink->position += offset;
    else
        sink->position = sink->bytes.size() + offset;
    return sink->position;
}

// Closing must leave the bytes alone, because encodeTiff returns them after TIFFClose.
int tiffSinkClose(thandle_t)
{
    return 0;
}

toff_t tiffSinkSize(thandle_t handle)
{
    return static_cast<TiffSink*>(handle)->bytes.size();
}

// Returning 0 says the file cannot be mapped, so libtiff goes through the read and seek callbacks.
int tiffSinkMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void tiffSinkUnmap(thandle_t, void*, toff_t) {}

} // namespace

Bytes encodeTiff(int width, int height, int samples, const Bytes& pixels, int rowsPerStrip)
{
    TiffSink sink;
    TIFF* tif = TIFFClientOpen("memory.tif", "w", &sink, tiffSinkRead, tiffSinkWrite, tiffSinkSeek, tiffSinkClose,
                               tiffSinkSize, tiffSinkMap, tiffSinkUnmap);
    if (tif == nullptr)
        throw std::runtime_error("libtiff could not open the test picture for writing");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Zero or a negative rowsPerStrip gives one strip of all rows; 1 gives one strip per row.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(rowsPerStrip > 0 ? rowsPerStrip : height));
    if (samples == 4) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    for (int y = 0; y < height; ++y)
        TIFFWriteScanline(tif, const_cast<unsigned char*>(pixels.data() + static_cast<size_t>(y) * width * samples),
                          static_cast<uint32_t>(y), 0);
    // TIFFClose writes the directory and flushes, so the sink holds the whole file only after it.
    TIFFClose(tif);
    return sink.bytes;
}

// ---- WebP ----

Bytes encodeWebpLossless(int width, int height, const Bytes& rgba)
{
    uint8_t* output = nullptr;
    // The stride is width × 4 bytes; the encoder allocates the output, which is copied and then
    // released with WebPFree.
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

// ---- wrappers ----

Bytes gzip(const Bytes& bytes)
{
    z_stream stream{};
    // A window of 15 + 16 makes zlib write a gzip header and trailer in place of the zlib wrapper.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Sized from deflateBound plus slack so that one deflate call with Z_FINISH ends the stream;
    // the vector is then cut to total_out.
    Bytes out(deflateBound(&stream, bytes.size()) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes kzz(const Bytes& bytes)
{
    // A zlib-format body goes behind a 16-byte header: the KZZ! tag, 2 in bytes 6–7, and the
    // uncompressed size big-endian in bytes 12–15, so 70000 gives 00 01 11 70.
    uLongf size = compressBound(bytes.size());
    Bytes body(size);
    compress(body.data(), &size, bytes.data(), bytes.size());
    body.resize(size);
    Bytes out(16, 0);
    std::memcpy(out.data(), "KZZ!", 4);
    putBE16(out, 6, 2);
    out[12] = static_cast<unsigned char>(bytes.size() >> 24);
    out[13] = static_cast<unsigned char>(bytes.size() >> 16);
    putBE16(out, 14, static_cast<uint32_t>(bytes.size()));
    append(out, body);
    return out;
}

// ---- byte-built formats ----

Bytes pvrV2(uint32_t width, uint32_t height, uint8_t pixelType, const Bytes& payload, int64_t dataLength)
{
    // The 52-byte header stays zero except the fields set below: header size, height before width,
    // pixel type, data length, the PVR! tag at 44 and 1 at 48.
    Bytes out(52, 0);
    putLE32(out, 0, 52);
    putLE32(out, 4, height);
    putLE32(out, 8, width);
    putLE32(out, 16, pixelType);
    // A non-negative dataLength is written as given, so a test can make the header disagree with
    // the payload.
    putLE32(out, 20, static_cast<uint32_t>(dataLength < 0 ? static_cast<int64_t>(payload.size()) : dataLength));
    std::memcpy(out.data() + 44, "PVR!", 4);
    putLE32(out, 48, 1);
    append(out, payload);
    return out;
}

Bytes pvrV3(uint32_t width, uint32_t height, const Bytes& code, uint32_t flags, uint32_t mipmaps, const Bytes& metadata,
            const Bytes& payload)
{
    Bytes out(52, 0);
    putLE32(out, 0, 0x03525650);
    putLE32(out, 4, flags);
    // At most 8 code bytes go into bytes 8–15, and a shorter code leaves the rest zero.
    std::copy(code.begin(), code.begin() + static_cast<ptrdiff_t>(std::min<size_t>(8, code.size())), out.begin() + 8);
    putLE32(out, 24, height);
    putLE32(out, 28, width);
    putLE32(out, 32, 1);
    putLE32(out, 36, 1);
    putLE32(out, 40, 1);
    putLE32(out, 44, mipmaps);
    // The metadata size goes at 48, and the metadata itself sits between the header and the
    // payload.
    putLE32(out, 48, static_cast<uint32_t>(metadata.size()));
    append(out, metadata);
    append(out, payload);
    return out;
}

Bytes dds(uint32_t width, uint32_t height, const std::string& fourCC, uint32_t mipmaps, const Bytes& payload)
{
    Bytes out(128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    putLE32(out, 4, 124);
    putLE32(out, 12, height);
    putLE32(out, 16, width);
    putLE32(out, 28, mipmaps);
    putLE32(out, 76, 32);
    putLE32(out, 80, 4);
    // Up to 4 fourCC characters land at byte 84; a shorter string leaves zeros.
    std::memcpy(out.data() + 84, fourCC.data(), std::min<size_t>(4, fourCC.size()));
    append(out, payload);
    return out;
}

Bytes ktx(uint32_t internalFormat, uint32_t width, uint32_t height, uint32_t mipmaps, uint32_t keyValueBytes,
          const std::vector<Bytes>& levels)
{
    static const unsigned char identifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    // 64 header bytes plus keyValueBytes zero bytes for the key/value area, which comes before the
    // first level.
    Bytes out(64 + keyValueBytes, 0);
    std::memcpy(out.data(), identifier, sizeof identifier);
    putLE32(out, 12, 0x04030201);
    putLE32(out, 28, internalFormat);
    putLE32(out, 36, width);
    putLE32(out, 40, height);
    putLE32(out, 52, 1);
    putLE32(out, 56, mipmaps);
    putLE32(out, 60, keyValueBytes);
    // Each level is its 4-byte little-endian size followed by its bytes, with nothing between
    // levels.
    for (const Bytes& level : levels) {
        Bytes size(4, 0);
        putLE32(size, 0, static_cast<uint32_t>(level.size()));
        append(out, size);
        append(out, level);
    }
    return out;
}

Bytes pkm(uint16_t width, uint16_t height, const Bytes& blocks, uint16_t encodedWidth, uint16_t encodedHeight)
{
    Bytes out(16, 0);
    std::memcpy(out.data(), "PKM 10", 6);
    // The encoded sizes default to the real size rounded up to a multiple of 4, so 5 becomes 8.
    putBE16(out, 8, encodedWidth != 0 ? encodedWidth : static_cast<uint16_t>((width + 3) & ~3));
    putBE16(out, 10, encodedHeight != 0 ? encodedHeight : static_cast<uint16_t>((height + 3) & ~3));
    putBE16(out, 12, width);
    putBE16(out, 14, height);
    append(out, blocks);
    return out;
}

Bytes tga(uint8_t type, int16_t width, int16_t height, uint8_t depth, uint8_t descriptor, const Bytes& payload)
{
    // In the 18-byte header only type, width, height, depth and descriptor are set; every other
    // byte stays zero.
    Bytes out(18, 0);
    out[2] = type;
    putLE16(out, 12, static_cast<uint16_t>(width));
    putLE16(out, 14, static_cast<uint16_t>(height));
    out[16] = depth;
    out[17] = descriptor;
    append(out, payload);
    return out;
}

Bytes pattern(int width, int height, int channels)
{
    // Each byte is (37x + 91y + 53c + xy mod 17) mod 256; at x = 2, y = 1, c = 1 that is 74 + 91 +
    // 53 + 2 = 220.
    Bytes out(static_cast<size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c)
                out[(static_cast<size_t>(y) * width + x) * channels + c] =
                    static_cast<unsigned char>((x * 37 + y * 91 + c * 53 + (x * y) % 17) & 0xFF);
        }
    }
    return out;
}

std::vector<SampleFile> sampleFiles()
{
    std::vector<SampleFile> files;
    PngOptions rgba;
    // RGBA at 8 bits is 16 bytes a row, the 64 bytes of pattern(4, 4, 4).
    files.push_back({"png-rgba", "png", encodePng(4, 4, pattern(4, 4, 4), rgba)});
    PngOptions palette;
    palette.colorType = 3;
    palette.bitDepth = 2;
    palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    palette.transparency = {0, 128, 255};
    // A 2-bit palette row of 5 pixels takes 2 bytes, hence 6 bytes for 3 rows; the three
    // transparency bytes give the first three palette entries their alphas.
    files.push_back({"png-palette", "png", encodePng(5, 3, Bytes{0x1B, 0x40, 0xE4, 0x80, 0x39, 0xC0}, palette)});
    PngOptions grey1;
    grey1.colorType = 0;
    grey1.bitDepth = 1;
    files.push_back({"png-grey1", "png", encodePng(8, 2, Bytes{0xA5, 0x3C}, grey1)});
    PngOptions interlaced;
    interlaced.colorType = 2;
    interlaced.interlaced = true;
    files.push_back({"png-interlaced", "png", encodePng(5, 5, pattern(5, 5, 3), interlaced)});
    PngOptions wide;
    wide.colorType = 4;
    wide.bitDepth = 16;
    // Grey-alpha at 16 bits is 4 bytes a pixel, so a 3-pixel row is 12 bytes and pattern(3, 3, 4)
    // fills exactly 3 rows.
    files.push_back({"png-ga16", "png", encodePng(3, 3, pattern(3, 3, 4), wide)});
    files.push_back({"jpeg-rgb", "jpeg", encodeJpeg(16, 16, 3, pattern(16, 16, 3))});
    files.push_back({"jpeg-grey", "jpeg", encodeJpeg(9, 7, 1, pattern(9, 7, 1))});
    files.push_back({"tiff-rgb", "tiff", encodeTiff(4, 4, 3, pattern(4, 4, 3))});
    files.push_back({"tiff-rgba", "tiff", encodeTiff(5, 3, 4, pattern(5, 3, 4), 1)});
    files.push_back({"webp-rgba", "webp", encodeWebpLossless(4, 4, pattern(4, 4, 4))});
    files.push_back({"pvr2-rgba", "pvr", pvrV2(4, 4, 0x12, pattern(21, 1, 4))});
    files.push_back({"pvr3-rgb565", "pvr", pvrV3(2, 2, {'r', 'g', 'b', 0, 5, 6, 5, 0}, 2, 2, Bytes(8, 1), pattern(5, 1, 2))});
    // A 5×5 PKM is encoded as 8×8, which is 4 blocks of 8 bytes, the 32 bytes of pattern(8, 4, 1).
    files.push_back({"pkm", "pkm", pkm(5, 5, pattern(8, 4, 1))});
    // An 8×8 DXT1 with 4 levels needs 32 + 8 + 8 + 8 = 56 bytes, the 7 × 8 pattern; the 6×6 DXT5
    // below needs 4 blocks of 16 bytes.
    files.push_back({"dds-dxt1", "dds", dds(8, 8, "DXT1", 4, pattern(7, 8, 1))});
    files.push_back({"dds-dxt5", "dds", dds(6, 6, "DXT5", 1, pattern(4, 16, 1))});
    files.push_back({"ktx-atc", "ktx", ktx(0x8C92, 4, 4, 3, 0, {pattern(8, 1, 1), pattern(8, 1, 1), pattern(8, 1, 1)})});
    files.push_back({"ktx-atc-alpha", "ktx", ktx(0x87EE, 4, 4, 1, 8, {pattern(16, 1, 1)})});
    files.push_back({"tga-24", "tga", tga(2, 3, 2, 24, 0, pattern(3, 2, 3))});
    files.push_back({"tga-rle-32", "tga", tga(10, 4, 2, 32, 0x28, Bytes{0x82, 1, 2, 3, 4, 0x04, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                                                         14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24})});
    files.push_back({"tga-16", "tga", tga(2, 2, 2, 16, 1, pattern(2, 2, 2))});
    // gzip and kzz each wrap the RGBA PNG at index 0, so that entry must stay first.
    files.push_back({"gzip-png", "gzip", gzip(files[0].bytes)});
    files.push_back({"kzz-png", "kzz", kzz(files[0].bytes)});
    return files;
}

} // namespace kaze::imagefiles
