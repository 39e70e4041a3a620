#include "renderer/GLProgramState.h"

#include <gtest/gtest.h>

#include <memory>

using kaze::UniformValue;

// A value that held a function and then gets a plain value must let go of the function (and
// whatever it captured) and stop calling it.
TEST(UniformValue, PlainValueReplacesAFunction)
{
    auto captured = std::make_shared<int>(0);
    int calls = 0;

    struct Replace
    {
        const char* name;
        void (*set)(UniformValue&);
    } replacements[] = {
        {"int", [](UniformValue& v) { v.setInt(3); }},
        {"float", [](UniformValue& v) { v.setFloat(0.5f); }},
        {"vec2", [](UniformValue& v) { v.setVec2(kaze::Vec2(1, 2)); }},
        {"vec3", [](UniformValue& v) { v.setVec3(kaze::Vec3(1, 2, 3)); }},
        {"vec4", [](UniformValue& v) { v.setVec4(kaze::Vec4(1, 2, 3, 4)); }},
        {"mat4", [](UniformValue& v) { v.setMat4(kaze::Mat4()); }},
        {"texture", [](UniformValue& v) { v.setTexture(7, 1); }},
    };
    for (const Replace& r : replacements) {
        SCOPED_TRACE(r.name);
        UniformValue value;
        value.setCallback([captured, &calls](kaze::GLProgram*, kaze::Uniform*) { ++calls; });
        EXPECT_TRUE(value.usesCallback());
        EXPECT_EQ(captured.use_count(), 2);
        value.apply();
        EXPECT_EQ(calls, 1);

        r.set(value);
        EXPECT_FALSE(value.usesCallback());
        EXPECT_EQ(captured.use_count(), 1);
        // Without a uniform record the plain value has nowhere to go; the function is not
        // called in its place.
        value.apply();
        EXPECT_EQ(calls, 1);
        calls = 0;
    }
}

TEST(UniformValue, ANewFunctionReplacesTheOldOneAndDiesWithTheValue)
{
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    int seen = 0;
    {
        UniformValue value;
        value.setCallback([first, &seen](kaze::GLProgram*, kaze::Uniform*) { seen = *first; });
        value.setCallback([second, &seen](kaze::GLProgram*, kaze::Uniform*) { seen = *second; });
        EXPECT_EQ(first.use_count(), 1);
        EXPECT_EQ(second.use_count(), 2);
        value.apply();
        EXPECT_EQ(seen, 2);

        UniformValue copy = value;
        EXPECT_EQ(second.use_count(), 3);
    }
    EXPECT_EQ(second.use_count(), 1);
}
