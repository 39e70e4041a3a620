/*
 * Tests TextureAtlas's editing, its handling of edits outside its arrays, its index pattern,
 * resizing and drawing, including atlases larger than 16-bit indices can address. Each quad
 * carries an id in the x of its top-left corner, so ids() can read back the order of the slots in
 * use. The fixture creates every atlas through makeAtlas, which records it so TearDown can release
 * it. fill writes quads into consecutive slots, and drawAtlas submits the whole atlas as one
 * BatchCommand and renders it.
 */
#include "TextureFixture.h"

#include "renderer/BatchCommand.h"
#include "renderer/TextureAtlas.h"

#include <vector>

using kaze::BatchCommand;
using kaze::BlendFunc;
using kaze::Color4B;
using kaze::TextureAtlas;
using kaze::V3F_C4B_T2F_Quad;

namespace {

// A quad told apart from others by its id, kept in the x of its top-left corner.
V3F_C4B_T2F_Quad tagged(float id)
{
    V3F_C4B_T2F_Quad quad;
    quad.tl.vertices.x = id;
    return quad;
}

// The ids of the quads in use; 0 for an empty slot.
std::vector<float> ids(TextureAtlas& atlas)
{
    std::vector<float> out;
    const V3F_C4B_T2F_Quad* quads = atlas.getQuads();
    // Stops at getTotalQuads rather than the capacity, so slots that exist but are not in use are
    // never listed.
    for (ssize_t i = 0; i < atlas.getTotalQuads(); ++i)
        out.push_back(quads[i].tl.vertices.x);
    return out;
}

} // namespace

class TextureAtlasTest : public TextureTest
{
protected:
    void TearDown() override
    {
        // The fixture holds one reference to each atlas and drops it here, then clears the list
        // before the base teardown runs.
        for (TextureAtlas* atlas : atlases)
            atlas->release();
        atlases.clear();
        TextureTest::TearDown();
    }

    TextureAtlas& makeAtlas(ssize_t capacity, kaze::Texture2D* texture = nullptr)
    {
        auto* atlas = new TextureAtlas();
        // A null texture is enough for tests that only edit the atlas. EXPECT lets a failed init
        // be reported without stopping the test.
        EXPECT_TRUE(atlas->initWithTexture(texture, capacity));
        atlases.push_back(atlas);
        return *atlas;
    }

    void fill(TextureAtlas& atlas, std::initializer_list<float> tags)
    {
        ssize_t index = 0;
        for (float tag : tags) {
            const V3F_C4B_T2F_Quad quad = tagged(tag);
            // Slots are written as 0, 1, 2, and so on. Writing just past the last slot in use
            // extends the count, as EditingKeepsTheQuadsInOrder shows.
            atlas.updateQuad(&quad, index++);
        }
    }

    // Draws the whole atlas the way batch nodes do.
    void drawAtlas(TextureAtlas& atlas)
    {
        BatchCommand command;
        command.init(0.0f, program(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR), BlendFunc::DISABLE, &atlas,
                     kaze::Mat4::IDENTITY);
        renderer->addCommand(&command);
        // Rendering now, rather than at the end of a frame, lets pixel() read the result right
        // after this call.
        renderer->render();
    }

    std::vector<TextureAtlas*> atlases;
};

TEST_F(TextureAtlasTest, EditingKeepsTheQuadsInOrder)
{
    TextureAtlas& atlas = makeAtlas(10);
    EXPECT_EQ(atlas.getCapacity(), 10);
    EXPECT_EQ(atlas.getTotalQuads(), 0);

    // Updating slot 5 of an empty atlas puts six quads in use, the first five empty.
    const V3F_C4B_T2F_Quad five = tagged(5);
    atlas.updateQuad(&five, 5);
    EXPECT_EQ(ids(atlas), (std::vector<float>{0, 0, 0, 0, 0, 5}));

    atlas.removeAllQuads();
    fill(atlas, {1, 2, 3});
    const V3F_C4B_T2F_Quad first = tagged(9);
    atlas.insertQuad(&first, 0);
    EXPECT_EQ(ids(atlas), (std::vector<float>{9, 1, 2, 3}));
    const V3F_C4B_T2F_Quad middle = tagged(8);
    atlas.insertQuad(&middle, 2);
    EXPECT_EQ(ids(atlas), (std::vector<float>{9, 1, 8, 2, 3}));
    const V3F_C4B_T2F_Quad last = tagged(7);
    // Inserting at index 5 while five quads are in use appends the quad to the end.
    atlas.insertQuad(&last, 5);
    EXPECT_EQ(ids(atlas), (std::vector<float>{9, 1, 8, 2, 3, 7}));

    atlas.removeQuadAtIndex(5);
    EXPECT_EQ(ids(atlas), (std::vector<float>{9, 1, 8, 2, 3}));
    atlas.removeQuadAtIndex(0);
    EXPECT_EQ(ids(atlas), (std::vector<float>{1, 8, 2, 3}));
    // Removing a quad shifts the later quads down by one, so 8 leaves and 2 and 3 move up.
    atlas.removeQuadAtIndex(1);
    EXPECT_EQ(ids(atlas), (std::vector<float>{1, 2, 3}));

    // Raises the count without writing anything: 3 + 2 = 5.
    atlas.increaseTotalQuadsWith(2);
    EXPECT_EQ(atlas.getTotalQuads(), 5);
    EXPECT_EQ(atlas.getDescription(), "<TextureAtlas | totalQuads = 5>");
}

TEST_F(TextureAtlasTest, EditsOutsideTheArraysAreIgnored)
{
    TextureAtlas& atlas = makeAtlas(3);
    fill(atlas, {1, 2, 3});
    const V3F_C4B_T2F_Quad extra = tagged(4);
    // Three quads fill a capacity of 3, so there is no room to insert.
    atlas.insertQuad(&extra, 0); // full
    atlas.updateQuad(&extra, 3); // past the capacity
    atlas.updateQuad(&extra, -1);
    atlas.removeQuadAtIndex(3); // not in use
    atlas.removeQuadAtIndex(-1);
    EXPECT_EQ(ids(atlas), (std::vector<float>{1, 2, 3}));
}

TEST_F(TextureAtlasTest, IndicesDrawEachQuadAsTwoTriangles)
{
    TextureAtlas& atlas = makeAtlas(2);
    // Quad i uses vertices 4i to 4i+3 as the triangles (4i, 4i+1, 4i+2) and (4i+3, 4i+2, 4i+1).
    // For quad 1 that gives 4, 5, 6 and 7, 6, 5.
    const std::vector<GLushort> expected = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
    EXPECT_EQ(std::vector<GLushort>(atlas.getIndices(), atlas.getIndices() + 12), expected);

    // Growing the atlas extends the pattern to the new slot, so quad 2 gets vertices 8 to 11.
    ASSERT_TRUE(atlas.resizeCapacity(3));
    const std::vector<GLushort> grown = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    EXPECT_EQ(std::vector<GLushort>(atlas.getIndices(), atlas.getIndices() + 18), grown);
}

TEST_F(TextureAtlasTest, ResizingKeepsWhatFitsAndZeroesNewSlots)
{
    TextureAtlas& atlas = makeAtlas(4);
    fill(atlas, {1, 2, 3, 4});
    EXPECT_TRUE(atlas.resizeCapacity(4));
    EXPECT_EQ(atlas.getCapacity(), 4);

    // Shrinking keeps only the quads that still fit, so two of the four remain.
    EXPECT_TRUE(atlas.resizeCapacity(2));
    EXPECT_EQ(atlas.getCapacity(), 2);
    EXPECT_EQ(ids(atlas), (std::vector<float>{1, 2}));

    EXPECT_TRUE(atlas.resizeCapacity(6));
    // The four slots that resizing added read back as empty.
    atlas.increaseTotalQuadsWith(4);
    EXPECT_EQ(ids(atlas), (std::vector<float>{1, 2, 0, 0, 0, 0}));
    EXPECT_TRUE(atlas.isDirty());

    // A negative capacity is refused, and the capacity stays 6.
    EXPECT_FALSE(atlas.resizeCapacity(-1));
    EXPECT_EQ(atlas.getCapacity(), 6);
}

TEST_F(TextureAtlasTest, DrawingShowsTheQuadsAndCountsOneCall)
{
    // The second pass turns off vertex arrays and starts a new frame. Atlases from the first pass
    // stay alive until TearDown.
    for (bool vertexArrays : {true, false}) {
        SCOPED_TRACE(vertexArrays ? "vertex arrays" : "plain buffers");
        if (!vertexArrays) {
            withoutVertexArrays();
            startFrame();
        }
        kaze::Texture2D* white = solidTexture(Color4B::WHITE);
        TextureAtlas& atlas = makeAtlas(4, white);
        // The test relies on the atlas holding its own reference, so the texture is still there
        // for the check below.
        white->release();
        EXPECT_EQ(atlas.getTexture(), white);

        // Nothing in use: no draw call.
        drawAtlas(atlas);
        EXPECT_EQ(renderer->getDrawnBatches(), 0);

        const V3F_C4B_T2F_Quad red = quad(10, 10, 20, 20, Color4B::RED);
        const V3F_C4B_T2F_Quad green = quad(40, 10, 20, 20, Color4B::GREEN);
        const V3F_C4B_T2F_Quad blue = quad(70, 10, 20, 20, Color4B::BLUE);
        atlas.updateQuad(&red, 0);
        atlas.updateQuad(&green, 1);
        atlas.updateQuad(&blue, 2);
        drawAtlas(atlas);
        EXPECT_EQ(renderer->getDrawnBatches(), 1);
        // Three quads at six indices each make 18 vertices.
        EXPECT_EQ(renderer->getDrawnVertices(), 18);
        EXPECT_EQ(pixel(20, 20), Color4B::RED);
        EXPECT_EQ(pixel(50, 20), Color4B::GREEN);
        EXPECT_EQ(pixel(80, 20), Color4B::BLUE);
        EXPECT_FALSE(atlas.isDirty());

        // Quads changed in place reach GL only while the atlas knows it changed.
        V3F_C4B_T2F_Quad* quads = atlas.getQuads();
        // This draw clears the dirty flag set by getQuads, so the next draw sees a clean atlas.
        drawAtlas(atlas);
        // Writing through the pointer does not mark the atlas dirty, so the draw below still shows
        // red.
        quads[0].tl.colors = quads[0].bl.colors = quads[0].tr.colors = quads[0].br.colors = Color4B::MAGENTA;
        drawAtlas(atlas);
        EXPECT_EQ(pixel(20, 20), Color4B::RED);
        // Calling getQuads again marks the atlas dirty, so the next draw uploads the magenta quad.
        atlas.getQuads();
        drawAtlas(atlas);
        EXPECT_EQ(pixel(20, 20), Color4B::MAGENTA);

        // A later start draws only the quads from there.
        glClear(GL_COLOR_BUFFER_BIT);
        atlas.getQuads();
        // drawNumberOfQuads does not set up a shader itself, so the test binds the program and its
        // matrices here.
        program(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR)->use();
        program(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR)->setUniformsForBuiltins(kaze::Mat4::IDENTITY);
        // Draws one quad starting at slot 2, which is only blue. Red's area stays black after the
        // clear.
        atlas.drawNumberOfQuads(1, 2);
        EXPECT_EQ(pixel(20, 20), Color4B::BLACK);
        EXPECT_EQ(pixel(80, 20), Color4B::BLUE);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

TEST_F(TextureAtlasTest, AtlasesPastTheReachOfShortIndicesDrawEveryQuad)
{
    // 16-bit indices reach 16384 quads; the quads after them must still draw their own vertices,
    // not wrap round to the first ones.
    for (bool vertexArrays : {true, false}) {
        SCOPED_TRACE(vertexArrays ? "vertex arrays" : "plain buffers");
        if (!vertexArrays) {
            withoutVertexArrays();
            startFrame();
        }
        kaze::Texture2D* white = solidTexture(Color4B::WHITE);
        // 16384 quads at four vertices each use all 65536 16-bit values. The 16394 quads after
        // them lie beyond that reach.
        const ssize_t total = 2 * 16384 + 10;
        TextureAtlas& atlas = makeAtlas(total, white);
        white->release();
        const struct
        {
            ssize_t index;
            V3F_C4B_T2F_Quad quad;
        } marked[] = {
            {0, quad(10, 10, 20, 20, Color4B::RED)},
            {16384, quad(40, 10, 20, 20, Color4B::GREEN)},
            {16385, quad(70, 10, 20, 20, Color4B::BLUE)},
            {2 * 16384 + 9, quad(100, 10, 20, 20, Color4B::MAGENTA)},
        };
        // Every other slot is an empty quad.
        for (const auto& m : marked)
            atlas.updateQuad(&m.quad, m.index);
        ASSERT_EQ(atlas.getTotalQuads(), total);

        drawAtlas(atlas);
        EXPECT_EQ(pixel(20, 20), Color4B::RED);
        EXPECT_EQ(pixel(50, 20), Color4B::GREEN);
        EXPECT_EQ(pixel(80, 20), Color4B::BLUE);
        EXPECT_EQ(pixel(110, 20), Color4B::MAGENTA);
        // 32778 quads at six indices each come to 196668 vertices.
        EXPECT_EQ(renderer->getDrawnVertices(), total * 6);

        // A part that starts past the first range, and the small draw after it, find their own
        // quads too.
        glClear(GL_COLOR_BUFFER_BIT);
        program(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR)->use();
        program(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR)->setUniformsForBuiltins(kaze::Mat4::IDENTITY);
        // Draws two quads starting at slot 16384, green and blue, and leaves red undrawn.
        atlas.drawNumberOfQuads(2, 16384);
        EXPECT_EQ(pixel(20, 20), Color4B::BLACK);
        EXPECT_EQ(pixel(50, 20), Color4B::GREEN);
        EXPECT_EQ(pixel(80, 20), Color4B::BLUE);
        // Draws one quad from slot 0 with no clear in between, so red is added on top of what is
        // already there.
        atlas.drawNumberOfQuads(1, 0);
        EXPECT_EQ(pixel(20, 20), Color4B::RED);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}
