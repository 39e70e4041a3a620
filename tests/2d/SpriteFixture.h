#pragma once

#include "renderer/TextureFixture.h"

#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Scheduler.h"
#include "base/Value.h"
#include "platform/FileUtils.h"
#include "platform/PropertyList.h"
#include "renderer/TextureCache.h"
#include "support/ImageFiles.h"
#include "support/TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace spritefixtures {

using kaze::Color4B;

// Opaque colours that survive premultiplication unchanged.
inline const Color4B kRed = Color4B::RED;
inline const Color4B kGreen = Color4B::GREEN;
inline const Color4B kBlue = Color4B::BLUE;
inline const Color4B kWhite = Color4B::WHITE;

// A PNG of the pixels, rows top first.
inline std::string png(int width, int height, const std::vector<Color4B>& pixels)
{
    kaze::imagefiles::Bytes rows;
    for (const Color4B& c : pixels)
        rows.insert(rows.end(), {c.r, c.g, c.b, c.a});
    const kaze::imagefiles::Bytes bytes = kaze::imagefiles::encodePng(width, height, rows, kaze::imagefiles::PngOptions());
    return std::string(bytes.begin(), bytes.end());
}

// 4 x 4 in four 2 x 2 quarters: red top-left, green top-right, blue bottom-left, white
// bottom-right.
inline std::vector<Color4B> fourColours()
{
    std::vector<Color4B> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.push_back(y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite));
    return pixels;
}

// A 16 x 8 sheet holding one 4 x 2 picture twice: as it is at (0, 0), and turned a quarter
// clockwise at (8, 0) (2 wide, 4 high), the way packers store rotated frames. The picture's top
// row is red, red, green, green; its bottom row blue, blue, white, white. The rest is clear.
inline std::vector<Color4B> sheetPixels()
{
    const Color4B picture[2][4] = {{kRed, kRed, kGreen, kGreen}, {kBlue, kBlue, kWhite, kWhite}};
    std::vector<Color4B> pixels(16 * 8, Color4B(0, 0, 0, 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[static_cast<size_t>(y * 16 + x)] = picture[y][x];
    // Turned clockwise: the stored pixel (x', y') is the picture's (y', 1 - x').
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            pixels[static_cast<size_t>(y * 16 + 8 + x)] = picture[1 - x][y];
    return pixels;
}

// 30 x 30 in nine 10 x 10 blocks, each a colour of its own (red channel = 20 + 20 x column,
// green = 20 + 20 x row counted from the top), so every slice can be told apart.
inline Color4B nineBlockColour(int column, int rowFromTop)
{
    return Color4B(static_cast<uint8_t>(20 + 20 * column), static_cast<uint8_t>(20 + 20 * rowFromTop), 200, 255);
}

inline std::vector<Color4B> nineBlocks()
{
    std::vector<Color4B> pixels;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            pixels.push_back(nineBlockColour(x / 10, y / 10));
    return pixels;
}

inline kaze::Value str(const std::string& text)
{
    return kaze::Value(text);
}

} // namespace spritefixtures

// The renderer's headless GL fixture with a texture cache in the engine context, a scratch
// folder on the search path holding the image fixtures, and the sprite-frame cache emptied
// after each test.
class SpriteTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        dir = std::filesystem::path(std::getenv("KAZE_TEST_SCRATCH")) / "sprites";
        std::filesystem::create_directories(dir / "sheets");
        write("four.png", spritefixtures::png(4, 4, spritefixtures::fourColours()));
        write("sheet.png", spritefixtures::png(16, 8, spritefixtures::sheetPixels()));
        write("nine.png", spritefixtures::png(30, 30, spritefixtures::nineBlocks()));
        kaze::FileUtils::getInstance()->setSearchPaths({dir.string() + "/"});
        scheduler = new kaze::Scheduler();
        engine->scheduler = scheduler;
        cache = new kaze::TextureCache();
        engine->textureCache = cache;
    }

    void TearDown() override
    {
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        kaze::SpriteFrameCache::destroyInstance();
        engine->textureCache = nullptr;
        cache->release();
        engine->scheduler = nullptr;
        scheduler->release();
        kaze::FileUtils::destroyInstance();
        TextureTest::TearDown();
    }

    void write(const std::string& name, const std::string& bytes) { kaze::test::writeFileBytes(dir / name, bytes); }
    void writePlist(const std::string& name, const kaze::ValueMap& dict)
    {
        write(name, kaze::PropertyList::serialize(dict));
    }

    // A sheet plist of format 2 over sheet.png: "plain" as it is, "turned" stored rotated.
    kaze::ValueMap sheetPlist() const
    {
        using spritefixtures::str;
        kaze::ValueMap plain{{"frame", str("{{0,0},{4,2}}")}, {"offset", str("{0,0}")}, {"sourceSize", str("{4,2}")}};
        kaze::ValueMap turned{{"frame", str("{{8,0},{4,2}}")},
                              {"rotated", kaze::Value(true)},
                              {"offset", str("{0,0}")},
                              {"sourceSize", str("{4,2}")}};
        kaze::ValueMap frames{{"plain", kaze::Value(plain)}, {"turned", kaze::Value(turned)}};
        kaze::ValueMap metadata{{"format", kaze::Value(2)}, {"textureFileName", str("sheet.png")}};
        return {{"frames", kaze::Value(frames)}, {"metadata", kaze::Value(metadata)}};
    }

    // Visits the node as the root of a frame and renders what it queued.
    void drawFrame(kaze::Node* node)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        node->visit(renderer.get(), kaze::Mat4::IDENTITY, kaze::Node::FLAGS_TRANSFORM_DIRTY);
        renderer->render();
    }

    // Nearest-neighbour sampling, so that texels stay sharp blocks when scaled up.
    static void sharp(kaze::Texture2D* texture)
    {
        if (texture)
            texture->setAliasTexParameters();
    }

    std::filesystem::path dir;
    kaze::Scheduler* scheduler = nullptr;
    kaze::TextureCache* cache = nullptr;
};
