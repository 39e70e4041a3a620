#pragma once

#include "base/Ref.h"
#include "math/Mat4.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace kaze {

// One active uniform of a linked program.
struct Uniform
{
    GLint location = -1;
    // Array length (1 for a plain uniform).
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

// One active vertex attribute of a linked program.
struct VertexAttrib
{
    // The attribute's location.
    GLuint index = 0;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

// A compiled and linked shader program with what the engine needs to feed it: the locations
// of the built-in "KZ_" uniforms, the program's own uniforms and attributes by name, and the
// last value sent to every uniform location so that an unchanged value is not sent again.
class GLProgram : public Ref
{
public:
    // Attribute locations bound before every link.
    enum {
        VERTEX_ATTRIB_POSITION = 0,
        VERTEX_ATTRIB_COLOR = 1,
        VERTEX_ATTRIB_TEX_COORD = 2,
        VERTEX_ATTRIB_NORMAL = 3,
        VERTEX_ATTRIB_BLEND_WEIGHT = 4,
        VERTEX_ATTRIB_BLEND_INDEX = 5,
        VERTEX_ATTRIB_MAX = 6,
    };

    // Slots of the built-in uniforms.
    enum {
        UNIFORM_P_MATRIX = 0,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    // Which built-in uniforms the program uses.
    struct Flags
    {
        bool usesTime = false;
        bool usesMVP = false;
        bool usesMV = false;
        bool usesP = false;
        bool usesRandom = false;
    };

    // Keys of the built-in programs in the program cache.
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    static const char* const SHADER_NAME_POSITION_COLOR;
    static const char* const SHADER_NAME_POSITION_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE;
    static const char* const SHADER_NAME_POSITION_TEXTURE_U_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
    static const char* const SHADER_NAME_POSITION_U_COLOR;
    static const char* const SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
    static const char* const SHADER_NAME_LABEL_NORMAL;
    static const char* const SHADER_NAME_LABEL_OUTLINE;
    static const char* const SHADER_3D_POSITION;
    static const char* const SHADER_3D_POSITION_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_TEXTURE;

    // Names of the built-in uniforms, by slot.
    static const char* const UNIFORM_NAME_P_MATRIX;
    static const char* const UNIFORM_NAME_MV_MATRIX;
    static const char* const UNIFORM_NAME_MVP_MATRIX;
    static const char* const UNIFORM_NAME_TIME;
    static const char* const UNIFORM_NAME_SIN_TIME;
    static const char* const UNIFORM_NAME_COS_TIME;
    static const char* const UNIFORM_NAME_RANDOM01;
    static const char* const UNIFORM_NAME_SAMPLER0;
    static const char* const UNIFORM_NAME_SAMPLER1;
    static const char* const UNIFORM_NAME_SAMPLER2;
    static const char* const UNIFORM_NAME_SAMPLER3;
    static const char* const UNIFORM_NAME_ALPHA_TEST_VALUE;

    // Names of the pre-bound attributes.
    static const char* const ATTRIBUTE_NAME_POSITION;
    static const char* const ATTRIBUTE_NAME_COLOR;
    static const char* const ATTRIBUTE_NAME_TEX_COORD;
    static const char* const ATTRIBUTE_NAME_NORMAL;
    static const char* const ATTRIBUTE_NAME_BLEND_WEIGHT;
    static const char* const ATTRIBUTE_NAME_BLEND_INDEX;

    // Attribute names by kind of vertex data, for mesh vertex layouts.
    static const char* const VERTEX_ATTRIB_NAMES[VERTEX_ATTRIB_MAX];

    GLProgram();
    ~GLProgram() override;

    // Creates the program and compiles and attaches the given shaders (a null source is left
    // out). False at the first shader that does not compile; the program object stays.
    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray);
    // Links, then lists the active attributes and user uniforms and drops the shader objects.
    // False, with the driver's message in the log, when the program did not link.
    bool link();
    // Finds the built-in uniforms and points the texture samplers at units 0 to 3.
    void updateUniforms();

    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    const std::unordered_map<std::string, Uniform>& getUserUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }

    // Asks GL every time.
    GLint getUniformLocation(const std::string& name) const;
    void bindAttribLocation(const std::string& attributeName, GLuint index);

    // Makes the program current through the GL state cache.
    void use();

    // Each sends its value only when it differs from the last one sent to the location; a
    // location below 0 (an absent uniform) sends nothing.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, unsigned int numberOfMatrices);

    // Sends the built-in uniforms the program uses: projection, model-view and their product,
    // time and random numbers. Without an argument the model-view is the top of the Director's
    // model-view stack.
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);

    virtual std::string getDescription() const;

    GLuint getProgram() const { return _program; }
    const Flags& getFlags() const { return _flags; }

private:
    bool compileShader(GLuint* shader, GLenum type, const GLchar* source);
    void bindPredefinedVertexAttribs();
    void parseVertexAttribs();
    void parseUniforms();
    // True when the bytes differ from the last ones sent to the location (and are now
    // remembered); false for a location below 0.
    bool updateUniformLocation(GLint location, const void* data, size_t bytes);
    void deleteShaders();

    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
    GLint _builtInUniforms[UNIFORM_MAX] = {};
    std::unordered_map<GLint, std::vector<unsigned char>> _hashForUniforms;
    Flags _flags;
    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
};

} // namespace kaze
