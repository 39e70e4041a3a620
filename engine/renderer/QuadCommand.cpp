#include "renderer/QuadCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/internal/GLStateCache.h"

#include <xxhash.h>

namespace kaze {

QuadCommand::QuadCommand()
{
    _type = Type::QUAD_COMMAND;
}

void QuadCommand::generateMaterialID()
{
    // A state with uniform values of its own may be changed between commands, so such quads
    // are never merged.
    if (_glProgramState == nullptr || _glProgramState->getUniformCount() > 0
        || _glProgramState->getGLProgram() == nullptr) {
        _materialID = MATERIAL_ID_DO_NOT_BATCH;
        return;
    }
    const uint32_t material[4] = {
        static_cast<uint32_t>(_glProgramState->getGLProgram()->getProgram()),
        static_cast<uint32_t>(_textureID),
        _blendType.src,
        _blendType.dst,
    };
    _materialID = XXH32(material, sizeof(material), 0);
}

void QuadCommand::useMaterial() const
{
    glStateBindTexture2D(_textureID);
    glStateBlendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState)
        _glProgramState->apply(*_mv);
}

} // namespace kaze
