#include "base/Base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace kaze;

namespace {

struct Decoded
{
    int length;
    bool hasBuffer;
    std::string bytes;
};

// Decodes an exact-size heap copy of the text, so the sanitizer build sees any read past it.
Decoded decode(const std::string& text)
{
    std::vector<unsigned char> input(text.begin(), text.end());
    unsigned char* out = reinterpret_cast<unsigned char*>(&input); // anything but null
    const int length = base64Decode(input.data(), static_cast<unsigned int>(input.size()), &out);
    Decoded result{length, out != nullptr, {}};
    if (out) {
        result.bytes.assign(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
        std::free(out);
    }
    return result;
}

std::string allBytes()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

} // namespace

TEST(Base64, DecodesGroupsAndPaddedTails)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"Zm9vYmFy", "foobar"},
        {"Zm9v\nYm Fy\r\n", "foobar"},      // white space inside and between groups
        {"Zm9vYg=IGdhcmJhZ2U=", "foob"},   // "=" ends the data
        {"Zm9vYmFy====", "foobar"},
        {"Zg", "f"},                       // unpadded tails carry what padded ones do
        {"Zm8", "fo"},
        {"Zm9vYg", "foob"},
        {"Zm9vYmE", "fooba"},
        {"Zm9v Y g\n", "foob"},
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xN"
         "Tk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2e"
         "n6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v"
         "8PHy8/T19vf4+fr7/P3+/w",
         allBytes()},
        {"++//", "\xFB\xEF\xFF"},
        {"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xN"
         "Tk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2e"
         "n6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v"
         "8PHy8/T19vf4+fr7/P3+/w==",
         allBytes()},
    };
    for (const auto& c : cases) {
        const Decoded result = decode(c.first);
        EXPECT_TRUE(result.hasBuffer) << c.first;
        EXPECT_EQ(result.length, static_cast<int>(c.second.size())) << c.first;
        EXPECT_EQ(result.bytes, c.second) << c.first;
    }
}

TEST(Base64, TextWithoutDataDecodesToAnEmptyBuffer)
{
    for (const std::string text : {"", "=", "==", " \n\t", "!!!-_", "\x80\xFF", "=Zm9v"}) {
        const Decoded result = decode(text);
        EXPECT_EQ(result.length, 0) << testing::PrintToString(text);
        EXPECT_TRUE(result.hasBuffer) << testing::PrintToString(text);
    }
}

TEST(Base64, ALoneSymbolAtTheEndFails)
{
    for (const std::string text : {"Z=", "Zm9vY=", "Zm9v Y\n=", "Z===", "Z", "Zm9vY", "Zm9vY\n", "Zm9vY=Zm9v"}) {
        const Decoded result = decode(text);
        EXPECT_EQ(result.length, 0) << text;
        EXPECT_FALSE(result.hasBuffer) << text;
    }

    unsigned char output[8];
    unsigned int length = 99;
    EXPECT_EQ(base64DecodeInto(reinterpret_cast<const unsigned char*>("Zm9vY="), 6, output, &length), 1);
    EXPECT_EQ(length, 3u);
    length = 99;
    EXPECT_EQ(base64DecodeInto(reinterpret_cast<const unsigned char*>("Zm9vY"), 5, output, &length), 1);
    EXPECT_EQ(length, 3u);
}

TEST(Base64, RefusesMissingBuffers)
{
    unsigned char* out = reinterpret_cast<unsigned char*>(&out);
    EXPECT_EQ(base64Decode(nullptr, 4, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(base64Decode(reinterpret_cast<const unsigned char*>("Zm9v"), 4, nullptr), 0);
}

// The output buffer is sized from the input length; an estimate in single precision falls
// short once the length needs more than 24 bits.
TEST(Base64, SizesTheOutputExactlyForLongInput)
{
    const std::vector<unsigned char> symbols((size_t(1) << 26) + 4, 'A');
    unsigned char* out = nullptr;
    const int length = base64Decode(symbols.data(), static_cast<unsigned int>(symbols.size()), &out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(length, static_cast<int>(symbols.size() / 4 * 3));
    EXPECT_EQ(std::count(out, out + length, 0), length);
    std::free(out);
}

// Random bytes, mostly from the alphabet: decoding never reads or writes out of bounds and
// never yields more than three bytes per four input characters.
TEST(Base64, ArbitraryInputStaysInBounds)
{
    std::mt19937 random(99);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= \n\x01\xFF";
    for (int round = 0; round < 5000; ++round) {
        std::string text(random() % 40, '\0');
        for (auto& c : text)
            c = alphabet[random() % alphabet.size()];
        const Decoded result = decode(text);
        EXPECT_LE(static_cast<size_t>(result.length), text.size() * 3 / 4) << testing::PrintToString(text);
        EXPECT_EQ(result.length > 0, result.hasBuffer && !result.bytes.empty());
    }
}
