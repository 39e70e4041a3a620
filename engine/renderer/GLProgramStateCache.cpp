#include "renderer/GLProgramStateCache.h"

#include "renderer/GLProgramState.h"

#include <new>

namespace kaze {

namespace {

GLProgramStateCache* s_sharedStateCache = nullptr;

} // namespace

GLProgramStateCache* GLProgramStateCache::getInstance()
{
    if (s_sharedStateCache == nullptr)
        s_sharedStateCache = new GLProgramStateCache();
    return s_sharedStateCache;
}

void GLProgramStateCache::destroyInstance()
{
    delete s_sharedStateCache;
    s_sharedStateCache = nullptr;
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program)
{
    if (program == nullptr)
        return nullptr;
    if (GLProgramState* state = _glProgramStates.at(program))
        return state;

    auto* state = new (std::nothrow) GLProgramState();
    if (state == nullptr)
        return nullptr;
    state->init(program);
    _glProgramStates.insert(program, state);
    state->release();
    return state;
}

} // namespace kaze
