/*
 * Helpers for the math tests. Two gtest predicates compare a Mat4 or an AffineTransform field by
 * field against a tolerance and report the first field that is off. Two builders start from a
 * default-constructed Mat4 and overwrite only the three elements they set.
 */
#pragma once

#include "math/AffineTransform.h"
#include "math/Mat4.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace kaze::testing {

// Element by element within tolerance, naming the first index that differs.
inline ::testing::AssertionResult matricesNear(const Mat4& actual, const Mat4& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        // The test is written as !(difference <= tolerance) so that a NaN on either side fails,
        // because every comparison with NaN is false.
        if (!(std::fabs(actual.m[i] - expected.m[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "element " << i << " is " << actual.m[i] << ", expected " << expected.m[i];
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult transformsNear(const AffineTransform& actual, const AffineTransform& expected,
                                                 float tolerance)
{
    // The fields are copied into arrays that line up by index with names, so one loop checks all
    // six and labels the one that failed.
    const float got[] = {actual.a, actual.b, actual.c, actual.d, actual.tx, actual.ty};
    const float want[] = {expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty};
    const char* names[] = {"a", "b", "c", "d", "tx", "ty"};
    for (int i = 0; i < 6; ++i) {
        if (!(std::fabs(got[i] - want[i]) <= tolerance))
            return ::testing::AssertionFailure() << names[i] << " is " << got[i] << ", expected " << want[i];
    }
    return ::testing::AssertionSuccess();
}

inline Mat4 translation(float x, float y, float z)
{
    Mat4 m;
    // Only elements 12, 13 and 14 are written; every other element keeps the value the Mat4
    // constructor gave it.
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

inline Mat4 scaling(float x, float y, float z)
{
    Mat4 m;
    // Only the diagonal elements 0, 5 and 10 are written; element 15 and all the others keep their
    // defaults.
    m.m[0] = x;
    m.m[5] = y;
    m.m[10] = z;
    return m;
}

} // namespace kaze::testing
