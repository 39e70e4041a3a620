/*
 * Checks how the renderer merges queued commands into draw calls, and in what order it runs them.
 * Each batching case is a list of steps. renderSteps turns the steps into quad, custom and group
 * commands and renders them in one frame. The test then compares the renderer's drawn-batch and
 * drawn-vertex counters with the case, running the whole table twice: with vertex array objects
 * and without. Other tests recompute a quad command's material ID from its program, texture and
 * blend factors, record the order in which custom commands run, and check that mesh commands leave
 * depth test and face culling off afterwards.
 */
#include "RendererFixture.h"

#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/QuadCommand.h"

#include <xxhash.h>

#include <deque>
#include <string>

using kaze::BlendFunc;
using kaze::Color4B;
using kaze::CustomCommand;
using kaze::GroupCommand;
using kaze::Mat4;
using kaze::QuadCommand;
using kaze::V3F_C4B_T2F_Quad;

namespace {

// One step of a frame: quads of a material ('A', 'B': batchable materials of two textures;
// 'U': a program with a uniform of its own; 'F', 'G': that program in shared states of fixed,
// different, values), a custom command ('C'), or a group ('(' opens, ')' closes).
struct Step
{
    char kind;
    // Number of quads the step queues. Custom commands and group brackets leave it at zero.
    ssize_t quads = 0;
};

struct BatchCase
{
    const char* name;
    std::vector<Step> steps;
    ssize_t drawCalls;
    // Every row counts six vertices per quad, so 2 + 3 quads give 30.
    ssize_t vertices;
};

// By these rows one batching buffer holds 16384 quads: 16000 + 384 quads still take one draw,
// while 16000 + 385 take two. The expected four draws for 5000 then 40000 quads mean the 5000
// pending quads are drawn on their own first. The large command is then split into 16384, 16384
// and 7232. A command with uniforms of its own is likewise split: 20000 quads become 16384 + 3616.
const BatchCase kBatchCases[] = {
    {"one material in two commands", {{'A', 2}, {'A', 3}}, 1, 30},
    {"a custom command splits the run", {{'A', 1}, {'C'}, {'A', 1}}, 2, 12},
    {"another texture splits the run", {{'A', 1}, {'B', 1}, {'A', 1}}, 3, 18},
    {"quads with uniforms of their own never merge", {{'U', 1}, {'U', 1}}, 2, 12},
    {"quads with uniforms of their own end a run", {{'A', 2}, {'U', 1}, {'A', 2}}, 3, 30},
    {"quads of one state of fixed values merge", {{'F', 1}, {'F', 2}, {'F', 3}}, 1, 36},
    {"states of other fixed values do not merge", {{'F', 1}, {'G', 1}, {'F', 1}, {'U', 1}, {'F', 1}}, 5, 30},
    {"a full buffer in one command", {{'A', 16384}}, 1, 98304},
    {"a full buffer in two commands", {{'A', 16000}, {'A', 384}}, 1, 98304},
    {"one quad more than the buffer", {{'A', 16000}, {'A', 385}}, 2, 98310},
    {"one command larger than two buffers", {{'A', 40000}}, 3, 240000},
    {"a large command after a partial buffer", {{'A', 5000}, {'A', 40000}}, 4, 270000},
    {"a large command with its own uniforms", {{'U', 20000}}, 2, 120000},
    {"a group flushes before and runs in place", {{'A', 1}, {'('}, {'A', 1}, {'A', 1}, {')'}, {'A', 1}}, 2, 24},
    {"an empty command draws nothing", {{'A', 0}}, 0, 0},
};

} // namespace

// Fixture whose renderSteps builds one frame from a step list. Every command and quad array lives
// in a local deque until render() has run.
class BatchingTest : public RendererTest
{
protected:
    // Queues the steps and renders one frame.
    void renderSteps(const std::vector<Step>& steps)
    {
        const GLuint textureA = makeTexture(Color4B::WHITE);
        const GLuint textureB = makeTexture(Color4B::RED);
        auto* batchable = programState(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        auto* withUniform = programState(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR);
        ASSERT_NE(batchable, nullptr);
        ASSERT_NE(withUniform, nullptr);
        auto* stateCache = kaze::GLProgramStateCache::getInstance();
        // Unlike withUniform, these cached states carry fixed u_color values. The cases expect
        // quads of one of them to merge, while red and green never share a draw.
        auto* fixedRed = stateCache->getGLProgramStateWithUniform(withUniform->getGLProgram(), "u_color", {1, 0, 0, 1});
        auto* fixedGreen = stateCache->getGLProgramStateWithUniform(withUniform->getGLProgram(), "u_color", {0, 1, 0, 1});
        ASSERT_NE(fixedRed, nullptr);
        ASSERT_NE(fixedGreen, nullptr);

        // Deques, because emplace_back on a deque leaves earlier elements in place. Pointers
        // already handed to init and addCommand stay valid as more steps are added; a vector could
        // reallocate and leave them dangling.
        std::deque<QuadCommand> quadCommands;
        std::deque<CustomCommand> customCommands;
        std::deque<GroupCommand> groups;
        std::deque<std::vector<V3F_C4B_T2F_Quad>> quadArrays;
        for (const Step& step : steps) {
            switch (step.kind) {
            case 'A':
            case 'B':
            case 'U':
            case 'F':
            case 'G': {
                // Every quad is the same unit white quad, since only the counters are checked.
                // Steps differ only by the command's texture and program state.
                quadArrays.emplace_back(static_cast<size_t>(step.quads), quad(0, 0, 1, 1, Color4B::WHITE));
                quadCommands.emplace_back();
                kaze::GLProgramState* state = step.kind == 'U'   ? withUniform
                                              : step.kind == 'F' ? fixedRed
                                              : step.kind == 'G' ? fixedGreen
                                                                 : batchable;
                // The quad count is passed as given, so an 'A' step of zero quads queues an empty
                // command; the last case expects it to draw nothing.
                quadCommands.back().init(0.0f, step.kind == 'B' ? textureB : textureA, state,
                                         BlendFunc::ALPHA_PREMULTIPLIED, quadArrays.back().data(), step.quads,
                                         Mat4::IDENTITY);
                renderer->addCommand(&quadCommands.back());
                break;
            }
            case 'C':
                customCommands.emplace_back();
                customCommands.back().init(0.0f);
                renderer->addCommand(&customCommands.back());
                break;
            case '(':
                groups.emplace_back();
                groups.back().init(0.0f);
                renderer->addCommand(&groups.back());
                // Commands added after pushGroup go to the group's own queue until popGroup. The
                // group row expects two draws: the quad before the group is drawn alone, and the
                // group's two quads share a draw with the one after it.
                renderer->pushGroup(groups.back().getRenderQueueID());
                break;
            case ')':
                renderer->popGroup();
                break;
            }
        }
        // Everything queued is drawn here while the local deques still hold it; they are destroyed
        // when the method returns.
        renderer->render();
    }
};

TEST_F(BatchingTest, DrawCallsAndVerticesOfCommandSequences)
{
    // The first pass uses the fixture's default context. The second switches vertex arrays off and
    // starts a new frame, and the assert checks the switch took effect before any case runs.
    for (bool vertexArrays : {true, false}) {
        if (!vertexArrays) {
            withoutVertexArrays();
            startFrame();
        }
        ASSERT_EQ(kaze::glext::supportsVertexArrays(), vertexArrays);
        for (const BatchCase& c : kBatchCases) {
            SCOPED_TRACE(std::string(c.name) + (vertexArrays ? " (vertex arrays)" : " (plain buffers)"));
            renderSteps(c.steps);
            EXPECT_EQ(renderer->getDrawnBatches(), c.drawCalls);
            EXPECT_EQ(renderer->getDrawnVertices(), c.vertices);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }
}

TEST_F(BatchingTest, MaterialIdIsTheHashOfProgramTextureAndBlendFactors)
{
    auto* state = programState(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(state, nullptr);
    const GLuint programName = state->getGLProgram()->getProgram();
    ASSERT_NE(programName, 0u);

    // Four 32-bit little-endian words: program, texture, source factor, destination factor.
    auto expectedId = [&](uint32_t texture, BlendFunc blend) {
        const uint32_t words[4] = {programName, texture, blend.src, blend.dst};
        unsigned char bytes[16];
        // Least significant byte first: texture 0x12345678 becomes bytes 78 56 34 12 at offsets 4
        // to 7.
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                bytes[w * 4 + b] = static_cast<unsigned char>(words[w] >> (8 * b));
        // XXH32 with seed 0 over all 16 bytes.
        return XXH32(bytes, sizeof(bytes), 0);
    };

    V3F_C4B_T2F_Quad q = quad(0, 0, 1, 1, Color4B::WHITE);
    QuadCommand command;
    struct Case
    {
        uint32_t texture;
        BlendFunc blend;
    } cases[] = {
        {5, BlendFunc::ALPHA_PREMULTIPLIED},
        {5, BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {0x12345678, BlendFunc::ADDITIVE},
        {1, BlendFunc::DISABLE},
    };
    // One command object is re-initialised for every case, so each init must recompute the ID
    // rather than keep an earlier one.
    for (const Case& c : cases) {
        command.init(0.0f, c.texture, state, c.blend, &q, 1, Mat4::IDENTITY);
        EXPECT_EQ(command.getMaterialID(), expectedId(c.texture, c.blend)) << "texture " << c.texture;
        EXPECT_NE(command.getMaterialID(), QuadCommand::MATERIAL_ID_DO_NOT_BATCH);
    }

    // A state with uniform values of its own is never batched.
    command.init(0.0f, 5, programState(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR),
                 BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, Mat4::IDENTITY);
    // Expected even though the same command held a batchable ID just before, and with the same
    // texture and blend as the first case.
    EXPECT_EQ(command.getMaterialID(), QuadCommand::MATERIAL_ID_DO_NOT_BATCH);
}

class RenderOrderTest : public RendererTest
{
protected:
    std::string order;

    // Queues nothing itself: the caller adds the returned command. The lambda captures this, so
    // the fixture must outlive the frame that runs it.
    CustomCommand* record(std::deque<CustomCommand>& commands, float globalOrder, char name)
    {
        commands.emplace_back();
        commands.back().init(globalOrder);
        commands.back().func = [this, name] { order += name; };
        return &commands.back();
    }
};

TEST_F(RenderOrderTest, CommandsRunByGlobalOrderAndZeroOrdersInQueueingOrder)
{
    std::deque<CustomCommand> commands;
    renderer->addCommand(record(commands, 1.0f, 'c'));
    renderer->addCommand(record(commands, 0.0f, 'b'));
    renderer->addCommand(record(commands, -1.0f, 'a'));
    renderer->addCommand(record(commands, 0.0f, 'B'));
    renderer->addCommand(record(commands, -1.0f, 'A'));
    renderer->addCommand(record(commands, 0.5f, 'x'));
    renderer->render();
    // Negative orders run first, then zero orders in queueing order, then positive orders by
    // value. So -1 gives 'a' then 'A', 0 gives 'b' then 'B', then 0.5 gives 'x' and 1 gives 'c'.
    EXPECT_EQ(order, "aAbBxc");

    // The queues were emptied: the next frame runs only what it queues.
    order.clear();
    renderer->render();
    EXPECT_EQ(order, "");
}

TEST_F(RenderOrderTest, GroupDrawsItsQueueAtItsOwnPlace)
{
    std::deque<CustomCommand> commands;
    GroupCommand group;
    group.init(0.0f);

    renderer->addCommand(record(commands, 0.0f, '1'));
    // The group itself goes into the main queue before pushGroup. It therefore takes its place
    // among the zero-order commands, between '1' and '2'.
    renderer->addCommand(&group);
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(record(commands, 0.0f, 'g'));
    renderer->addCommand(record(commands, -5.0f, 'f'));
    renderer->addCommand(record(commands, 5.0f, 'h'));
    renderer->popGroup();
    renderer->addCommand(record(commands, 0.0f, '2'));
    // Order -1, so it runs before everything in the main queue, the group included.
    renderer->addCommand(record(commands, -1.0f, '0'));
    renderer->render();
    // Inside the group its own commands are ordered by their global orders too.
    EXPECT_EQ(order, "01fgh2");
}

TEST_F(BatchingTest, MeshCommandsShareTheSetUpOfOneMaterialAndPutTheRenderStateBack)
{
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    // One triangle of three floats per vertex, indexed by three 16-bit indices.
    const float vertices[9] = {0, 0, 0, 100, 0, 0, 0, 100, 0};
    const GLushort indices[3] = {0, 1, 2};
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    auto* state = programState(kaze::GLProgram::SHADER_3D_POSITION);
    std::deque<kaze::MeshCommand> meshes(3);
    // Materials 7, 7 and 8. The expected four batches are one per mesh plus one for the quad, so a
    // shared material still costs a draw call for each mesh.
    const uint32_t materials[3] = {7, 7, 8};
    for (size_t i = 0; i < meshes.size(); ++i) {
        kaze::MeshCommand& mesh = meshes[i];
        mesh.glProgramState = state;
        mesh.vertexBuffer = buffers[0];
        mesh.indexBuffer = buffers[1];
        mesh.indexCount = 3;
        mesh.materialID = materials[i];
        mesh.depthTestEnabled = true;
        mesh.cullFaceEnabled = true;
        mesh.displayColor = kaze::Vec4(1, 0, 0, 1);
        renderer->addCommand(&mesh);
    }
    V3F_C4B_T2F_Quad q = quad(0, 0, 1, 1, Color4B::WHITE);
    QuadCommand after;
    after.init(0.0f, makeTexture(Color4B::WHITE), programState(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP),
               BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, Mat4::IDENTITY);
    renderer->addCommand(&after);
    renderer->render();

    EXPECT_EQ(renderer->getDrawnBatches(), 4);
    // Three indices per mesh plus six for the single quad.
    EXPECT_EQ(renderer->getDrawnVertices(), 3 * 3 + 6);
    // The meshes turn depth test and culling on; after the frame both are expected off again.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The mesh commands are dropped before the buffers they name are deleted.
    meshes.clear();
    glDeleteBuffers(2, buffers);
}
