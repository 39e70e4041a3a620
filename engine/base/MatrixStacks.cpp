/*
 * Keeps three matrix stacks as vectors whose last element is the current matrix: a push copies the
 * top, a load overwrites it and a pop drops it. The constructor leaves one identity on each stack,
 * so the tops are valid before any push. setProjection builds the projection top from the window
 * size and resets the model-view top. getGLToClipTransform combines both tops, and convertToGL
 * inverts that product to map a view point back into GL space.
 */
#include "base/MatrixStacks.h"

#include "math/Vec4.h"

namespace kaze {

namespace {

// The eye distance at which the 60-degree field of view spans the window height.
constexpr float kZEyeDivisor = 1.1566f;

} // namespace

MatrixStacks::MatrixStacks()
{
    initMatrixStack();
}

// A type outside the three named ones yields null, and each mutator below checks for it, so such a
// type changes nothing.
std::vector<Mat4>* MatrixStacks::stackFor(MatrixStackType type)
{
    switch (type) {
    case MatrixStackType::MODELVIEW:
        return &_modelViewMatrixStack;
    case MatrixStackType::PROJECTION:
        return &_projectionMatrixStack;
    case MatrixStackType::TEXTURE:
        return &_textureMatrixStack;
    }
    return nullptr;
}

void MatrixStacks::pushMatrix(MatrixStackType type)
{
    // The new top starts as a copy of the one below, so a later load changes only the pushed
    // level.
    if (auto* stack = stackFor(type))
        stack->push_back(stack->back());
}

void MatrixStacks::popMatrix(MatrixStackType type)
{
    if (auto* stack = stackFor(type))
        stack->pop_back();
}

void MatrixStacks::loadIdentityMatrix(MatrixStackType type)
{
    if (auto* stack = stackFor(type))
        stack->back() = Mat4::IDENTITY;
}

void MatrixStacks::loadMatrix(MatrixStackType type, const Mat4& mat)
{
    if (auto* stack = stackFor(type))
        stack->back() = mat;
}

// A reference cannot be null, so an unknown type falls through to the model-view top instead of
// using stackFor.
const Mat4& MatrixStacks::getMatrix(MatrixStackType type) const
{
    switch (type) {
    case MatrixStackType::PROJECTION:
        return _projectionMatrixStack.back();
    case MatrixStackType::TEXTURE:
        return _textureMatrixStack.back();
    case MatrixStackType::MODELVIEW:
        break;
    }
    return _modelViewMatrixStack.back();
}

void MatrixStacks::initMatrixStack()
{
    _modelViewMatrixStack.clear();
    _projectionMatrixStack.clear();
    _textureMatrixStack.clear();
    _modelViewMatrixStack.push_back(Mat4::IDENTITY);
    _projectionMatrixStack.push_back(Mat4::IDENTITY);
    _textureMatrixStack.push_back(Mat4::IDENTITY);
}

void MatrixStacks::getGLToClipTransform(Mat4* dst) const
{
    if (!dst)
        return;
    Mat4::multiply(_projectionMatrixStack.back(), _modelViewMatrixStack.back(), dst);
}

void MatrixStacks::setProjection(Projection projection, const Size& winSizeInPoints)
{
    const float w = winSizeInPoints.width;
    const float h = winSizeInPoints.height;
    switch (projection) {
    case Projection::_3D: {
        // For a 480-point-high window, zEye is about 415 and the far plane about 655. The window
        // plane at z = 0 lies between the near plane (10) and the far plane, with the eye centred
        // over it.
        const float zEye = h / kZEyeDivisor;
        Mat4 perspective;
        Mat4 lookAt;
        Mat4::createPerspective(60.0f, w / h, 10.0f, zEye + h / 2.0f, &perspective);
        Mat4::createLookAt(Vec3(w / 2.0f, h / 2.0f, zEye), Vec3(w / 2.0f, h / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f),
                           &lookAt);
        Mat4 top = Mat4::IDENTITY;
        top.multiply(perspective);
        top.multiply(lookAt);
        // The camera goes into the projection top, so the model-view top is reset to identity for
        // node transforms.
        loadMatrix(MatrixStackType::PROJECTION, top);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
        break;
    }
    case Projection::_2D: {
        Mat4 orthographic;
        // Maps x from 0 to w and y from 0 to h, with the origin at the bottom-left.
        Mat4::createOrthographicOffCenter(0.0f, w, 0.0f, h, -1024.0f, 1024.0f, &orthographic);
        Mat4 top = Mat4::IDENTITY;
        top.multiply(orthographic);
        loadMatrix(MatrixStackType::PROJECTION, top);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
        break;
    }
    // Both stacks stay as they are, for a caller that loads its own matrices.
    case Projection::CUSTOM:
        break;
    }
}

Vec2 MatrixStacks::convertToGL(const Vec2& point, const Size& designResolutionSize) const
{
    Mat4 glToClip;
    getGLToClipTransform(&glToClip);
    const Mat4 clipToGL = glToClip.getInversed();
    // A view point has no depth of its own, so every point gets this one clip depth taken from
    // glToClip.
    const float zClip = glToClip.m[14] / glToClip.m[15];

    // Flips y because view coordinates start at the top. With a 960-by-640 design, (480, 0)
    // becomes clip (0, 1).
    const Vec4 clip(2.0f * point.x / designResolutionSize.width - 1.0f,
                    1.0f - 2.0f * point.y / designResolutionSize.height, zClip, 1.0f);
    Vec4 gl;
    clipToGL.transformVector(clip, &gl);
    // Dividing by w undoes the perspective division, which matters under the 3D projection.
    return Vec2(gl.x / gl.w, gl.y / gl.w);
}

} // namespace kaze
