/*
 * Tests MatrixStacks, which keeps separate model-view, projection and texture stacks. The tests
 * cover push, pop and load, the MatrixStackScope guard, a stack type outside the enum, the
 * combined GL-to-clip transform, the 2-D, 3-D and custom window projections, and conversion of
 * view points to GL coordinates. Helpers in the anonymous namespace build translations, compare
 * matrices element by element and project a z = 0 point through the stacks. Every test builds its
 * own MatrixStacks, so no matrix state passes from one test to the next.
 */
#include "base/MatrixStacks.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace kaze;

namespace {

using Type = MatrixStacks::MatrixStackType;

// Translates a default-constructed Mat4. The same helper builds both the inputs and the expected
// values, so each comparison checks like against like.
Mat4 translation(float x, float y, float z)
{
    Mat4 m;
    m.translate(x, y, z);
    return m;
}

// Checks all 16 elements with EXPECT_FLOAT_EQ and names each element that differs. A mismatch does
// not stop the loop, so one failure can report several elements.
void expectMatrix(const Mat4& actual, const Mat4& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(actual.m[i], expected.m[i]) << "element " << i;
}

// Clip-space x and y of a point on the z = 0 plane.
Vec2 toClip(const MatrixStacks& stacks, float x, float y)
{
    Mat4 glToClip;
    stacks.getGLToClipTransform(&glToClip);
    Vec4 clip;
    glToClip.transformVector(Vec4(x, y, 0.0f, 1.0f), &clip);
    // The divide by w gives normalized device coordinates. An orthographic matrix keeps w at 1, so
    // only the 3-D perspective case depends on this divide.
    return Vec2(clip.x / clip.w, clip.y / clip.w);
}

} // namespace

// Push copies the top, so loading identity afterwards changes only the copy and pop brings back
// translation(1, 2, 3). Loading the texture stack leaves projection at identity.
TEST(MatrixStacks, PushCopiesTheTopAndPopRestoresIt)
{
    MatrixStacks stacks;
    stacks.loadMatrix(Type::MODELVIEW, translation(1, 2, 3));
    stacks.pushMatrix(Type::MODELVIEW);
    expectMatrix(stacks.getMatrix(Type::MODELVIEW), translation(1, 2, 3));
    stacks.loadIdentityMatrix(Type::MODELVIEW);
    expectMatrix(stacks.getMatrix(Type::MODELVIEW), Mat4::IDENTITY);
    stacks.popMatrix(Type::MODELVIEW);
    expectMatrix(stacks.getMatrix(Type::MODELVIEW), translation(1, 2, 3));

    stacks.loadMatrix(Type::TEXTURE, translation(4, 0, 0));
    expectMatrix(stacks.getMatrix(Type::TEXTURE), translation(4, 0, 0));
    expectMatrix(stacks.getMatrix(Type::PROJECTION), Mat4::IDENTITY);

    // Resets all three stacks, including the texture stack loaded above, back to identity.
    stacks.initMatrixStack();
    for (Type type : {Type::MODELVIEW, Type::PROJECTION, Type::TEXTURE})
        expectMatrix(stacks.getMatrix(type), Mat4::IDENTITY);
}

// A scope holds its matrix on top while it lives and gives the stack back however its block is
// left, at its end or by an exception; the scope of another stack inside it leaves it alone.
// Without stacks (no engine) it does nothing.
TEST(MatrixStacks, ScopeHoldsItsTopAndGivesTheStackBackOnEveryWayOut)
{
    // Three distinct translations: a scope that pops one entry too many would expose below, and a
    // scope that forgets to pop would leave held on top.
    const Mat4 below = translation(1, 2, 3);
    const Mat4 before = translation(4, 5, 6);
    const Mat4 held = translation(7, 8, 9);
    // Checked only when there are stacks to check.
    auto expectTop = [](MatrixStacks* stacks, Type type, const Mat4& expected) {
        if (stacks)
            expectMatrix(stacks->getMatrix(type), expected);
    };
    struct Case
    {
        const char* way;
        std::function<void(MatrixStacks*)> run;
    };
    const Case cases[] = {
        {"end of block",
         [&](MatrixStacks* stacks) {
             // The scope puts held on top for as long as it lives and gives the stack back when
             // the lambda returns.
             const MatrixStackScope scope(stacks, Type::MODELVIEW, held);
             expectTop(stacks, Type::MODELVIEW, held);
         }},
        {"exception",
         [&](MatrixStacks* stacks) {
             try {
                 const MatrixStackScope scope(stacks, Type::MODELVIEW, held);
                 // The throw unwinds through the scope's destructor, which must give the stack
                 // back before the catch runs.
                 throw std::runtime_error("out");
             } catch (const std::runtime_error&) {
             }
         }},
        {"another stack's scope inside",
         [&](MatrixStacks* stacks) {
             // The inner projection scope must touch only its own stack. Once it ends, projection
             // is back to identity while model-view still shows held.
             const MatrixStackScope modelView(stacks, Type::MODELVIEW, held);
             {
                 const MatrixStackScope projection(stacks, Type::PROJECTION, below);
                 expectTop(stacks, Type::MODELVIEW, held);
                 expectTop(stacks, Type::PROJECTION, below);
             }
             expectTop(stacks, Type::MODELVIEW, held);
             expectTop(stacks, Type::PROJECTION, Mat4::IDENTITY);
         }},
    };
    // Each case starts on fresh stacks with two model-view entries, below under before. Checking
    // before, then popping once to reach below, shows the case left the stack depth unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        MatrixStacks stacks;
        stacks.loadMatrix(Type::MODELVIEW, below);
        stacks.pushMatrix(Type::MODELVIEW);
        stacks.loadMatrix(Type::MODELVIEW, before);
        c.run(&stacks);
        expectMatrix(stacks.getMatrix(Type::MODELVIEW), before);
        expectMatrix(stacks.getMatrix(Type::PROJECTION), Mat4::IDENTITY);
        stacks.popMatrix(Type::MODELVIEW);
        expectMatrix(stacks.getMatrix(Type::MODELVIEW), below);
        // With null stacks the scope must do nothing; expectTop skips its checks here, so this
        // only has to run without failing.
        c.run(nullptr);
    }
}

// Cast 7 lies outside the enum. Pushing, loading and popping through it leave model-view
// untouched, even the load of (9, 9, 9), while reading through it returns the model-view top.
TEST(MatrixStacks, UnknownStackTypeReadsModelViewAndChangesNothing)
{
    MatrixStacks stacks;
    const auto unknown = static_cast<Type>(7);
    stacks.loadMatrix(Type::MODELVIEW, translation(5, 0, 0));
    stacks.pushMatrix(unknown);
    stacks.loadMatrix(unknown, translation(9, 9, 9));
    stacks.loadIdentityMatrix(unknown);
    stacks.popMatrix(unknown);
    expectMatrix(stacks.getMatrix(unknown), translation(5, 0, 0));
    expectMatrix(stacks.getMatrix(Type::MODELVIEW), translation(5, 0, 0));
}

TEST(MatrixStacks, GLToClipIsProjectionTimesModelView)
{
    MatrixStacks stacks;
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, 100, 0, 50, -1, 1, &projection);
    stacks.loadMatrix(Type::PROJECTION, projection);
    stacks.loadMatrix(Type::MODELVIEW, translation(10, 20, 0));
    Mat4 expected;
    // The expected value is projection × model-view in that order. Matrix products do not commute,
    // so the reversed order would give a different result.
    Mat4::multiply(projection, translation(10, 20, 0), &expected);
    Mat4 actual;
    stacks.getGLToClipTransform(&actual);
    expectMatrix(actual, expected);
    // A null output pointer must be accepted. The test only requires that the call returns.
    stacks.getGLToClipTransform(nullptr);
}

TEST(MatrixStacks, ProjectionsOverTheWindow)
{
    MatrixStacks stacks;
    const Size window(320, 480);

    stacks.loadMatrix(Type::MODELVIEW, translation(1, 1, 1));
    // The 2-D projection also resets model-view, so translation(1, 1, 1) is gone. The window's far
    // corner (320, 480) lands on clip (1, 1).
    stacks.setProjection(MatrixStacks::Projection::_2D, window);
    expectMatrix(stacks.getMatrix(Type::MODELVIEW), Mat4::IDENTITY);
    Vec2 corner = toClip(stacks, 320, 480);
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);

    stacks.setProjection(MatrixStacks::Projection::_3D, window);
    // Under the 3-D projection the window centre (160, 240) must project onto the clip origin.
    const Vec2 centre = toClip(stacks, 160, 240);
    EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-6f);
    // zEye = 480 / 1.1566 = 415.0095: near 10, far 655.0095.
    const Mat4& p = stacks.getMatrix(Type::PROJECTION);
    const float zEye = 480.0f / 1.1566f;
    EXPECT_NEAR(zEye, 415.0095f, 1e-3f);
    Mat4 perspective;
    Mat4::createPerspective(60, 320.0f / 480.0f, 10, zEye + 240, &perspective);
    // Only m[0] and m[5] are compared. In a perspective matrix these are the x and y scales, which
    // depend on the field of view and aspect alone.
    EXPECT_FLOAT_EQ(p.m[0], perspective.m[0]);
    EXPECT_FLOAT_EQ(p.m[5], perspective.m[5]);

    const Mat4 before = stacks.getMatrix(Type::PROJECTION);
    stacks.loadMatrix(Type::MODELVIEW, translation(3, 0, 0));
    // CUSTOM leaves both the projection just checked and the model-view loaded before it as they
    // were.
    stacks.setProjection(MatrixStacks::Projection::CUSTOM, window);
    expectMatrix(stacks.getMatrix(Type::PROJECTION), before);
    expectMatrix(stacks.getMatrix(Type::MODELVIEW), translation(3, 0, 0));
}

TEST(MatrixStacks, ConvertsViewPointsToGL)
{
    struct Case
    {
        MatrixStacks::Projection projection;
        Vec2 view;
        Vec2 gl;
        float tolerance;
    };
    // In 2-D the y axis flips: GL y = 480 − view y, so (80, 120) gives (80, 360). The 3-D corner
    // case moves slightly inward and gets a wider 0.01 tolerance, while the centre stays fixed.
    const Case cases[] = {
        {MatrixStacks::Projection::_2D, {0, 0}, {0, 480}, 1e-3f},
        {MatrixStacks::Projection::_2D, {320, 480}, {320, 0}, 1e-3f},
        {MatrixStacks::Projection::_2D, {80, 120}, {80, 360}, 1e-3f},
        // The 3-D view shows z = 0 about 0.16 % magnified about the centre.
        {MatrixStacks::Projection::_3D, {0, 0}, {0.26f, 479.61f}, 0.01f},
        {MatrixStacks::Projection::_3D, {160, 240}, {160, 240}, 1e-3f},
    };
    const Size window(320, 480);
    for (const Case& c : cases) {
        MatrixStacks stacks;
        stacks.setProjection(c.projection, window);
        const Vec2 gl = stacks.convertToGL(c.view, window);
        EXPECT_NEAR(gl.x, c.gl.x, c.tolerance) << c.view.x << "," << c.view.y;
        EXPECT_NEAR(gl.y, c.gl.y, c.tolerance) << c.view.x << "," << c.view.y;
    }
}
