#pragma once

#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <vector>

namespace kaze {

// The model-view, projection and texture matrix stacks that nodes push and pop while they are
// visited and that shaders read, with the projection maths over the window size. The Director
// owns one and drives the GL side (viewport, projection-changed event).
class MatrixStacks
{
public:
    // Any other int is a valid value too: the stack operations ignore it.
    enum class MatrixStackType : int {
        MODELVIEW = 0,
        PROJECTION = 1,
        TEXTURE = 2,
    };

    enum class Projection : int {
        _2D = 0,
        _3D = 1,
        CUSTOM = 2,
    };

    // One identity matrix on each stack.
    MatrixStacks();

    void pushMatrix(MatrixStackType type);
    // Callers balance pushes and pops; a stack is never popped empty.
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    // The top of the named stack; an unknown type reads the model-view stack.
    const Mat4& getMatrix(MatrixStackType type) const;

    // Empties every stack and pushes one identity matrix on each.
    void initMatrixStack();
    void resetMatrixStack() { initMatrixStack(); }

    // Projection top times model-view top.
    void getGLToClipTransform(Mat4* dst) const;

    // Loads the projection of that kind for a window of the given size in points onto the
    // projection stack and resets the model-view top; a custom projection touches neither.
    void setProjection(Projection projection, const Size& winSizeInPoints);

    // A point in view coordinates (origin top-left, in design-resolution units) in GL
    // coordinates, through the current projection and model-view tops.
    Vec2 convertToGL(const Vec2& point, const Size& designResolutionSize) const;

private:
    std::vector<Mat4>* stackFor(MatrixStackType type);

    std::vector<Mat4> _modelViewMatrixStack;
    std::vector<Mat4> _projectionMatrixStack;
    std::vector<Mat4> _textureMatrixStack;
};

// One stack pushed for as long as the scope lives: made, it pushes the stack and loads `top` on
// it; gone, it pops the stack, whichever way the enclosing block is left. Null stacks (no
// engine) make it do nothing.
class MatrixStackScope
{
public:
    MatrixStackScope(MatrixStacks* stacks, MatrixStacks::MatrixStackType type, const Mat4& top)
        : _stacks(stacks)
        , _type(type)
    {
        if (_stacks) {
            _stacks->pushMatrix(_type);
            _stacks->loadMatrix(_type, top);
        }
    }
    ~MatrixStackScope()
    {
        if (_stacks)
            _stacks->popMatrix(_type);
    }
    MatrixStackScope(const MatrixStackScope&) = delete;
    MatrixStackScope& operator=(const MatrixStackScope&) = delete;

private:
    MatrixStacks* _stacks;
    MatrixStacks::MatrixStackType _type;
};

} // namespace kaze
