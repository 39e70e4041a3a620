#pragma once

#include "base/Ref.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <unordered_map>

namespace kaze {

class GLProgram;
struct Uniform;
struct VertexAttrib;

// The value a program state holds for one user uniform: a plain value of the uniform's type,
// or a function that sends the value itself.
class UniformValue
{
public:
    using Callback = std::function<void(GLProgram*, Uniform*)>;

    UniformValue() = default;
    UniformValue(Uniform* uniform, GLProgram* glprogram);

    // Sends the value through the program's cached setters (or calls the function).
    void apply();

    // Each plain value replaces whatever was held before, a function included.
    void setInt(int value);
    void setFloat(float value);
    void setVec2(const Vec2& value);
    void setVec3(const Vec3& value);
    void setVec4(const Vec4& value);
    void setMat4(const Mat4& value);
    void setTexture(GLuint textureId, GLuint textureUnit);
    void setCallback(const Callback& callback);

    bool usesCallback() const { return _useCallback; }
    Uniform* getUniform() const { return _uniform; }
    void setUniform(Uniform* uniform) { _uniform = uniform; }

private:
    void dropCallback();

    Uniform* _uniform = nullptr;
    GLProgram* _glprogram = nullptr;
    bool _useCallback = false;
    // The plain value, by the uniform's type; unused while a function is held.
    union {
        int intValue;
        float floatValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct
        {
            GLuint textureId;
            GLuint textureUnit;
        } tex;
    } _value{};
    Callback _callback;
};

// The value a program state holds for one vertex attribute: array pointer parameters, or a
// function that sets the array up itself. Applied only when enabled.
class VertexAttribValue
{
public:
    using Callback = std::function<void(VertexAttrib*)>;

    VertexAttribValue() = default;
    explicit VertexAttribValue(VertexAttrib* vertexAttrib);

    void apply();

    bool isEnabled() const { return _enabled; }
    VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }
    void setVertexAttrib(VertexAttrib* vertexAttrib) { _vertexAttrib = vertexAttrib; }

private:
    VertexAttrib* _vertexAttrib = nullptr;
    bool _useCallback = false;
    bool _enabled = false;
    struct
    {
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        const GLvoid* pointer = nullptr;
    } _pointer;
    Callback _callback;
};

// A program together with values for its user uniforms and attributes, applied in one call
// before a draw: program and built-in uniforms first, then attribute arrays, then uniform
// values. One state per program is shared by everything that draws with it (see
// GLProgramStateCache).
class GLProgramState : public Ref
{
public:
    // The shared state of the program stored under the key in the program cache; null when
    // there is none.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName);
    // The shared state of the program, made on first request. Not retained for the caller.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* glprogram);

    GLProgramState();
    ~GLProgramState() override;

    bool init(GLProgram* glprogram);

    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    // Null when the name is not one of the program's user uniforms.
    UniformValue* getUniformValue(const std::string& name);
    // Both do nothing for a name that is not one of the program's user uniforms.
    void setUniformVec4(const std::string& uniformName, const Vec4& value);
    void setUniformCallback(const std::string& uniformName, const UniformValue::Callback& callback);

    GLProgram* getGLProgram() const { return _glprogram; }
    // Number of user uniforms of the program: quads drawn with a state that has any are
    // never batched with others, unless its values are fixed.
    ssize_t getUniformCount() const { return static_cast<ssize_t>(_uniforms.size()); }
    // Whether the state is one of the cache's states of fixed uniform values, which no one
    // changes: quads drawn with one such state apply the same values, so they may be batched
    // together.
    bool hasFixedValues() const { return _fixedValues; }
    ssize_t getVertexAttribCount() const { return static_cast<ssize_t>(_attributes.size()); }
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }

private:
    friend class GLProgramStateCache;

    bool _uniformAttributeValueDirty = true;
    bool _fixedValues = false;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr;
};

} // namespace kaze
