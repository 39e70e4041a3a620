/*
 * Tests Image decoding from end to end. Each test builds a file in memory with the imagefiles
 * helpers and hands it to Image, either through the small decode wrapper or through a path on
 * disk. It then checks the reported file type, render format, size, premultiplication, mipmap
 * levels and pixel bytes. A refusal is checked through the boolean result and through the reason
 * kept on the Image, the log and lastFileRefusal. Tests whose result depends on GPU capabilities
 * use the ImageWithCapabilities fixture, which installs a Configuration with chosen extensions and
 * removes it, and the compressed-upload flags, after each test.
 */
#include "platform/Image.h"

#include "platform/Configuration.h"
#include "platform/BlockDecoders.h"
#include "platform/ETC1.h"
#include "platform/FileUtils.h"
#include "support/ImageFiles.h"
#include "support/LogCapture.h"
#include "base/FileRefusal.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace kaze;
using namespace kaze::imagefiles;

namespace {

// Image objects are ended through release() rather than delete, so every test holds them in
// ImagePtr to have that call made on scope exit.
struct Releaser
{
    void operator()(Image* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<Image, Releaser>;

// The Image is created before decoding is tried, so a failed decode still leaves an object whose
// refusal reason and fields can be read.
struct Decoded
{
    ImagePtr image{new Image()};
    bool ok = false;
};

// Passes the whole buffer with its size cast to ssize_t. The Decoded result owns the Image either
// way, and ok is the initWithImageData result.
Decoded decode(const Bytes& file)
{
    Decoded result;
    result.ok = result.image->initWithImageData(file.data(), static_cast<ssize_t>(file.size()));
    return result;
}

Bytes pixelsOf(const Image& image)
{
    return Bytes(image.getData(), image.getData() + image.getDataLen());
}

// Copies one mipmap level out of the image. The index is not range-checked here, so callers ASSERT
// the mipmap count first.
Bytes level(const Image& image, int index)
{
    const MipmapInfo& info = image.getMipmaps()[index];
    return Bytes(info.address, info.address + info.len);
}

Bytes repeat(const Bytes& unit, int times)
{
    Bytes out;
    for (int i = 0; i < times; ++i)
        append(out, unit);
    return out;
}

Bytes concatAll(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        append(out, part);
    return out;
}

// A one-colour DXT1 or ATC RGB block (every index 0).
Bytes solidBlock(uint16_t colour)
{
    // The colour is stored low byte first in the block's first endpoint, and the other six bytes
    // stay zero.
    return {static_cast<unsigned char>(colour), static_cast<unsigned char>(colour >> 8), 0, 0, 0, 0, 0, 0};
}

// Tests that pretend a GL context listed the given extensions; the Configuration is dropped
// afterwards so later tests see a context-less process again.
class ImageWithCapabilities : public ::testing::Test
{
protected:
    // Each call applies a complete GPUInfo to the Configuration singleton, so only the extensions
    // passed in the latest call are listed. Passing "" means no extensions at all.
    void giveExtensions(const char* extensions)
    {
        Configuration::GPUInfo info;
        info.vendor = "test";
        info.renderer = "test";
        info.version = "test";
        info.extensions = extensions;
        // This limit is what makes the 8192-wide PVR case in the version 2 test fail, although
        // every level of its data is present.
        info.maxTextureSize = 4096;
        Configuration::getInstance()->applyGPUInfo(info);
    }

    // Resets the upload flag for both formats that tests switch on, as well as the Configuration.
    // Without this a later test would keep S3TC or ATC data compressed instead of decoding it.
    void TearDown() override
    {
        Configuration::destroyInstance();
        for (PixelFormat format : {PixelFormat::S3TC_DXT1, PixelFormat::ATC_RGB})
            setCanUploadCompressed(format, false);
    }
};

// A file the reader refuses is said once, with its name and why; the same reason is there for
// data from memory, whose caller names it.
TEST(ImageBadInput, RefusalsSayTheFileAndWhy)
{
    // The scratch folder comes from the KAZE_TEST_SCRATCH environment variable, which the test run
    // must set.
    const std::filesystem::path folder = std::filesystem::path(std::getenv("KAZE_TEST_SCRATCH")) / "refused-images";
    std::filesystem::create_directories(folder);
    PngOptions grey;
    grey.colorType = 0;
    // A valid 4 x 4 grey PNG of value 7. It is the source of the damaged PNG and gzip cases and of
    // the closing success check.
    const Bytes png = encodePng(4, 4, Bytes(16, 7), grey);
    const Bytes gzipped = gzip(png);
    // Shared tail of every size refusal reason, so the expected text follows whatever value
    // MAX_SIDE has.
    const std::string wide = " pass the largest side decoded, " + std::to_string(Image::MAX_SIDE);
    const struct
    {
        const char* name;
        Bytes bytes;
        std::string why;
    } cases[] = {
        {"wide.png", encodePng(Image::MAX_SIDE + 1, 1, Bytes(Image::MAX_SIDE + 1, 0), grey),
         "its " + std::to_string(Image::MAX_SIDE + 1) + " x 1 pixels" + wide},
        {"wide.jpg", encodeJpeg(Image::MAX_SIDE + 8, 1, 1, Bytes(Image::MAX_SIDE + 8, 0)),
         "its " + std::to_string(Image::MAX_SIDE + 8) + " x 1 pixels" + wide},
        {"tall.tif", encodeTiff(1, Image::MAX_SIDE + 1, 3, Bytes((Image::MAX_SIDE + 1) * 3, 0)),
         "its 1 x " + std::to_string(Image::MAX_SIDE + 1) + " pixels" + wide},
        {"tall.tga", tga(2, 1, Image::MAX_SIDE + 1, 8, 0, Bytes(Image::MAX_SIDE + 1, 0)),
         "its 1 x " + std::to_string(Image::MAX_SIDE + 1) + " pixels" + wide},
        {"wide.pvr", pvrV2(uint32_t(Image::MAX_SIDE) * 2, 1, 0x12, Bytes()),
         "its " + std::to_string(Image::MAX_SIDE * 2) + " x 1 pixels" + wide},
        {"empty.dds", dds(0, 4, "DXT1", 1, Bytes(8, 0)), "its size is 0 x 4 pixels"},
        {"cut.png", Bytes(png.begin(), png.begin() + 40), "its PNG data is damaged or of a kind the engine does not read"},
        {"cut.gz", Bytes(gzipped.begin(), gzipped.begin() + 20), "its gzip data cannot be inflated"},
        {"noise.bin", Bytes{'n', 'o', 'i', 's', 'e'}, "it is neither an image of a kind the engine reads nor a whole TGA image"},
    };
    // Each case is written to disk and read by path, which must log exactly one refusal line and
    // set lastFileRefusal. The same bytes are then decoded from memory, which must give the same
    // reason on the Image.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / c.name).string();
        test::writeFileBytes(path, std::string(c.bytes.begin(), c.bytes.end()));
        // Captures log output only while this object lives, so the counts below cover just this
        // one file.
        LogCapture log;
        EXPECT_FALSE(ImagePtr(new Image())->initWithImageFileThreadSafe(path));
        EXPECT_EQ(log.count("Image: " + path + " is refused: " + c.why), 1u) << log.text();
        // Counting the path alone checks that no other log line mentions the file, such as a
        // second error from a library.
        EXPECT_EQ(log.count(path), 1u) << log.text();
        EXPECT_EQ(kaze::lastFileRefusal().reader, "Image");
        EXPECT_EQ(kaze::lastFileRefusal().file, path);
        EXPECT_EQ(kaze::lastFileRefusal().reason, c.why);
        // Data from memory is checked only through getRefusal. Its log text is not counted here.
        const Decoded fromMemory = decode(c.bytes);
        EXPECT_FALSE(fromMemory.ok);
        EXPECT_EQ(fromMemory.image->getRefusal(), c.why);
    }
    // A file that cannot be read at all is refused the same way, with its own reason.
    test::writeFileBytes((folder / "empty.png").string(), "");
    // These reasons come from reading the file, not from decoding: one path is never written and
    // the other is written with no bytes.
    for (const auto& [name, why] : {std::pair<std::string, std::string>{"missing.png", "there is no such file"},
                                    {"empty.png", "it is empty"}}) {
        SCOPED_TRACE(name);
        const std::string path = (folder / name).string();
        LogCapture log;
        const ImagePtr image(new Image());
        EXPECT_FALSE(image->initWithImageFileThreadSafe(path));
        EXPECT_EQ(log.count("Image: " + path + " is refused: " + why), 1u) << log.text();
        EXPECT_EQ(log.count(path), 1u) << log.text();
        EXPECT_EQ(image->getRefusal(), why);
        EXPECT_EQ(kaze::lastFileRefusal().file, path);
        EXPECT_EQ(kaze::lastFileRefusal().reason, why);
    }
    // A success leaves no reason behind.
    const Decoded good = decode(png);
    EXPECT_TRUE(good.ok);
    EXPECT_EQ(good.image->getRefusal(), "");
    const std::string goodPath = (folder / "good.png").string();
    test::writeFileBytes(goodPath, std::string(png.begin(), png.end()));
    EXPECT_TRUE(ImagePtr(new Image())->initWithImageFileThreadSafe(goodPath));
    EXPECT_TRUE(kaze::lastFileRefusal().empty());
}

} // namespace

TEST(ImageDetect, FormatByLeadingBytes)
{
    // Builds a zero-filled buffer of the given size whose first bytes are the listed values. The
    // size lets each case sit just at or just below the length detection requires.
    auto bytes = [](std::initializer_list<int> values, size_t size) {
        Bytes out(size, 0);
        size_t i = 0;
        for (int v : values)
            out[i++] = static_cast<unsigned char>(v);
        return out;
    };
    // Version 2 headers keep their magic at offset 44, so only those four bytes are set in the
    // 52-byte header.
    Bytes pvr2(52, 0);
    std::memcpy(pvr2.data() + 44, "PVR!", 4);
    const Bytes pvr3 = bytes({'P', 'V', 'R', 3}, 52);
    struct Case
    {
        const char* name;
        Bytes data;
        ImageFormat format;
    };
    // Pairs of cases mark length limits. The PNG signature needs at least one more byte (9 is
    // detected, 8 is not), JPEG and TIFF need 5 bytes, not 4, and a PVR version 3 header cut to 51
    // bytes is not detected. "anything else" is not detected, although the TGA reader can still
    // take such data later.
    const Case cases[] = {
        {"png", bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 9), ImageFormat::PNG},
        {"png signature alone", bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 8), ImageFormat::UNKNOWN},
        {"jpeg", bytes({0xFF, 0xD8, 0xFF}, 5), ImageFormat::JPG},
        {"jpeg too short", bytes({0xFF, 0xD8, 0xFF}, 4), ImageFormat::UNKNOWN},
        {"tiff little-endian", bytes({'I', 'I', 0x2A, 0}, 5), ImageFormat::TIFF},
        {"tiff big-endian", bytes({'M', 'M', 0, 0x2A}, 5), ImageFormat::TIFF},
        {"tiff magic alone", bytes({'I', 'I', 0x2A, 0}, 4), ImageFormat::UNKNOWN},
        {"webp", bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, 13), ImageFormat::WEBP},
        {"riff of another kind", bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, 13), ImageFormat::UNKNOWN},
        {"pvr version 2", pvr2, ImageFormat::PVR},
        {"pvr version 3", pvr3, ImageFormat::PVR},
        {"pvr header cut", Bytes(pvr3.begin(), pvr3.end() - 1), ImageFormat::UNKNOWN},
        {"pkm", pkm(4, 4, {}), ImageFormat::ETC},
        {"pkm with a bad size", pkm(4, 4, {}, 8, 4), ImageFormat::UNKNOWN},
        {"dds", bytes({'D', 'D', 'S'}, 3), ImageFormat::S3TC},
        {"ktx", bytes({0xAB, 'K', 'T', 'X'}, 4), ImageFormat::ATITC},
        {"anything else", bytes({0, 0, 2, 0}, 18), ImageFormat::UNKNOWN},
    };
    // detectFormat only classifies the bytes; it does not decode them.
    for (const Case& c : cases)
        EXPECT_EQ(Image::detectFormat(c.data.data(), static_cast<ssize_t>(c.data.size())), c.format) << c.name;
}

TEST(ImagePng, ColourTypesAndTheirPixelFormats)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        Bytes rows;
        PngOptions options;
        PixelFormat format;
        bool preMulti;
        Bytes pixels;
    };
    PngOptions rgba;
    PngOptions greyAlpha;
    greyAlpha.colorType = 4;
    PngOptions grey;
    grey.colorType = 0;
    PngOptions grey1 = grey;
    grey1.bitDepth = 1;
    PngOptions greyKey = grey;
    // Grey value 5 is the transparent key, so pixel 5 gets alpha 0 and pixel 6 gets 255, which
    // turns the output into grey with alpha.
    greyKey.transparency = {0, 5};
    PngOptions rgb;
    rgb.colorType = 2;
    PngOptions rgb16 = rgb;
    rgb16.bitDepth = 16;
    PngOptions palette;
    palette.colorType = 3;
    // Two palette entries: index 0 is 200, 100, 50 and index 1 is 10, 20, 30.
    palette.palette = {200, 100, 50, 10, 20, 30};
    PngOptions paletteAlpha = palette;
    // Only index 0 gets alpha 128; index 1 has no entry and stays opaque. That is why the output
    // becomes RGBA and is premultiplied.
    paletteAlpha.transparency = {128};
    // Worked example for "rgba": 200 × 129 >> 8 = 100, 100 × 129 >> 8 = 50 and 50 × 129 >> 8 = 25.
    // Alpha 255 keeps the colour, since 200 × 256 >> 8 = 200, and alpha 0 gives 0. For one-bit
    // grey, 0xA0 is the bits 10100000, which become 255, 0, 255 and then zeros.
    const Case cases[] = {
        // Colours are premultiplied: c × (a + 1) >> 8.
        {"rgba", 3, 1, {200, 100, 50, 128, 200, 100, 50, 255, 200, 100, 50, 0}, rgba, PixelFormat::RGBA8888, true,
         {100, 50, 25, 128, 200, 100, 50, 255, 0, 0, 0, 0}},
        {"grey with alpha", 2, 1, {200, 128, 7, 0}, greyAlpha, PixelFormat::AI88, false, {200, 128, 7, 0}},
        {"grey", 2, 1, {9, 250}, grey, PixelFormat::I8, false, {9, 250}},
        {"one-bit grey", 8, 1, {0xA0}, grey1, PixelFormat::I8, false, {255, 0, 255, 0, 0, 0, 0, 0}},
        {"grey with a transparent key", 2, 1, {5, 6}, greyKey, PixelFormat::AI88, false, {5, 0, 6, 255}},
        {"rgb", 2, 1, {1, 2, 3, 4, 5, 6}, rgb, PixelFormat::RGB888, false, {1, 2, 3, 4, 5, 6}},
        {"16-bit rgb keeps the high bytes", 1, 1, {1, 2, 3, 4, 5, 6}, rgb16, PixelFormat::RGB888, false, {1, 3, 5}},
        {"palette", 2, 1, {1, 0}, palette, PixelFormat::RGB888, false, {10, 20, 30, 200, 100, 50}},
        {"palette with alpha", 2, 1, {0, 1}, paletteAlpha, PixelFormat::RGBA8888, true, {100, 50, 25, 128, 10, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        const Decoded d = decode(encodePng(c.width, c.height, c.rows, c.options));
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.image->getFileType(), ImageFormat::PNG) << c.name;
        EXPECT_EQ(d.image->getWidth(), c.width) << c.name;
        EXPECT_EQ(d.image->getHeight(), c.height) << c.name;
        EXPECT_EQ(d.image->getRenderFormat(), c.format) << c.name;
        EXPECT_EQ(d.image->isPremultipliedAlpha(), c.preMulti) << c.name;
        // Every PNG reports that it can hold premultiplied alpha, even the formats without alpha
        // whose isPremultipliedAlpha is false.
        EXPECT_TRUE(d.image->hasPremultipliedAlpha()) << c.name;
        EXPECT_FALSE(d.image->isCompressed()) << c.name;
        EXPECT_EQ(pixelsOf(*d.image), c.pixels) << c.name;
    }
}

TEST(ImagePng, InterlacedAndWrappedFilesGiveTheSamePixels)
{
    // 5 x 4 RGB picture. The same pixels must come back from the plain, interlaced, gzip-wrapped
    // and kzz-wrapped files.
    const Bytes picture = pattern(5, 4, 3);
    PngOptions plain;
    plain.colorType = 2;
    PngOptions interlaced = plain;
    interlaced.interlaced = true;
    const Bytes png = encodePng(5, 4, picture, plain);
    for (const Bytes& file : {png, encodePng(5, 4, picture, interlaced), gzip(png), kzz(png)}) {
        const Decoded d = decode(file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.image->getFileType(), ImageFormat::PNG);
        EXPECT_EQ(pixelsOf(*d.image), picture);
    }
    // Half of a gzip stream cannot be inflated, so the wrapped PNG must be refused rather than
    // decoded in part.
    Bytes damaged = gzip(png);
    damaged.resize(damaged.size() / 2);
    EXPECT_FALSE(decode(damaged).ok);
}

TEST(ImageJpeg, ColourAndGreyFiles)
{
    // Flat colours survive compression within a step or two.
    Bytes rgb;
    // A flat 16 x 8 image of one colour. At quality 100 every byte must land within 3 of the
    // source.
    for (int i = 0; i < 16 * 8; ++i)
        append(rgb, {200, 40, 90});
    const Decoded colour = decode(encodeJpeg(16, 8, 3, rgb, 100));
    ASSERT_TRUE(colour.ok);
    EXPECT_EQ(colour.image->getFileType(), ImageFormat::JPG);
    EXPECT_EQ(colour.image->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(colour.image->getWidth(), 16);
    EXPECT_EQ(colour.image->getHeight(), 8);
    EXPECT_FALSE(colour.image->isPremultipliedAlpha());
    ASSERT_EQ(colour.image->getDataLen(), 16 * 8 * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        EXPECT_NEAR(colour.image->getData()[i], rgb[i], 3) << i;

    // A single-channel JPEG becomes I8 with one byte per pixel, here 9 × 7 = 63 bytes.
    const Decoded grey = decode(encodeJpeg(9, 7, 1, Bytes(9 * 7, 77), 100));
    ASSERT_TRUE(grey.ok);
    EXPECT_EQ(grey.image->getRenderFormat(), PixelFormat::I8);
    ASSERT_EQ(grey.image->getDataLen(), 9 * 7);
    for (unsigned char v : pixelsOf(*grey.image))
        EXPECT_NEAR(v, 77, 2);
}

TEST(ImageTiff, RgbAndAlphaFilesBecomePremultipliedRgba)
{
    // Three-channel TIFF data is widened to RGBA with alpha 255, so 12 source bytes become 16.
    const Decoded rgb = decode(encodeTiff(2, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 1));
    ASSERT_TRUE(rgb.ok);
    EXPECT_EQ(rgb.image->getFileType(), ImageFormat::TIFF);
    EXPECT_EQ(rgb.image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(rgb.image->isPremultipliedAlpha());
    EXPECT_EQ(pixelsOf(*rgb.image), (Bytes{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}));

    // The opaque pixel keeps its colour; the alpha 0 pixel is premultiplied to all zeros.
    const Decoded alpha = decode(encodeTiff(2, 1, 4, {200, 100, 50, 255, 200, 100, 50, 0}));
    ASSERT_TRUE(alpha.ok);
    const Bytes pixels = pixelsOf(*alpha.image);
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 4), (Bytes{200, 100, 50, 255}));
    EXPECT_EQ(Bytes(pixels.begin() + 4, pixels.end()), (Bytes{0, 0, 0, 0}));
}

TEST(ImageWebp, LosslessRgbaIsExactAndStraight)
{
    // 3 x 2 RGBA. Lossless WebP must return these bytes unchanged and not premultiplied.
    const Bytes picture = pattern(3, 2, 4);
    const Decoded d = decode(encodeWebpLossless(3, 2, picture));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.image->getFileType(), ImageFormat::WEBP);
    EXPECT_EQ(d.image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_FALSE(d.image->isPremultipliedAlpha());
    EXPECT_EQ(pixelsOf(*d.image), picture);
}

TEST_F(ImageWithCapabilities, PvrVersion2CutsLevelsFromTheDataLength)
{
    // 4 x 2 RGBA8888: levels of 4 x 2, 2 x 1 and 1 x 1 pixels.
    const Bytes payload = pattern(11, 1, 4);
    // Level sizes: 4 × 2 × 4 = 32 bytes, then 2 × 1 × 4 = 8 and 1 × 1 × 4 = 4, so the 44 payload
    // bytes end at offsets 32, 40 and 44.
    const Decoded d = decode(pvrV2(4, 2, 0x12, payload));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.image->getFileType(), ImageFormat::PVR);
    EXPECT_EQ(d.image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_FALSE(d.image->hasPremultipliedAlpha()); // the texture's PVR setting decides
    EXPECT_EQ(d.image->getWidth(), 4);
    EXPECT_EQ(d.image->getHeight(), 2);
    ASSERT_EQ(d.image->getNumberOfMipmaps(), 3);
    EXPECT_EQ(level(*d.image, 0), Bytes(payload.begin(), payload.begin() + 32));
    EXPECT_EQ(level(*d.image, 1), Bytes(payload.begin() + 32, payload.begin() + 40));
    EXPECT_EQ(level(*d.image, 2), Bytes(payload.begin() + 40, payload.end()));

    struct Case
    {
        const char* name;
        Bytes file;
        const char* extensions;
        bool ok;
    };
    // Against the 44 bytes the levels need, a declared length of 45 runs past the file and 42
    // bytes cut the last level short. Each case sets its own extensions first, so a format that
    // needs support fails with "" and passes once its extension is listed.
    const Case cases[] = {
        {"data length beyond the file", pvrV2(4, 2, 0x12, payload, 45), "", false},
        {"a level cut short", pvrV2(4, 2, 0x12, Bytes(42, 0)), "", false},
        {"no data", pvrV2(4, 2, 0x12, {}), "", false},
        {"unknown pixel type", pvrV2(4, 2, 0x14, payload), "", false},
        {"zero width", pvrV2(0, 2, 0x12, payload), "", false},
        // Every level of an 8192 x 1 A8 chain is there; the context takes 4096 at most.
        {"wider than the GL limit", pvrV2(8192, 1, 0x1B, Bytes(16383, 0)), "", false},
        {"pvrtc without support", pvrV2(8, 8, 0x19, Bytes(128, 0)), "", false},
        // 4 bpp PVRTC: at least 2 x 2 blocks of 4 x 4 pixels per level.
        {"pvrtc with support", pvrV2(8, 8, 0x19, Bytes(128, 0)), "GL_IMG_texture_compression_pvrtc", true},
        {"bgra without support", pvrV2(1, 1, 0x1A, Bytes(4, 0)), "", false},
        {"bgra with support", pvrV2(1, 1, 0x1A, Bytes(4, 0)), "GL_IMG_texture_format_BGRA888", true},
    };
    for (const Case& c : cases) {
        giveExtensions(c.extensions);
        EXPECT_EQ(decode(c.file).ok, c.ok) << c.name;
    }
    // Decoded again with PVRTC support to check what the accepted file yields, not just that it is
    // accepted.
    giveExtensions("GL_IMG_texture_compression_pvrtc");
    const Decoded pvrtc = decode(pvrV2(8, 8, 0x19, Bytes(128, 0)));
    ASSERT_TRUE(pvrtc.ok);
    EXPECT_EQ(pvrtc.image->getRenderFormat(), PixelFormat::PVRTC4A);
    EXPECT_TRUE(pvrtc.image->isCompressed());
    // An 8 x 8 chain has levels of 8, 4, 2 and 1 pixels. Each is padded to 2 x 2 blocks of 32
    // bytes, which makes the 128 bytes supplied.
    EXPECT_EQ(pvrtc.image->getNumberOfMipmaps(), 4);
}

TEST(ImagePvr, Version2NeedsPowerOfTwoSizesBeforeAnyContextSaysOtherwise)
{
    // With no Configuration, a width of 3 is refused although its 3 + 1 bytes of levels are all
    // there. Width 4 with levels of 4, 2 and 1 bytes is accepted.
    EXPECT_FALSE(decode(pvrV2(3, 1, 0x1B, Bytes(3 + 1, 0))).ok);
    EXPECT_TRUE(decode(pvrV2(4, 1, 0x1B, Bytes(4 + 2 + 1, 0))).ok);
}

TEST(ImagePvr, Version3LevelsFlagsAndMetadata)
{
    // Channel names r, g, b with bit counts 5, 6 and 5, which the decoder maps to RGB565.
    const Bytes rgb565 = {'r', 'g', 'b', 0, 5, 6, 5, 0};
    const Bytes payload = pattern(5, 1, 2);
    // Level 0 is 2 × 2 × 2 = 8 bytes and level 1 is 2 more, giving the 10 bytes of payload. The 12
    // bytes of metadata must be skipped, not read as pixels.
    const Decoded d = decode(pvrV3(2, 2, rgb565, 2, 2, Bytes(12, 0xEE), payload));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.image->getRenderFormat(), PixelFormat::RGB565);
    EXPECT_TRUE(d.image->isPremultipliedAlpha());
    EXPECT_TRUE(d.image->hasPremultipliedAlpha());
    EXPECT_EQ(pixelsOf(*d.image), payload);
    ASSERT_EQ(d.image->getNumberOfMipmaps(), 2);
    EXPECT_EQ(level(*d.image, 0), Bytes(payload.begin(), payload.begin() + 8));
    EXPECT_EQ(level(*d.image, 1), Bytes(payload.begin() + 8, payload.end()));

    // Built with the value 0 where the first file has 2, this file is reported as straight alpha
    // rather than premultiplied.
    const Decoded straight = decode(pvrV3(1, 1, {'l', 'a', 0, 0, 8, 8, 0, 0}, 0, 1, {}, {3, 4}));
    ASSERT_TRUE(straight.ok);
    EXPECT_EQ(straight.image->getRenderFormat(), PixelFormat::AI88);
    EXPECT_FALSE(straight.image->isPremultipliedAlpha());

    // Writing 9 at offset 48, the field the case name treats as the metadata length, claims more
    // bytes than the 8 that follow.
    Bytes metadataBeyond = pvrV3(2, 2, rgb565, 0, 1, {}, Bytes(8, 0));
    putLE32(metadataBeyond, 48, 9);
    struct Case
    {
        const char* name;
        Bytes file;
    };
    // Three 2 x 2 RGB565 levels would need 8 + 2 + 2 = 12 bytes, but the payload has 10. Seventeen
    // 1 x 1 levels have all 34 bytes present, so that case is refused on its count alone.
    const Case cases[] = {
        {"metadata beyond the file", metadataBeyond},
        {"levels beyond the data", pvrV3(2, 2, rgb565, 0, 3, {}, payload)},
        {"no levels", pvrV3(2, 2, rgb565, 0, 0, {}, payload)},
        {"more levels than an image keeps", pvrV3(1, 1, rgb565, 0, 17, {}, Bytes(34, 0))},
        {"unknown channels", pvrV3(2, 2, {'r', 'g', 'b', 0, 5, 5, 5, 0}, 0, 1, {}, Bytes(8, 0))},
        {"pvrtc without support", pvrV3(8, 8, {2}, 0, 1, {}, Bytes(32, 0))},
        {"taller than any texture", pvrV3(1, 20000, {'a', 0, 0, 0, 8}, 0, 1, {}, Bytes(20000, 0))},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(decode(c.file).ok) << c.name;
}

TEST(ImageEtc, PkmDecodesToRgb)
{
    // A 5 x 5 image needs 2 x 2 ETC1 blocks of 8 bytes, the 32 bytes here.
    const Bytes blocks = pattern(8, 4, 1);
    const Decoded d = decode(pkm(5, 5, blocks));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.image->getFileType(), ImageFormat::ETC);
    EXPECT_EQ(d.image->getRenderFormat(), PixelFormat::RGB888);
    Bytes expected(5 * 5 * 3);
    // The expected pixels come from the same block decoder, with a stride of 5 × 3 = 15 bytes.
    etc1DecodeImage(blocks.data(), expected.data(), 5, 5, 3, 15);
    EXPECT_EQ(pixelsOf(*d.image), expected);

    // One byte short of the four blocks must be refused, as must a zero width.
    EXPECT_FALSE(decode(pkm(5, 5, Bytes(blocks.begin(), blocks.end() - 1))).ok);
    EXPECT_FALSE(decode(pkm(0, 4, blocks, 3, 4)).ok);
}

TEST_F(ImageWithCapabilities, DdsLevelsDecodeInSoftwareUnlessTheTextureTakesS3TC)
{
    // 8 x 8 DXT1 with four levels (4, 1, 1 and 1 blocks), each one colour.
    const Bytes blocks = concatAll({repeat(solidBlock(0xF800), 4), solidBlock(0x07E0), solidBlock(0x001F), solidBlock(0xFFFF)});
    // The expected colour of each level, which is repeated over that level's 64, 16, 4 and 1
    // pixels.
    const Bytes rgba[] = {{248, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 248, 255}, {248, 255, 248, 255}};
    const Bytes file = dds(8, 8, "DXT1", 4, blocks);

    // The context lists S3TC, but nothing says the texture can upload it: decoded, never blank.
    giveExtensions("GL_EXT_texture_compression_s3tc");
    const Decoded software = decode(file);
    ASSERT_TRUE(software.ok);
    EXPECT_EQ(software.image->getFileType(), ImageFormat::S3TC);
    EXPECT_EQ(software.image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_FALSE(software.image->isCompressed());
    ASSERT_EQ(software.image->getNumberOfMipmaps(), 4);
    for (int i = 0, side = 8; i < 4; ++i, side /= 2)
        EXPECT_EQ(level(*software.image, i), repeat(rgba[i], side * side)) << "level " << i;
    // All four decoded levels together: (64 + 16 + 4 + 1) pixels × 4 bytes = 340.
    EXPECT_EQ(software.image->getDataLen(), (64 + 16 + 4 + 1) * 4);

    // With the upload flag set as well, the blocks are kept as they are. Level 0 is the first 4 ×
    // 8 bytes and level 3 is the last block.
    setCanUploadCompressed(PixelFormat::S3TC_DXT1, true);
    const Decoded kept = decode(file);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(kept.image->getRenderFormat(), PixelFormat::S3TC_DXT1);
    EXPECT_TRUE(kept.image->isCompressed());
    ASSERT_EQ(kept.image->getNumberOfMipmaps(), 4);
    EXPECT_EQ(level(*kept.image, 0), Bytes(blocks.begin(), blocks.begin() + 32));
    EXPECT_EQ(level(*kept.image, 3), Bytes(blocks.end() - 8, blocks.end()));

    // Without the context's word the upload flag alone changes nothing.
    Configuration::destroyInstance();
    // TearDown still clears the flag after this test.
    EXPECT_EQ(decode(file).image->getRenderFormat(), PixelFormat::RGBA8888);
}

TEST(ImageDds, ChainsAndRefusedHeaders)
{
    // The chain stops after a 1 x 1 level whatever the header's count; no count means one level.
    const Decoded chain = decode(dds(2, 2, "DXT1", 9, repeat(solidBlock(0x07E0), 2)));
    ASSERT_TRUE(chain.ok);
    EXPECT_EQ(chain.image->getNumberOfMipmaps(), 2);
    const Decoded single = decode(dds(2, 2, "DXT1", 0, solidBlock(0x07E0)));
    ASSERT_TRUE(single.ok);
    EXPECT_EQ(single.image->getNumberOfMipmaps(), 1);

    // A 6 x 6 DXT5 image is 2 x 2 blocks: every pixel, edge blocks included, is decoded.
    Bytes dxt5;
    // Each 16-byte DXT5 block is an alpha part whose endpoints are 255, followed by a blue colour
    // block. The expected pixels are therefore opaque 0, 0, 248.
    for (int i = 0; i < 4; ++i)
        append(dxt5, concatAll({{255, 255, 0, 0, 0, 0, 0, 0}, solidBlock(0x001F)}));
    const Decoded edges = decode(dds(6, 6, "DXT5", 1, dxt5));
    ASSERT_TRUE(edges.ok);
    EXPECT_EQ(pixelsOf(*edges.image), repeat({0, 0, 248, 255}, 36));

    struct Case
    {
        const char* name;
        Bytes file;
    };
    // The short case gives 39 of the 32 + 8 = 40 bytes that two 8 x 8 DXT1 levels need. The header
    // case is 127 bytes that start with the DDS magic. A width of 16385 with a complete row of
    // 4097 blocks is refused for its size only. Unlike the count of 9 above, 17 levels are refused
    // even with every block present.
    const Case cases[] = {
        {"unknown FourCC", dds(4, 4, "DXT2", 1, Bytes(16, 0))},
        {"level data short", dds(8, 8, "DXT1", 2, Bytes(39, 0))},
        {"header cut", Bytes(128 - 1, 'D')},
        {"zero height", dds(4, 0, "DXT1", 1, Bytes(8, 0))},
        {"more levels than an image keeps", dds(1, 1, "DXT1", 17, Bytes(8 * 17, 0))},
        {"wider than any texture", dds(16385, 4, "DXT1", 1, Bytes(4097 * 8, 0))},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(decode(c.file).ok) << c.name;
}

TEST(ImageKtx, AtitcLevelsSkipTheSizeFields)
{
    // 4 x 4 ATC RGB with three levels, each one colour, and 8 bytes of key/value data.
    const uint16_t colours[] = {0x7C00, 0x001F, 0x03E0};
    const Bytes rgba[] = {{0, 0, 248, 255}, {248, 4, 0, 255}, {0, 251, 0, 255}};
    // Three one-block levels, for 4 x 4, 2 x 2 and 1 x 1 pixels. Each is decoded to RGBA8888 with
    // its own colour, which shows the reader steps over each level's size field.
    const Decoded d = decode(ktx(0x8C92, 4, 4, 3, 8, {solidBlock(colours[0]), solidBlock(colours[1]), solidBlock(colours[2])}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.image->getFileType(), ImageFormat::ATITC);
    EXPECT_EQ(d.image->getRenderFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(d.image->getNumberOfMipmaps(), 3);
    for (int i = 0, side = 4; i < 3; ++i, side /= 2)
        EXPECT_EQ(level(*d.image, i), repeat(rgba[i], side * side)) << "level " << i;

    // Writing 9 at offset 60, the field the case name treats as the key/value length, claims data
    // that a file with none does not have.
    Bytes keyValueBeyond = ktx(0x8C92, 4, 4, 1, 0, {solidBlock(0)});
    putLE32(keyValueBeyond, 60, 9);
    struct Case
    {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"unknown internal format", ktx(0x8D64, 4, 4, 1, 0, {solidBlock(0)})},
        {"key/value data beyond the file", keyValueBeyond},
        {"last level short", ktx(0x8C92, 4, 4, 2, 0, {solidBlock(0), Bytes(7, 0)})},
        {"alpha level short", ktx(0x87EE, 4, 4, 1, 0, {Bytes(15, 0)})},
        {"zero width", ktx(0x8C92, 0, 4, 1, 0, {solidBlock(0)})},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(decode(c.file).ok) << c.name;
}

TEST(ImageTga, PixelFormatsAndSixteenBitLayout)
{
    struct Case
    {
        const char* name;
        Bytes file;
        PixelFormat format;
        Bytes pixels;
    };
    // Copies a 16-bit value in host byte order, matching how the decoded RGB5A1 pixels are laid
    // out in memory.
    auto word = [](uint16_t value) {
        Bytes out(2);
        std::memcpy(out.data(), &value, 2);
        return out;
    };
    // Stored A1 R5 G5 B5: red 31, green 1, blue 2, with and without the alpha bit.
    const Bytes stored16 = {0x22, 0xFC, 0x22, 0x7C};
    // The colour cases expect the stored blue, green, red order swapped to red, green, blue. The
    // 16-bit value 0xFC22 has top bit 1, red 31, green 1 and blue 2, and 0x7C22 is the same colour
    // with the top bit 0.
    const Case cases[] = {
        {"32-bit", tga(2, 1, 1, 32, 8, {1, 2, 3, 4}), PixelFormat::RGBA8888, {3, 2, 1, 4}},
        {"24-bit", tga(2, 1, 1, 24, 0, {1, 2, 3}), PixelFormat::RGB888, {3, 2, 1}},
        {"grey", tga(3, 2, 1, 8, 0, {5, 6}), PixelFormat::I8, {5, 6}},
        // Textures take R5 G5 B5 A1 with alpha in the low bit.
        {"16-bit with an alpha bit", tga(2, 2, 1, 16, 1, stored16), PixelFormat::RGB5A1,
         concatAll({word(31 << 11 | 1 << 6 | 2 << 1 | 1), word(31 << 11 | 1 << 6 | 2 << 1)})},
        // Without attribute bits the top bit means nothing: opaque.
        {"16-bit without alpha", tga(2, 2, 1, 16, 0, stored16), PixelFormat::RGB5A1,
         concatAll({word(31 << 11 | 1 << 6 | 2 << 1 | 1), word(31 << 11 | 1 << 6 | 2 << 1 | 1)})},
    };
    for (const Case& c : cases) {
        const Decoded d = decode(c.file);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.image->getFileType(), ImageFormat::TGA) << c.name;
        EXPECT_EQ(d.image->getRenderFormat(), c.format) << c.name;
        EXPECT_FALSE(d.image->isPremultipliedAlpha()) << c.name;
        EXPECT_EQ(pixelsOf(*d.image), c.pixels) << c.name;
    }

    // Each call is refused: one type, one depth, one pixel count and one bare header the reader
    // does not accept as a whole image.
    EXPECT_FALSE(decode(tga(1, 2, 2, 8, 0, Bytes(4, 0))).ok);
    EXPECT_FALSE(decode(tga(3, 1, 1, 16, 0, {1, 2})).ok);
    EXPECT_FALSE(decode(tga(2, 1, 1, 8, 0, {1})).ok);
    EXPECT_FALSE(decode({0, 0, 2, 0}).ok);
}

TEST(ImageRawData, LengthIsChecked)
{
    // 3 x 2 RGBA, 24 bytes.
    const Bytes rgba = pattern(3, 2, 4);
    struct Case
    {
        const char* name;
        ssize_t length;
        int width;
        int height;
        bool ok;
    };
    // The length must cover width × height × 4 bytes. For 2 x 2, 16 bytes are needed, so 24 is
    // enough and only the first 16 are kept. 23 bytes for 3 x 2 falls short, and zero or negative
    // sizes are refused.
    const Case cases[] = {
        {"exact", 24, 3, 2, true},     {"longer", 24, 2, 2, true},  {"one byte short", 23, 3, 2, false},
        {"zero width", 24, 0, 2, false}, {"negative height", 24, 3, -2, false},
    };
    for (const Case& c : cases) {
        ImagePtr image(new Image());
        EXPECT_EQ(image->initWithRawData(rgba.data(), c.length, c.width, c.height, 8, true), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
            EXPECT_TRUE(image->isPremultipliedAlpha());
            EXPECT_EQ(pixelsOf(*image), Bytes(rgba.begin(), rgba.begin() + c.width * c.height * 4));
        }
    }
}

TEST(ImageFile, ReadsThroughFileUtils)
{
    // Uses its own scratch folder, apart from the refusal test's.
    const std::filesystem::path folder = std::filesystem::path(std::getenv("KAZE_TEST_SCRATCH")) / "images";
    std::filesystem::create_directories(folder);
    const Bytes png = encodePng(2, 1, {1, 2, 3, 4, 5, 6}, [] {
        PngOptions rgb;
        rgb.colorType = 2;
        return rgb;
    }());
    test::writeFileBytes(folder / "picture.png", std::string(png.begin(), png.end()));

    FileUtils* files = FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    // Replaces the search paths for this check and puts back the previous list below, so later
    // tests resolve files as before.
    files->setSearchPaths({folder.string()});
    ImagePtr found(new Image());
    EXPECT_TRUE(found->initWithImageFile("picture.png"));
    // A name relative to the search paths is resolved, and the full path found is what the Image
    // reports.
    EXPECT_EQ(found->getFilePath(), (folder / "picture.png").string());
    EXPECT_EQ(pixelsOf(*found), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(ImagePtr(new Image())->initWithImageFile("missing.png"));
    files->setSearchPaths(searchPaths);

    ImagePtr direct(new Image());
    // The thread-safe loader takes the path as given, without the search paths, which were already
    // restored.
    EXPECT_TRUE(direct->initWithImageFileThreadSafe((folder / "picture.png").string()));
    EXPECT_EQ(direct->getWidth(), 2);
    EXPECT_FALSE(ImagePtr(new Image())->initWithImageFileThreadSafe((folder / "missing.png").string()));
}

// Damaged files: every sample cut at every length, and every byte of it inverted in turn. A cut
// file of a kind whose reader needs all of it must fail; nothing may crash or read outside its
// buffers (the sanitizer build checks the latter).
TEST(ImageBadInput, TruncatedAndCorruptedFiles)
{
    for (const SampleFile& sample : sampleFiles()) {
        const Decoded whole = decode(sample.bytes);
        ASSERT_TRUE(whole.ok) << sample.name;
        // JPEG and TIFF readers fill in what a cut file lacks, as the libraries do.
        const bool cutFails = sample.kind != "jpeg" && sample.kind != "tiff";
        // Every prefix shorter than the whole file is decoded. For kinds other than JPEG and TIFF
        // each one must fail. Any prefix that is accepted must still yield at least one byte of
        // data.
        for (size_t length = 0; length < sample.bytes.size(); ++length) {
            const Bytes cut(sample.bytes.begin(), sample.bytes.begin() + static_cast<ptrdiff_t>(length));
            const Decoded d = decode(cut);
            if (cutFails) {
                EXPECT_FALSE(d.ok) << sample.name << " cut to " << length;
            }
            if (d.ok) {
                EXPECT_GE(d.image->getDataLen(), 1) << sample.name;
            }
        }
        // Each byte is flipped in turn and the result is ignored: only a crash or an out-of-bounds
        // read fails this loop.
        for (size_t at = 0; at < sample.bytes.size(); ++at) {
            Bytes damaged = sample.bytes;
            damaged[at] ^= 0xFF;
            decode(damaged);
        }
    }
}

TEST(ImageBadInput, OversizedLibraryFiles)
{
    // One pixel wider than any texture: refused before the pixels are allocated.
    PngOptions grey;
    grey.colorType = 0;
    // MAX_SIDE + 1 is refused while MAX_SIDE itself decodes, which puts the limit exactly at
    // MAX_SIDE for PNG.
    EXPECT_FALSE(decode(encodePng(Image::MAX_SIDE + 1, 1, Bytes(Image::MAX_SIDE + 1, 0), grey)).ok);
    EXPECT_TRUE(decode(encodePng(Image::MAX_SIDE, 1, Bytes(Image::MAX_SIDE, 0), grey)).ok);
    EXPECT_FALSE(decode(encodeJpeg(Image::MAX_SIDE + 8, 1, 1, Bytes(Image::MAX_SIDE + 8, 0))).ok);
    EXPECT_FALSE(decode(encodeTiff(1, Image::MAX_SIDE + 1, 3, Bytes((Image::MAX_SIDE + 1) * 3, 0))).ok);
    EXPECT_FALSE(decode(tga(2, 1, Image::MAX_SIDE + 1, 8, 0, Bytes(Image::MAX_SIDE + 1, 0))).ok);
}
