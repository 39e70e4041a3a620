#include "RendererFixture.h"

#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <deque>
#include <string>

using kaze::BlendFunc;
using kaze::Color4B;
using kaze::Color4F;
using kaze::CustomCommand;
using kaze::Mat4;
using kaze::QuadCommand;
using kaze::V3F_C4B_T2F_Quad;
using kaze::Vec2;

// Frames drawn for real and read back from the framebuffer (GL window coordinates: origin
// bottom-left, one point per pixel).
using DrawTest = RendererTest;

TEST_F(DrawTest, QuadsAreMovedByTheirModelViewAndTintedByTheirColour)
{
    for (bool vertexArrays : {true, false}) {
        SCOPED_TRACE(vertexArrays ? "vertex arrays" : "plain buffers");
        if (!vertexArrays) {
            withoutVertexArrays();
            startFrame();
        }
        const GLuint white = makeTexture(Color4B::WHITE);
        auto* state = programState(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);

        // Two commands of one material, one moved 100 points right by its model-view.
        V3F_C4B_T2F_Quad green = quad(10, 20, 50, 50, Color4B::GREEN);
        V3F_C4B_T2F_Quad blue = quad(10, 200, 30, 30, Color4B::BLUE);
        Mat4 moved;
        moved.m[12] = 100;
        QuadCommand first, second;
        first.init(0.0f, white, state, BlendFunc::ALPHA_PREMULTIPLIED, &green, 1, moved);
        second.init(0.0f, white, state, BlendFunc::ALPHA_PREMULTIPLIED, &blue, 1, Mat4::IDENTITY);
        renderer->addCommand(&first);
        renderer->addCommand(&second);
        renderer->render();
        EXPECT_EQ(renderer->getDrawnBatches(), 1);

        EXPECT_EQ(pixel(135, 45), Color4B::GREEN);
        EXPECT_EQ(pixel(35, 45), Color4B::BLACK);
        EXPECT_EQ(pixel(25, 215), Color4B::BLUE);
        EXPECT_EQ(pixel(109, 19), Color4B::BLACK);
        EXPECT_EQ(pixel(160, 70), Color4B::BLACK);
        // The caller's quads are left as they were.
        EXPECT_EQ(green.bl.vertices.x, 10.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

TEST_F(DrawTest, CommandLargerThanTheBatchBufferIsDrawnWhole)
{
    // One-pixel quads, row by row from the bottom, more than two buffers' worth: the command
    // spans three flushes.
    const int count = 2 * kaze::Renderer::VBO_SIZE + 1000;
    std::vector<V3F_C4B_T2F_Quad> quads;
    for (int i = 0; i < count; ++i)
        quads.push_back(quad(static_cast<float>(i % kWidth), static_cast<float>(i / kWidth), 1, 1, Color4B::RED));
    const GLuint white = makeTexture(Color4B::WHITE);
    QuadCommand command;
    command.init(0.0f, white, programState(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP),
                 BlendFunc::DISABLE, quads.data(), count, Mat4::IDENTITY);
    renderer->addCommand(&command);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnBatches(), 3);

    const std::vector<uint8_t> pixels = framePixels();
    int red = 0;
    for (int i = 0; i < count; ++i) {
        const int x = i % kWidth;
        const int row = i / kWidth;
        const uint8_t* p = &pixels[(static_cast<size_t>(kHeight - 1 - row) * kWidth + x) * 4];
        red += p[0] == 255 && p[1] == 0;
    }
    EXPECT_EQ(red, count);
    EXPECT_EQ(pixel(count % kWidth, count / kWidth), Color4B::BLACK);
}

// Custom commands split a frame into flushes of the batching buffer, each drawn from a vertex
// buffer of its own that later frames reuse: every flush draws its own quads, in a frame with
// fewer flushes than the last and in one with more.
TEST_F(DrawTest, EveryFlushOfAFrameDrawsItsOwnQuadsFrameAfterFrame)
{
    for (bool vertexArrays : {true, false}) {
        SCOPED_TRACE(vertexArrays ? "vertex arrays" : "plain buffers");
        if (!vertexArrays) {
            withoutVertexArrays();
            startFrame();
        }
        const GLuint white = makeTexture(Color4B::WHITE);
        auto* state = programState(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        const Color4B colours[] = {Color4B::RED, Color4B::GREEN, Color4B::BLUE, Color4B::WHITE};
        for (int flushes : {3, 2, 4, 1}) {
            SCOPED_TRACE(std::to_string(flushes) + " flushes");
            // Flush i draws a square at x = 20 + 70 i, in a colour that changes from frame to
            // frame: a flush drawn from another flush's quads, or from the last frame's, shows
            // the wrong colour or place.
            std::deque<V3F_C4B_T2F_Quad> quads;
            std::deque<QuadCommand> commands;
            std::deque<CustomCommand> splits;
            for (int i = 0; i < flushes; ++i) {
                quads.push_back(quad(20.0f + 70.0f * static_cast<float>(i), 100, 50, 50, colours[(i + flushes) % 4]));
                commands.emplace_back();
                commands.back().init(0.0f, white, state, BlendFunc::DISABLE, &quads.back(), 1, Mat4::IDENTITY);
                renderer->addCommand(&commands.back());
                splits.emplace_back();
                splits.back().init(0.0f);
                renderer->addCommand(&splits.back());
            }
            glClear(GL_COLOR_BUFFER_BIT);
            renderer->render();
            EXPECT_EQ(renderer->getDrawnBatches(), flushes);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(pixel(45 + 70 * i, 125), i < flushes ? colours[(i + flushes) % 4] : Color4B::BLACK) << "flush " << i;
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }
}

TEST_F(DrawTest, SolidRectAndOutlinesFromACustomCommand)
{
    CustomCommand command;
    command.init(0.0f);
    command.func = [] {
        kaze::drawSolidRect(Vec2(20, 30), Vec2(120, 80), Color4F(1, 0, 0, 1));
        // Pixel centres, so that the lines cover whole pixels.
        const Vec2 outline[] = {Vec2(200.5f, 100.5f), Vec2(200.5f, 10.5f), Vec2(300.5f, 10.5f),
                                Vec2(300.5f, 100.5f)};
        kaze::drawPoly(outline, 4, true);
        const Vec2 open[] = {Vec2(200.5f, 300.5f), Vec2(200.5f, 210.5f), Vec2(300.5f, 210.5f),
                             Vec2(300.5f, 300.5f)};
        kaze::drawPoly(open, 4, false);
    };
    renderer->addCommand(&command);
    renderer->render();

    EXPECT_EQ(pixel(70, 50), Color4B::RED);
    EXPECT_EQ(pixel(19, 50), Color4B::BLACK);
    EXPECT_EQ(pixel(121, 50), Color4B::BLACK);
    // Outlines are white; only the closed one has its closing edge.
    EXPECT_EQ(pixel(200, 50), Color4B::WHITE);
    EXPECT_EQ(pixel(250, 100), Color4B::WHITE);
    EXPECT_EQ(pixel(250, 300), Color4B::BLACK);
    EXPECT_EQ(pixel(250, 210), Color4B::WHITE);
    EXPECT_EQ(renderer->getDrawnBatches(), 3);
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
}

TEST_F(DrawTest, BatchCommandDrawsItsAtlasBetweenTheQuadsAroundIt)
{
    auto* texture = new kaze::Texture2D();
    const Color4B texels[4] = {Color4B::WHITE, Color4B::WHITE, Color4B::WHITE, Color4B::WHITE};
    ASSERT_TRUE(texture->initWithData(texels, sizeof(texels), kaze::PixelFormat::RGBA8888, 2, 2,
                                      kaze::Size(2, 2)));
    auto* atlas = new kaze::TextureAtlas();
    ASSERT_TRUE(atlas->initWithTexture(texture, 2));
    const V3F_C4B_T2F_Quad red = quad(100, 100, 20, 20, Color4B::RED);
    const V3F_C4B_T2F_Quad blue = quad(140, 100, 20, 20, Color4B::BLUE);
    atlas->updateQuad(&red, 0);
    atlas->updateQuad(&blue, 1);

    // The quads are opaque green under the atlas and drawn after it on top of its red quad.
    const GLuint white = makeTexture(Color4B::WHITE);
    auto* state = programState(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    V3F_C4B_T2F_Quad under = quad(90, 90, 80, 40, Color4B::GREEN);
    V3F_C4B_T2F_Quad over = quad(105, 105, 5, 5, Color4B::GREEN);
    QuadCommand before, after;
    before.init(0.0f, white, state, BlendFunc::DISABLE, &under, 1, Mat4::IDENTITY);
    after.init(0.0f, white, state, BlendFunc::DISABLE, &over, 1, Mat4::IDENTITY);
    kaze::BatchCommand batch;
    batch.init(0.0f, program(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR), BlendFunc::DISABLE, atlas,
               Mat4::IDENTITY);
    EXPECT_EQ(batch.getTextureID(), texture->getName());

    renderer->addCommand(&before);
    renderer->addCommand(&batch);
    renderer->addCommand(&after);
    renderer->render();

    EXPECT_EQ(renderer->getDrawnBatches(), 3);
    EXPECT_EQ(pixel(95, 95), Color4B::GREEN);
    EXPECT_EQ(pixel(115, 115), Color4B::RED);
    EXPECT_EQ(pixel(150, 110), Color4B::BLUE);
    EXPECT_EQ(pixel(107, 107), Color4B::GREEN);

    atlas->release();
    texture->release();
}
