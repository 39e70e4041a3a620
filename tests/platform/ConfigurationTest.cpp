/*
 * Tests the Configuration singleton: which build facts it holds before any GPU is known, how
 * getValue treats missing keys, and how applyGPUInfo turns a driver's name strings, limits and
 * extension list into "gl." values and supports queries. The fixture destroys and recreates the
 * singleton around each test, so no test sees values left over from another one. driverWith builds
 * a GPUInfo that has fixed names and limits and only the extension string changed.
 */
#include "platform/Configuration.h"

#include <gtest/gtest.h>

#include <string>

using namespace kaze;

namespace {

// Every test starts from a fresh singleton, as a new Director would.
class ConfigurationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Destroying first drops any instance an earlier test left behind, so getInstance builds
        // one that holds only its build facts.
        Configuration::destroyInstance();
        _config = Configuration::getInstance();
    }
    void TearDown() override { Configuration::destroyInstance(); }

    // Reads a key as a boolean, for the many "gl.supports_" checks.
    bool flag(const char* key) const { return _config->getValue(key).asBool(); }

    Configuration* _config = nullptr;
};

Configuration::GPUInfo driverWith(const char* extensions)
{
    Configuration::GPUInfo info;
    info.vendor = "Vendor";
    info.renderer = "Renderer";
    info.version = "OpenGL ES 2.0";
    info.extensions = extensions;
    info.maxTextureSize = 4096;
    info.maxTextureUnits = 8;
    info.maxSamplesAllowed = 4;
    return info;
}

} // namespace

TEST_F(ConfigurationTest, BuildFactsBeforeAnyGLView)
{
    EXPECT_STREQ(kazeVersion(), "kaze 1.0");
    EXPECT_EQ(_config->getValue("kaze.version").asString(), "kaze 1.0");
    EXPECT_EQ(_config->getValue("kaze.version").getType(), Value::Type::STRING);
    EXPECT_EQ(_config->getValue("kaze.compiled_with_profiler").getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(flag("kaze.compiled_with_profiler"));
    EXPECT_TRUE(flag("kaze.compiled_with_gl_state_cache"));
    EXPECT_EQ(_config->getValue("kaze.build_type").asString(), "RELEASE");

    const std::string info = _config->getInfo();
    for (const char* key :
         {"kaze.version", "kaze.compiled_with_profiler", "kaze.compiled_with_gl_state_cache", "kaze.build_type"})
        EXPECT_NE(info.find(key), std::string::npos) << key << " in " << info;
    // Until applyGPUInfo runs, getInfo lists no "gl." keys at all.
    EXPECT_EQ(info.find("gl."), std::string::npos) << info;

    // With no driver information applied, the maximum texture size is 0 and every supports query
    // answers false.
    EXPECT_EQ(_config->getMaxTextureSize(), 0);
    EXPECT_FALSE(_config->supportsNPOT());
    EXPECT_FALSE(_config->supportsPVRTC());
    EXPECT_FALSE(_config->supportsS3TC());
    EXPECT_FALSE(_config->supportsATITC());
    EXPECT_FALSE(_config->supportsBGRA8888());
    EXPECT_FALSE(_config->supportsShareableVAO());
}

TEST_F(ConfigurationTest, GetValueAnswersTheCallersOwnDefaultForMissingKeys)
{
    const Value fps(60);
    const Value& answer = _config->getValue("kaze.fps", fps);
    // The address comparison shows that getValue hands back the caller's own default object for a
    // missing key, not a copy of it.
    EXPECT_EQ(&answer, &fps);
    EXPECT_EQ(answer.asInt(), 60);
    // Called without a default, a missing key gives a value of type NONE.
    EXPECT_EQ(_config->getValue("kaze.gl.projection").getType(), Value::Type::NONE);

    const Value fallback("debug");
    // A key that is present wins over the caller's default.
    EXPECT_EQ(_config->getValue("kaze.build_type", fallback).asString(), "RELEASE");
}

TEST_F(ConfigurationTest, CapabilitiesFollowTheDriversExtensions)
{
    const struct
    {
        const char* extensions;
        bool etc1, s3tc, atitc, pvrtc, bgra, discard, vao;
    } cases[] = {
        {nullptr, false, false, false, false, false, false, false},
        {"", false, false, false, false, false, false, false},
        {"GL_OES_vertex_array_object", false, false, false, false, false, false, true},
        {"GL_ARB_vertex_array_object GL_OES_depth24", false, false, false, false, false, false, true},
        {"GL_OES_compressed_ETC1_RGB8_texture", true, false, false, false, false, false, false},
        {"GL_EXT_texture_compression_s3tc GL_AMD_compressed_ATC_texture GL_IMG_texture_compression_pvrtc "
         "GL_IMG_texture_format_BGRA888 GL_EXT_discard_framebuffer",
         false, true, true, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extensions ? c.extensions : "(none)");
        // The same singleton is reused from case to case, so each applyGPUInfo must reset flags
        // the previous extension list had set.
        _config->applyGPUInfo(driverWith(c.extensions));
        EXPECT_EQ(flag("gl.supports_ETC1"), c.etc1);
        EXPECT_FALSE(_config->supportsETC()) << "ETC1 is always decoded in software";
        EXPECT_EQ(flag("gl.supports_S3TC"), c.s3tc);
        EXPECT_EQ(_config->supportsS3TC(), c.s3tc);
        EXPECT_EQ(flag("gl.supports_ATITC"), c.atitc);
        EXPECT_EQ(_config->supportsATITC(), c.atitc);
        EXPECT_EQ(flag("gl.supports_PVRTC"), c.pvrtc);
        EXPECT_EQ(_config->supportsPVRTC(), c.pvrtc);
        EXPECT_EQ(flag("gl.supports_BGRA8888"), c.bgra);
        EXPECT_EQ(_config->supportsBGRA8888(), c.bgra);
        EXPECT_EQ(flag("gl.supports_discard_framebuffer"), c.discard);
        EXPECT_EQ(flag("gl.supports_vertex_array_object"), c.vao);
        EXPECT_EQ(_config->supportsShareableVAO(), c.vao);
        // NPOT support is reported true after every applyGPUInfo, whatever the extension string
        // holds.
        EXPECT_TRUE(_config->supportsNPOT());
        EXPECT_TRUE(flag("gl.supports_NPOT"));
    }
}

TEST_F(ConfigurationTest, DriverNamesAndLimitsAreRecorded)
{
    _config->applyGPUInfo(driverWith("GL_OES_vertex_array_object"));
    EXPECT_EQ(_config->getValue("gl.vendor").asString(), "Vendor");
    EXPECT_EQ(_config->getValue("gl.renderer").asString(), "Renderer");
    EXPECT_EQ(_config->getValue("gl.version").asString(), "OpenGL ES 2.0");
    EXPECT_EQ(_config->getValue("gl.max_texture_size").getType(), Value::Type::INTEGER);
    EXPECT_EQ(_config->getValue("gl.max_texture_size").asInt(), 4096);
    EXPECT_EQ(_config->getMaxTextureSize(), 4096);
    EXPECT_EQ(_config->getValue("gl.max_texture_units").asInt(), 8);
    EXPECT_EQ(_config->getValue("gl.max_samples_allowed").asInt(), 4);
    EXPECT_NE(_config->getInfo().find("gl.renderer"), std::string::npos);

    // A driver that answers nothing (no context) leaves empty names rather than a crash.
    _config->applyGPUInfo(Configuration::GPUInfo{});
    EXPECT_EQ(_config->getValue("gl.vendor").asString(), "");
    EXPECT_EQ(_config->getMaxTextureSize(), 0);
    EXPECT_FALSE(_config->supportsShareableVAO()) << "every run overwrites the previous one";
}

TEST_F(ConfigurationTest, DestroyedSingletonComesBackWithBuildFactsOnly)
{
    // The S3TC support set here must not survive destroyInstance. The new instance has build facts
    // only.
    _config->applyGPUInfo(driverWith("GL_EXT_texture_compression_s3tc"));
    Configuration::destroyInstance();
    Configuration* fresh = Configuration::getInstance();
    EXPECT_FALSE(fresh->supportsS3TC());
    EXPECT_EQ(fresh->getValue("gl.vendor").getType(), Value::Type::NONE);
    EXPECT_EQ(fresh->getValue("kaze.version").asString(), "kaze 1.0");
}
