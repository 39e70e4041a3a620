#pragma once

#include "renderer/RendererFixture.h"

#include "2d/FontAtlasCache.h"
#include "2d/FontFNT.h"
#include "base/AutoreleasePool.h"
#include "platform/freetype/KZFont.h"
#include "renderer/TextureCache.h"
#include "support/ImageFiles.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The renderer's headless GL fixture with a texture cache in the engine context and a scratch
// folder for font files made on the spot. Every atlas a test takes from the cache must be
// given back by its end.
class FontTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        textureCache = new kaze::TextureCache();
        engine->textureCache = textureCache;
        std::string pattern = (std::filesystem::temp_directory_path() / "kaze-fonts-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(kaze::FontAtlasCache::getAtlasCount(), 0u) << "an atlas was not given back";
        kaze::FontFNT::purgeCachedData();
        engine->textureCache = nullptr;
        textureCache->release();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        RendererTest::TearDown();
    }

    void setContentScale(float scale) { engine->contentScaleFactor = scale; }

    // The file of an installed font family; fails the test when there is none.
    static std::string installedFont(const std::string& family)
    {
        std::string path;
        int index = 0;
        EXPECT_TRUE(kaze::KZFont::installedFontFile(family, path, index)) << family;
        return path;
    }
    static std::string dejaVuSans() { return installedFont("DejaVu Sans"); }

    std::string writeFile(const std::string& name, const std::string& bytes) const
    {
        const std::string path = (folder / name).string();
        kaze::test::writeFileBytes(path, bytes);
        return path;
    }

    // A PNG of width x height pixels, cut into cells of cellWidth x cellHeight, cell i (row by
    // row) filled with colours[i] (cells beyond the list are transparent).
    std::string writeCellPng(const std::string& name, int width, int height, int cellWidth, int cellHeight,
                             const std::vector<kaze::Color4B>& colours) const
    {
        kaze::imagefiles::Bytes rows(size_t(width) * height * 4, 0);
        const int perRow = width / cellWidth;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t cell = size_t((y / cellHeight) * perRow + x / cellWidth);
                if (x / cellWidth >= perRow || cell >= colours.size())
                    continue;
                unsigned char* p = &rows[(size_t(y) * width + x) * 4];
                p[0] = colours[cell].r;
                p[1] = colours[cell].g;
                p[2] = colours[cell].b;
                p[3] = colours[cell].a;
            }
        }
        const auto png = kaze::imagefiles::encodePng(width, height, rows, {});
        return writeFile(name, std::string(png.begin(), png.end()));
    }

    kaze::TextureCache* textureCache = nullptr;
    std::filesystem::path folder;
};
