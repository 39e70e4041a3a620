#pragma once

#include "base/Map.h"
#include "math/Vec4.h"
#include "renderer/GLProgramState.h"

#include <map>
#include <string>
#include <tuple>

namespace kaze {

class GLProgram;

// One shared GLProgramState per program, made on first request and kept (the cache holds the
// only reference) until the cache is destroyed.
class GLProgramStateCache
{
public:
    static GLProgramStateCache* getInstance();
    static void destroyInstance();

    // Null for a null program, or when a state cannot be made.
    GLProgramState* getGLProgramState(GLProgram* program);
    // A shared state of the program whose user uniform of that name holds the value for good:
    // its values are fixed (see GLProgramState::hasFixedValues), so quads drawn with it are
    // batched together. One per program, name and value, made on first request and kept like
    // the others. Null for a null program, a name that is not one of its user uniforms, or when
    // a state cannot be made.
    GLProgramState* getGLProgramStateWithUniform(GLProgram* program, const std::string& uniformName, const Vec4& value);

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache();

    using FixedKey = std::tuple<GLProgram*, std::string, float, float, float, float>;

    Map<GLProgram*, GLProgramState*> _glProgramStates;
    // Retained.
    std::map<FixedKey, GLProgramState*> _fixedStates;
};

} // namespace kaze
