/*
 * Tests DrawNode's polygon triangulation by reading its vertex buffer, then its buffer growth, and
 * finally drawing through the renderer, checking draw calls, vertex counts and pixels. A polygon
 * of n points gives n - 2 fill triangles and 2n edge triangles, 9n - 6 vertices in all: 30 for a
 * square, 21 for a triangle. A zero border width insets the fill by half a unit and adds a
 * half-unit fringe outside it; a non-zero width keeps the corners and adds an outline of that
 * width on both sides of each edge.
 */
#include "renderer/RendererFixture.h"

#include "base/AutoreleasePool.h"
#include "2d/DrawNode.h"

#include <cmath>
#include <vector>

using kaze::Color4B;
using kaze::Color4F;
using kaze::DrawNode;
using kaze::V2F_C4B_T2F;
using kaze::Vec2;

namespace {

// Clockwise, so that the edge normals point outwards.
const Vec2 kSquare[] = {Vec2(0, 0), Vec2(0, 10), Vec2(10, 10), Vec2(10, 0)};

std::vector<V2F_C4B_T2F> vertices(const DrawNode& node)
{
    // Copies only the used vertices, not the whole capacity.
    return std::vector<V2F_C4B_T2F>(node.getVertices(), node.getVertices() + node.getVertexCount());
}

} // namespace

class DrawNodeTest : public RendererTest
{
protected:
    void TearDown() override
    {
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        RendererTest::TearDown();
    }

    void drawNode(DrawNode* node, const kaze::Mat4& transform = kaze::Mat4::IDENTITY)
    {
        // Calls draw directly rather than visit, so `transform` is the only transform applied.
        node->draw(renderer.get(), transform, 0);
        renderer->render();
    }
};

TEST_F(DrawNodeTest, PolygonWithoutBorderGetsAnInsetFillAndAHalfUnitFringe)
{
    DrawNode* node = DrawNode::create();
    ASSERT_NE(node, nullptr);
    node->drawPolygon(kSquare, 4, Color4F::RED, 0.0f, Color4F(0, 0, 1, 0));
    const std::vector<V2F_C4B_T2F> v = vertices(*node);
    // 9 x 4 - 6 = 30 vertices.
    ASSERT_EQ(v.size(), 30u); // 2 fill triangles and 8 fringe triangles

    // Fill: the corners moved half a unit inwards along their diagonals.
    const Vec2 fill[] = {Vec2(0.5f, 0.5f), Vec2(0.5f, 9.5f), Vec2(9.5f, 9.5f),
                         Vec2(0.5f, 0.5f), Vec2(9.5f, 9.5f), Vec2(9.5f, 0.5f)};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(v[i].vertices.x, fill[i].x, 1e-5f);
        EXPECT_NEAR(v[i].vertices.y, fill[i].y, 1e-5f);
        EXPECT_EQ(v[i].colors, Color4B::RED);
        // Fill vertices have texture coordinate (0, 0); only the fringe's outer side carries the
        // normal.
        EXPECT_EQ(v[i].texCoords.u, 0.0f);
        EXPECT_EQ(v[i].texCoords.v, 0.0f);
    }
    // First edge, (0, 0) to (0, 10), normal (-1, 0): inner corners at the fill, outer ones
    // half a unit outside, textured with the normal; all in the fill colour.
    const struct
    {
        Vec2 position;
        Vec2 texCoord;
    } edge[] = {
        {Vec2(0.5f, 0.5f), Vec2(0, 0)},   {Vec2(0.5f, 9.5f), Vec2(0, 0)},   {Vec2(-0.5f, 10.5f), Vec2(-1, 0)},
        {Vec2(0.5f, 0.5f), Vec2(0, 0)},   {Vec2(-0.5f, -0.5f), Vec2(-1, 0)}, {Vec2(-0.5f, 10.5f), Vec2(-1, 0)},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(6 + i);
        EXPECT_NEAR(v[6 + i].vertices.x, edge[i].position.x, 1e-5f);
        EXPECT_NEAR(v[6 + i].vertices.y, edge[i].position.y, 1e-5f);
        EXPECT_NEAR(v[6 + i].texCoords.u, edge[i].texCoord.x, 1e-5f);
        EXPECT_NEAR(v[6 + i].texCoords.v, edge[i].texCoord.y, 1e-5f);
        EXPECT_EQ(v[6 + i].colors, Color4B::RED);
    }
}

TEST_F(DrawNodeTest, PolygonWithBorderGetsAnOutlineInTheBorderColour)
{
    DrawNode* node = DrawNode::create();
    node->drawPolygon(kSquare, 4, Color4F::RED, 2.0f, Color4F::BLUE);
    const std::vector<V2F_C4B_T2F> v = vertices(*node);
    ASSERT_EQ(v.size(), 30u);
    // The fill keeps the corners themselves.
    EXPECT_EQ(v[0].vertices, kSquare[0]);
    EXPECT_EQ(v[1].vertices, kSquare[1]);
    EXPECT_EQ(v[2].vertices, kSquare[2]);
    EXPECT_EQ(v[5].vertices, kSquare[3]);
    // The outline straddles the edge by the width on both sides; its inner side is textured
    // with the reversed normal.
    EXPECT_NEAR(v[6].vertices.x, 2.0f, 1e-5f);
    EXPECT_NEAR(v[6].vertices.y, 2.0f, 1e-5f);
    EXPECT_NEAR(v[10].vertices.x, -2.0f, 1e-5f);
    EXPECT_NEAR(v[10].vertices.y, -2.0f, 1e-5f);
    EXPECT_EQ(v[6].texCoords.u, 1.0f);
    EXPECT_EQ(v[10].texCoords.u, -1.0f);
    for (size_t i = 6; i < v.size(); ++i)
        EXPECT_EQ(v[i].colors, Color4B::BLUE) << i;

    // A triangle: 1 fill and 6 edge triangles; added after the square.
    const Vec2 triangle[] = {Vec2(0, 0), Vec2(5, 10), Vec2(10, 0)};
    node->drawPolygon(triangle, 3, Color4F::GREEN, 0.0f, Color4F::BLUE);
    // A triangle adds 9 x 3 - 6 = 21 vertices after the square's 30.
    EXPECT_EQ(node->getVertexCount(), 30 + 21);
}

TEST_F(DrawNodeTest, PolygonsOfFewerThanThreePointsAddNothing)
{
    DrawNode* node = DrawNode::create();
    for (int count : {-1, 0, 1, 2}) {
        // Negative counts and counts below three add nothing.
        node->drawPolygon(kSquare, count, Color4F::RED, 1.0f, Color4F::BLUE);
        EXPECT_EQ(node->getVertexCount(), 0) << count;
    }
    node->drawPolygon(nullptr, 4, Color4F::RED, 1.0f, Color4F::BLUE);
    EXPECT_EQ(node->getVertexCount(), 0);
    // The initial capacity, 512 vertices, has not grown.
    EXPECT_EQ(node->getVertexCapacity(), 512);
}

TEST_F(DrawNodeTest, BufferGrowsByItsOwnSizeWhenAnAdditionDoesNotFit)
{
    DrawNode* node = DrawNode::create();
    node->drawPolygon(kSquare, 4, Color4F::RED, 0.0f, Color4F::BLUE);
    EXPECT_EQ(node->getVertexCapacity(), 512);

    // 55 points need 489 more vertices: 519 in all.
    std::vector<Vec2> circle;
    for (int i = 0; i < 55; ++i)
        circle.push_back(Vec2(100 + 50 * std::cos(-i * 0.114f), 100 + 50 * std::sin(-i * 0.114f)));
    node->drawPolygon(circle.data(), 55, Color4F::RED, 0.0f, Color4F::BLUE);
    // 9 x 55 - 6 = 489 plus the square's 30 gives 519, which does not fit in 512.
    EXPECT_EQ(node->getVertexCount(), 519);
    // The capacity doubles from 512 to 1024.
    EXPECT_EQ(node->getVertexCapacity(), 1024);
    // The square is still at the start of the buffer.
    EXPECT_NEAR(node->getVertices()[0].vertices.x, 0.5f, 1e-5f);

    node->clear();
    EXPECT_EQ(node->getVertexCount(), 0);
    // clear empties the buffer but keeps the grown capacity.
    EXPECT_EQ(node->getVertexCapacity(), 1024);
}

TEST_F(DrawNodeTest, DrawsItsTrianglesWithOneCall)
{
    for (bool vertexArrays : {true, false}) {
        SCOPED_TRACE(vertexArrays ? "vertex arrays" : "plain buffers");
        if (!vertexArrays) {
            // The second pass switches the renderer fixture to plain buffers and starts a new
            // frame before drawing.
            withoutVertexArrays();
            startFrame();
        }
        DrawNode* node = DrawNode::create();
        const Vec2 square[] = {Vec2(10, 10), Vec2(10, 40), Vec2(40, 40), Vec2(40, 10)};
        node->drawPolygon(square, 4, Color4F::RED, 0.0f, Color4F(0, 0, 0, 0));
        kaze::Mat4 moved;
        // Element 12 of the column-major matrix moves x by 100, so the square covering 10 to 40 is
        // drawn at 110 to 140.
        moved.m[12] = 100;
        drawNode(node, moved);
        EXPECT_EQ(renderer->getDrawnBatches(), 1);
        EXPECT_EQ(renderer->getDrawnVertices(), 30);
        EXPECT_EQ(pixel(125, 25), Color4B::RED);
        EXPECT_EQ(pixel(25, 25), Color4B::BLACK);
        EXPECT_EQ(pixel(150, 25), Color4B::BLACK);

        // Triangles added later are uploaded at the next draw.
        const Vec2 right[] = {Vec2(50, 10), Vec2(50, 40), Vec2(80, 40), Vec2(80, 10)};
        node->drawPolygon(right, 4, Color4F::GREEN, 0.0f, Color4F(0, 0, 0, 0));
        drawNode(node, moved);
        // The second square, 50 to 80, moved by 100, covers 165.
        EXPECT_EQ(pixel(165, 25), Color4B::GREEN);

        glClear(GL_COLOR_BUFFER_BIT);
        node->clear();
        drawNode(node, moved);
        // Even with no vertices, the draw still counts as one batch.
        EXPECT_EQ(renderer->getDrawnBatches(), 1);
        EXPECT_EQ(renderer->getDrawnVertices(), 0);
        EXPECT_EQ(pixel(125, 25), Color4B::BLACK);
    }
}
