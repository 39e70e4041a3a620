/*
 * Checks the colour, blend and quad value types. The named colours must agree across Color3B,
 * Color4B and Color4F, and Color4F-to-Color4B conversion must truncate and clamp each channel.
 * Color3B must compare unequal to any Color4B that is not opaque or differs in a channel, and the
 * BlendFunc constants must equal their GL factor pairs. A value-initialised quad must be all zero
 * bytes, with br at a fixed offset.
 */
#include "base/Types.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace kaze;

TEST(Types, NamedColoursDifferBetweenBytesAndFloats)
{
    struct Case {
        const char* name;
        Color3B bytes;
        Color4B bytesWithAlpha;
        Color4F floats;
        Color3B expectedBytes;
        Color4F expectedFloats;
    };
    const Case cases[] = {
        {"WHITE", Color3B::WHITE, Color4B::WHITE, Color4F::WHITE, {255, 255, 255}, {1, 1, 1, 1}},
        {"YELLOW", Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW, {255, 255, 0}, {1, 1, 0, 1}},
        {"GREEN", Color3B::GREEN, Color4B::GREEN, Color4F::GREEN, {0, 255, 0}, {0, 1, 0, 1}},
        {"BLUE", Color3B::BLUE, Color4B::BLUE, Color4F::BLUE, {0, 0, 255}, {0, 0, 1, 1}},
        {"RED", Color3B::RED, Color4B::RED, Color4F::RED, {255, 0, 0}, {1, 0, 0, 1}},
        {"MAGENTA", Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA, {255, 0, 255}, {1, 0, 1, 1}},
        {"BLACK", Color3B::BLACK, Color4B::BLACK, Color4F::BLACK, {0, 0, 0}, {0, 0, 0, 1}},
        {"ORANGE", Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE, {255, 127, 0}, {1, 0.5f, 0, 1}},
        {"GRAY", Color3B::GRAY, Color4B::GRAY, Color4F::GRAY, {166, 166, 166}, {0.65f, 0.65f, 0.65f, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.bytes, c.expectedBytes) << c.name;
        // Converting a Color4B to Color3B drops the alpha, so it must give the same three bytes.
        EXPECT_EQ(Color3B(c.bytesWithAlpha), c.expectedBytes) << c.name;
        EXPECT_EQ(c.bytesWithAlpha.a, 255) << c.name;
        EXPECT_EQ(c.floats, c.expectedFloats) << c.name;
        // The byte form is opaque and matches its three-byte twin.
        EXPECT_FALSE(c.bytes != c.bytesWithAlpha) << c.name;
    }
}

TEST(Types, Color4BFromColor4FTruncatesAndSaturates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Color4F in;
        Color4B out;
    };
    // Truncation, not rounding: 0.5 gives 127.5 and then 127, 0.999 gives 254.745 and then 254,
    // 0.004 gives 1.02 and so 1, and 0.0039 gives 0.99 and so 0. NaN lands on 0 and infinity on
    // 255.
    const Case cases[] = {
        {{0.5f, 0.25f, 1.0f, 0.0f}, {127, 63, 255, 0}},
        {{0.65f, 0.999f, 0.004f, 0.0039f}, {165, 254, 1, 0}},
        // Outside 0..1 the channel stops at the nearest end instead of wrapping.
        {{2.0f, -1.0f, 1.0001f, 1e30f}, {255, 0, 255, 255}},
        {{nan, -0.0f, -1e30f, std::numeric_limits<float>::infinity()}, {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        const Color4B b(c.in);
        EXPECT_EQ(b, c.out) << c.in.r << "," << c.in.g << "," << c.in.b << "," << c.in.a << " gave " << int(b.r)
                            << "," << int(b.g) << "," << int(b.b) << "," << int(b.a);
    }
}

TEST(Types, Color3BDiffersFromAnyColour4BThatIsNotOpaqueOrNotTheSame)
{
    const Color3B c(10, 20, 30);
    EXPECT_FALSE(c != Color4B(10, 20, 30, 255));
    EXPECT_TRUE(c != Color4B(10, 20, 30, 254));
    EXPECT_TRUE(c != Color4B(10, 20, 31, 255));
    EXPECT_TRUE(c != Color4B(11, 20, 30, 255));
    // A default Color3B is black, but a default Color4B has alpha 0, unlike the opaque named
    // constants.
    EXPECT_TRUE(Color3B() == Color3B::BLACK);
    EXPECT_TRUE(Color4B() == Color4B(0, 0, 0, 0));
}

TEST(Types, BlendFunctionsAreTheGlFactorPairs)
{
    EXPECT_EQ(BlendFunc::DISABLE, (BlendFunc{GL_ONE, GL_ZERO}));
    EXPECT_EQ(BlendFunc::ALPHA_PREMULTIPLIED, (BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED, (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(BlendFunc::ADDITIVE, (BlendFunc{GL_SRC_ALPHA, GL_ONE}));
}

TEST(Types, NewQuadIsAllZeroBytes)
{
    // Quads are handed to GL as raw bytes; garbage there would show up on screen.
    unsigned char filler[sizeof(V3F_C4B_T2F_Quad)];
    // The 0xAB fill makes any byte the constructor leaves alone show up as non-zero in the
    // comparison.
    std::memset(filler, 0xAB, sizeof(filler));
    // The empty parentheses value-initialise the quad inside the filled buffer.
    auto* quad = new (filler) V3F_C4B_T2F_Quad();
    const unsigned char zero[sizeof(V3F_C4B_T2F_Quad)] = {};
    EXPECT_EQ(std::memcmp(quad, zero, sizeof(zero)), 0);
    // Pins br at byte 72 within the quad, so a change in member order or size fails here.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&quad->br) - filler, 72);
}
