// The game's sheets as the game loads them: through the engine's sprite-frame cache, on a
// headless GL context, with the search paths the game sets.
#include "2d/SpriteFixture.h"

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kSheetsAssets = ZENTRI_ASSETS_DIR;

std::vector<std::string> sheetFrameNames()
{
    std::vector<std::string> names;
    std::ifstream in(kSheetsAssets / "src" / "frame-names.txt");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#')
            names.push_back(line);
    }
    return names;
}

using GameSheetsTest = SpriteTest;

} // namespace

// Every name the game looks up is a frame of the cache once the ten sheets are loaded, on a
// texture that holds its whole rectangle, at both scales.
TEST_F(GameSheetsTest, EveryFrameTheGameNamesLoadsThroughTheFrameCache)
{
    const char* const sheets[] = {"facility", "facilityLayer", "character", "game", "trouble",
                                  "status", "base", "subFrame1", "subFrame2", "howTo"};
    const std::vector<std::string> names = sheetFrameNames();
    ASSERT_FALSE(names.empty());
    const struct
    {
        const char* folder;
        float scale;
    } resolutions[] = {{"retina", 2.0f}, {"normal", 1.0f}};
    for (const auto& resolution : resolutions) {
        SCOPED_TRACE(resolution.folder);
        engine->contentScaleFactor = resolution.scale;
        const std::string root = (kSheetsAssets / "for_iOS").string() + "/";
        kaze::FileUtils::getInstance()->setSearchPaths({root + resolution.folder + "/", root});
        kaze::SpriteFrameCache* frames = kaze::SpriteFrameCache::getInstance();
        for (const char* sheet : sheets)
            frames->addSpriteFramesWithFile(std::string(sheet) + ".plist");

        for (const std::string& name : names) {
            kaze::SpriteFrame* frame = frames->getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << name;
            ASSERT_NE(frame->getTexture(), nullptr) << name;
            const kaze::Rect r = frame->getRectInPixels();
            const float w = frame->isRotated() ? r.size.height : r.size.width;
            const float h = frame->isRotated() ? r.size.width : r.size.height;
            EXPECT_LE(r.origin.x + w, static_cast<float>(frame->getTexture()->getPixelsWide())) << name;
            EXPECT_LE(r.origin.y + h, static_cast<float>(frame->getTexture()->getPixelsHigh())) << name;
            // A frame is the same size in points at either scale.
            EXPECT_FLOAT_EQ(frame->getOriginalSize().width * resolution.scale, frame->getOriginalSizeInPixels().width) << name;
        }
        kaze::SpriteFrameCache::destroyInstance();
        cache->removeAllTextures();
    }
}
