/*
 * Tests Texture2D end to end on the shared GL context of TextureTest. Textures are built from
 * images, raw rows, mipmap chains, decoded PNG, PVR, TGA and DDS files, and strings. Each test
 * checks the reported format and size, the GL state the upload leaves (unpack alignment, filters),
 * and the colours read back after drawing. Failed inits must leave the texture empty with name 0.
 * The default alpha pixel format and the PVR premultiplied-alpha switch are static Texture2D
 * settings, so a value set in one test lasts until something sets it again. reportDriver changes
 * what the Configuration reports about the driver before an upload.
 */
#include "TextureFixture.h"

#include "platform/Configuration.h"
#include "renderer/GLProgramCache.h"
#include "support/ImageFiles.h"

#include <string>

using kaze::Color4B;
using kaze::Image;
using kaze::MipmapInfo;
using kaze::PixelFormat;
using kaze::Size;
using kaze::Texture2D;
namespace files = kaze::imagefiles;

namespace {

// Red, green and blue opaque, then white fully transparent: every channel is 0 or 255, so a
// bit put in the wrong place by a conversion or an upload shows in the colour read back.
const std::vector<Color4B> kFourTexels = {
    Color4B(255, 0, 0, 255),
    Color4B(0, 255, 0, 255),
    Color4B(0, 0, 255, 255),
    Color4B(255, 255, 255, 0),
};

// Reads indexes 0 to 3 without checking, so the vector must hold at least four texels. The fixed
// array matches what drawnTexels2x2 returns, which lets EXPECT_EQ compare them.
std::array<Color4B, 4> asArray(const std::vector<Color4B>& texels)
{
    return {texels[0], texels[1], texels[2], texels[3]};
}

} // namespace

TEST_F(TextureTest, ImagesConvertedToEveryFormatDrawTheirColours)
{
    const std::array<Color4B, 4> same = asArray(kFourTexels);
    // Formats without an alpha channel read alpha back as 255, so the clear white fourth texel
    // draws as opaque white.
    const std::array<Color4B, 4> opaque = {kFourTexels[0], kFourTexels[1], kFourTexels[2], Color4B::WHITE};
    // Grey formats keep the intensity (299 R + 587 G + 114 B + 500) / 1000: 76, 150 and 29.
    struct Case
    {
        // asked goes to initWithImage, and uploaded is what getPixelFormat must report afterwards.
        // For the grey rows, red gives 299 x 255 + 500 = 76745, which divided by 1000 is 76. I8
        // drops alpha, so the clear white texel draws as opaque intensity 255. A8 keeps only
        // alpha, so its colours read back as 0.
        PixelFormat asked;
        PixelFormat uploaded;
        unsigned bpp;
        std::array<Color4B, 4> drawn;
    } cases[] = {
        {PixelFormat::RGBA8888, PixelFormat::RGBA8888, 32, same},
        {PixelFormat::RGBA4444, PixelFormat::RGBA4444, 16, same},
        {PixelFormat::RGB5A1, PixelFormat::RGB5A1, 16, same},
        {PixelFormat::RGB888, PixelFormat::RGB888, 24, opaque},
        {PixelFormat::RGB565, PixelFormat::RGB565, 16, opaque},
        {PixelFormat::AI88, PixelFormat::AI88, 16,
         {Color4B(76, 76, 76, 255), Color4B(150, 150, 150, 255), Color4B(29, 29, 29, 255), Color4B(255, 255, 255, 0)}},
        {PixelFormat::I8, PixelFormat::I8, 8,
         {Color4B(76, 76, 76, 255), Color4B(150, 150, 150, 255), Color4B(29, 29, 29, 255), Color4B::WHITE}},
        {PixelFormat::A8, PixelFormat::A8, 8,
         {Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 0)}},
        // Nothing converts to BGRA, and AUTO keeps the image's own format.
        {PixelFormat::BGRA8888, PixelFormat::RGBA8888, 32, same},
        {PixelFormat::AUTO, PixelFormat::RGBA8888, 32, same},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(c.asked));
        // A fresh image for each case. Releasing it before drawing shows the texture no longer
        // needs the image once init returns.
        Image* image = rgbaImage(2, 2, kFourTexels);
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithImage(image, c.asked));
        image->release();

        EXPECT_EQ(texture->getPixelFormat(), c.uploaded);
        // Without an argument, the call reports the width of the format actually uploaded, not the
        // one asked for.
        EXPECT_EQ(texture->getBitsPerPixelForFormat(), c.bpp);
        EXPECT_EQ(drawnTexels2x2(texture), c.drawn);
        texture->release();
    }
}

TEST_F(TextureTest, DefaultAlphaPixelFormatAppliesWhenNoneIsAsked)
{
    // No format is passed to initWithImage below, so this process-wide default picks the upload
    // format for an RGBA image.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    Image* image = rgbaImage(2, 2, kFourTexels);
    auto* texture = new Texture2D();
    EXPECT_TRUE(texture->initWithImage(image));
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 16u);
    texture->release();
    image->release();
}

TEST_F(TextureTest, UploadedTextureKnowsItsSizeProgramAndDescription)
{
    Image* image = rgbaImage(2, 2, kFourTexels);
    auto* texture = new Texture2D();
    // Before any upload: name 0, no size, no coordinates, format AUTO and 0 bits per pixel.
    EXPECT_EQ(texture->getDescription(), "<Texture2D | Name = 0 | Dimensions = 0 x 0 | Coordinates = (0.00, 0.00)>");
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::AUTO);
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 0u);
    ASSERT_TRUE(texture->initWithImage(image));
    image->release();

    // A 2 x 2 image fills its texture exactly, so both coordinate limits are 1.00.
    EXPECT_EQ(texture->getDescription(), "<Texture2D | Name = " + std::to_string(texture->getName())
                                             + " | Dimensions = 2 x 2 | Coordinates = (1.00, 1.00)>");
    EXPECT_EQ(texture->getContentSizeInPixels().width, 2.0f);
    EXPECT_EQ(texture->getContentSizeInPixels().height, 2.0f);
    // Compares pointers, so the texture must hold the position-texture program taken from the
    // shared cache, not a copy.
    EXPECT_EQ(texture->getGLProgram(), program(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE));
    EXPECT_FALSE(texture->hasMipmaps());
    texture->release();
}

TEST_F(TextureTest, RowsUploadWithTheWidestAlignmentTheirLengthAllows)
{
    struct Case
    {
        PixelFormat format;
        int width;
        GLint alignment;
    } cases[] = {
        {PixelFormat::RGB888, 3, 1},   // 9 bytes a row
        {PixelFormat::RGB888, 8, 8},   // 24
        {PixelFormat::RGB888, 2, 2},   // 6
        {PixelFormat::RGBA8888, 1, 4}, // 4
        {PixelFormat::RGB565, 1, 2},   // 2
        {PixelFormat::A8, 5, 1},       // 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(c.format) << " width " << c.width);
        // Bits divided by 8 gives bytes per pixel: 24 for RGB888 gives 3.
        const int bytesPerPixel = static_cast<int>(Texture2D::getBitsPerPixelForFormat(c.format)) / 8;
        // Two rows of width x bytes per pixel. For RGB888 at width 3 that is 3 x 2 x 3 = 18 bytes.
        const std::vector<unsigned char> pixels(static_cast<size_t>(c.width * 2 * bytesPerPixel), 0x80);
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), c.format, c.width, 2,
                                          Size(0, 0)));
        GLint alignment = 0;
        // Read straight after init, this is the unpack alignment the upload left set in GL. Every
        // case uses the widest of 8, 4, 2 and 1 that divides the row length.
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignment);
        texture->release();
    }

    // Rows of 9 bytes read back unshifted: the second row starts right after the first.
    const std::vector<unsigned char> rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0, 255};
    auto* texture = new Texture2D();
    // 18 bytes is two rows of 9. Under an alignment of 4, GL would round each row up to 12 bytes
    // and start the second row at byte 12, shifting its colours and reading past the data.
    ASSERT_TRUE(texture->initWithData(rows.data(), 18, PixelFormat::RGB888, 3, 2, Size(3, 2)));
    texture->setAliasTexParameters();
    // Sampling at 5, 15 and 25 hits the middle of each texel's 10-pixel cell in the 30-pixel
    // square. The first row of data lands in the top band, y 25.
    drawTexture(texture, 0, 0, 30);
    EXPECT_EQ(pixel(5, 25), Color4B::RED);
    EXPECT_EQ(pixel(15, 25), Color4B::GREEN);
    EXPECT_EQ(pixel(25, 25), Color4B::BLUE);
    EXPECT_EQ(pixel(5, 5), Color4B::WHITE);
    EXPECT_EQ(pixel(15, 5), Color4B::BLACK);
    EXPECT_EQ(pixel(25, 5), Color4B::MAGENTA);
    texture->release();
}

TEST_F(TextureTest, FailedUploadsAnswerFalse)
{
    // 64 bytes is more than any case claims, so only each case's length decides whether there is
    // enough data.
    const std::vector<unsigned char> pixels(64, 0xFF);
    // 2 x 2 RGBA needs 16 bytes, and 15 are given. 3 x 2 RGB888 with 1-byte rows needs 18, and 17
    // are given. The two GL-error rows pass the texture's own checks and must fail on what GL
    // reports.
    struct Case
    {
        const char* name;
        PixelFormat format;
        const unsigned char* data;
        ssize_t length;
        int width;
        int height;
    } cases[] = {
        {"format without a row: AUTO", PixelFormat::AUTO, pixels.data(), 16, 2, 2},
        {"format without a row: NONE", PixelFormat::NONE, pixels.data(), 16, 2, 2},
        {"format without a row: S3TC", PixelFormat::S3TC_DXT1, pixels.data(), 8, 4, 4},
        {"format without a row: ETC", PixelFormat::ETC, pixels.data(), 8, 4, 4},
        {"format without a row: ATITC", PixelFormat::ATC_RGB, pixels.data(), 8, 4, 4},
        {"fewer bytes than the pixels", PixelFormat::RGBA8888, pixels.data(), 15, 2, 2},
        {"fewer bytes than the aligned rows", PixelFormat::RGB888, pixels.data(), 17, 3, 2},
        {"GL error: wider than GL takes", PixelFormat::A8, nullptr, 0, 1 << 20, 1},
        {"GL error: negative size", PixelFormat::RGBA8888, pixels.data(), 16, -2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* texture = new Texture2D();
        // Every case must fail, whether the texture's own checks stop it or GL reports an error.
        EXPECT_FALSE(texture->initWithData(c.data, c.length, c.format, c.width, c.height, Size(0, 0)));
        // A failed init must leave no coordinates and no size behind.
        EXPECT_EQ(texture->getMaxS(), 0.0f);
        EXPECT_EQ(texture->getPixelsWide(), 0);
        texture->release();
    }

    auto* texture = new Texture2D();
    // A null level list with a count of 1, then a valid level with a count of 0: both are refused
    // before any level is read.
    EXPECT_FALSE(texture->initWithMipmaps(nullptr, 1, PixelFormat::RGBA8888, 2, 2));
    MipmapInfo level{const_cast<unsigned char*>(pixels.data()), 16};
    EXPECT_FALSE(texture->initWithMipmaps(&level, 0, PixelFormat::RGBA8888, 2, 2));
    EXPECT_FALSE(texture->initWithImage(nullptr));
    texture->release();
}

TEST_F(TextureTest, ErrorsLeftByOtherGLCallsDoNotFailAnUpload)
{
    // The error stays pending from before the upload starts. The upload must succeed anyway, so it
    // must not count this error as its own.
    glEnable(0xFFFF); // GL_INVALID_ENUM, never read by its caller
    const std::vector<unsigned char> pixels(16, 0xFF);
    auto* texture = new Texture2D();
    EXPECT_TRUE(texture->initWithData(pixels.data(), 16, PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
    texture->release();
}

TEST_F(TextureTest, CompressedRowsNeedSomeCompressedSupport)
{
    // A driver with no compressed format at all: PVRTC data is refused before GL sees it.
    reportDriver("GL_OES_vertex_array_object GL_OES_mapbuffer", 2048);
    const std::vector<unsigned char> blocks(32, 0);
    auto* texture = new Texture2D();
    // PVRTC4 uses 4 bits per pixel, so 8 x 8 needs exactly 32 bytes. The length matches, and the
    // refusal comes only from the driver reporting no compressed format.
    EXPECT_FALSE(texture->initWithData(blocks.data(), 32, PixelFormat::PVRTC4, 8, 8, Size(8, 8)));
    // Name 0 means no GL texture was created for the refused data.
    EXPECT_EQ(texture->getName(), 0u);
    texture->release();
}

TEST_F(TextureTest, ImagesLargerThanTheMaximumTextureSizeAreRefused)
{
    // A maximum texture size of 2 leaves only tiny images allowed.
    reportDriver("GL_OES_vertex_array_object GL_OES_mapbuffer", 2);

    // 3 x 1 and 1 x 3 each push just one side past the limit, so both width and height are checked
    // on their own.
    for (auto size : {std::pair(3, 1), std::pair(1, 3)}) {
        Image* image = rgbaImage(size.first, size.second, std::vector<Color4B>(3, Color4B::RED));
        auto* texture = new Texture2D();
        EXPECT_FALSE(texture->initWithImage(image));
        EXPECT_EQ(texture->getName(), 0u);
        texture->release();
        image->release();
    }
    // 2 x 2 equals the maximum and is accepted: the limit is inclusive.
    Image* fits = rgbaImage(2, 2, kFourTexels);
    auto* texture = new Texture2D();
    EXPECT_TRUE(texture->initWithImage(fits));
    texture->release();
    fits->release();
}

TEST_F(TextureTest, MipmapChainsFilterBetweenLevels)
{
    // Each level is filled with its own grey value, so the levels can be told apart when sampled.
    std::vector<unsigned char> level0(4 * 4 * 4, 0x40);
    std::vector<unsigned char> level1(2 * 2 * 4, 0x80);
    std::vector<unsigned char> level2(1 * 1 * 4, 0xC0);
    // Byte counts match the level sizes for RGBA8888: 4 x 4 x 4 = 64, 2 x 2 x 4 = 16 and 1 x 1 x 4
    // = 4.
    const MipmapInfo levels[] = {{level0.data(), 64}, {level1.data(), 16}, {level2.data(), 4}};
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithMipmaps(levels, 3, PixelFormat::RGBA8888, 4, 4));
    EXPECT_TRUE(texture->hasMipmaps());
    // With mipmaps, the default minification filter is linear within a level with the nearest
    // level chosen. Wrapping clamps to the edge.
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);

    texture->setAliasTexParameters();
    // Aliasing switches filtering within a level to nearest but keeps choosing between levels.
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);

    // A level shorter than its size is refused rather than read past its end.
    const MipmapInfo shortChain[] = {{level0.data(), 64}, {level1.data(), 15}};
    // The second level needs 16 bytes and only 15 are given, so the whole chain is refused.
    EXPECT_FALSE(texture->initWithMipmaps(shortChain, 2, PixelFormat::RGBA8888, 4, 4));
    texture->release();
}

TEST_F(TextureTest, FilterChangesReachGLOnlyWhenTheModeChanges)
{
    const std::vector<unsigned char> pixels(16, 0xFF);
    auto* texture = new Texture2D();
    // A new texture starts in antialias mode.
    EXPECT_TRUE(texture->isAntialiasEnabled());
    texture->setAliasTexParameters();
    // Alias mode chosen before any GL texture exists is kept and applied at upload.
    ASSERT_TRUE(texture->initWithData(pixels.data(), 16, PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
    // The mode chosen before the upload applies to it.
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);

    // Changed behind the texture's back: asking again for the mode it has sends nothing.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // The texture is already in alias mode, so nothing is sent, and the GL_LINEAR set behind its
    // back stays.
    texture->setAliasTexParameters();
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    // A real mode change, so the linear filters are sent.
    texture->setAntiAliasTexParameters();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Already in antialias mode: nothing is sent and the GL_NEAREST stays.
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    // Switching back to alias sends nearest for both minification and magnification.
    texture->setAliasTexParameters();
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    texture->release();
}

TEST_F(TextureTest, UpdateReplacesARectangleOfAnUploadedTexture)
{
    auto* fresh = new Texture2D();
    const Color4B blue = Color4B::BLUE;
    // A texture never uploaded has nothing to update, so the call is refused.
    EXPECT_FALSE(fresh->updateWithData(&blue, 0, 0, 1, 1));
    fresh->release();

    Image* image = rgbaImage(2, 2, kFourTexels);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    image->release();
    // The 1 x 1 rectangle at (1, 1) holds the fourth texel, so only that one turns blue.
    EXPECT_TRUE(texture->updateWithData(&blue, 1, 1, 1, 1));
    EXPECT_EQ(drawnTexels2x2(texture), (std::array<Color4B, 4>{kFourTexels[0], kFourTexels[1], kFourTexels[2], blue}));
    texture->release();
}

TEST_F(TextureTest, PremultipliedAlphaFollowsTheImageOrThePVRSetting)
{
    const files::Bytes rgbaRows = files::pattern(2, 2, 4);
    files::PngOptions rgb;
    rgb.colorType = 2;
    const std::vector<unsigned char> rgbPng = files::encodePng(2, 2, files::pattern(2, 2, 3), rgb);
    const std::vector<unsigned char> rgbaPng = files::encodePng(2, 2, rgbaRows, files::PngOptions());
    const std::vector<unsigned char> pvr = files::pvrV2(2, 2, 0x12, rgbaRows);

    struct Case
    {
        const char* name;
        const std::vector<unsigned char>* file;
        bool pvrSetting;
        bool premultiplied;
    } cases[] = {
        {"RGBA PNG", &rgbaPng, false, true},
        {"RGB PNG", &rgbPng, true, false},
        {"PVR version 2, setting off", &pvr, false, false},
        {"PVR version 2, setting on", &pvr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A static switch that only PVR images follow. It is set back to false after the loop.
        Texture2D::PVRImagesHavePremultipliedAlpha(c.pvrSetting);
        Image* image = decodedImage(*c.file);
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithImage(image));
        // The RGBA PNG counts as premultiplied with the switch off, and the RGB PNG does not with
        // it on. Only the PVR file follows the switch.
        EXPECT_EQ(texture->hasPremultipliedAlpha(), c.premultiplied);
        texture->release();
        image->release();
    }
    Texture2D::PVRImagesHavePremultipliedAlpha(false);
}

TEST_F(TextureTest, SixteenBitTargaKeepsItsColoursAndAlpha)
{
    // A1 R5 G5 B5 little-endian, one attribute bit: red, green and blue opaque, white clear.
    files::Bytes payload(8);
    // In the A1 R5 G5 B5 layout, 0xFC00 is the alpha bit plus red at 31, with green and blue at 0.
    // 0x7FFF below has every colour at 31 and alpha clear.
    files::putLE16(payload, 0, 0xFC00);
    files::putLE16(payload, 2, 0x83E0);
    files::putLE16(payload, 4, 0x801F);
    files::putLE16(payload, 6, 0x7FFF);
    Image* image = decodedImage(files::tga(2, 2, 2, 16, 0x01, payload));
    // The decoder keeps the 16-bit pixels as RGB5A1 instead of widening them to 32 bits.
    ASSERT_EQ(image->getRenderFormat(), PixelFormat::RGB5A1);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    image->release();
    // Channels at 31 draw as 255, and the alpha bit becomes 255 or 0, giving back the original
    // four texels.
    EXPECT_EQ(drawnTexels2x2(texture), asArray(kFourTexels));
    texture->release();
}

TEST_F(TextureTest, DDSFilesDrawTheirColoursOnThisDriver)
{
    // One DXT1 block: red (c0 = 0xF800) in the top two rows, blue (c1 = 0x001F) below.
    files::Bytes block(8);
    // c0 is greater than c1 as a 16-bit value, which puts the DXT1 block in four-colour mode.
    // Index 0 selects c0 and index 1 selects c1.
    files::putLE16(block, 0, 0xF800);
    files::putLE16(block, 2, 0x001F);
    files::putLE32(block, 4, 0x55550000);
    Image* image = decodedImage(files::dds(4, 4, "DXT1", 1, block));
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    image->release();
    texture->setAliasTexParameters();
    // 4 x 4 texels over 40 pixels makes 10 pixels per texel. y 35 and 25 sample the top two rows,
    // and y 15 and 5 the bottom two.
    drawTexture(texture, 0, 0, 40);
    // 248 is the 5-bit maximum 31 shifted left by three, with the low bits left empty, as this
    // driver decodes DXT1.
    EXPECT_EQ(pixel(5, 35), Color4B(248, 0, 0, 255));
    EXPECT_EQ(pixel(35, 25), Color4B(248, 0, 0, 255));
    EXPECT_EQ(pixel(5, 15), Color4B(0, 0, 248, 255));
    EXPECT_EQ(pixel(35, 5), Color4B(0, 0, 248, 255));
    texture->release();
}

TEST_F(TextureTest, TextLandsWhereItsAlignmentsPutIt)
{
    using kaze::TextHAlignment;
    using kaze::TextVAlignment;
    struct Case
    {
        TextHAlignment horizontal;
        TextVAlignment vertical;
        int column; // 0 left, 1 centre, 2 right third of the box
        int row;    // 0 top, 1 middle, 2 bottom third
    } cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0, 0},      {TextHAlignment::CENTER, TextVAlignment::TOP, 1, 0},
        {TextHAlignment::RIGHT, TextVAlignment::TOP, 2, 0},     {TextHAlignment::LEFT, TextVAlignment::CENTER, 0, 1},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 1, 1}, {TextHAlignment::RIGHT, TextVAlignment::CENTER, 2, 1},
        {TextHAlignment::LEFT, TextVAlignment::BOTTOM, 0, 2},   {TextHAlignment::CENTER, TextVAlignment::BOTTOM, 1, 2},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 2, 2},
    };
    // A 150 x 90 box makes each third 50 pixels wide and 30 high.
    const int width = 150;
    const int height = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "horizontal " << static_cast<int>(c.horizontal) << " vertical "
                                        << static_cast<int>(c.vertical));
        kaze::FontDefinition definition;
        definition.fontSize = 14;
        definition.dimensions = Size(width, height);
        definition.alignment = c.horizontal;
        definition.vertAlignment = c.vertical;
        auto* texture = new Texture2D();
        // The alignments are applied within the fixed dimensions, so the texture must match the
        // box exactly.
        ASSERT_TRUE(texture->initWithString("Ab", definition));
        EXPECT_EQ(texture->getPixelsWide(), width);
        EXPECT_EQ(texture->getPixelsHigh(), height);
        EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA8888);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());

        // Clearing first keeps the previous case's text out of the count.
        glClear(GL_COLOR_BUFFER_BIT);
        drawTexture(texture, 0, 0, width, height);
        // The text is already in the framebuffer, so the texture can go before the pixels are
        // read.
        texture->release();
        // The middle of the lit pixels, in the box's top-down coordinates.
        const std::vector<uint8_t> frame = framePixels();
        long sumX = 0;
        long sumY = 0;
        long lit = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Rows come top first, and the box is drawn at the bottom-left of the 480-pixel
                // frame. Its top row is frame row 480 - 90 = 390, so y counts down from the box's
                // top. Multiplying by 4 steps over RGBA bytes.
                const size_t at = (static_cast<size_t>(kHeight - height + y) * kWidth + x) * 4;
                // On the black clear colour, a red byte above 128 counts as lit.
                if (frame[at] > 128) {
                    sumX += x;
                    sumY += y;
                    ++lit;
                }
            }
        }
        // Without lit pixels, the averages below would divide by zero.
        ASSERT_GT(lit, 0);
        // The average position times 3 divided by the side gives the third. For example, x 100
        // gives 300 / 150 = 2, the right third, and y 45 gives 135 / 90 = 1, the middle.
        EXPECT_EQ(static_cast<int>(sumX / lit) * 3 / width, c.column);
        EXPECT_EQ(static_cast<int>(sumY / lit) * 3 / height, c.row);
    }
}

TEST_F(TextureTest, TextFollowsTheDefaultAlphaPixelFormat)
{
    kaze::FontDefinition definition;
    definition.fontSize = 12;
    // Text textures follow the default alpha pixel format too, and still report premultiplied
    // alpha.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithString("x", definition));
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    // The same texture is initialised again, and the second upload takes the newly set default.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    ASSERT_TRUE(texture->initWithString("x", definition));
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA8888);
    texture->release();
}

TEST_F(TextureTest, TextThatCannotBeDrawnGivesFalse)
{
    kaze::FontDefinition definition;
    definition.fontSize = 12;
    kaze::FontDefinition badVertical = definition;
    // An alignment value that init must reject.
    badVertical.vertAlignment = static_cast<kaze::TextVAlignment>(3);
    auto* texture = new Texture2D();
    // A null string, an empty string and a bad vertical alignment all fail.
    EXPECT_FALSE(texture->initWithString(nullptr, definition));
    EXPECT_FALSE(texture->initWithString("", definition));
    EXPECT_FALSE(texture->initWithString("x", badVertical));
    // None of the three failures leaves a GL texture behind.
    EXPECT_EQ(texture->getName(), 0u);
    texture->release();
}
