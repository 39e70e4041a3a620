#include "math/Mat4.h"

#include "math/MathUtil.h"

#include <cmath>
#include <cstring>

namespace kaze {

Mat4::Mat4(const float* columnMajor)
{
    std::memcpy(m, columnMajor, sizeof(m));
}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst)
{
    Vec3 upDir(up);
    upDir.normalize();

    Vec3 zAxis;
    Vec3::subtract(eye, target, &zAxis);
    zAxis.normalize();

    Vec3 xAxis;
    Vec3::cross(upDir, zAxis, &xAxis);
    xAxis.normalize();

    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    float* d = dst->m;
    d[0] = xAxis.x;
    d[1] = yAxis.x;
    d[2] = zAxis.x;
    d[3] = 0.0f;
    d[4] = xAxis.y;
    d[5] = yAxis.y;
    d[6] = zAxis.y;
    d[7] = 0.0f;
    d[8] = xAxis.z;
    d[9] = yAxis.z;
    d[10] = zAxis.z;
    d[11] = 0.0f;
    d[12] = -Vec3::dot(xAxis, eye);
    d[13] = -Vec3::dot(yAxis, eye);
    d[14] = -Vec3::dot(zAxis, eye);
    d[15] = 1.0f;
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                        float upX, float upY, float upZ, Mat4* dst)
{
    createLookAt(Vec3(eyeX, eyeY, eyeZ), Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ), dst);
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst)
{
    // Half the angle in radians, in single precision.
    const float halfAngle = fieldOfView * 0.017453292f * 0.5f;
    const double theta = halfAngle;
    // The tangent is zero or unbounded there: no projection to build.
    if (std::fabs(std::fmod(theta, static_cast<double>(1.5707964f))) < 1e-6)
        return;
    const float factor = static_cast<float>(1.0 / std::tan(theta));
    const float depth = 1.0f / (zFar - zNear);

    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = (1.0f / aspectRatio) * factor;
    dst->m[5] = factor;
    dst->m[10] = -(zNear + zFar) * depth;
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zFar * zNear * depth;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear, float zFar,
                                       Mat4* dst)
{
    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNear + zFar) / (zNear - zFar);
    dst->m[15] = 1.0f;
}

void Mat4::createRotationX(float angle, Mat4* dst)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[5] = c;
    dst->m[6] = s;
    dst->m[9] = -s;
    dst->m[10] = c;
}

void Mat4::createRotationY(float angle, Mat4* dst)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[0] = c;
    dst->m[2] = -s;
    dst->m[8] = s;
    dst->m[10] = c;
}

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst)
{
    // Into a scratch matrix first, so that dst may alias either operand.
    float product[16];
    const float* a = m1.m;
    const float* b = m2.m;
    // A transform in the plane (a node's, unless it turns in 3-D): its third row and column are
    // the identity's but for the z scale and translation, and its last row is (0 0 0 1). The
    // terms with those zeros and ones are left out, in the same order of additions otherwise:
    // for finite matrices, the same values.
    if (b[2] == 0.0f && b[3] == 0.0f && b[6] == 0.0f && b[7] == 0.0f && b[8] == 0.0f && b[9] == 0.0f
        && b[11] == 0.0f && b[15] == 1.0f) {
        // A translation alone (an unturned, unscaled node's): only the last column changes.
        if (b[0] == 1.0f && b[1] == 0.0f && b[4] == 0.0f && b[5] == 1.0f && b[10] == 1.0f) {
            for (int row = 0; row < 4; ++row) {
                product[row] = a[row];
                product[4 + row] = a[4 + row];
                product[8 + row] = a[8 + row];
                product[12 + row] = a[row] * b[12] + a[4 + row] * b[13] + a[8 + row] * b[14] + a[12 + row];
            }
            std::memcpy(dst->m, product, sizeof(product));
            return;
        }
        for (int row = 0; row < 4; ++row) {
            product[row] = a[row] * b[0] + a[4 + row] * b[1];
            product[4 + row] = a[row] * b[4] + a[4 + row] * b[5];
            product[8 + row] = a[8 + row] * b[10];
            product[12 + row] = a[row] * b[12] + a[4 + row] * b[13] + a[8 + row] * b[14] + a[12 + row];
        }
        std::memcpy(dst->m, product, sizeof(product));
        return;
    }
    for (int col = 0; col < 4; ++col) {
        const float* bc = b + col * 4;
        for (int row = 0; row < 4; ++row)
            product[col * 4 + row] = a[row] * bc[0] + a[4 + row] * bc[1] + a[8 + row] * bc[2] + a[12 + row] * bc[3];
    }
    std::memcpy(dst->m, product, sizeof(product));
}

void Mat4::multiply(const Mat4& mat)
{
    multiply(*this, mat, this);
}

void Mat4::multiply(const Mat4& mat, float scalar, Mat4* dst)
{
    for (int i = 0; i < 16; ++i)
        dst->m[i] = mat.m[i] * scalar;
}

void Mat4::translate(float x, float y, float z)
{
    // Only the last column of this x T differs from this.
    for (int row = 0; row < 4; ++row)
        m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
}

bool Mat4::inverse()
{
    // Laplace expansion by 2 x 2 minors of the first two and the last two columns. The same
    // formula inverts the matrix whichever way round the array is read, since the inverse of
    // the transpose is the transpose of the inverse.
    const float* a = m;
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];
    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10];
    const float c0 = a[8] * a[13] - a[12] * a[9];

    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (std::fabs(det) <= kSmallestDeterminant)
        return false;

    float adj[16];
    adj[0] = a[5] * c5 - a[6] * c4 + a[7] * c3;
    adj[1] = -a[1] * c5 + a[2] * c4 - a[3] * c3;
    adj[2] = a[13] * s5 - a[14] * s4 + a[15] * s3;
    adj[3] = -a[9] * s5 + a[10] * s4 - a[11] * s3;
    adj[4] = -a[4] * c5 + a[6] * c2 - a[7] * c1;
    adj[5] = a[0] * c5 - a[2] * c2 + a[3] * c1;
    adj[6] = -a[12] * s5 + a[14] * s2 - a[15] * s1;
    adj[7] = a[8] * s5 - a[10] * s2 + a[11] * s1;
    adj[8] = a[4] * c4 - a[5] * c2 + a[7] * c0;
    adj[9] = -a[0] * c4 + a[1] * c2 - a[3] * c0;
    adj[10] = a[12] * s4 - a[13] * s2 + a[15] * s0;
    adj[11] = -a[8] * s4 + a[9] * s2 - a[11] * s0;
    adj[12] = -a[4] * c3 + a[5] * c1 - a[6] * c0;
    adj[13] = a[0] * c3 - a[1] * c1 + a[2] * c0;
    adj[14] = -a[12] * s3 + a[13] * s1 - a[14] * s0;
    adj[15] = a[8] * s3 - a[9] * s1 + a[10] * s0;

    multiply(Mat4(adj), 1.0f / det, this);
    return true;
}

Mat4 Mat4::getInversed() const
{
    Mat4 copy(*this);
    copy.inverse();
    return copy;
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const
{
    const float tx = x * m[0] + y * m[4] + z * m[8] + w * m[12];
    const float ty = x * m[1] + y * m[5] + z * m[9] + w * m[13];
    const float tz = x * m[2] + y * m[6] + z * m[10] + w * m[14];
    dst->set(tx, ty, tz);
}

void Mat4::transformVector(const Vec4& v, Vec4* dst) const
{
    const float tx = v.x * m[0] + v.y * m[4] + v.z * m[8] + v.w * m[12];
    const float ty = v.x * m[1] + v.y * m[5] + v.z * m[9] + v.w * m[13];
    const float tz = v.x * m[2] + v.y * m[6] + v.z * m[10] + v.w * m[14];
    const float tw = v.x * m[3] + v.y * m[7] + v.z * m[11] + v.w * m[15];
    dst->set(tx, ty, tz, tw);
}

} // namespace kaze
