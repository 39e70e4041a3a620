/*
 * Tests the program cache and GL programs. Built-in programs are compiled lazily under their keys
 * and link with the expected user uniforms, flags and attribute locations. Compile and link
 * failures are reported. The uniform setters keep the last value sent to each location and skip
 * equal ones. Several tests therefore write to GL directly, behind the program's back, and read
 * the value back to tell a sent value from a skipped one.
 */
#include "RendererFixture.h"

#include "director/Console.h"

#include <algorithm>
#include <set>
#include <string>

using kaze::GLProgram;

namespace {

// Expected properties of one built-in program: its user uniforms, meaning those other than
// built-in matrices and values, and which built-in matrix it takes.
struct BuiltInProgram
{
    const char* key;
    std::set<std::string> userUniforms;
    bool usesMVP;
    bool usesP;
};

// Eighteen keys, the count loadDefaultGLPrograms is expected to build.
const BuiltInProgram kBuiltInPrograms[] = {
    {"ShaderPositionTextureColor", {}, true, false},
    {"ShaderPositionTextureColor_noMVP", {}, false, true},
    {"ShaderPositionTextureColorAlphaTest", {}, true, false},
    {"ShaderPositionTextureColorAlphaTest_NoMV", {}, false, true},
    {"ShaderPositionColor", {}, true, false},
    {"ShaderPositionColor_noMVP", {}, false, true},
    {"ShaderPositionTexture", {}, true, false},
    {"ShaderPositionTexture_uColor", {"u_color"}, true, false},
    {"ShaderPositionTextureA8Color", {}, true, false},
    {"ShaderPosition_uColor", {"u_color", "u_pointSize"}, true, false},
    {"ShaderPositionLengthTextureColor", {}, true, false},
    {"ShaderLabelDFNormal", {"u_textColor"}, true, false},
    {"ShaderLabelDFGlow", {"u_textColor", "u_effectColor"}, true, false},
    {"ShaderLabelNormal", {"u_textColor"}, true, false},
    {"ShaderLabelOutline", {"u_textColor", "u_effectColor"}, true, false},
    {"Shader3DPosition", {"u_color"}, true, false},
    {"Shader3DPositionTexture", {"u_color"}, true, false},
    {"Shader3DSkinPositionTexture", {"u_color", "u_matrixPalette"}, true, false},
};

// Collects the keys of getUserUniforms into a set, so the comparison ignores order.
std::set<std::string> userUniformNames(GLProgram* program)
{
    std::set<std::string> names;
    for (const auto& entry : program->getUserUniforms())
        names.insert(entry.first);
    return names;
}

// The floats GL holds for a vec4 array uniform, row by row.
std::vector<float> uniformRows(GLuint program, const char* name, int rows)
{
    std::vector<float> values;
    for (int row = 0; row < rows; ++row) {
        const std::string element = std::string(name) + "[" + std::to_string(row) + "]";
        float v[4] = {};
        // Each array element is looked up by its own indexed name and read separately.
        glGetUniformfv(program, glGetUniformLocation(program, element.c_str()), v);
        values.insert(values.end(), v, v + 4);
    }
    return values;
}

std::vector<float> uniformVec4(GLuint program, GLint location)
{
    float v[4] = {};
    glGetUniformfv(program, location, v);
    return std::vector<float>(v, v + 4);
}

} // namespace

using GLProgramTest = RendererTest;

namespace {

// GL program objects alive in the context (names are handed out from 1 upwards).
int livePrograms()
{
    int count = 0;
    // Counts only names in this fixed range; a program named above 4095 would go uncounted.
    for (GLuint name = 1; name < 4096; ++name)
        count += glIsProgram(name) == GL_TRUE;
    return count;
}

} // namespace

TEST_F(GLProgramTest, BuiltInProgramsAreCompiledWhenFirstAskedFor)
{
    // Starts from a fresh cache, so each program it builds shows up as one more live GL program.
    kaze::GLProgramCache::destroyInstance();
    const int before = livePrograms();
    kaze::GLProgramCache* cache = kaze::GLProgramCache::getInstance();
    // Creating the cache compiles nothing.
    EXPECT_EQ(livePrograms(), before);

    GLProgram* colour = program(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(livePrograms(), before + 1);
    EXPECT_EQ(program(GLProgram::SHADER_NAME_POSITION_U_COLOR), colour);
    // An unknown key yields null and builds nothing, so the count stays one above the start.
    EXPECT_EQ(program("ShaderNoSuchProgram"), nullptr);
    EXPECT_EQ(livePrograms(), before + 1);

    // Building them all keeps the one already built.
    cache->loadDefaultGLPrograms();
    // The 17 other built-ins are added and the first one is reused rather than rebuilt, giving 18
    // in all.
    EXPECT_EQ(livePrograms(), before + 18);
    EXPECT_EQ(program(GLProgram::SHADER_NAME_POSITION_U_COLOR), colour);
}

TEST_F(GLProgramTest, BuiltInProgramsLinkUnderTheirKeys)
{
    for (const BuiltInProgram& expected : kBuiltInPrograms) {
        SCOPED_TRACE(expected.key);
        GLProgram* p = program(expected.key);
        ASSERT_NE(p, nullptr);
        GLint linked = GL_FALSE;
        glGetProgramiv(p->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        EXPECT_EQ(userUniformNames(p), expected.userUniforms);
        EXPECT_EQ(p->getFlags().usesMVP, expected.usesMVP);
        EXPECT_EQ(p->getFlags().usesP, expected.usesP);
        EXPECT_FALSE(p->getFlags().usesTime);
        // The pre-bound attribute locations hold.
        for (int location = 0; location < 3; ++location) {
            // A program without one of the three standard attributes has nothing under that name.
            // Those it has must sit at locations 0, 1 and 2, in name order.
            if (kaze::VertexAttrib* attribute = p->getVertexAttrib(GLProgram::VERTEX_ATTRIB_NAMES[location])) {
                EXPECT_EQ(attribute->index, static_cast<GLuint>(location));
            }
        }
    }
    EXPECT_EQ(program("ShaderNoSuchProgram"), nullptr);

    // The skin palette is reported as "u_matrixPalette[0]" and kept under its bare name.
    kaze::Uniform* palette = program(GLProgram::SHADER_3D_SKINPOSITION_TEXTURE)->getUniform("u_matrixPalette");
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->size, 180);
    EXPECT_GE(palette->location, 0);
}

TEST_F(GLProgramTest, AlphaValueIsABuiltInNotAUserUniform)
{
    GLProgram* p = program(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getUniform(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE), nullptr);
    EXPECT_GE(p->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE), 0);
}

TEST_F(GLProgramTest, LinkFailureIsReportedAndLogged)
{
    kaze::Console console;
    console.setSendDebugStrings(true);
    kaze::Console::setLogConsole(&console);

    // The fragment shader reads a varying the vertex shader never declares.
    auto* p = new GLProgram();
    EXPECT_TRUE(p->initWithByteArrays("attribute vec4 a_position;\n"
                                      "void main() { gl_Position = a_position; }\n",
                                      "varying lowp vec4 v_missing;\n"
                                      "void main() { gl_FragColor = v_missing; }\n"));
    // Both shaders compile, so init succeeds and only the link fails.
    EXPECT_FALSE(p->link());
    p->release();

    // Unset before the local console is destroyed, so no later log goes to a destroyed object.
    kaze::Console::setLogConsole(nullptr);
    const auto lines = console.takeDebugStrings();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("failed to link") != std::string::npos; }));
}

TEST_F(GLProgramTest, ShaderThatDoesNotCompileFailsInit)
{
    auto* p = new GLProgram();
    // A compile error in the vertex shader makes init fail before any link.
    EXPECT_FALSE(p->initWithByteArrays("void main() { gl_Position = undeclared; }\n",
                                       "void main() { gl_FragColor = vec4(1.0); }\n"));
    p->release();
}

TEST_F(GLProgramTest, UnchangedUniformValuesAreNotSentAgain)
{
    GLProgram* p = program(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    ASSERT_NE(p, nullptr);
    const GLint location = p->getUniformLocation("u_color");
    p->use();

    // The first value at a location is always sent and remembered.
    p->setUniformLocationWith4f(location, 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(uniformVec4(p->getProgram(), location), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));

    // Changed behind the cache's back: an equal value is not sent, a different one is.
    glUniform4f(location, 9, 9, 9, 9);
    p->setUniformLocationWith4f(location, 0.1f, 0.2f, 0.3f, 0.4f);
    // The nines remain: the setter compares with what it last sent, not with what GL now holds.
    EXPECT_EQ(uniformVec4(p->getProgram(), location), (std::vector<float>{9, 9, 9, 9}));
    // Only the last component differs, and that is enough for the whole value to be sent.
    p->setUniformLocationWith4f(location, 0.1f, 0.2f, 0.3f, 0.5f);
    EXPECT_EQ(uniformVec4(p->getProgram(), location), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.5f}));

    // An absent uniform takes nothing.
    p->setUniformLocationWith4f(-1, 1, 1, 1, 1);
    // GL itself ignores location -1, so this checks only that the setter's handling of it leaves
    // no error.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLProgramTest, ArrayValueOfAnotherLengthIsSentAndRemembered)
{
    GLProgram* p = program(GLProgram::SHADER_3D_SKINPOSITION_TEXTURE);
    ASSERT_NE(p, nullptr);
    const GLuint name = p->getProgram();
    const GLint location = p->getUniform("u_matrixPalette")->location;
    p->use();

    const float rows[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<float> nines(12, 9.0f);
    // Writes nines straight into the first three rows, so the rows read afterwards show whether
    // the next setter call sent anything.
    auto resetRows = [&] { glUniform4fv(location, 3, nines.data()); };

    // One row first; then three rows starting with the same one: a longer value is a change
    // even where its first bytes match.
    p->setUniformLocationWith4fv(location, rows, 1);
    resetRows();
    // The first 16 bytes match the stored one-row value, but the length differs, so all three rows
    // are sent.
    p->setUniformLocationWith4fv(location, rows, 3);
    EXPECT_EQ(uniformRows(name, "u_matrixPalette", 3), std::vector<float>(rows, rows + 12));

    // The three rows are remembered in full: the same three are not sent again, a change in
    // the last one is.
    resetRows();
    p->setUniformLocationWith4fv(location, rows, 3);
    // The nines remain: an equal three-row value is skipped.
    EXPECT_EQ(uniformRows(name, "u_matrixPalette", 3), nines);
    float changed[12];
    std::copy(rows, rows + 12, changed);
    changed[11] = 42;
    p->setUniformLocationWith4fv(location, changed, 3);
    EXPECT_EQ(uniformRows(name, "u_matrixPalette", 3), std::vector<float>(changed, changed + 12));

    // Shorter again: sent, though its bytes are the start of what was stored.
    resetRows();
    p->setUniformLocationWith4fv(location, changed, 1);
    EXPECT_EQ(uniformRows(name, "u_matrixPalette", 1), std::vector<float>(changed, changed + 4));
}

TEST_F(GLProgramTest, BuiltInMatricesFollowTheDirectorStacks)
{
    GLProgram* withMVP = program(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    GLProgram* projectionOnly = program(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    kaze::Mat4 modelView;
    modelView.m[12] = 10;
    modelView.m[13] = 20;

    // Taken from the fixture's director stacks, which setUniformsForBuiltins is expected to read.
    const kaze::Mat4 projection = stacks.getMatrix(kaze::MatrixStacks::MatrixStackType::PROJECTION);
    kaze::Mat4 expectedMVP;
    // MVP is projection times model-view, in Mat4::multiply's operand order.
    kaze::Mat4::multiply(projection, modelView, &expectedMVP);

    auto matrixOf = [](GLProgram* p, const char* name) {
        float m[16] = {};
        glGetUniformfv(p->getProgram(), p->getUniformLocation(name), m);
        return std::vector<float>(m, m + 16);
    };

    withMVP->use();
    withMVP->setUniformsForBuiltins(modelView);
    EXPECT_EQ(matrixOf(withMVP, "KZ_MVPMatrix"), std::vector<float>(expectedMVP.m, expectedMVP.m + 16));

    projectionOnly->use();
    projectionOnly->setUniformsForBuiltins(modelView);
    EXPECT_EQ(matrixOf(projectionOnly, "KZ_PMatrix"), std::vector<float>(projection.m, projection.m + 16));
    // A projection-only program has no MVP uniform at all: GL reports location -1.
    EXPECT_EQ(projectionOnly->getUniformLocation("KZ_MVPMatrix"), -1);
}

TEST_F(GLProgramTest, DescriptionNamesTheProgramAndItsShaders)
{
    GLProgram* p = program(GLProgram::SHADER_NAME_POSITION_COLOR);
    const std::string text = p->getDescription();
    // rfind starting at position 0 checks that the text begins with the prefix.
    EXPECT_EQ(text.rfind("<GLProgram = ", 0), 0u) << text;
    // The program's GL name must appear, with both shader names expected as 0.
    EXPECT_NE(text.find("| Program = " + std::to_string(p->getProgram()) + ", VertexShader = 0, FragmentShader = 0>"),
              std::string::npos)
        << text;
}
