/*
 * Gives renderer code the renderer, the matrices, the window size and a shader clock, all read
 * from EngineServices; the matrix getters fall back to identity when no matrix stacks are
 * registered.
 */
#include "renderer/DirectorBridge.h"

#include "base/EngineServices.h"
#include "base/MatrixStacks.h"

namespace kaze {
namespace directorBridge {

Renderer* renderer()
{
    return EngineServices::get().renderer;
}

Mat4 projectionMatrix()
{
    if (auto* stacks = EngineServices::get().matrixStacks)
        return stacks->getMatrix(MatrixStacks::MatrixStackType::PROJECTION);
    return Mat4::IDENTITY;
}

Mat4 modelViewMatrix()
{
    if (auto* stacks = EngineServices::get().matrixStacks)
        return stacks->getMatrix(MatrixStacks::MatrixStackType::MODELVIEW);
    return Mat4::IDENTITY;
}

void resetMatrixStacks()
{
    if (auto* stacks = EngineServices::get().matrixStacks)
        stacks->resetMatrixStack();
}

Size winSizeInPoints()
{
    return EngineServices::get().winSize;
}

float shaderTime()
{
    const EngineServices& services = EngineServices::get();
    // Frames times interval, multiplied in double and only then narrowed: 600 frames at 1/60 s
    // give 10.0.
    return static_cast<float>(static_cast<double>(services.totalFrames) * services.animationInterval);
}

} // namespace directorBridge
} // namespace kaze
