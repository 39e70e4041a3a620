#pragma once

#include "platform/Configuration.h"
#include "base/internal/EngineContext.h"
#include "base/MatrixStacks.h"
#include "base/Types.h"
#include "renderer/DrawPrimitives.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "support/GLTestContext.h"
#include "support/ScopedEngineContext.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A 320 x 480 headless GL context shared by the tests of a suite, with the engine's services
// installed the way the Director installs them: a renderer whose GL view is set, matrix stacks
// under the 2D projection (one point per pixel, origin bottom-left) and the window size.
class RendererTest : public ::testing::Test
{
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 480;

    static void SetUpTestSuite() { s_context = new GLTestContext(kWidth, kHeight); }

    static void TearDownTestSuite()
    {
        // Programs belong to the context: drop them before it goes.
        kaze::drawPrimitivesFree();
        kaze::GLProgramStateCache::destroyInstance();
        kaze::GLProgramCache::destroyInstance();
        kaze::glStateInvalidateCache();
        delete s_context;
        s_context = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_context != nullptr && s_context->isReady());
        s_context->makeCurrent();
        kaze::Configuration::getInstance()->gatherGPUInfo();
        startFrame();
    }

    void TearDown() override
    {
        for (GLuint name : textures)
            kaze::glStateDeleteTexture(name);
        textures.clear();
        renderer.reset();
        engine.reset();
        kaze::Configuration::getInstance()->gatherGPUInfo();
    }

    // Forgets the GL state and makes a new renderer; call again after changing what the
    // Configuration reports.
    void startFrame()
    {
        renderer.reset();
        kaze::glext::bindVertexArray(0);
        kaze::glStateInvalidateCache();
        stacks.setProjection(kaze::MatrixStacks::Projection::_2D, kaze::Size(kWidth, kHeight));
        renderer = std::make_unique<kaze::Renderer>();
        engine.reset(); // the old context goes before the new one is installed
        engine = std::make_unique<ScopedEngineContext>();
        engine->renderer = renderer.get();
        engine->matrixStacks = &stacks;
        engine->winSize = kaze::Size(kWidth, kHeight);
        renderer->initGLView();
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Makes the Configuration report a driver without vertex array objects.
    static void withoutVertexArrays()
    {
        kaze::Configuration::GPUInfo info;
        info.extensions = "GL_OES_mapbuffer GL_OES_rgb8_rgba8";
        info.maxTextureSize = 2048;
        kaze::Configuration::getInstance()->applyGPUInfo(info);
    }

    static kaze::GLProgram* program(const char* key) { return kaze::GLProgramCache::getInstance()->getGLProgram(key); }
    static kaze::GLProgramState* programState(const char* key)
    {
        return kaze::GLProgramState::getOrCreateWithGLProgramName(key);
    }

    // A 2 x 2 texture of one colour, bound through the state cache.
    GLuint makeTexture(kaze::Color4B color)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        kaze::glStateBindTexture2D(name);
        const kaze::Color4B pixels[4] = {color, color, color, color};
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        textures.push_back(name);
        return name;
    }

    // An axis-aligned quad over the texture, corners (x, y) and (x + w, y + h).
    static kaze::V3F_C4B_T2F_Quad quad(float x, float y, float w, float h, kaze::Color4B color)
    {
        kaze::V3F_C4B_T2F_Quad q;
        q.tl = {kaze::Vec3(x, y + h, 0), color, {0, 0}};
        q.bl = {kaze::Vec3(x, y, 0), color, {0, 1}};
        q.tr = {kaze::Vec3(x + w, y + h, 0), color, {1, 0}};
        q.br = {kaze::Vec3(x + w, y, 0), color, {1, 1}};
        return q;
    }

    kaze::Color4B pixel(int x, int y) const { return s_context->pixelAt(x, y); }
    // RGBA bytes, top row first.
    std::vector<uint8_t> framePixels() const { return s_context->readPixels(); }

    std::unique_ptr<kaze::Renderer> renderer;
    kaze::MatrixStacks stacks;
    std::unique_ptr<ScopedEngineContext> engine;
    std::vector<GLuint> textures;

private:
    static inline GLTestContext* s_context = nullptr;
};
