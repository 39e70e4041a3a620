#pragma once

#include "RendererFixture.h"

#include "base/AutoreleasePool.h"
#include "platform/Image.h"
#include "renderer/QuadCommand.h"
#include "renderer/Texture2D.h"

#include <array>
#include <vector>

// The renderer's headless GL fixture with what texture tests add: textures made from pixels
// and drawn through the renderer so that what GL sampled can be read back.
class TextureTest : public RendererTest
{
protected:
    void TearDown() override
    {
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        kaze::Texture2D::setDefaultAlphaPixelFormat(kaze::PixelFormat::AUTO);
        RendererTest::TearDown();
    }

    // An image of width x height RGBA8888 pixels; released by the caller.
    static kaze::Image* rgbaImage(int width, int height, const std::vector<kaze::Color4B>& pixels)
    {
        auto* image = new kaze::Image();
        const auto* bytes = reinterpret_cast<const unsigned char*>(pixels.data());
        EXPECT_TRUE(image->initWithRawData(bytes, static_cast<ssize_t>(pixels.size() * 4), width, height, 8));
        return image;
    }

    static kaze::Image* decodedImage(const std::vector<unsigned char>& file)
    {
        auto* image = new kaze::Image();
        EXPECT_TRUE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
        return image;
    }

    // Draws the texture over the square of side `side` pixels with its lower-left corner at
    // (x, y), texture row 0 at the top, without blending, and renders the frame.
    void drawTexture(kaze::Texture2D* texture, float x, float y, float side) { drawTexture(texture, x, y, side, side); }
    void drawTexture(kaze::Texture2D* texture, float x, float y, float width, float height)
    {
        _quad = quad(x, y, width, height, kaze::Color4B::WHITE);
        _command.init(0.0f, texture->getName(), programState(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP),
                      kaze::BlendFunc::DISABLE, &_quad, 1, kaze::Mat4::IDENTITY);
        renderer->addCommand(&_command);
        renderer->render();
    }

    // The texels of a 2 x 2 texture drawn by drawTexture at (0, 0) with side 20, in texture
    // order: top-left, top-right, bottom-left, bottom-right.
    std::array<kaze::Color4B, 4> drawnTexels2x2(kaze::Texture2D* texture)
    {
        texture->setAliasTexParameters();
        drawTexture(texture, 0, 0, 20);
        return {pixel(5, 15), pixel(15, 15), pixel(5, 5), pixel(15, 5)};
    }

    // A 2 x 2 texture of one colour; released by the caller.
    static kaze::Texture2D* solidTexture(kaze::Color4B color)
    {
        const kaze::Color4B pixels[4] = {color, color, color, color};
        auto* texture = new kaze::Texture2D();
        EXPECT_TRUE(texture->initWithData(pixels, sizeof pixels, kaze::PixelFormat::RGBA8888, 2, 2, kaze::Size(2, 2)));
        return texture;
    }

    // Makes the Configuration report a driver with these extensions and this largest texture
    // side, whatever the real one has; the fixture asks the real driver again afterwards.
    static void reportDriver(const char* extensions, int maxTextureSize)
    {
        kaze::Configuration::GPUInfo info;
        info.extensions = extensions;
        info.maxTextureSize = maxTextureSize;
        kaze::Configuration::getInstance()->applyGPUInfo(info);
    }

    static GLint textureParameter(kaze::Texture2D* texture, GLenum parameter)
    {
        kaze::glStateBindTexture2D(texture->getName());
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        return value;
    }

private:
    kaze::V3F_C4B_T2F_Quad _quad;
    kaze::QuadCommand _command;
};
