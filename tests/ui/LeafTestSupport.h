#pragma once

// What the leaf widgets' tests share: images made on the spot, pixel expectations at design
// points and a journal of events.

#include "support/ImageFiles.h"
#include "support/TestFiles.h"
#include "ui/UiTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace leaftest {

using kaze::Color4B;
using kaze::Vec2;

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kWhite(255, 255, 255, 255);
const Color4B kBlack(0, 0, 0, 255);
const Color4B kYellow(255, 255, 0, 255);
const Color4B kCyan(0, 255, 255, 255);
const Color4B kMagenta(255, 0, 255, 255);

// A PNG of width x height whose pixel (x, y), y counted from the top row, has colour at(x, y);
// written to the test's scratch cache folder (the tests' HOME is a scratch folder). Its path.
template <class ColorAt>
std::string pngFile(const std::string& name, int width, int height, ColorAt at)
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const std::filesystem::path dir = std::filesystem::path(cache ? cache : "/tmp") / "leaf-images";
    std::filesystem::create_directories(dir);
    kaze::imagefiles::Bytes rows;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Color4B c = at(x, y);
            rows.insert(rows.end(), {c.r, c.g, c.b, c.a});
        }
    }
    const kaze::imagefiles::Bytes png = kaze::imagefiles::encodePng(width, height, rows, kaze::imagefiles::PngOptions());
    const std::filesystem::path path = dir / name;
    kaze::test::writeFileBytes(path, std::string(png.begin(), png.end()));
    return path.string();
}

inline std::string solidPng(const std::string& name, int width, int height, Color4B color)
{
    return pngFile(name, width, height, [color](int, int) { return color; });
}

// Vertical stripes of equal width, left to right.
inline std::string stripesPng(const std::string& name, int width, int height, const std::vector<Color4B>& colors)
{
    return pngFile(name, width, height, [&](int x, int) { return colors[size_t(x) * colors.size() / size_t(width)]; });
}

// A frame `border` pixels wide around a centre of another colour.
inline std::string framedPng(const std::string& name, int size, int border, Color4B frame, Color4B centre)
{
    return pngFile(name, size, size, [=](int x, int y) {
        const bool inside = x >= border && y >= border && x < size - border && y < size - border;
        return inside ? centre : frame;
    });
}

// A widget test with pixel expectations at design points.
class LeafTest : public uitest::UiTest
{
protected:
    void expectPixels(const std::vector<std::pair<Vec2, Color4B>>& expected)
    {
        for (const auto& [at, color] : expected) {
            const Color4B actual = pixel(static_cast<int>(at.x), static_cast<int>(at.y));
            EXPECT_TRUE(uitest::sameColor(actual, color)) << "at (" << at.x << ", " << at.y << "): "
                                                          << uitest::describe(actual) << ", expected "
                                                          << uitest::describe(color);
        }
    }

    // Draws one frame and checks it.
    void expectFrame(const std::vector<std::pair<Vec2, Color4B>>& expected)
    {
        frames();
        expectPixels(expected);
    }

    std::vector<std::string> journal;
};

// The legacy listeners' target: writes each call into a journal.
class Recorder : public kaze::Ref
{
public:
    explicit Recorder(std::vector<std::string>* journal) : _journal(journal) {}

    template <class EventType>
    void onEvent(kaze::Ref*, EventType type)
    {
        _journal->push_back("target " + std::to_string(static_cast<int>(type)));
    }

private:
    std::vector<std::string>* _journal;
};

} // namespace leaftest
