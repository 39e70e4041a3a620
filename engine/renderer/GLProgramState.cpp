/*
 * Holds per-program values for user uniforms and vertex attributes and sends them before a draw.
 * UniformValue keeps either a plain value or a callback and, on apply, picks the GLProgram setter
 * by the uniform's GL type; VertexAttribValue sets one attribute array pointer.
 * GLProgramState::init fills both maps from the program's active uniforms and attributes, and it
 * must run before apply. apply then makes the program current with its built-in uniforms, enables
 * and points the attribute arrays, and sends the uniform values, in that order.
 */
#include "renderer/GLProgramState.h"

#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"

#include <cstring>

namespace kaze {

// ---- UniformValue ---------------------------------------------------------------------------

UniformValue::UniformValue(Uniform* uniform, GLProgram* glprogram)
    : _uniform(uniform)
    , _glprogram(glprogram)
{
}

void UniformValue::apply()
{
    // The callback runs before the null checks below, so it receives whichever program and uniform
    // pointers are held.
    if (_useCallback) {
        _callback(_glprogram, _uniform);
        return;
    }
    if (_uniform == nullptr || _glprogram == nullptr)
        return;

    const GLint location = _uniform->location;
    // Types without a case (integer vectors, booleans, cube samplers…) send nothing. The setter
    // used must match the uniform's type, since the union is read by type: setFloat on a
    // GL_FLOAT_VEC4 uniform changes only v4Value[0].
    switch (_uniform->type) {
    case GL_INT:
        _glprogram->setUniformLocationWith1i(location, _value.intValue);
        break;
    case GL_FLOAT:
        _glprogram->setUniformLocationWith1f(location, _value.floatValue);
        break;
    case GL_FLOAT_VEC2:
        _glprogram->setUniformLocationWith2f(location, _value.v2Value[0], _value.v2Value[1]);
        break;
    case GL_FLOAT_VEC3:
        _glprogram->setUniformLocationWith3f(location, _value.v3Value[0], _value.v3Value[1], _value.v3Value[2]);
        break;
    case GL_FLOAT_VEC4:
        _glprogram->setUniformLocationWith4f(location, _value.v4Value[0], _value.v4Value[1], _value.v4Value[2],
                                             _value.v4Value[3]);
        break;
    case GL_FLOAT_MAT4:
        _glprogram->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1);
        break;
    case GL_SAMPLER_2D:
        // The uniform gets the unit number and the texture is bound to that unit; the bind is not
        // filtered by the program's last-value check, which covers only the uniform.
        _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
        glStateBindTexture2DN(_value.tex.textureUnit, _value.tex.textureId);
        break;
    default:
        break;
    }
}

// Called first by every plain setter, so apply uses the plain value again.
void UniformValue::dropCallback()
{
    _callback = nullptr;
    _useCallback = false;
}

void UniformValue::setInt(int value)
{
    dropCallback();
    _value.intValue = value;
}

void UniformValue::setFloat(float value)
{
    dropCallback();
    _value.floatValue = value;
}

void UniformValue::setVec2(const Vec2& value)
{
    dropCallback();
    _value.v2Value[0] = value.x;
    _value.v2Value[1] = value.y;
}

void UniformValue::setVec3(const Vec3& value)
{
    dropCallback();
    _value.v3Value[0] = value.x;
    _value.v3Value[1] = value.y;
    _value.v3Value[2] = value.z;
}

void UniformValue::setVec4(const Vec4& value)
{
    dropCallback();
    _value.v4Value[0] = value.x;
    _value.v4Value[1] = value.y;
    _value.v4Value[2] = value.z;
    _value.v4Value[3] = value.w;
}

void UniformValue::setMat4(const Mat4& value)
{
    dropCallback();
    std::memcpy(_value.matrixValue, value.m, sizeof(_value.matrixValue));
}

void UniformValue::setTexture(GLuint textureId, GLuint textureUnit)
{
    dropCallback();
    _value.tex.textureId = textureId;
    _value.tex.textureUnit = textureUnit;
}

void UniformValue::setCallback(const Callback& callback)
{
    _callback = callback;
    // An empty function leaves the flag false, so apply sends the plain value last held.
    _useCallback = static_cast<bool>(_callback);
}

// ---- VertexAttribValue ----------------------------------------------------------------------

VertexAttribValue::VertexAttribValue(VertexAttrib* vertexAttrib)
    : _vertexAttrib(vertexAttrib)
{
}

void VertexAttribValue::apply()
{
    // A disabled attribute sends nothing, its callback included.
    if (!_enabled)
        return;
    if (_useCallback) {
        _callback(_vertexAttrib);
        return;
    }
    if (_vertexAttrib == nullptr)
        return;
    // index is the attribute's linked location; pointer is used as an offset when an array buffer
    // is bound.
    glVertexAttribPointer(_vertexAttrib->index, _pointer.size, _pointer.type, _pointer.normalized, _pointer.stride,
                          _pointer.pointer);
}

// ---- GLProgramState -------------------------------------------------------------------------

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName)
{
    // Going through the program cache means a built-in name compiles its program on first request;
    // an unknown name gives null.
    GLProgram* glprogram = GLProgramCache::getInstance()->getGLProgram(glProgramName);
    return glprogram ? getOrCreateWithGLProgram(glprogram) : nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glprogram)
{
    return GLProgramStateCache::getInstance()->getGLProgramState(glprogram);
}

GLProgramState::GLProgramState() = default;

GLProgramState::~GLProgramState()
{
    safeRelease(_glprogram);
}

bool GLProgramState::init(GLProgram* glprogram)
{
    safeAssign(_glprogram, glprogram);
    // Cleared so that re-initialising with another program keeps no entries from the previous one.
    _attributes.clear();
    _uniforms.clear();
    _uniformsByName.clear();
    // A null program leaves an empty state and still reports success.
    if (_glprogram == nullptr)
        return true;

    for (auto& entry : _glprogram->getVertexAttribs())
        _attributes.emplace(entry.first, VertexAttribValue(_glprogram->getVertexAttrib(entry.first)));
    for (auto& entry : _glprogram->getUserUniforms()) {
        Uniform* uniform = _glprogram->getUniform(entry.first);
        // Values are keyed by location, and _uniformsByName maps name to location, so a lookup by
        // name takes two steps.
        _uniforms.emplace(uniform->location, UniformValue(uniform, _glprogram));
        _uniformsByName[entry.first] = uniform->location;
    }
    return true;
}

void GLProgramState::apply(const Mat4& modelView)
{
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView)
{
    if (_glprogram == nullptr)
        return;
    // Re-fetches the Uniform and VertexAttrib pointers by name from the program and rebuilds the
    // bitmask of enabled locations, e.g. enabled attributes at locations 0 and 2 give 0b101 = 5;
    // each index must be below 32 for the shift.
    if (_uniformAttributeValueDirty) {
        for (auto& entry : _uniformsByName) {
            auto it = _uniforms.find(entry.second);
            if (it != _uniforms.end())
                it->second.setUniform(_glprogram->getUniform(entry.first));
        }
        _vertexAttribsFlags = 0;
        for (auto& entry : _attributes) {
            VertexAttrib* attribute = _glprogram->getVertexAttrib(entry.first);
            entry.second.setVertexAttrib(attribute);
            if (entry.second.isEnabled() && attribute != nullptr)
                _vertexAttribsFlags |= 1u << attribute->index;
        }
        _uniformAttributeValueDirty = false;
    }
    // Must come before any uniform is sent, since uniform calls act on the current program.
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags)
{
    // With no enabled attribute, both enabling and pointer setup are skipped; passing false sets
    // pointers but leaves the enabled set unchanged.
    if (_vertexAttribsFlags == 0)
        return;
    if (applyAttribFlags)
        glStateEnableVertexAttribs(_vertexAttribsFlags);
    for (auto& entry : _attributes)
        entry.second.apply();
}

void GLProgramState::applyUniforms()
{
    // Every value is applied on each call; unchanged values stop in GLProgram's per-location
    // last-value check.
    for (auto& entry : _uniforms)
        entry.second.apply();
}

UniformValue* GLProgramState::getUniformValue(const std::string& name)
{
    auto byName = _uniformsByName.find(name);
    if (byName == _uniformsByName.end())
        return nullptr;
    auto it = _uniforms.find(byName->second);
    // Null when the name is unknown or its location has no value entry.
    return it == _uniforms.end() ? nullptr : &it->second;
}

void GLProgramState::setUniformVec4(const std::string& uniformName, const Vec4& value)
{
    if (UniformValue* uniformValue = getUniformValue(uniformName))
        uniformValue->setVec4(value);
}

void GLProgramState::setUniformCallback(const std::string& uniformName, const UniformValue::Callback& callback)
{
    if (UniformValue* uniformValue = getUniformValue(uniformName))
        uniformValue->setCallback(callback);
}

} // namespace kaze
