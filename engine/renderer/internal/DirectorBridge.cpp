#include "renderer/internal/DirectorBridge.h"

#include "base/internal/EngineContext.h"
#include "base/MatrixStacks.h"

namespace kaze {
namespace directorBridge {

Renderer* renderer()
{
    const EngineContext* engine = EngineContext::current();
    return engine ? engine->getRenderer() : nullptr;
}

Mat4 projectionMatrix()
{
    EngineContext* engine = EngineContext::current();
    return engine ? engine->getMatrixStacks()->getMatrix(MatrixStacks::MatrixStackType::PROJECTION)
                  : Mat4::IDENTITY;
}

Mat4 modelViewMatrix()
{
    EngineContext* engine = EngineContext::current();
    return engine ? engine->getMatrixStacks()->getMatrix(MatrixStacks::MatrixStackType::MODELVIEW)
                  : Mat4::IDENTITY;
}

void resetMatrixStacks()
{
    if (EngineContext* engine = EngineContext::current())
        engine->getMatrixStacks()->resetMatrixStack();
}

Size winSizeInPoints()
{
    const EngineContext* engine = EngineContext::current();
    return engine ? engine->getWinSize() : Size::ZERO;
}

float shaderTime()
{
    const EngineContext* engine = EngineContext::current();
    if (!engine)
        return 0.0f;
    return static_cast<float>(static_cast<double>(engine->getTotalFrames()) * engine->getAnimationInterval());
}

} // namespace directorBridge
} // namespace kaze
