#include "TextureFixture.h"

#include "platform/Configuration.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "renderer/TextureCache.h"
#include "support/ImageFiles.h"
#include "support/LogCapture.h"
#include "base/FileRefusal.h"
#include "support/TestFiles.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using kaze::Color4B;
using kaze::FileUtils;
using kaze::Texture2D;
using kaze::TextureCache;
namespace files = kaze::imagefiles;
namespace fs = std::filesystem;

namespace {

// An 8 x 8 PVRTC file: it decodes wherever PVRTC is reported, but this driver has no such
// format and refuses the upload.
std::string pvrtcFile()
{
    const files::Bytes pvr = files::pvrV3(8, 8, {2, 0, 0, 0, 0, 0, 0, 0}, 0, 1, {}, files::Bytes(32, 0x55));
    return std::string(pvr.begin(), pvr.end());
}

// A width x height PNG of one opaque colour.
std::string solidPng(int width, int height, Color4B color)
{
    files::Bytes rows;
    for (int i = 0; i < width * height; ++i)
        rows.insert(rows.end(), {color.r, color.g, color.b, 255});
    const files::Bytes png = files::encodePng(width, height, rows, files::PngOptions());
    return std::string(png.begin(), png.end());
}

// The platform's FileUtils, counting the files read, that holds the reader of "gate.png" inside
// the read until the gate opens. The loader takes requests in order, so once it is in the gate
// every request made before the gate's has been decoded, and none made after has started.
class GatedFileUtils : public kaze::FileUtilsLinux
{
public:
    // Replaces the shared FileUtils with a gated one, gate closed.
    static GatedFileUtils* install()
    {
        FileUtils::destroyInstance();
        auto* files = new GatedFileUtils();
        files->init();
        s_sharedFileUtils = files;
        return files;
    }

    kaze::Data getDataFromFile(const std::string& filename) override
    {
        {
            std::unique_lock<std::mutex> lock(_mutex);
            ++_reads;
            if (fs::path(filename).filename() == "gate.png") {
                _inGate = true;
                _changed.notify_all();
                // Bounded, so that a loader nobody lets go fails its test instead of hanging it.
                _changed.wait_for(lock, std::chrono::seconds(5), [this] { return _open; });
            }
        }
        return FileUtilsLinux::getDataFromFile(filename);
    }

    void waitUntilInGate()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _changed.wait(lock, [this] { return _inGate; });
    }

    void openGate()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = true;
        _changed.notify_all();
    }

    void closeGate()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _open = false;
        _inGate = false;
    }

    int reads()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _reads;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _inGate = false;
    bool _open = false;
    int _reads = 0;
};

} // namespace

class TextureCacheTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        dir = fs::path(std::getenv("KAZE_TEST_SCRATCH")) / "texture-cache";
        fs::create_directories(dir);
        kaze::test::writeFileBytes(dir / "red.png", solidPng(2, 2, Color4B::RED));
        kaze::test::writeFileBytes(dir / "green.png", solidPng(2, 2, Color4B::GREEN));
        kaze::test::writeFileBytes(dir / "blue.png", solidPng(2, 2, Color4B::BLUE));
        kaze::test::writeFileBytes(dir / "large.png", solidPng(64, 64, Color4B::WHITE));
        kaze::test::writeFileBytes(dir / "broken.png", "\x89PNG\r\n\x1a\n not really");
        kaze::test::writeFileBytes(dir / "pvrtc.pvr", pvrtcFile());
        // Not an image: whatever waits behind the gate never becomes a cached texture.
        kaze::test::writeFileBytes(dir / "gate.png", "gate");
        files = GatedFileUtils::install();
        FileUtils::getInstance()->setSearchPaths({dir.string() + "/"});

        scheduler = new kaze::Scheduler();
        engine->scheduler = scheduler;
        cache = new TextureCache();
    }

    void TearDown() override
    {
        cache->release();
        engine->scheduler = nullptr;
        scheduler->release();
        FileUtils::destroyInstance();
        TextureTest::TearDown();
    }

    // Reports PVRTC support that the driver does not have.
    static void claimPVRTC()
    {
        reportDriver("GL_IMG_texture_compression_pvrtc GL_OES_vertex_array_object GL_OES_mapbuffer", 2048);
    }

    std::string fullPath(const std::string& name) const { return (dir / name).string(); }

    // One frame of the main loop as far as the cache sees it.
    void frame()
    {
        ++frameNumber;
        scheduler->update(1.0f / 60);
    }

    // Runs frames until every request has completed, letting the loader work in between.
    void runUntilCompleted()
    {
        for (int i = 0; i < 5000 && cache->getAsyncRefCount() > 0; ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(cache->getAsyncRefCount(), 0);
    }

    // Holds the loader in the gate: every request made so far has been decoded and waits for
    // its frame. The gate's own request completes unheard once the gate opens.
    void waitUntilDecoded()
    {
        files->closeGate();
        cache->addImageAsync("gate.png", nullptr);
        files->waitUntilInGate();
    }

    struct Completion
    {
        std::string name;
        Texture2D* texture;
        int frame;
    };

    void request(const std::string& name)
    {
        cache->addImageAsync(name, [this, name](Texture2D* texture) {
            completions.push_back({name, texture, frameNumber});
        });
    }

    fs::path dir;
    GatedFileUtils* files = nullptr;
    kaze::Scheduler* scheduler = nullptr;
    TextureCache* cache = nullptr;
    int frameNumber = 0;
    std::vector<Completion> completions;
};

TEST_F(TextureCacheTest, LoadsEachFileOnceUnderItsFullPath)
{
    Texture2D* red = cache->addImage("red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(drawnTexels2x2(red)[0], Color4B::RED);
    EXPECT_EQ(cache->addImage("red.png"), red);
    EXPECT_EQ(cache->addImage(fullPath("red.png")), red);
    EXPECT_EQ(red->getReferenceCount(), 1u);

    EXPECT_EQ(cache->getTextureForKey("red.png"), red);
    EXPECT_EQ(cache->getTextureForKey(fullPath("red.png")), red);
    EXPECT_EQ(cache->getTextureForKey("green.png"), nullptr);
    Texture2D* green = cache->addImage("green.png");
    EXPECT_NE(green, red);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 2>");

    cache->removeTextureForKey("red.png");
    EXPECT_EQ(cache->getTextureForKey("red.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("green.png"), green);
    cache->removeTextureForKey(fullPath("green.png"));
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");

    cache->addImage("red.png");
    cache->addImage("blue.png");
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureForKey("red.png"), nullptr);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, FilesThatCannotBecomeTexturesGiveNullAndStayOut)
{
    EXPECT_EQ(cache->addImage(""), nullptr);
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(cache->addImage("broken.png"), nullptr);

    // Decodes, but GL refuses the upload.
    claimPVRTC();
    EXPECT_EQ(cache->addImage("pvrtc.pvr"), nullptr);
    kaze::Image* image = new kaze::Image();
    ASSERT_TRUE(image->initWithImageFile("pvrtc.pvr"));
    EXPECT_EQ(cache->addImage(image, "/pvrtc"), nullptr);
    image->release();

    // Larger than the GPU takes.
    kaze::Image* large = rgbaImage(64, 64, std::vector<Color4B>(64 * 64, Color4B::WHITE));
    reportDriver("GL_OES_vertex_array_object GL_OES_mapbuffer", 32);
    EXPECT_EQ(cache->addImage(large, "/large"), nullptr);
    large->release();

    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

// A file that gives no texture is said once, naming it and why, by the image's reading or, for
// an upload, by the cache's; the reason stays for the caller.
TEST_F(TextureCacheTest, FilesThatGiveNoTextureAreSaidOnceWithTheirReason)
{
    kaze::test::writeFileBytes(dir / "empty.png", "");
    const struct
    {
        const char* name;
        bool pvrtc;
        int maxSide;
        const char* said;
    } cases[] = {
        {"missing.png", false, 0, "Image: %s is refused: there is no such file"},
        {"empty.png", false, 0, "Image: %s is refused: it is empty"},
        {"broken.png", false, 0, "Image: %s is refused: its PNG data is damaged"},
        {"large.png", false, 32, "Image: %s is refused: its 64 x 64 pixels pass"},
        {"pvrtc.pvr", true, 2048, "TextureCache: %s is refused: the GL cannot make a texture of its 8 x 8 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pvrtc)
            claimPVRTC();
        else if (c.maxSide > 0)
            reportDriver("GL_OES_vertex_array_object GL_OES_mapbuffer", c.maxSide);
        // A name the search paths do not find is read, and named, as it was given.
        const std::string path = fs::exists(dir / c.name) ? fullPath(c.name) : std::string(c.name);
        std::string said = c.said;
        said.replace(said.find("%s"), 2, path);
        LogCapture log;
        EXPECT_EQ(cache->addImage(c.name), nullptr);
        EXPECT_EQ(log.count(said), 1u) << log.text();
        EXPECT_EQ(log.count(path), 1u) << log.text();
        EXPECT_EQ(kaze::lastFileRefusal().file, path);
        EXPECT_EQ(said.find(kaze::lastFileRefusal().reader + ": "), 0u);
        EXPECT_NE(said.find(kaze::lastFileRefusal().reason.substr(0, 20)), std::string::npos);
        kaze::Configuration::getInstance()->gatherGPUInfo();
    }
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, DecodedImagesAreCachedUnderExactlyTheirKey)
{
    kaze::Image* image = rgbaImage(1, 1, {Color4B::RED});
    Texture2D* texture = cache->addImage(image, "/kz_fps_images");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey("/kz_fps_images"), texture);
    EXPECT_EQ(cache->addImage(image, "/kz_fps_images"), texture);
    image->release();
}

TEST_F(TextureCacheTest, CachedTextureInfoListsEveryTextureAndTheTotal)
{
    Texture2D* large = cache->addImage("large.png");
    kaze::Image* image = decodedImage(files::encodePng(32, 32, files::pattern(32, 32, 3), [] {
        files::PngOptions rgb;
        rgb.colorType = 2;
        return rgb;
    }()));
    Texture2D* rgb = cache->addImage(image, "/rgb");
    image->release();

    const std::string info = cache->getCachedTextureInfo();
    EXPECT_NE(info.find("\"" + fullPath("large.png") + "\" rc=1 id=" + std::to_string(large->getName())
                        + " 64 x 64 @ 32 bpp => 16 KB\n"),
              std::string::npos);
    EXPECT_NE(info.find("\"/rgb\" rc=1 id=" + std::to_string(rgb->getName()) + " 32 x 32 @ 24 bpp => 3 KB\n"),
              std::string::npos);
    const std::string total = "TextureCache dumpDebugInfo: 2 textures, for 19 KB (0.02 MB)\n";
    EXPECT_EQ(info.substr(info.size() - total.size()), total);

    // Long reports are cut to 4095 characters.
    kaze::Image* dot = rgbaImage(1, 1, {Color4B::RED});
    for (int i = 0; i < 40; ++i)
        cache->addImage(dot, "/" + std::string(100, static_cast<char>('a' + i % 26)) + std::to_string(i));
    dot->release();
    EXPECT_EQ(cache->getCachedTextureInfo().size(), 4095u);
}

TEST_F(TextureCacheTest, AsyncRequestsCompleteOnePerFrameInRequestOrder)
{
    request("red.png");
    request("green.png");
    request("blue.png");
    EXPECT_EQ(cache->getAsyncRefCount(), 3);
    waitUntilDecoded();
    EXPECT_TRUE(completions.empty());

    for (int i = 0; i < 3; ++i)
        frame();
    files->openGate();
    runUntilCompleted();
    ASSERT_EQ(completions.size(), 3u);
    EXPECT_EQ(completions[0].name, "red.png");
    EXPECT_EQ(completions[1].name, "green.png");
    EXPECT_EQ(completions[2].name, "blue.png");
    EXPECT_EQ(completions[1].frame, completions[0].frame + 1);
    EXPECT_EQ(completions[2].frame, completions[1].frame + 1);
    for (const Completion& c : completions) {
        ASSERT_NE(c.texture, nullptr);
        EXPECT_EQ(cache->getTextureForKey(c.name), c.texture);
    }
    EXPECT_EQ(drawnTexels2x2(completions[1].texture)[0], Color4B::GREEN);

    // The next request after the last completion starts over.
    request("large.png");
    EXPECT_EQ(cache->getAsyncRefCount(), 1);
    runUntilCompleted();
    ASSERT_EQ(completions.size(), 4u);
    EXPECT_EQ(completions[3].texture, cache->getTextureForKey("large.png"));
}

TEST_F(TextureCacheTest, CachedFilesCompleteAtOnce)
{
    Texture2D* red = cache->addImage("red.png");
    request("red.png");
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].texture, red);
    EXPECT_EQ(completions[0].frame, 0);
    EXPECT_EQ(cache->getAsyncRefCount(), 0);
}

TEST_F(TextureCacheTest, OneFileAskedTwiceGivesBothTheSameTextureOnTwoFrames)
{
    request("red.png");
    request("red.png");
    runUntilCompleted();
    ASSERT_EQ(completions.size(), 2u);
    EXPECT_NE(completions[0].texture, nullptr);
    EXPECT_EQ(completions[0].texture, completions[1].texture);
    EXPECT_NE(completions[0].frame, completions[1].frame);
    // Once the frame's pool is cleared only the cache holds it.
    kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(completions[0].texture->getReferenceCount(), 1u);
}

TEST_F(TextureCacheTest, FailedAsyncLoadsCompleteWithNull)
{
    claimPVRTC();
    request("broken.png");
    request("missing.png");
    request("pvrtc.pvr"); // decodes, but cannot be uploaded
    request("red.png");
    runUntilCompleted();
    ASSERT_EQ(completions.size(), 4u);
    EXPECT_EQ(completions[0].texture, nullptr);
    EXPECT_EQ(completions[1].texture, nullptr);
    EXPECT_EQ(completions[2].texture, nullptr);
    EXPECT_NE(completions[3].texture, nullptr);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 1>");
}

TEST_F(TextureCacheTest, UnboundRequestsStillCacheTheirTexture)
{
    request("red.png");
    request("green.png");
    request("blue.png");
    waitUntilDecoded();
    cache->unbindImageAsync("green.png");
    files->openGate();
    runUntilCompleted();
    ASSERT_EQ(completions.size(), 2u);
    EXPECT_EQ(completions[0].name, "red.png");
    EXPECT_EQ(completions[1].name, "blue.png");
    EXPECT_NE(cache->getTextureForKey("green.png"), nullptr);

    cache->removeAllTextures();
    completions.clear();
    request("red.png");
    request("green.png");
    waitUntilDecoded();
    cache->unbindAllImageAsync();
    files->openGate();
    runUntilCompleted();
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 2>");
}

TEST_F(TextureCacheTest, ManyRequestsWhileTheMainThreadChangesTheCache)
{
    const std::vector<std::string> names = {"red.png", "green.png", "blue.png", "broken.png", "large.png"};
    int asked = 0;
    for (int round = 0; round < 40; ++round) {
        for (const std::string& name : names) {
            request(name);
            ++asked;
        }
        frame();
        if (round % 3 == 0)
            cache->removeTextureForKey(names[static_cast<size_t>(round) % names.size()]);
        if (round % 7 == 0)
            cache->addImage("green.png");
        if (round % 11 == 0)
            cache->removeAllTextures();
    }
    runUntilCompleted();
    EXPECT_EQ(static_cast<int>(completions.size()), asked);
    for (const Completion& c : completions) {
        if (c.name == "broken.png") {
            EXPECT_EQ(c.texture, nullptr);
        }
    }
}

TEST_F(TextureCacheTest, DestroyingTheCacheWithRequestsPendingStopsTheLoader)
{
    for (int i = 0; i < 20; ++i)
        request(i % 2 ? "red.png" : "large.png");
    cache->release();
    cache = new TextureCache();
    EXPECT_TRUE(completions.empty());
    // The per-frame completion went with the old cache.
    frame();
    frame();
    EXPECT_TRUE(completions.empty());
}

TEST_F(TextureCacheTest, StoppingTheLoaderDropsTheRequestsItHasNotStarted)
{
    // The loader is held inside the gate's read until the cache lets go of every request queued
    // behind it: their callbacks share this opener.
    struct GateOpener
    {
        explicit GateOpener(GatedFileUtils* gated)
            : files(gated)
        {
        }
        GateOpener(const GateOpener&) = delete;
        GateOpener& operator=(const GateOpener&) = delete;
        ~GateOpener() { files->openGate(); }
        GatedFileUtils* files;
    };
    request("gate.png");
    files->waitUntilInGate();
    const int readsBefore = files->reads();
    {
        auto opener = std::make_shared<GateOpener>(files);
        const std::vector<std::string> names = {"red.png", "green.png", "blue.png", "large.png"};
        for (int i = 0; i < 40; ++i) {
            const std::string& name = names[static_cast<size_t>(i) % names.size()];
            cache->addImageAsync(name, [this, name, opener](Texture2D* texture) {
                completions.push_back({name, texture, frameNumber});
            });
        }
    }

    cache->waitForQuit();
    EXPECT_EQ(files->reads(), readsBefore);
    EXPECT_EQ(cache->getAsyncRefCount(), 1);

    // The decode in progress finished and completes as usual; the dropped requests never do.
    runUntilCompleted();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].name, "gate.png");
    EXPECT_EQ(completions[0].texture, nullptr);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");

    // A stopped loader starts again with the next request.
    request("red.png");
    runUntilCompleted();
    ASSERT_EQ(completions.size(), 2u);
    EXPECT_NE(completions[1].texture, nullptr);
}

TEST_F(TextureCacheTest, SeveralLoadersDecodeAtOnceAndStillCompleteInRequestOrder)
{
    cache->setLoaderThreadCount(4);
    EXPECT_EQ(cache->getLoaderThreadCount(), 4);
    files->closeGate();
    request("gate.png");
    files->waitUntilInGate();
    const std::vector<std::string> names = {"red.png", "green.png", "blue.png", "large.png"};
    for (const std::string& name : names)
        request(name);
    // The other three loaders read their files while the first is held in the gate.
    for (int i = 0; i < 5000 && files->reads() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(files->reads(), 4);
    // Decoded, but behind a request that is not: nothing completes.
    for (int i = 0; i < 3; ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(completions.empty());

    files->openGate();
    runUntilCompleted();
    ASSERT_EQ(completions.size(), 5u);
    EXPECT_EQ(completions[0].name, "gate.png");
    EXPECT_EQ(completions[0].texture, nullptr);
    for (size_t i = 1; i < completions.size(); ++i) {
        EXPECT_EQ(completions[i].name, names[i - 1]);
        EXPECT_GT(completions[i].frame, completions[i - 1].frame) << "one request a frame";
        EXPECT_EQ(completions[i].texture, cache->getTextureForKey(names[i - 1]));
    }
    EXPECT_EQ(drawnTexels2x2(completions[3].texture)[0], Color4B::BLUE);
}

TEST_F(TextureCacheTest, AddImageTakesTheImageOfARequestInsteadOfDecodingItAgain)
{
    // Decoded and waiting for its frame.
    request("red.png");
    waitUntilDecoded();
    int reads = files->reads();
    Texture2D* red = cache->addImage("red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(drawnTexels2x2(red)[0], Color4B::RED);
    EXPECT_EQ(files->reads(), reads);

    // Still queued behind the gate: decoded here, at once, and never by the loader.
    request("green.png");
    request("green.png");
    Texture2D* green = cache->addImage("green.png");
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(drawnTexels2x2(green)[0], Color4B::GREEN);
    EXPECT_EQ(files->reads(), reads + 1);

    files->openGate();
    runUntilCompleted();
    EXPECT_EQ(files->reads(), reads + 1);
    ASSERT_EQ(completions.size(), 3u);
    EXPECT_EQ(completions[0].texture, red);
    EXPECT_EQ(completions[1].texture, green);
    EXPECT_EQ(completions[2].texture, green);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 2>");
}
