#pragma once

#include "base/Map.h"
#include "renderer/GLProgramState.h"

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

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache() = default;

    Map<GLProgram*, GLProgramState*> _glProgramStates;
};

} // namespace kaze
