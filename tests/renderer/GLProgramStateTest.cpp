/*
 * Tests the program states kept by the state cache: one shared state per program, the user uniform
 * counts, and how apply binds the program and then sends stored values or runs uniform callbacks.
 * Values are read back from GL with glGetUniformfv, to see what apply actually sent rather than
 * what the state records.
 */
#include "RendererFixture.h"

#include <memory>

using kaze::GLProgram;
using kaze::GLProgramState;
using kaze::Vec4;

namespace {

std::vector<float> uniformVec4(GLProgram* program, const char* name)
{
    float v[4] = {};
    // Reads whatever GL currently holds for the uniform, independent of the state's own stored
    // values.
    glGetUniformfv(program->getProgram(), program->getUniformLocation(name), v);
    return std::vector<float>(v, v + 4);
}

} // namespace

using GLProgramStateTest = RendererTest;

TEST_F(GLProgramStateTest, OneSharedStatePerProgram)
{
    GLProgramState* byName = programState(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    GLProgramState* byProgram = GLProgramState::getOrCreateWithGLProgram(program(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName, byProgram);
    EXPECT_EQ(byName->getGLProgram(), program(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    EXPECT_NE(byName, programState(GLProgram::SHADER_NAME_POSITION_COLOR));
    // The cache holds the only reference.
    EXPECT_EQ(byName->getReferenceCount(), 1u);

    // An unknown key and a null program both yield null instead of creating a state.
    EXPECT_EQ(programState("ShaderNoSuchProgram"), nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(nullptr), nullptr);
}

TEST_F(GLProgramStateTest, UniformCountsFollowTheProgramsOwnUniforms)
{
    struct Case
    {
        const char* key;
        ssize_t uniforms;
    } cases[] = {
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, 0},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, 0},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, 1},
        {GLProgram::SHADER_NAME_LABEL_OUTLINE, 2},
    };
    // Only user uniforms count. The alpha-test program's alpha value is a built-in, so that
    // program counts zero.
    for (const Case& c : cases)
        EXPECT_EQ(programState(c.key)->getUniformCount(), c.uniforms) << c.key;
}

TEST_F(GLProgramStateTest, UniformValuesAreAppliedAfterTheProgram)
{
    GLProgramState* state = programState(GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR);
    GLProgram* p = state->getGLProgram();

    state->setUniformVec4("u_color", Vec4(0.25f, 0.5f, 0.75f, 1.0f));
    // A name that is not one of the program's uniforms changes nothing.
    state->setUniformVec4("u_textColor", Vec4(1, 1, 1, 1));
    // The unknown name leaves no stored value behind.
    EXPECT_EQ(state->getUniformValue("u_textColor"), nullptr);

    // apply binds the program before sending u_color, so the read-back finds this program current
    // and the value set above.
    state->apply(kaze::Mat4::IDENTITY);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), p->getProgram());
    EXPECT_EQ(uniformVec4(p, "u_color"), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
}

TEST_F(GLProgramStateTest, PlainValueAfterAFunctionIsWhatGetsSent)
{
    GLProgramState* state = programState(GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR);
    GLProgram* p = state->getGLProgram();
    auto captured = std::make_shared<int>(0);
    int calls = 0;

    // The callback keeps its own copy of captured, so a second owner exists for as long as the
    // callback is stored.
    state->setUniformCallback("u_color", [captured, &calls](GLProgram* program, kaze::Uniform* uniform) {
        ++calls;
        program->setUniformLocationWith4f(uniform->location, 1, 0, 0, 1);
    });
    state->apply(kaze::Mat4::IDENTITY);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(uniformVec4(p, "u_color"), (std::vector<float>{1, 0, 0, 1}));

    state->setUniformVec4("u_color", Vec4(0, 1, 0, 1));
    // Setting a plain value replaces the callback: its copy of captured is freed, leaving one
    // owner, and the next apply does not call it.
    EXPECT_EQ(captured.use_count(), 1);
    state->apply(kaze::Mat4::IDENTITY);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(uniformVec4(p, "u_color"), (std::vector<float>{0, 1, 0, 1}));
}

TEST_F(GLProgramStateTest, DisabledAttributesLeaveTheArraysAlone)
{
    GLProgramState* state = programState(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    EXPECT_EQ(state->getVertexAttribCount(), 3);
    kaze::glStateEnableVertexAttribs(kaze::VERTEX_ATTRIB_FLAG_COLOR);
    state->apply(kaze::Mat4::IDENTITY);
    // The state's own attribute flags are zero, so apply leaves the arrays exactly as the enable
    // call above set them.
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u);

    GLint enabled[3] = {};
    for (GLuint i = 0; i < 3; ++i)
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled[i]);
    EXPECT_EQ(enabled[0], GL_FALSE);
    EXPECT_EQ(enabled[1], GL_TRUE);
    EXPECT_EQ(enabled[2], GL_FALSE);
    // Clears the enabled arrays so later tests start with none enabled.
    kaze::glStateEnableVertexAttribs(0);
}
