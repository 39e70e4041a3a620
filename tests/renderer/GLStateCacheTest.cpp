#include "RendererFixture.h"

// Each test changes GL behind the cache's back to see whether a later request reached GL.

namespace {

GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

GLint attributeEnabled(GLuint index)
{
    GLint value = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    return value;
}

} // namespace

using GLStateCacheTest = RendererTest;

TEST_F(GLStateCacheTest, TextureBindingsReachGLOnlyWhenTheyChange)
{
    const GLuint first = makeTexture(kaze::Color4B::WHITE);
    const GLuint second = makeTexture(kaze::Color4B::RED);

    kaze::glStateBindTexture2D(first);
    glBindTexture(GL_TEXTURE_2D, second);
    kaze::glStateBindTexture2D(first);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(second));

    // Unit 1: one switch of the active unit, then the binding, both remembered.
    kaze::glStateBindTexture2DN(1, first);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(first));
    glActiveTexture(GL_TEXTURE0);
    kaze::glStateBindTexture2DN(1, first);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);

    // Going back to unit 0 switches the active unit again.
    kaze::glStateBindTexture2D(second);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(second));
}

TEST_F(GLStateCacheTest, DeletedTextureNameReachesGLWhenBoundAgain)
{
    const GLuint name = makeTexture(kaze::Color4B::WHITE);
    kaze::glStateBindTexture2D(name);
    kaze::glStateDeleteTexture(name);
    textures.clear();

    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);

    // The name comes back (GL makes a new texture for a name bound again): the cache must not
    // take it for the one it bound before.
    kaze::glStateBindTexture2D(name);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), static_cast<GLint>(name));
    kaze::glStateDeleteTexture(name);
}

TEST_F(GLStateCacheTest, BlendFunctionOneZeroSwitchesBlendingOff)
{
    kaze::glStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);

    kaze::glStateBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    glEnable(GL_BLEND);
    kaze::glStateBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(GLStateCacheTest, ProgramChangesReachGLOnlyWhenTheyChange)
{
    const GLuint a = program(kaze::GLProgram::SHADER_NAME_POSITION_COLOR)->getProgram();
    const GLuint b = program(kaze::GLProgram::SHADER_NAME_POSITION_TEXTURE)->getProgram();
    kaze::glStateUseProgram(a);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(a));
    glUseProgram(b);
    kaze::glStateUseProgram(a);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(b));

    kaze::glStateInvalidateCache();
    kaze::glStateUseProgram(a);
    EXPECT_EQ(integer(GL_CURRENT_PROGRAM), static_cast<GLint>(a));
}

TEST_F(GLStateCacheTest, AttributeArraysChangeOnlyWhereTheMaskChanges)
{
    kaze::glStateEnableVertexAttribs(kaze::VERTEX_ATTRIB_FLAG_POSITION);
    EXPECT_EQ(attributeEnabled(0), GL_TRUE);
    EXPECT_EQ(attributeEnabled(1), GL_FALSE);

    // Array 0 is switched off behind the cache: going from 1 to 7 touches arrays 1 and 2 only.
    glDisableVertexAttribArray(0);
    kaze::glStateEnableVertexAttribs(kaze::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    EXPECT_EQ(attributeEnabled(0), GL_FALSE);
    EXPECT_EQ(attributeEnabled(1), GL_TRUE);
    EXPECT_EQ(attributeEnabled(2), GL_TRUE);

    kaze::glStateEnableVertexAttribs(0);
    EXPECT_EQ(attributeEnabled(1), GL_FALSE);
    EXPECT_EQ(attributeEnabled(2), GL_FALSE);
}

TEST_F(GLStateCacheTest, VertexArrayBindingsNeedTheExtension)
{
    ASSERT_TRUE(kaze::glext::supportsVertexArrays());
    GLuint vao = 0;
    kaze::glext::genVertexArrays(1, &vao);
    ASSERT_NE(vao, 0u);

    kaze::glStateBindVAO(vao);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), static_cast<GLint>(vao));
    // Enabling attribute arrays works on the default vertex array.
    kaze::glStateEnableVertexAttribs(0);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), 0);

    withoutVertexArrays();
    kaze::glStateBindVAO(vao);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), 0);

    kaze::glext::deleteVertexArrays(1, &vao);
}
