#include "renderer/DirectorBridge.h"

#if __has_include("base/EngineServices.h")
#include "base/EngineServices.h"
#include "base/MatrixStacks.h"
#define KAZE_RENDERER_HAS_SERVICES 1
#endif

namespace kaze {
namespace directorBridge {

Renderer* renderer()
{
#if KAZE_RENDERER_HAS_SERVICES
    return EngineServices::get().renderer;
#else
    return nullptr;
#endif
}

Mat4 projectionMatrix()
{
#if KAZE_RENDERER_HAS_SERVICES
    if (auto* stacks = EngineServices::get().matrixStacks)
        return stacks->getMatrix(MatrixStacks::MatrixStackType::PROJECTION);
#endif
    return Mat4::IDENTITY;
}

Mat4 modelViewMatrix()
{
#if KAZE_RENDERER_HAS_SERVICES
    if (auto* stacks = EngineServices::get().matrixStacks)
        return stacks->getMatrix(MatrixStacks::MatrixStackType::MODELVIEW);
#endif
    return Mat4::IDENTITY;
}

void resetMatrixStacks()
{
#if KAZE_RENDERER_HAS_SERVICES
    if (auto* stacks = EngineServices::get().matrixStacks)
        stacks->resetMatrixStack();
#endif
}

Size winSizeInPoints()
{
#if KAZE_RENDERER_HAS_SERVICES
    return EngineServices::get().winSize;
#else
    return Size();
#endif
}

float shaderTime()
{
    return 0.0f;
}

} // namespace directorBridge
} // namespace kaze
