/*
 * Runs texture tests with the singleton Director alive. SetUp fetches or creates the Director only
 * after the GL fixture is ready, and TearDown ends it before the fixture's own teardown. The tests
 * check the cache and default pixel format the Director leaves. They check that ending the
 * Director with asynchronous loads pending fires none of their callbacks. They also check how the
 * content scale factor divides pixel sizes into point sizes.
 */
#include "TextureFixture.h"

#include "director/Director.h"
#include "renderer/TextureCache.h"
#include "support/ImageFiles.h"
#include "support/TestFiles.h"

#include <cstdlib>
#include <filesystem>

using kaze::Director;
using kaze::PixelFormat;
using kaze::Size;
using kaze::Texture2D;
namespace fs = std::filesystem;

// Textures under a running Director: the cache it owns, the defaults it sets and the content
// scale factor that turns pixels into points.
class TextureDirectorTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        director = Director::getInstance();
    }

    void TearDown() override
    {
        // A test may already have ended the Director, so getInstanceIfExists is used to avoid
        // creating a fresh one just to end it. end() followed by mainLoop() is the same sequence
        // the purge test relies on to make the instance disappear.
        if (Director* current = Director::getInstanceIfExists()) {
            current->end();
            current->mainLoop();
        }
        TextureTest::TearDown();
    }

    Director* director = nullptr;
};

TEST_F(TextureDirectorTest, DirectorOwnsTheCacheAndSetsTheDefaults)
{
    ASSERT_NE(director->getTextureCache(), nullptr);
    // "kaze.texture.pixel_format_for_png" is not set: 32-bit textures.
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), PixelFormat::RGBA8888);
}

TEST_F(TextureDirectorTest, PurgeStopsTheLoaderWithRequestsOutstanding)
{
    // KAZE_TEST_SCRATCH must be set in the environment for this test to have a directory to write
    // into.
    const fs::path dir = fs::path(std::getenv("KAZE_TEST_SCRATCH")) / "director-textures";
    fs::create_directories(dir);
    const kaze::imagefiles::Bytes png =
        kaze::imagefiles::encodePng(16, 16, kaze::imagefiles::pattern(16, 16, 4), kaze::imagefiles::PngOptions());
    int heard = 0;
    // Eight identical 16 x 16 PNGs are saved under different names, and each is queued for
    // asynchronous loading with a callback that only counts.
    for (int i = 0; i < 8; ++i) {
        const fs::path file = dir / ("picture" + std::to_string(i) + ".png");
        kaze::test::writeFileBytes(file, std::string(png.begin(), png.end()));
        director->getTextureCache()->addImageAsync(file.string(), [&heard](Texture2D*) { ++heard; });
    }
    // The Director is ended and one main-loop pass is run while all eight loads may still be
    // outstanding. heard staying at 0 shows that no completion callback runs once the Director is
    // gone.
    director->end();
    director->mainLoop();
    EXPECT_EQ(Director::getInstanceIfExists(), nullptr);
    EXPECT_EQ(heard, 0);
}

TEST_F(TextureDirectorTest, SizesInPointsFollowTheContentScaleFactor)
{
    const std::vector<unsigned char> pixels(64 * 32 * 4, 0xFF);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), 64 * 32 * 4, PixelFormat::RGBA8888, 64, 32, Size(64, 32)));
    // The factor is changed after the texture exists, and the sizes read afterwards follow it. At
    // 64 x 32 pixels with factor 2, the content size is 32 x 16 points.
    director->setContentScaleFactor(2.0f);
    EXPECT_EQ(texture->getContentSize().width, 32.0f);
    EXPECT_EQ(texture->getContentSize().height, 16.0f);
    EXPECT_EQ(texture->getContentSizeInPixels().width, 64.0f);

    // Text is drawn in pixels: a box given in points doubles.
    kaze::FontDefinition definition;
    definition.fontSize = 12;
    definition.dimensions = Size(40, 20);
    // The 40 x 20 point box at factor 2 becomes an 80 x 40 pixel texture, while the content size
    // in points stays 40 wide.
    ASSERT_TRUE(texture->initWithString("x", definition));
    EXPECT_EQ(texture->getPixelsWide(), 80);
    EXPECT_EQ(texture->getPixelsHigh(), 40);
    EXPECT_EQ(texture->getContentSize().width, 40.0f);
    // The texture was made with new rather than through the cache, so it is released by hand.
    texture->release();
}
