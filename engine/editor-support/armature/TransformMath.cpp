/*
 * Turns a BaseData transform into a 2D affine or 4x4 matrix and back. Both matrix types go through
 * the same pair of helpers, so they agree. On top of these it re-expresses a node in its parent's
 * space and adds or subtracts transforms field by field.
 */
#include "editor-support/armature/TransformMath.h"

#include "editor-support/armature/ArmatureData.h"

#include <cmath>

namespace kazestudio {

namespace {

// Pi/2 as a float; subtracting it turns the angle of the matrix's y axis into skewX.
constexpr float kSkewHalfPi = 1.5707964f;

// The matrix terms a, b, c, d of a node.
struct Axes
{
    float a;
    float b;
    float c;
    float d;
};

// Given skewX 0.5 and skewY -0.5, the rotation branch gives a = scaleX cos 0.5 and b = -scaleX sin
// 0.5, the same values as the general formulas, from a single sine and cosine.
Axes axesOf(const BaseData& node)
{
    const double scaleX = node.scaleX;
    const double scaleY = node.scaleY;
    if (node.skewX == -node.skewY) {
        const double sine = std::sin(static_cast<double>(node.skewX));
        const double cosine = std::cos(static_cast<double>(node.skewX));
        return {static_cast<float>(scaleX * cosine), static_cast<float>(-(scaleX * sine)),
                static_cast<float>(scaleY * sine), static_cast<float>(scaleY * cosine)};
    }
    return {static_cast<float>(scaleX * std::cos(static_cast<double>(node.skewY))),
            static_cast<float>(scaleX * std::sin(static_cast<double>(node.skewY))),
            static_cast<float>(scaleY * std::sin(static_cast<double>(node.skewX))),
            static_cast<float>(scaleY * std::cos(static_cast<double>(node.skewX)))};
}

// p1 is where the matrix takes (0, 1), p2 where it takes (1, 0), both less the translation.
void axesToNode(const kaze::Vec2& p1, const kaze::Vec2& p2, float a, float b, float c, float d, BaseData& node)
{
    // p1 is (c, d) = scaleY (sin skewX, cos skewX), so atan2 gives pi/2 - skewX; for the identity
    // matrix this is atan2(1, 0) - pi/2 = 0.
    node.skewX = -(std::atan2(p1.y, p1.x) - kSkewHalfPi);
    node.skewY = std::atan2(p2.y, p2.x);
    // Scales come back as axis lengths and are never negative; a negative scale returns as a
    // positive one with its skew turned by pi.
    node.scaleX = std::sqrt(a * a + b * b);
    node.scaleY = std::sqrt(c * c + d * d);
}

} // namespace

void TransformMath::nodeToMatrix(const BaseData& node, kaze::AffineTransform& matrix)
{
    const Axes axes = axesOf(node);
    matrix = {axes.a, axes.b, axes.c, axes.d, node.x, node.y};
}

void TransformMath::nodeToMatrix(const BaseData& node, kaze::Mat4& matrix)
{
    const Axes axes = axesOf(node);
    // Starting from identity keeps z and the projective row neutral.
    matrix = kaze::Mat4::IDENTITY;
    matrix.m[0] = axes.a;
    matrix.m[1] = axes.b;
    matrix.m[4] = axes.c;
    matrix.m[5] = axes.d;
    matrix.m[12] = node.x;
    matrix.m[13] = node.y;
}

void TransformMath::matrixToNode(const kaze::AffineTransform& matrix, BaseData& node)
{
    const kaze::Vec2 origin(matrix.tx, matrix.ty);
    const kaze::Vec2 p1 = kaze::pointApplyAffineTransform(kaze::Vec2(0.0f, 1.0f), matrix) - origin;
    const kaze::Vec2 p2 = kaze::pointApplyAffineTransform(kaze::Vec2(1.0f, 0.0f), matrix) - origin;
    axesToNode(p1, p2, matrix.a, matrix.b, matrix.c, matrix.d, node);
    node.x = matrix.tx;
    node.y = matrix.ty;
}

void TransformMath::matrixToNode(const kaze::Mat4& matrix, BaseData& node)
{
    const kaze::Vec2 origin(matrix.m[12], matrix.m[13]);
    const kaze::Vec2 p1 = kaze::pointApplyTransform(kaze::Vec2(0.0f, 1.0f), matrix) - origin;
    const kaze::Vec2 p2 = kaze::pointApplyTransform(kaze::Vec2(1.0f, 0.0f), matrix) - origin;
    axesToNode(p1, p2, matrix.m[0], matrix.m[1], matrix.m[4], matrix.m[5], node);
    node.x = matrix.m[12];
    node.y = matrix.m[13];
}

void TransformMath::transformFromParent(BaseData& node, const BaseData& parent)
{
    kaze::AffineTransform nodeMatrix;
    kaze::AffineTransform parentMatrix;
    nodeToMatrix(node, nodeMatrix);
    nodeToMatrix(parent, parentMatrix);
    // Example: parent at x 10 and node at x 15, neither scaled nor skewed, gives node x 5.
    matrixToNode(kaze::affineTransformConcat(nodeMatrix, kaze::affineTransformInvert(parentMatrix)), node);
}

void TransformMath::nodeConcat(BaseData& target, const BaseData& source)
{
    // Scales add rather than multiply, so the source's scales act as deltas: 1 plus 1 gives 2.
    target.x += source.x;
    target.y += source.y;
    target.skewX += source.skewX;
    target.skewY += source.skewY;
    target.scaleX += source.scaleX;
    target.scaleY += source.scaleY;
}

void TransformMath::nodeSubtract(BaseData& target, const BaseData& source)
{
    // The inverse of nodeConcat: subtracting what was added restores target up to float rounding.
    target.x -= source.x;
    target.y -= source.y;
    target.skewX -= source.skewX;
    target.skewY -= source.skewY;
    target.scaleX -= source.scaleX;
    target.scaleY -= source.scaleY;
}

} // namespace kazestudio
