#pragma once

namespace kaze {

// A 3D point or vector. Plain value: copied, never shared.
class Vec3
{
public:
    float x;
    float y;
    float z;

    constexpr Vec3()
        : x(0.0f)
        , y(0.0f)
        , z(0.0f)
    {
    }
    constexpr Vec3(float xx, float yy, float zz)
        : x(xx)
        , y(yy)
        , z(zz)
    {
    }
    constexpr Vec3(const Vec3&) = default;
    Vec3& operator=(const Vec3&) = default;

    void set(float xx, float yy, float zz)
    {
        x = xx;
        y = yy;
        z = zz;
    }

    static float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // dst may be a or b.
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst);
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst)
    {
        dst->x = a.x - b.x;
        dst->y = a.y - b.y;
        dst->z = a.z - b.z;
    }

    // In place; a vector of length exactly 1, or too short to have a direction, is left as is.
    void normalize();
};

} // namespace kaze
