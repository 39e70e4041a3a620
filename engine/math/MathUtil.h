#pragma once

namespace kaze {

// Vectors shorter than this have no usable direction: normalising leaves them as they are.
// Matrices whose determinant is no larger than this are treated as not invertible.
constexpr float kShortestDirection = 2e-37f;
constexpr float kSmallestDeterminant = 2e-37f;

// What scales a vector of this squared length to length 1: 1 (no change) when the length is
// exactly 1 or below kShortestDirection.
float normalizingFactor(float lengthSquared);

// The smallest power of two not below x: 0 -> 0, 1 -> 1, 3 -> 4, 1025 -> 2048.
// Meant for 0 <= x <= 2^30.
int nextPowerOfTwo(int x);

} // namespace kaze
