// The armature records and the transform arithmetic bones, tweens and readers share.
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/TransformMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kazestudio;

namespace {

constexpr float kPi = 3.14159265f;

} // namespace

// subtract: the difference of two records, skews brought into [-pi, pi] once when limited, whole
// turns added for the target's tween rotation, colour only when one of the three uses it.
TEST(ArmatureDataTest, SubtractTakesTheShortWayAndColourOnlyWhenUsed)
{
    struct Case
    {
        const char* name;
        float fromSkew;
        float toSkew;
        bool limit;
        float tweenRotate;
        float skewX;
        float skewY;
    } const cases[] = {
        {"limited wraps past pi", 3.0f, -3.0f, true, 0.0f, 0.2831855f, 0.2831855f},
        {"unlimited keeps the long way", 3.0f, -3.0f, false, 0.0f, -6.0f, -6.0f},
        {"half a turn of tween rotation", 0.0f, 0.0f, true, 0.5f, kPi, -kPi},
        {"a turn after limiting", 3.0f, -3.0f, true, 1.0f, 0.2831855f + 2 * kPi, 0.2831855f - 2 * kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BaseData from;
        BaseData to;
        BaseData result;
        from.skewX = from.skewY = c.fromSkew;
        to.skewX = to.skewY = c.toSkew;
        to.tweenRotate = c.tweenRotate;
        result.subtract(&from, &to, c.limit);
        EXPECT_NEAR(result.skewX, c.skewX, 1e-5);
        EXPECT_NEAR(result.skewY, c.skewY, 1e-5);
    }

    // Colour: none of the three uses it -> zeros; only the receiver does -> the difference.
    BaseData from;
    BaseData to;
    to.r = 100;
    from.x = 1;
    to.x = 4;
    to.zOrder = 7;
    BaseData plain;
    plain.zOrder = 3;
    plain.subtract(&from, &to, false);
    EXPECT_EQ(plain.x, 3.0f);
    EXPECT_EQ(plain.zOrder, 3) << "z order is the receiver's own";
    EXPECT_FALSE(plain.isUseColorInfo);
    EXPECT_EQ(plain.r, 0);
    EXPECT_EQ(plain.a, 0);
    BaseData coloured;
    coloured.isUseColorInfo = true;
    coloured.subtract(&from, &to, false);
    EXPECT_TRUE(coloured.isUseColorInfo);
    EXPECT_EQ(coloured.r, -155);
    EXPECT_EQ(coloured.g, 0);
}

// Copies: a keyframe takes another keyframe's easing and parameters (none when it has none),
// only the transform of a plain record; a sprite display keeps its skin when copied from
// another kind; and a movement added twice is listed twice.
TEST(ArmatureDataTest, CopiesTakeWhatTheirSourceHas)
{
    FrameData source;
    source.easingParams = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    source.tweenEasing = -1;
    source.displayIndex = 2;
    source.frameID = 9;
    source.strEvent = "hit";
    FrameData copy;
    copy.copy(&source);
    EXPECT_EQ(copy.getEasingParamNumber(), 8);
    EXPECT_EQ(copy.easingParams[7], 0.8f);
    EXPECT_EQ(copy.displayIndex, 2);
    EXPECT_EQ(copy.frameID, 0) << "the start frame is not copied";
    EXPECT_EQ(copy.strEvent, "");
    FrameData empty;
    copy.copy(&empty);
    EXPECT_EQ(copy.getEasingParamNumber(), 0);

    BaseData plain;
    plain.x = 5;
    FrameData frame;
    frame.displayIndex = 4;
    frame.copy(&plain);
    EXPECT_EQ(frame.x, 5.0f);
    EXPECT_EQ(frame.displayIndex, 4);

    SpriteDisplayData sprite;
    sprite.skinData.x = 12;
    ArmatureDisplayData other;
    other.displayName = "child";
    sprite.copy(&other);
    EXPECT_EQ(sprite.displayName, "child");
    EXPECT_EQ(sprite.displayType, DISPLAY_ARMATURE);
    EXPECT_EQ(sprite.skinData.x, 12.0f);

    AnimationData animation;
    auto* first = new MovementData();
    auto* second = new MovementData();
    first->name = second->name = "walk";
    animation.addMovement(first);
    animation.addMovement(second);
    EXPECT_EQ(animation.getMovement("walk"), second);
    EXPECT_EQ(animation.movementNames, (std::vector<std::string>{"walk", "walk"}));
    first->release();
    second->release();

    MovementBoneData track;
    EXPECT_EQ(track.getFrameData(0), nullptr) << "an empty track has no first keyframe";
}

// Bones keep the order they were added in, also when a name is replaced.
TEST(ArmatureDataTest, BonesKeepFileOrder)
{
    ArmatureData armature;
    std::vector<std::string> names = {"m", "c", "x", "a", "q", "b"};
    for (const std::string& name : names) {
        auto* bone = new BoneData();
        bone->name = name;
        armature.addBoneData(bone);
        bone->release();
    }
    auto* replacement = new BoneData();
    replacement->name = "x";
    armature.addBoneData(replacement);
    replacement->release();
    std::vector<std::string> order;
    for (BoneData* bone : armature.getBoneDataList())
        order.push_back(bone->name);
    EXPECT_EQ(order, names);
    EXPECT_EQ(armature.getBoneData("x"), replacement);
    EXPECT_EQ(armature.getBoneDataList().at(2), replacement);
}

// nodeToMatrix and matrixToNode: either form of the matrix, and the way back.
TEST(ArmatureDataTest, NodeAndMatrixRoundTrip)
{
    struct Case
    {
        float x, y, skewX, skewY, scaleX, scaleY;
    } const cases[] = {
        {5, 6, 0, 0, 2, 3},
        {-4, 1, 0.5f, -0.5f, 1, 1},    // a rotation: the first form
        {0, 0, 0.3f, 0.7f, 1.5f, 0.5f}, // a skew: the second form
        {10, -2, -1.0f, 1.0f, 0.25f, 4},
    };
    for (const Case& c : cases) {
        BaseData node;
        node.x = c.x;
        node.y = c.y;
        node.skewX = c.skewX;
        node.skewY = c.skewY;
        node.scaleX = c.scaleX;
        node.scaleY = c.scaleY;
        kaze::AffineTransform affine;
        kaze::Mat4 matrix;
        TransformMath::nodeToMatrix(node, affine);
        TransformMath::nodeToMatrix(node, matrix);
        EXPECT_EQ(matrix.m[0], affine.a);
        EXPECT_EQ(matrix.m[5], affine.d);
        EXPECT_EQ(matrix.m[13], affine.ty);
        EXPECT_EQ(matrix.m[10], 1.0f);
        // Both forms agree for a rotation.
        EXPECT_NEAR(affine.b, c.scaleX * std::sin(c.skewY), 1e-6);
        EXPECT_NEAR(affine.c, c.scaleY * std::sin(c.skewX), 1e-6);
        for (int form = 0; form < 2; ++form) {
            BaseData back;
            back.zOrder = 8;
            if (form == 0)
                TransformMath::matrixToNode(affine, back);
            else
                TransformMath::matrixToNode(matrix, back);
            EXPECT_NEAR(back.x, c.x, 1e-6);
            EXPECT_NEAR(back.y, c.y, 1e-6);
            EXPECT_NEAR(back.skewX, c.skewX, 1e-5);
            EXPECT_NEAR(back.skewY, c.skewY, 1e-5);
            EXPECT_NEAR(back.scaleX, c.scaleX, 1e-6);
            EXPECT_NEAR(back.scaleY, c.scaleY, 1e-6);
            EXPECT_EQ(back.zOrder, 8);
        }
    }
}

// transformFromParent makes a node relative to its parent; concat and subtract undo each other.
TEST(ArmatureDataTest, TransformFromParentAndConcat)
{
    BaseData parent;
    parent.x = 100;
    parent.skewX = kPi / 2;
    parent.skewY = -kPi / 2; // turned a quarter
    BaseData node;
    node.x = 100;
    node.y = -10;
    node.skewX = kPi / 2;
    node.skewY = -kPi / 2;
    TransformMath::transformFromParent(node, parent);
    EXPECT_NEAR(node.x, 10.0f, 1e-4);
    EXPECT_NEAR(node.y, 0.0f, 1e-4);
    EXPECT_NEAR(node.skewX, 0.0f, 1e-5);

    BaseData a;
    a.x = 1;
    a.scaleX = 2;
    a.r = 9;
    BaseData b;
    b.x = 4;
    b.scaleX = 3;
    TransformMath::nodeConcat(a, b);
    EXPECT_EQ(a.x, 5.0f);
    EXPECT_EQ(a.scaleX, 5.0f);
    TransformMath::nodeSubtract(a, b);
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.scaleX, 2.0f);
    EXPECT_EQ(a.r, 9);
}
