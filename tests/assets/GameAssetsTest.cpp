// The generated game assets as the engine reads them: the ten sprite sheets at both scales, the
// particle plist, and the sounds. The names the game looks up are listed in
// assets/src/frame-names.txt; the sheets are held to that list.
#include "audio/openal/KSAudioFileLoader.h"
#include "base/Value.h"
#include "math/TextParsers.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace kaze;

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = ZENTRI_ASSETS_DIR;
const fs::path kShared = kAssets / "for_iOS";
const char* const kSheets[] = {"facility", "facilityLayer", "character", "game", "trouble",
                               "status", "base", "subFrame1", "subFrame2", "howTo"};
const char* const kResolutions[] = {"retina", "normal"};

struct Releaser
{
    void operator()(Image* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<Image, Releaser>;

std::vector<std::string> listedFrameNames()
{
    std::vector<std::string> names;
    std::ifstream in(kAssets / "src" / "frame-names.txt");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#')
            names.push_back(line);
    }
    return names;
}

struct SheetFrame
{
    std::string sheet;
    Rect rect;
};

// Every frame of every sheet of one resolution, by name; a name in two sheets is recorded once
// per sheet so the caller can see the clash.
std::multimap<std::string, SheetFrame> readSheets(const std::string& resolution)
{
    std::multimap<std::string, SheetFrame> frames;
    for (const char* sheet : kSheets) {
        const fs::path plist = kShared / resolution / (std::string(sheet) + ".plist");
        const ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(plist.string());
        const auto found = dict.find("frames");
        if (found == dict.end())
            continue;
        for (const auto& entry : found->second.asValueMap()) {
            const ValueMap& frame = entry.second.asValueMap();
            frames.emplace(entry.first, SheetFrame{sheet, rectFromString(frame.at("frame").asString())});
        }
    }
    return frames;
}

} // namespace

// Each sheet's plist is a format-2 sprite sheet naming its own PNG, which loads, stays within
// 2048 pixels a side, and holds every frame rectangle whole.
TEST(GameAssets, EverySheetParsesAndItsFramesLieInsideItsImage)
{
    for (const char* resolution : kResolutions) {
        for (const char* sheet : kSheets) {
            SCOPED_TRACE(std::string(resolution) + "/" + sheet);
            const fs::path dir = kShared / resolution;
            const ValueMap dict = FileUtils::getInstance()->getValueMapFromFile((dir / (std::string(sheet) + ".plist")).string());
            ASSERT_EQ(dict.count("frames"), 1u);
            ASSERT_EQ(dict.count("metadata"), 1u);
            const ValueMap& metadata = dict.at("metadata").asValueMap();
            EXPECT_EQ(metadata.at("format").asInt(), 2);
            EXPECT_EQ(metadata.at("textureFileName").asString(), std::string(sheet) + ".png");

            ImagePtr image(new Image());
            ASSERT_TRUE(image->initWithImageFileThreadSafe((dir / (std::string(sheet) + ".png")).string()));
            EXPECT_LE(image->getWidth(), 2048);
            EXPECT_LE(image->getHeight(), 2048);
            const Size declared = sizeFromString(metadata.at("size").asString());
            EXPECT_EQ(declared.width, static_cast<float>(image->getWidth()));
            EXPECT_EQ(declared.height, static_cast<float>(image->getHeight()));

            const ValueMap& frames = dict.at("frames").asValueMap();
            EXPECT_FALSE(frames.empty());
            for (const auto& entry : frames) {
                const ValueMap& frame = entry.second.asValueMap();
                const Rect r = rectFromString(frame.at("frame").asString());
                const bool rotated = frame.count("rotated") && frame.at("rotated").asBool();
                const float w = rotated ? r.size.height : r.size.width;
                const float h = rotated ? r.size.width : r.size.height;
                EXPECT_GT(w, 0.f) << entry.first;
                EXPECT_GT(h, 0.f) << entry.first;
                EXPECT_GE(r.origin.x, 0.f) << entry.first;
                EXPECT_GE(r.origin.y, 0.f) << entry.first;
                EXPECT_LE(r.origin.x + w, static_cast<float>(image->getWidth())) << entry.first;
                EXPECT_LE(r.origin.y + h, static_cast<float>(image->getHeight())) << entry.first;
                EXPECT_TRUE(sizeFromString(frame.at("sourceSize").asString()).equals(Size(w, h))) << entry.first;
            }
        }
    }
}

// Every name the game looks up is in exactly one sheet at each scale, the sheets hold nothing
// else, and a retina frame is exactly twice its normal one.
TEST(GameAssets, EveryFrameNameIsInExactlyOneSheetAtBothScales)
{
    const std::vector<std::string> names = listedFrameNames();
    ASSERT_EQ(names.size(), 309u);
    const std::set<std::string> listed(names.begin(), names.end());
    ASSERT_EQ(listed.size(), names.size()) << "the list names a frame twice";

    const auto retina = readSheets("retina");
    const auto normal = readSheets("normal");
    for (const std::string& name : names) {
        ASSERT_EQ(retina.count(name), 1u) << name;
        ASSERT_EQ(normal.count(name), 1u) << name;
        const SheetFrame& big = retina.find(name)->second;
        const SheetFrame& small = normal.find(name)->second;
        EXPECT_EQ(big.sheet, small.sheet) << name;
        EXPECT_EQ(big.rect.size.width, 2 * small.rect.size.width) << name;
        EXPECT_EQ(big.rect.size.height, 2 * small.rect.size.height) << name;
    }
    for (const auto& entry : retina)
        EXPECT_EQ(listed.count(entry.first), 1u) << "unlisted frame " << entry.first << " in " << entry.second.sheet;
    for (const auto& entry : normal)
        EXPECT_EQ(listed.count(entry.first), 1u) << "unlisted frame " << entry.first << " in " << entry.second.sheet;
}

// The how-to sheet may be dropped when the guide closes, so it holds only the guide's own pages
// and dots; everything the other screens look up lives elsewhere.
TEST(GameAssets, TheHowToSheetHoldsOnlyTheGuidesFrames)
{
    std::set<std::string> guideFrames;
    for (int n = 1; n <= 5; ++n)
        guideFrames.insert("howto" + std::to_string(n) + ".png");
    for (int n = 0; n <= 5; ++n)
        guideFrames.insert("how_dot" + std::to_string(n) + ".png");
    for (const char* resolution : kResolutions) {
        for (const auto& entry : readSheets(resolution)) {
            const bool guide = guideFrames.count(entry.first) == 1;
            EXPECT_EQ(entry.second.sheet == "howTo", guide) << resolution << " " << entry.first;
        }
    }
}

// Smokers walk in and out through the smoking room's doorway drawn behind the room, so the
// doorway is see-through while the wall and the floor around it are solid.
TEST(GameAssets, TheSmokingRoomsDoorwayIsTransparent)
{
    struct Probe
    {
        float x, y; // points from the room picture's top-left corner
        bool clear;
    };
    // The door is where smokers arrive: 5 points left of the room's centre line, 130 above its
    // centre on the 568-point picture.
    const Probe probes[] = {{155, 154, true}, {145, 120, true}, {165, 180, true},
                            {155, 40, false}, {100, 150, false}, {210, 150, false}, {160, 400, false}};
    for (const char* resolution : kResolutions) {
        SCOPED_TRACE(resolution);
        const int scale = std::string(resolution) == "retina" ? 2 : 1;
        const auto frames = readSheets(resolution);
        ASSERT_EQ(frames.count("smorkroom.png"), 1u);
        const Rect room = frames.find("smorkroom.png")->second.rect;
        EXPECT_EQ(room.size.width, 320.f * scale);
        EXPECT_EQ(room.size.height, 568.f * scale);
        ImagePtr image(new Image());
        ASSERT_TRUE(image->initWithImageFileThreadSafe((kShared / resolution / "trouble.png").string()));
        ASSERT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
        for (const Probe& p : probes) {
            const int x = static_cast<int>(room.origin.x) + static_cast<int>(p.x * scale);
            const int y = static_cast<int>(room.origin.y) + static_cast<int>(p.y * scale);
            const unsigned char alpha = image->getData()[(static_cast<size_t>(y) * image->getWidth() + x) * 4 + 3];
            if (p.clear)
                EXPECT_EQ(alpha, 0) << p.x << "," << p.y;
            else
                EXPECT_EQ(alpha, 255) << p.x << "," << p.y;
        }
    }
}

// The boost bubbles: a gravity-mode particle plist whose texture is found beside each sheet set.
TEST(GameAssets, TheBubblePlistNamesATextureAtBothScales)
{
    const ValueMap dict = FileUtils::getInstance()->getValueMapFromFile((kShared / "bubble.plist").string());
    ASSERT_FALSE(dict.empty());
    EXPECT_EQ(dict.at("emitterType").asInt(), 0);
    EXPECT_GT(dict.at("maxParticles").asInt(), 0);
    EXPECT_GT(dict.at("particleLifespan").asFloat(), 0.f);
    EXPECT_GT(dict.at("speed").asFloat(), 0.f);
    const std::string texture = dict.at("textureFileName").asString();
    for (const char* resolution : kResolutions) {
        ImagePtr image(new Image());
        EXPECT_TRUE(image->initWithImageFileThreadSafe((kShared / resolution / texture).string())) << resolution;
    }
    for (int n = 1; n <= 5; ++n) {
        ImagePtr image(new Image());
        EXPECT_TRUE(image->initWithImageFileThreadSafe((kShared / ("gobu_tweet_pop" + std::to_string(n) + ".png")).string())) << n;
    }
}

// Every sound decodes through the engine's loader into mono 16-bit PCM: effects are short, the
// songs are loops of 8 to 16 seconds.
TEST(GameAssets, EverySoundDecodesWithAPlausibleLength)
{
    struct Sound
    {
        const char* name;
        double minSeconds;
        double maxSeconds;
    };
    const Sound sounds[] = {
        {"Coin", 0.05, 3}, {"Tap", 0.02, 3}, {"ItemBuy", 0.05, 3}, {"OpenFloor", 0.05, 3},
        {"InvestOk", 0.05, 3}, {"InvestNg", 0.05, 3}, {"modosu", 0.05, 3}, {"okosu", 0.05, 3},
        {"sleep", 0.5, 4}, {"tobacco", 0.05, 3},
        {"GameBGM", 8, 16.2}, {"ShareBGM", 8, 16.2}, {"InvestBGM", 8, 16.2},
    };
    for (const Sound& s : sounds) {
        SCOPED_TRACE(s.name);
        const KSAudioData data = KSGetOpenALAudioData((kShared / (std::string(s.name) + ".mp3")).string());
        ASSERT_FALSE(data.bytes.empty());
        EXPECT_EQ(data.format, AL_FORMAT_MONO16);
        ASSERT_GT(data.frequency, 0);
        const double seconds = static_cast<double>(data.bytes.size()) / 2.0 / data.frequency;
        EXPECT_GE(seconds, s.minSeconds);
        EXPECT_LE(seconds, s.maxSeconds);
    }
}
