/*
 * Wraps one GLES program: initWithByteArrays compiles the vertex and fragment sources, each
 * prefixed with a precision line and the built-in KZ_ uniform declarations, and attaches them;
 * link binds the fixed attribute locations, links, records the active attributes and non-built-in
 * uniforms, and frees the shaders; updateUniforms then finds the built-in uniform locations and
 * points the samplers at units 0 to 3. Each setter keeps the bytes last sent per location in
 * _hashForUniforms and skips the GL call when they repeat, and setUniformsForBuiltins feeds
 * matrices, time and random values obtained through directorBridge.
 */
#include "renderer/GLProgram.h"

#include "base/Log.h"
#include "base/Formatter.h"
#include "renderer/internal/DirectorBridge.h"
#include "renderer/GLStateCache.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kaze {

const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV =
    "ShaderPositionTextureColorAlphaTest_NoMV";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* const GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
const char* const GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* const GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
const char* const GLProgram::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* const GLProgram::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* const GLProgram::SHADER_3D_POSITION = "Shader3DPosition";
const char* const GLProgram::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";

// These names must match the declarations in kBuiltInUniformHeader; because all start with KZ_,
// parseUniforms leaves them out of the user uniforms.
const char* const GLProgram::UNIFORM_NAME_P_MATRIX = "KZ_PMatrix";
const char* const GLProgram::UNIFORM_NAME_MV_MATRIX = "KZ_MVMatrix";
const char* const GLProgram::UNIFORM_NAME_MVP_MATRIX = "KZ_MVPMatrix";
const char* const GLProgram::UNIFORM_NAME_TIME = "KZ_Time";
const char* const GLProgram::UNIFORM_NAME_SIN_TIME = "KZ_SinTime";
const char* const GLProgram::UNIFORM_NAME_COS_TIME = "KZ_CosTime";
const char* const GLProgram::UNIFORM_NAME_RANDOM01 = "KZ_Random01";
const char* const GLProgram::UNIFORM_NAME_SAMPLER0 = "KZ_Texture0";
const char* const GLProgram::UNIFORM_NAME_SAMPLER1 = "KZ_Texture1";
const char* const GLProgram::UNIFORM_NAME_SAMPLER2 = "KZ_Texture2";
const char* const GLProgram::UNIFORM_NAME_SAMPLER3 = "KZ_Texture3";
const char* const GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "KZ_alpha_value";

const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
const char* const GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
const char* const GLProgram::ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";

// Indexed by the VERTEX_ATTRIB_* values, so the order here must follow that enum;
// bindPredefinedVertexAttribs binds each name to its own index.
const char* const GLProgram::VERTEX_ATTRIB_NAMES[VERTEX_ATTRIB_MAX] = {
    ATTRIBUTE_NAME_POSITION, ATTRIBUTE_NAME_COLOR,        ATTRIBUTE_NAME_TEX_COORD,
    ATTRIBUTE_NAME_NORMAL,   ATTRIBUTE_NAME_BLEND_WEIGHT, ATTRIBUTE_NAME_BLEND_INDEX,
};

namespace {

// Declared in front of every shader, after its precision line.
const char* const kBuiltInUniformHeader = "uniform mat4 KZ_PMatrix;\n"
                                          "uniform mat4 KZ_MVMatrix;\n"
                                          "uniform mat4 KZ_MVPMatrix;\n"
                                          "uniform vec4 KZ_Time;\n"
                                          "uniform vec4 KZ_SinTime;\n"
                                          "uniform vec4 KZ_CosTime;\n"
                                          "uniform vec4 KZ_Random01;\n"
                                          "uniform sampler2D KZ_Texture0;\n"
                                          "uniform sampler2D KZ_Texture1;\n"
                                          "uniform sampler2D KZ_Texture2;\n"
                                          "uniform sampler2D KZ_Texture3;\n"
                                          "//KZ INCLUDES END\n\n";

bool isBuiltInName(const char* name)
{
    // A prefix test only: any uniform whose name starts with KZ_, declared in the header or not,
    // counts as built in and is never listed as a user uniform.
    return std::strncmp(name, "KZ_", 3) == 0;
}

using ActiveQuery = void (*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);

// Hands each active attribute or uniform of a linked program (name, array size, type and the
// longest name's length) to store.
template <typename Store>
void forEachActive(GLuint program, GLenum countName, GLenum maxLengthName, ActiveQuery query, Store store)
{
    GLint count = 0;
    glGetProgramiv(program, countName, &count);
    // A program with no active entries, or a driver reporting no name length, leaves store
    // uncalled.
    if (count <= 0)
        return;
    GLint maxLength = 0;
    glGetProgramiv(program, maxLengthName, &maxLength);
    if (maxLength <= 0)
        return;

    // One buffer reused for every entry, one byte longer than the longest name so the forced
    // terminator below always has room.
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1, '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        query(program, static_cast<GLuint>(i), maxLength, &length, &size, &type, name.data());
        name[static_cast<size_t>(maxLength)] = '\0';
        // The name pointer is only valid during the call; each store copies it into a std::string.
        store(name.data(), size, type, maxLength);
    }
}

float random01()
{
    // rand() scaled by 1/2^31: with a 32-bit int, RAND_MAX stays below 2^31, so each value lies in
    // [0, 1).
    return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
}

} // namespace

GLProgram::GLProgram() = default;

GLProgram::~GLProgram()
{
    // Shaders left from a program that was never linked are deleted here; after link they are
    // already 0.
    deleteShaders();
    // Zero when initWithByteArrays never ran.
    if (_program != 0)
        glStateDeleteProgram(_program);
}

// Either source may be null, which skips that stage; a source that fails to compile returns false
// before anything is attached. Linking is left to link(), so attribute bindings can still be added
// in between.
bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray)
{
    _program = glCreateProgram();
    _vertShader = 0;
    _fragShader = 0;

    if (vShaderByteArray && !compileShader(&_vertShader, GL_VERTEX_SHADER, vShaderByteArray))
        return false;
    if (fShaderByteArray && !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray))
        return false;

    if (_vertShader != 0)
        glAttachShader(_program, _vertShader);
    if (_fragShader != 0)
        glAttachShader(_program, _fragShader);

    // The value cache belongs to the previous program's locations, so it is emptied for the new
    // one.
    _hashForUniforms.clear();
    return true;
}

bool GLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source)
{
    if (source == nullptr)
        return false;

    // Three strings compiled as one: a precision line (highp for the vertex stage, mediump for the
    // fragment stage), the built-in uniform block, then the caller's source; a source that
    // declares a KZ_ uniform itself would redeclare it and fail to compile.
    const GLchar* sources[] = {
        type == GL_VERTEX_SHADER ? "precision highp float;\n" : "precision mediump float;\n",
        kBuiltInUniformHeader,
        source,
    };

    *shader = glCreateShader(type);
    glShaderSource(*shader, 3, sources, nullptr);
    glCompileShader(*shader);

    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    // On failure the shader object stays in *shader, so deleteShaders still frees it.
    return status == GL_TRUE;
}

bool GLProgram::link()
{
    if (_program == 0)
        return false;

    // Attribute bindings take effect only at link time, so they must be set before glLinkProgram.
    bindPredefinedVertexAttribs();
    glLinkProgram(_program);

    GLint status = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(_program, GL_INFO_LOG_LENGTH, &length);
        // The log length counts the terminating zero, which lands inside the string's buffer; a
        // length of 0 leaves the message empty.
        std::string message(length > 0 ? static_cast<size_t>(length) : 0u, '\0');
        if (length > 0)
            glGetProgramInfoLog(_program, length, nullptr, &message[0]);
        log("GLProgram: failed to link program %u: %s", _program, message.c_str());
    }

    // Parsing and shader deletion run whatever the link status; the linked program keeps its
    // compiled code, so the shader objects are no longer needed.
    parseVertexAttribs();
    parseUniforms();
    deleteShaders();
    return status == GL_TRUE;
}

void GLProgram::deleteShaders()
{
    if (_vertShader != 0)
        glDeleteShader(_vertShader);
    if (_fragShader != 0)
        glDeleteShader(_fragShader);
    _vertShader = 0;
    // Zeroed so a second call, or the destructor after link, deletes nothing twice.
    _fragShader = 0;
}

void GLProgram::bindPredefinedVertexAttribs()
{
    // Only names whose index lies from POSITION to NORMAL get fixed locations; the blend
    // attributes past them are placed by the linker and read back in parseVertexAttribs.
    for (GLuint location = VERTEX_ATTRIB_POSITION; location <= VERTEX_ATTRIB_NORMAL; ++location)
        glBindAttribLocation(_program, location, VERTEX_ATTRIB_NAMES[location]);
}

void GLProgram::parseVertexAttribs()
{
    // Emptied first so a relink leaves no attribute of an earlier link behind.
    _vertexAttribs.clear();
    forEachActive(_program, GL_ACTIVE_ATTRIBUTES, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, glGetActiveAttrib,
                  [this](const GLchar* name, GLint size, GLenum type, GLint) {
                      VertexAttrib attribute;
                      attribute.name = name;
                      attribute.size = size;
                      attribute.type = type;
                      // The location is asked of GL rather than taken from the active-attribute
                      // index, which need not match it.
                      attribute.index = static_cast<GLuint>(glGetAttribLocation(_program, name));
                      _vertexAttribs[attribute.name] = attribute;
                  });
}

void GLProgram::parseUniforms()
{
    _userUniforms.clear();
    forEachActive(_program, GL_ACTIVE_UNIFORMS, GL_ACTIVE_UNIFORM_MAX_LENGTH, glGetActiveUniform,
                  [this](const GLchar* name, GLint size, GLenum type, GLint maxLength) {
                      if (isBuiltInName(name))
                          return;
                      Uniform uniform;
                      uniform.name = name;
                      uniform.size = size;
                      uniform.type = type;
                      // Arrays are reported with an index suffix ("u_matrixPalette[0]"); they are
                      // kept and looked up by their bare name.
                      if (uniform.size > 1 && maxLength > 3) {
                          // Cutting at the last bracket turns u_matrixPalette[0] into
                          // u_matrixPalette, and the bare name's location is that of element 0.
                          const size_t bracket = uniform.name.rfind('[');
                          if (bracket != std::string::npos)
                              uniform.name.erase(bracket);
                      }
                      uniform.location = glGetUniformLocation(_program, uniform.name.c_str());
                      // A failed lookup leaves an error behind that must not surface at a later
                      // check.
                      glGetError();
                      _userUniforms[uniform.name] = uniform;
                  });
}

void GLProgram::updateUniforms()
{
    // Listed in the order of the UNIFORM_* indices, so _builtInUniforms[i] holds the location of
    // names[i]; -1 marks a uniform the shaders do not use.
    static const char* const names[UNIFORM_MAX] = {
        UNIFORM_NAME_P_MATRIX,  UNIFORM_NAME_MV_MATRIX, UNIFORM_NAME_MVP_MATRIX, UNIFORM_NAME_TIME,
        UNIFORM_NAME_SIN_TIME,  UNIFORM_NAME_COS_TIME,  UNIFORM_NAME_RANDOM01,   UNIFORM_NAME_SAMPLER0,
        UNIFORM_NAME_SAMPLER1, UNIFORM_NAME_SAMPLER2,  UNIFORM_NAME_SAMPLER3,
    };
    for (int i = 0; i < UNIFORM_MAX; ++i)
        _builtInUniforms[i] = glGetUniformLocation(_program, names[i]);

    // These flags let setUniformsForBuiltins skip the matrix product, the clock and rand for
    // programs that never read them.
    _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
    _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    // Any of the three clock uniforms turns the clock on, since all three are set together.
    _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 || _builtInUniforms[UNIFORM_SIN_TIME] != -1
        || _builtInUniforms[UNIFORM_COS_TIME] != -1;
    _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

    // glUniform writes to the current program, so this one is made current before the samplers are
    // set.
    use();
    // Sampler KZ_TextureN reads texture unit N; these go through the value cache like any other
    // uniform.
    for (int unit = 0; unit < 4; ++unit) {
        const GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1)
            setUniformLocationWith1i(location, unit);
    }
}

Uniform* GLProgram::getUniform(const std::string& name)
{
    auto it = _userUniforms.find(name);
    // The pointer points into the map and stays valid only until parseUniforms clears it on the
    // next link.
    return it == _userUniforms.end() ? nullptr : &it->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name)
{
    auto it = _vertexAttribs.find(name);
    return it == _vertexAttribs.end() ? nullptr : &it->second;
}

GLint GLProgram::getUniformLocation(const std::string& name) const
{
    // Asks GL on every call, with no caching; -1 when the name is not an active uniform.
    return glGetUniformLocation(_program, name.c_str());
}

void GLProgram::bindAttribLocation(const std::string& attributeName, GLuint index)
{
    // Effective only if called before link(), which is when GL applies attribute bindings.
    glBindAttribLocation(_program, index, attributeName.c_str());
}

void GLProgram::use()
{
    glStateUseProgram(_program);
}

// Returns whether the bytes at data differ from those last sent to this location, storing them
// when they do; the cache holds only while every uniform write goes through these setters, since a
// value set directly in GL would not be resent.
bool GLProgram::updateUniformLocation(GLint location, const void* data, size_t bytes)
{
    // Negative locations, such as -1 for an unused uniform, are never cached or sent.
    if (location < 0)
        return false;

    const auto* first = static_cast<const unsigned char*>(data);
    auto it = _hashForUniforms.find(location);
    if (it == _hashForUniforms.end()) {
        // First value for a location: stored and reported as a change. Setting location 3 to 1.0f
        // twice sends glUniform1f once, because the second call finds the same 4 bytes and returns
        // false.
        _hashForUniforms.emplace(location, std::vector<unsigned char>(first, first + bytes));
        return true;
    }
    // A value of another size (a longer or shorter array) is a change as well: the stored
    // copy takes the new size, so later comparisons cover every byte sent.
    std::vector<unsigned char>& stored = it->second;
    if (stored.size() == bytes && std::memcmp(stored.data(), data, bytes) == 0)
        return false;
    stored.assign(first, first + bytes);
    return true;
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    if (updateUniformLocation(location, &i1, sizeof(i1)))
        glUniform1i(location, i1);
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1)
{
    if (updateUniformLocation(location, &f1, sizeof(f1)))
        glUniform1f(location, f1);
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2)
{
    const GLfloat floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats)))
        glUniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3)
{
    const GLfloat floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats)))
        glUniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4)
{
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats)))
        glUniform4f(location, f1, f2, f3, f4);
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays)
{
    // The byte count follows the array length: two vec4s compare 32 bytes.
    if (updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * numberOfArrays))
        glUniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices,
                                                unsigned int numberOfMatrices)
{
    // One matrix is 16 floats, so 64 bytes are compared per matrix.
    if (updateUniformLocation(location, matrices, sizeof(GLfloat) * 16 * numberOfMatrices))
        glUniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrices);
}

void GLProgram::setUniformsForBuiltins()
{
    // Uses the model-view on top of the matrix stacks, identity when no stacks exist.
    setUniformsForBuiltins(directorBridge::modelViewMatrix());
}

void GLProgram::setUniformsForBuiltins(const Mat4& modelView)
{
    const Mat4 projection = directorBridge::projectionMatrix();

    if (_flags.usesP)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    if (_flags.usesMV)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    if (_flags.usesMVP) {
        Mat4 modelViewProjection;
        // P times MV is computed on the CPU on each call, then compared bytewise, so an unchanged
        // product sends nothing.
        Mat4::multiply(projection, modelView, &modelViewProjection);
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], modelViewProjection.m, 1);
    }

    if (_flags.usesTime) {
        // With t = 2, KZ_Time becomes (0.2, 2, 4, 8), KZ_SinTime (0.25, 0.5, 1, sin 2) and
        // KZ_CosTime (0.25, 0.5, 1, cos 2).
        const float t = directorBridge::shaderTime();
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], t / 10.0f, t, t * 2.0f, t * 4.0f);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::sin(t));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::cos(t));
    }

    if (_flags.usesRandom) {
        // Four fresh values on each call, drawn in x, y, z, w order from the shared rand()
        // sequence.
        const float x = random01();
        const float y = random01();
        const float z = random01();
        const float w = random01();
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], x, y, z, w);
    }
}

std::string GLProgram::getDescription() const
{
    // Prints the object's address and the GL names; the shader names read 0 once link has deleted
    // them.
    return formatString("<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                        reinterpret_cast<size_t>(this), static_cast<int>(_program), static_cast<int>(_vertShader),
                        static_cast<int>(_fragShader));
}

} // namespace kaze
