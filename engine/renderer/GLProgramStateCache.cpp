/*
 * Keeps one process-wide cache of GLProgramState objects. getInstance makes it on the first call,
 * and destroyInstance deletes it, releasing every fixed-uniform state. Plain states are looked up
 * by program in a Map. Fixed ones are looked up by program, uniform name and the four components
 * of the value in a std::map. On a miss, each lookup builds a state, inits it with the program and
 * stores it.
 */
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

GLProgramStateCache::~GLProgramStateCache()
{
    for (auto& entry : _fixedStates)
        entry.second->release();
}

GLProgramState* GLProgramStateCache::getGLProgramStateWithUniform(GLProgram* program, const std::string& uniformName,
                                                                  const Vec4& value)
{
    if (program == nullptr)
        return nullptr;
    const FixedKey key(program, uniformName, value.x, value.y, value.z, value.w);
    // The key compares the four floats exactly, so (1, 0, 0, 1) and (1, 0, 0, 0.999) get two
    // separate states.
    if (auto found = _fixedStates.find(key); found != _fixedStates.end())
        return found->second;

    auto* state = new (std::nothrow) GLProgramState();
    if (state == nullptr)
        return nullptr;
    state->init(program);
    // The program has no user uniform of that name: release drops the only reference and nothing
    // is cached, so the same request builds and tries again next time.
    if (state->getUniformValue(uniformName) == nullptr) {
        state->release();
        return nullptr;
    }
    state->setUniformVec4(uniformName, value);
    state->_fixedValues = true;
    // The reference given by new is kept as the map's own; the destructor releases it.
    _fixedStates.emplace(key, state);
    return state;
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program)
{
    if (program == nullptr)
        return nullptr;
    // A hit returns the stored state without making a new one.
    if (GLProgramState* state = _glProgramStates.at(program))
        return state;

    auto* state = new (std::nothrow) GLProgramState();
    if (state == nullptr)
        return nullptr;
    state->init(program);
    _glProgramStates.insert(program, state);
    // Once insert holds the state, this release leaves the cache's reference as the one keeping it
    // alive.
    state->release();
    return state;
}

} // namespace kaze
