#include "renderer/QuadCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

#include <xxhash.h>

namespace kaze {

QuadCommand::QuadCommand()
{
    _type = Type::QUAD_COMMAND;
}

void QuadCommand::generateMaterialID()
{
    // A state with uniform values of its own may be changed between commands, so such quads
    // are never merged; but one whose values are fixed is the same material wherever it is
    // used, and is told apart from other states of its program by its address.
    const bool fixed = _glProgramState && _glProgramState->hasFixedValues();
    if (_glProgramState == nullptr || (_glProgramState->getUniformCount() > 0 && !fixed)
        || _glProgramState->getGLProgram() == nullptr) {
        _materialID = MATERIAL_ID_DO_NOT_BATCH;
        return;
    }
    const auto state = reinterpret_cast<uintptr_t>(_glProgramState);
    const uint32_t material[6] = {
        static_cast<uint32_t>(_glProgramState->getGLProgram()->getProgram()),
        static_cast<uint32_t>(_textureID),
        _blendType.src,
        _blendType.dst,
        static_cast<uint32_t>(state),
        static_cast<uint32_t>(static_cast<uint64_t>(state) >> 32),
    };
    _materialID = XXH32(material, fixed ? sizeof(material) : 4 * sizeof(uint32_t), 0);
}

void QuadCommand::useMaterial() const
{
    glStateBindTexture2D(_textureID);
    glStateBlendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState)
        _glProgramState->apply(*_mv);
}

} // namespace kaze
