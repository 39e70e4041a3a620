#pragma once

#include "math/AffineTransform.h"
#include "math/Mat4.h"

namespace kazestudio {

class BaseData;

// Conversions between the transform of a BaseData (position, skews in radians, scales) and a
// matrix, and the arithmetic on BaseData transforms that bones, the XML reader, particle
// displays and skins share. Keeps no state.
class TransformMath
{
public:
    // The matrix of a node: x axis (scaleX cos skewY, scaleX sin skewY), y axis
    // (scaleY sin skewX, scaleY cos skewX), translation (x, y); a pure rotation
    // (skewX == -skewY) is built from skewX alone. Products in double precision.
    static void nodeToMatrix(const BaseData& node, kaze::AffineTransform& matrix);
    // The same in a Mat4: a, b, c, d in m[0], m[1], m[4], m[5], x, y in m[12], m[13], the rest
    // identity.
    static void nodeToMatrix(const BaseData& node, kaze::Mat4& matrix);
    // The position, skews and scales of a matrix into `node`; its other fields stay.
    static void matrixToNode(const kaze::AffineTransform& matrix, BaseData& node);
    static void matrixToNode(const kaze::Mat4& matrix, BaseData& node);
    // Makes `node` relative to `parent`: node's matrix followed by the inverse of parent's.
    static void transformFromParent(BaseData& node, const BaseData& parent);
    // Adds (or subtracts) source's position, skews and scales to target's; colour, z order and
    // tween rotation stay.
    static void nodeConcat(BaseData& target, const BaseData& source);
    static void nodeSubtract(BaseData& target, const BaseData& source);
};

} // namespace kazestudio
