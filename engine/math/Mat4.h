#pragma once

#include "math/Vec3.h"
#include "math/Vec4.h"

namespace kaze {

// A 4 x 4 single-precision matrix stored column-major: element index = column * 4 + row, so
// m[12], m[13] and m[14] hold the translation. Points are column vectors: M x (x, y, z, 1).
class Mat4
{
public:
    float m[16];

    // The identity.
    constexpr Mat4()
        : m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}
    {
    }
    // Elements given row by row, as the matrix is written on paper.
    constexpr Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                   float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : m{m11, m21, m31, m41, m12, m22, m32, m42, m13, m23, m33, m43, m14, m24, m34, m44}
    {
    }
    // Sixteen elements already in column-major order.
    explicit Mat4(const float* columnMajor);
    constexpr Mat4(const Mat4&) = default;
    Mat4& operator=(const Mat4&) = default;

    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                             float upX, float upY, float upZ, Mat4* dst);
    // Leaves dst untouched when half the field of view is a multiple of a right angle.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                            float zFar, Mat4* dst);
    static void createRotationX(float angle, Mat4* dst);
    static void createRotationY(float angle, Mat4* dst);

    // dst = m1 x m2; dst may be either operand.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);
    // this = this x mat.
    void multiply(const Mat4& mat);
    static void multiply(const Mat4& mat, float scalar, Mat4* dst);

    // this = this x T(x, y, z).
    void translate(float x, float y, float z);

    // False, leaving the matrix as it was, when the determinant is too close to zero.
    bool inverse();
    // An inverted copy, or an unchanged one when the matrix cannot be inverted.
    Mat4 getInversed() const;

    void transformPoint(Vec3* point) const { transformVector(point->x, point->y, point->z, 1.0f, point); }
    void transformPoint(const Vec3& point, Vec3* dst) const { transformVector(point.x, point.y, point.z, 1.0f, dst); }
    // The first three components of M x (x, y, z, w).
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    void transformVector(Vec4* v) const { transformVector(*v, v); }
    void transformVector(const Vec4& v, Vec4* dst) const;

    static const Mat4 IDENTITY;
};

inline constexpr Mat4 Mat4::IDENTITY{};

} // namespace kaze
