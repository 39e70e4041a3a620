/*
 * Answers the rendering code's questions about the engine by forwarding each call to
 * engineServices. Where a service gives nothing back, it substitutes a neutral value: an identity
 * matrix for absent matrix stacks and a zero size for an absent window size.
 */
#include "renderer/internal/DirectorBridge.h"

#include "base/internal/EngineServices.h"
#include "base/MatrixStacks.h"

namespace kaze {
namespace directorBridge {

namespace {

Mat4 topOf(MatrixStacks::MatrixStackType type)
{
    const MatrixStacks* stacks = engineServices::matrixStacks();
    // Reads only the top of the requested stack; it never pushes or pops.
    return stacks ? stacks->getMatrix(type) : Mat4::IDENTITY;
}

} // namespace

Renderer* renderer()
{
    return engineServices::renderer();
}

Mat4 projectionMatrix()
{
    return topOf(MatrixStacks::MatrixStackType::PROJECTION);
}

Mat4 modelViewMatrix()
{
    return topOf(MatrixStacks::MatrixStackType::MODELVIEW);
}

void resetMatrixStacks()
{
    if (MatrixStacks* stacks = engineServices::matrixStacks())
        stacks->resetMatrixStack();
}

Size winSizeInPoints()
{
    // winSize() is optional; when it is empty, the answer is Size::ZERO.
    return engineServices::winSize().value_or(Size::ZERO);
}

float contentScaleFactor()
{
    return engineServices::contentScaleFactor();
}

float shaderTime()
{
    // The frame clock's seconds are narrowed to float for the shader uniform.
    return static_cast<float>(engineServices::frameClockSeconds());
}

Scheduler* scheduler()
{
    return engineServices::scheduler();
}

} // namespace directorBridge
} // namespace kaze
