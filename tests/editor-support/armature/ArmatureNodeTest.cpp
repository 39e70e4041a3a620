// Bones, the armature node and what bones show: skins, child armatures, colliders.
#include "ArmatureFixture.h"

#include "editor-support/armature/ColliderDetector.h"
#include "editor-support/armature/Skin.h"
#include "support/LogCapture.h"

#include <pthread.h>

#include <functional>
#include <string>

using namespace kazestudio;
using namespace armaturetest;

namespace {

af::Tree skin(double x, double y, double scaleX = 1, double scaleY = 1)
{
    return af::spriteDisplay("part0.png", {af::number("x", x), af::number("y", y), af::number("cX", scaleX), af::number("cY", scaleY),
                                           af::number("kX", 0), af::number("kY", 0)});
}

af::Tree still(std::vector<af::Tree> tracks)
{
    return movement("still", 10, 0, true, std::move(tracks));
}

} // namespace

// A bone's armature-space transform: rest data plus pose from version 0.3 on, the parent bone's
// transform around it, and the armature's own placement into the world after it.
TEST_F(ArmatureTest, BoneTransformsFollowTheirParents)
{
    const af::Tree tree = file("arm", 0.3, {bone("child", "parent", {af::number("x", 10)}), bone("parent", "", {af::number("x", 100)})},
                               {still({track("parent", {keyframe(0), keyframe(9)}), track("child", {keyframe(0), keyframe(9)})})});
    Armature* armature = build(tree, "arm");
    Bone* parent = armature->getBone("parent");
    Bone* child = armature->getBone("child");
    ASSERT_EQ(child->getParentBone(), parent) << "the parent is made first";
    EXPECT_EQ(armature->getTopBoneList().size(), 1);
    EXPECT_EQ(parent->getWorldInfo()->x, 100.0f);
    EXPECT_EQ(parent->getWorldInfo()->scaleX, 1.0f) << "1 + 1 - 1";
    EXPECT_EQ(child->getWorldInfo()->x, 110.0f);

    // Turned a quarter: the child's (10, 0) lands at (100, 10), in the same update.
    parent->setRotationSkewX(0);
    parent->getTweenData()->skewX = 1.5707964f;
    parent->getTweenData()->skewY = 1.5707964f;
    parent->setTransformDirty(true);
    armature->getAnimation()->stop();
    armature->update(0);
    EXPECT_NEAR(child->getWorldInfo()->x, 100.0f, 1e-4);
    EXPECT_NEAR(child->getWorldInfo()->y, 10.0f, 1e-4);

    // Into the world through the armature, scaled and moved: armature space first.
    armature->setPosition(kaze::Vec2(50, 0));
    armature->setScale(2);
    const kaze::Vec2 world = child->convertToWorldSpace(kaze::Vec2::ZERO);
    EXPECT_NEAR(world.x, 250.0f, 1e-3);
    EXPECT_NEAR(world.y, 20.0f, 1e-3);

    // A bone left with no parent and no list is no longer updated.
    armature->changeBoneParent(child, "");
    EXPECT_EQ(child->getParentBone(), nullptr);
    parent->getTweenData()->x = -500;
    parent->setTransformDirty(true);
    armature->update(0);
    EXPECT_NEAR(child->getWorldInfo()->x, 100.0f, 1e-4);
    armature->changeBoneParent(child, "no such bone");
    EXPECT_EQ(armature->getTopBoneList().size(), 2);
}

// The bone tree's and the blend function's bookkeeping.
TEST_F(ArmatureTest, BoneBookkeeping)
{
    Bone* a = Bone::create("a");
    Bone* b = Bone::create("b");
    a->addChildBone(b);
    a->addChildBone(b);
    EXPECT_EQ(a->getChildBones().size(), 1);
    EXPECT_EQ(b->getParentBone(), a);
    a->removeChildBone(a, false);
    EXPECT_EQ(a->getChildBones().size(), 1);
    b->removeFromParent(true);
    EXPECT_TRUE(a->getChildBones().empty());
    EXPECT_EQ(b->getParentBone(), nullptr);

    a->setBlendDirty(false);
    a->setBlendFunc(kaze::BlendFunc::ADDITIVE);
    EXPECT_TRUE(a->isBlendDirty());
    a->setBlendDirty(false);
    a->setBlendFunc(kaze::BlendFunc::ADDITIVE);
    EXPECT_FALSE(a->isBlendDirty());

    Armature* child = Armature::create();
    child->setParentBone(a);
    a->setChildArmature(child);
    a->setChildArmature(nullptr);
    EXPECT_EQ(child->getParentBone(), nullptr);
}

// The armature: placeholder records for an empty name, none for an unknown one, bones in the
// file's order whatever a hash map would do, a loop of parents that cannot hang it, and its
// records kept alive after the manager let them go.
TEST_F(ArmatureTest, ArmatureNodeBuildsAndKeepsItsRecords)
{
    Armature* empty = Armature::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getName(), "new_armature");
    EXPECT_NE(manager->getArmatureData("new_armature"), nullptr);
    EXPECT_EQ(manager->getRelativeData("")->armatures.back(), "new_armature");
    EXPECT_TRUE(empty->getBoneList().empty());
    EXPECT_TRUE(empty->getBoundingBox().equals(kaze::Rect()));
    const kaze::Vec2 anchor = empty->getAnchorPoint();
    empty->updateOffsetPoint();
    EXPECT_TRUE(empty->getAnchorPoint().equals(anchor));

    LogCapture log;
    EXPECT_EQ(Armature::create("unknown"), nullptr);
    EXPECT_TRUE(log.contains("unknown"));

    // An armature shown by one of its own bones gets no node for that display.
    Armature* selfie = build(file("selfie", 0.3, {bone("b", "", {}, {af::object("", {af::text("name", "selfie"), af::number("displayType", 1)})})},
                                  {still({track("b", {keyframe(0)})})}),
                             "selfie");
    ASSERT_NE(selfie, nullptr);
    EXPECT_TRUE(log.contains("selfie: shown inside itself"));
    EXPECT_EQ(selfie->getBone("b")->getDisplayManager()->getDecorativeDisplayByIndex(0)->getDisplay(), nullptr);

    std::vector<af::Tree> bones;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("bone" + std::to_string((i * 7) % 40));
        bones.push_back(bone(names.back(), "", {af::number("z", 1)}, {skin(0, 0)}));
    }
    bones.push_back(bone("loopA", "loopB", {af::number("z", 1)}));
    bones.push_back(bone("loopB", "loopA", {af::number("z", 1)}));
    Armature* armature = build(file("order", 0.3, bones, {still({})}), "order");
    ASSERT_NE(armature, nullptr);
    std::vector<std::string> made;
    for (Bone* b : armature->getBoneList())
        made.push_back(b->getName());
    made.resize(40);
    EXPECT_EQ(made, names);
    armature->sortAllChildren();
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(armature->getChildren().at(i)->getName(), names[static_cast<size_t>(i)]) << "equal z draws in file order";
    EXPECT_EQ(armature->getBone("loopA")->getParentBone(), armature->getBone("loopB"));

    manager->removeArmatureFileInfo("order.json");
    EXPECT_EQ(manager->getArmatureData("order"), nullptr);
    armature->getAnimation()->play("still");
    advance(armature, 3);
    EXPECT_EQ(armature->getArmatureData()->name, "order");

    // A new animation takes over; the old one is let go.
    ArmatureAnimation* old = armature->getAnimation();
    old->retain();
    ArmatureAnimation* replacement = ArmatureAnimation::create(armature);
    replacement->setAnimationData(old->getAnimationData());
    armature->setAnimation(replacement);
    EXPECT_EQ(old->getReferenceCount(), 1u);
    old->release();
    replacement->play("still");
    advance(armature, 2);
    EXPECT_EQ(armature->getBoneList().front()->getTween()->getAnimation(), replacement);
}

// The anchor point sits at the armature's own origin inside the bones' box.
TEST_F(ArmatureTest, OffsetPointAndAnchor)
{
    // part0 is 4 x 4: scaled 50 x 25 about its centre at (50, 30) it covers (-50, -20) to (150, 80).
    Armature* armature = build(file("box", 0.3, {bone("b", "", {}, {skin(50, 30, 50, 25)})}, {still({track("b", {keyframe(0)})})}), "box");
    EXPECT_EQ(armature->getContentSize().width, 200.0f);
    EXPECT_EQ(armature->getContentSize().height, 100.0f);
    EXPECT_TRUE(armature->getOffsetPoint().equals(kaze::Vec2(50, 20)));
    EXPECT_TRUE(armature->getAnchorPoint().equals(kaze::Vec2(0.25f, 0.2f)));
    EXPECT_TRUE(armature->getAnchorPointInPoints().equals(kaze::Vec2(50, 20)));
    armature->setPosition(kaze::Vec2(7, 9));
    const kaze::Vec2 origin = armature->convertToWorldSpace(kaze::Vec2::ZERO);
    EXPECT_TRUE(origin.equals(kaze::Vec2(7, 9))) << "the anchor in points is 0: the position is the origin";
}

// Displays: frames by name with or without extension, a missing frame, indexes past the end,
// visibility kept for later nodes, child armatures and skins placed by their skin data (or the
// bone's rest data below version 0.3).
TEST_F(ArmatureTest, DisplaysShowWhatTheirIndexChooses)
{
    const af::Tree kid = file("kid", 0.3, {bone("k", "", {}, {skin(0, 0)})}, {movement("spin", 10, 0, true, {track("k", {keyframe(0), keyframe(9)})})});
    load(kid, "kid.json");
    const af::Tree tree = file("host", 0.3,
                               {bone("b", "", {},
                                     {af::spriteDisplay("part1.png", {af::number("x", 10), af::number("kX", 0), af::number("kY", 0)}), af::spriteDisplay("part2", {}),
                                      af::spriteDisplay("missing.png", {}), af::object("", {af::text("name", "kid"), af::number("displayType", 1)})})},
                               {still({track("b", {keyframe(0, {af::number("dI", 0)}), keyframe(9)})})});
    Armature* armature = build(tree, "host");
    Bone* b = armature->getBone("b");
    DisplayManager* displays = b->getDisplayManager();
    auto* first = dynamic_cast<Skin*>(b->getDisplayRenderNode());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getDisplayName(), "part1.png");
    EXPECT_EQ(displays->getDecorativeDisplayByIndex(1)->getDisplay() != nullptr, true) << "part2 shows part2.png";
    EXPECT_EQ(displays->getDecorativeDisplayByIndex(2)->getDisplay(), nullptr) << "no frame, no node";
    // The skin is 10 points along x from its bone, in armature space.
    first->updateTransform();
    EXPECT_FLOAT_EQ(first->getQuad().bl.vertices.x, 10.0f - 2.0f);

    displays->changeDisplayWithIndex(2, false);
    EXPECT_EQ(b->getDisplayRenderNode(), nullptr);
    LogCapture log;
    displays->changeDisplayWithIndex(9, false);
    EXPECT_TRUE(log.contains("no display 9"));
    EXPECT_EQ(b->getDisplayRenderNode(), nullptr);
    displays->changeDisplayWithIndex(-1, false);
    displays->changeDisplayWithIndex(-1, true);
    EXPECT_TRUE(displays->isForceChangeDisplay()) << "the same index still stores the force flag";

    displays->setVisible(false);
    displays->changeDisplayWithIndex(0, false);
    EXPECT_FALSE(b->getDisplayRenderNode()->isVisible()) << "the flag waits for the next node";
    displays->setVisible(true);

    displays->changeDisplayWithIndex(3, false);
    auto* child = dynamic_cast<Armature*>(b->getDisplayRenderNode());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(b->getChildArmature(), child);
    EXPECT_EQ(child->getParentBone(), b);
    displays->changeDisplayWithIndex(0, false);
    EXPECT_EQ(b->getChildArmature(), nullptr);
    EXPECT_EQ(child->getParentBone(), nullptr);

    // A keyframe naming a movement starts it on the child armature.
    manager->getAnimationData("host")->getMovement("still")->getMovementBoneData("b")->getFrameData(1)->strMovement = "spin";
    displays->changeDisplayWithIndex(3, true);
    armature->getAnimation()->play("still");
    EXPECT_EQ(b->getChildArmature(), child) << "forced: keyframes leave the display alone";
    armature->getAnimation()->gotoAndPlay(9);
    advance(armature, 1);
    EXPECT_EQ(child->getAnimation()->getCurrentMovementID(), "spin");

    // Below version 0.3 the skin takes the bone's rest transform instead.
    Armature* old = build(file("old", 0.2, {bone("b", "", {af::number("x", 33)}, {skin(10, 0)})}, {still({})}), "old");
    auto* oldSkin = dynamic_cast<Skin*>(old->getBone("b")->getDisplayManager()->getDecorativeDisplayByIndex(0)->getDisplay());
    ASSERT_NE(oldSkin, nullptr);
    EXPECT_EQ(oldSkin->getSkinData().x, 33.0f);
}

// A skin drawn by its armature: its pixels where its bone puts it, with the bone's blend
// function; a nested armature drawn through its parent bone.
TEST_F(ArmatureTest, SkinPixelsReadBack)
{
    load(file("inner", 0.3, {bone("i", "", {}, {af::spriteDisplay("part2.png", {af::number("x", 40), af::number("cX", 10), af::number("cY", 10)})})},
              {still({track("i", {keyframe(0)})})}),
         "inner.json");
    const af::Tree tree = file("painter", 0.3,
                               {bone("b", "", {af::number("x", 100), af::number("y", 100)}, {af::spriteDisplay("part0.png", {af::number("cX", 10), af::number("cY", 10)})}),
                                bone("n", "", {af::number("x", 100), af::number("y", 200)}, {af::object("", {af::text("name", "inner"), af::number("displayType", 1)})})},
                               {still({track("b", {keyframe(0)}), track("n", {keyframe(0)})})});
    Armature* armature = build(tree, "painter");
    sharp(kaze::SpriteFrameCache::getInstance()->getSpriteFrameByName("part0.png")->getTexture());
    armature->getBone("b")->setBlendFunc(kaze::BlendFunc::ADDITIVE);
    drawFrame(armature);
    EXPECT_EQ(pixel(100, 100), spritefixtures::kRed);
    EXPECT_EQ(pixel(118, 118), spritefixtures::kRed);
    EXPECT_EQ(pixel(125, 100), kaze::Color4B::BLACK);
    EXPECT_EQ(static_cast<Skin*>(armature->getBone("b")->getDisplayRenderNode())->getBlendFunc(), kaze::BlendFunc::ADDITIVE);
    EXPECT_EQ(pixel(140, 200), spritefixtures::kBlue) << "the nested armature's skin, 40 along its parent bone";

    armature->setPosition(kaze::Vec2(-50, 0));
    drawFrame(armature);
    EXPECT_EQ(pixel(50, 100), spritefixtures::kRed);
    EXPECT_EQ(pixel(100, 100), kaze::Color4B::BLACK);
}

// Collision outlines: one body per contour, points (0, 0) until the first active update, then the
// contour through the display's transform into the armature's parent space; while hidden they
// keep their last points.
TEST_F(ArmatureTest, CollidersFollowTheirBone)
{
    auto* contour = new ContourData();
    for (const kaze::Vec2& v : {kaze::Vec2(10, -5), kaze::Vec2(1, 1), kaze::Vec2(2, 2), kaze::Vec2(3, 3)})
        contour->addVertex(v);
    ColliderDetector* detector = ColliderDetector::create();
    detector->addContourData(contour);
    detector->addContourData(contour);
    contour->release();
    ASSERT_EQ(detector->getColliderBodyList().size(), 2);
    const auto& points = detector->getColliderBodyList().at(0)->getCalculatedVertexList();
    EXPECT_EQ(points, std::vector<kaze::Vec2>(4, kaze::Vec2::ZERO));
    kaze::Mat4 moved;
    moved.m[12] = 100;
    moved.m[13] = 50;
    detector->updateTransform(moved);
    EXPECT_TRUE(points[0].equals(kaze::Vec2::ZERO)) << "inactive";
    detector->setActive(true);
    detector->updateTransform(moved);
    EXPECT_TRUE(points[0].equals(kaze::Vec2(110, 45)));

    const af::Tree tree = file("hit", 0.3,
                               {bone("b", "", {af::number("x", 20)}, {skin(0, 0), af::spriteDisplay("part1.png", {})})},
                               {movement("move", 11, 0, true, {track("b", {keyframe(0, {af::number("y", 0)}), keyframe(10, {af::number("y", 100)})})})},
                               {af::object("", {af::text("name", "part0"), af::number("pX", 0.5), af::number("pY", 0.5),
                                                af::array("contour_data", {af::object("", {af::array("vertex", {af::object("", {af::number("x", 1), af::number("y", 2)})})})})})});
    Armature* armature = build(tree, "hit");
    Bone* b = armature->getBone("b");
    ColliderDetector* boneDetector = b->getColliderDetector();
    ASSERT_NE(boneDetector, nullptr);
    const auto& outline = boneDetector->getColliderBodyList().at(0)->getCalculatedVertexList();
    EXPECT_TRUE(outline[0].equals(kaze::Vec2(21, 2)));
    armature->getAnimation()->play("move");
    armature->getAnimation()->gotoAndPlay(5);
    EXPECT_NEAR(outline[0].y, 52.0f, 1e-3);
    // Paused, the bone does not move; the armature does.
    armature->getAnimation()->pause();
    armature->setPosition(kaze::Vec2(0, 1000));
    armature->update(0);
    EXPECT_NEAR(outline[0].y, 1052.0f, 1e-3) << "the armature moved: the bone's display updates as dirty";

    b->getDisplayManager()->setForceChangeDisplay(true);
    b->changeDisplayWithIndex(1, true);
    EXPECT_EQ(b->getColliderDetector(), nullptr);
    EXPECT_FALSE(boneDetector->getActive());
    armature->setPosition(kaze::Vec2(0, 0));
    armature->update(1.0f / 60);
    EXPECT_NEAR(outline[0].y, 1052.0f, 1e-3) << "hidden: the last points stay";
}

namespace {

// Runs `work` on a thread of a 256 KiB stack and waits for it: a walk that took stack for each
// bone of a chain of thousands would overflow it.
void onSmallStack(const std::function<void()>& work)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    auto* call = new std::function<void()>(work);
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* argument) -> void* {
                      auto* run = static_cast<std::function<void()>*>(argument);
                      (*run)();
                      delete run;
                      return nullptr;
                  },
                  call),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// An armature of `length` bones, each the child of the one before and one point to the right
// of it, the deeper ones first among the armature's children; retained, the pool emptied.
Armature* boneChain(int length)
{
    Armature* armature = Armature::create();
    std::string parent;
    for (int i = 0; i < length; ++i) {
        Bone* bone = Bone::create("b" + std::to_string(i));
        bone->setPosition(kaze::Vec2(1, 0));
        armature->addBone(bone, parent);
        bone->setLocalZOrder(-i);
        parent = bone->getName();
    }
    armature->sortAllChildren();
    armature->retain();
    kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
    return armature;
}

} // namespace

// A chain of bones is updated, taken apart and destroyed without a call for each bone inside
// the call for its parent.
TEST_F(ArmatureTest, LongBoneChainsAreWalkedWithoutTheStack)
{
    constexpr int kLength = 20000;
    Armature* armature = boneChain(kLength);
    Bone* last = armature->getBone("b" + std::to_string(kLength - 1));
    onSmallStack([&] { armature->update(0); });
    EXPECT_EQ(last->getNodeToArmatureTransform().m[12], static_cast<float>(kLength));
    EXPECT_EQ(armature->getBone("b0")->getNodeToArmatureTransform().m[12], 1.0f);
    // The update leaves every transform clean: a second one moves nothing.
    EXPECT_FALSE(last->isTransformDirty());

    // Removing the second bone with its subtree takes each bone below out of the tree.
    Bone* second = armature->getBone("b1");
    onSmallStack([&] { armature->removeBone(second, true); });
    EXPECT_EQ(armature->getBone("b1"), nullptr);
    EXPECT_TRUE(armature->getBone("b0")->getChildBones().empty());
    EXPECT_EQ(last->getParentBone(), nullptr);
    EXPECT_TRUE(armature->getBone("b2")->getChildBones().empty());
    onSmallStack([&] { armature->release(); });

    // Destroyed whole, deepest bones released first.
    Armature* whole = boneChain(kLength);
    onSmallStack([&] { whole->release(); });
}

namespace {

// Armatures "<prefix>0", "<prefix>1", ... shown inside each other: each has one bone "b" whose
// display is the next armature (the last one's a 10-fold skin of part2.png, blue, 40 to the
// right), and a movement "still" whose one keyframe shows that display in the colour and
// opacity colours[i % size], then the movements `more`.
af::Tree nestedArmatures(const std::string& prefix, int depth, const std::vector<kaze::Color4B>& colours,
                         const std::vector<af::Tree>& more = {})
{
    std::vector<af::Tree> armatures;
    std::vector<af::Tree> animations;
    for (int i = 0; i < depth; ++i) {
        const std::string name = prefix + std::to_string(i);
        af::Tree display = i + 1 < depth
                               ? af::object("", {af::text("name", prefix + std::to_string(i + 1)), af::number("displayType", 1)})
                               : af::spriteDisplay("part2.png", {af::number("x", 40), af::number("cX", 10), af::number("cY", 10)});
        armatures.push_back(af::armature(name, 1.1, {bone("b", "", {}, {std::move(display)})}));
        const kaze::Color4B& c = colours[static_cast<size_t>(i) % colours.size()];
        const af::Tree colour = af::object("color", {af::number("a", c.a), af::number("r", c.r), af::number("g", c.g),
                                                     af::number("b", c.b)});
        std::vector<af::Tree> movements = {movement("still", 10, 0, true, {track("b", {keyframe(0, {af::number("dI", 0), colour})})})};
        movements.insert(movements.end(), more.begin(), more.end());
        animations.push_back(af::object("", {af::text("name", name), af::array("mov_data", std::move(movements))}));
    }
    return af::object("", {af::array("armature_data", std::move(armatures)), af::array("animation_data", std::move(animations))});
}

// The armatures shown inside the given one, itself first.
std::vector<Armature*> nestedLevels(Armature* armature)
{
    std::vector<Armature*> levels;
    for (Armature* level = armature; level != nullptr;) {
        levels.push_back(level);
        const auto& displays = level->getBone("b")->getDisplayManager()->getDecorativeDisplayList();
        level = displays.empty() ? nullptr : dynamic_cast<Armature*>(displays.at(0)->getDisplay());
    }
    return levels;
}

// A node that counts the changes of colour or opacity that reach it.
class ColourProbe : public kaze::Node
{
public:
    static ColourProbe* create()
    {
        auto* probe = new ColourProbe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    void updateColor() override { ++changes; }
    int changes = 0;
};

} // namespace

// An armature shown by a bone of an armature shown by a bone of ... is built 64 armatures deep at
// most: each level is built inside the call building the level above.
TEST_F(ArmatureTest, ArmaturesShownInsideEachOtherStopAtTheirDepth)
{
    LogCapture log;
    load(nestedArmatures("n", 80, {kaze::Color4B::WHITE}), "nested.json");
    Armature* armature = Armature::create("n0");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(nestedLevels(armature).size(), 64u);
    EXPECT_EQ(log.count("armatures deep"), 1u);
}

// A chain of armatures shown inside each other as deep as it goes, each level showing the next in
// a colour of its keyframe, is built, played and drawn in work that grows with its depth alone: a
// change of colour reaches the innermost armature once.
TEST_F(ArmatureTest, ArmaturesShownSixtyFourDeepPlayAndDraw)
{
    load(nestedArmatures("d", 64, {kaze::Color4B::WHITE}), "deep.json");
    Armature* armature = Armature::create("d0");
    ASSERT_NE(armature, nullptr);
    const std::vector<Armature*> levels = nestedLevels(armature);
    ASSERT_EQ(levels.size(), 64u);
    auto* probe = ColourProbe::create();
    levels.back()->addChild(probe);
    probe->changes = 0;
    for (Armature* level : levels)
        level->getAnimation()->play("still");
    advance(armature, 2);
    armature->setPosition(kaze::Vec2(100, 100));
    drawFrame(armature);
    EXPECT_EQ(probe->changes, 0) << "nothing changed colour";
    EXPECT_EQ(pixel(140, 100), spritefixtures::kBlue) << "the innermost skin, drawn through every level";
    armature->setColor(kaze::Color3B(255, 0, 0));
    EXPECT_EQ(probe->changes, 1);
    EXPECT_EQ(probe->getDisplayedColor(), kaze::Color3B(255, 0, 0));
    drawFrame(armature);
    EXPECT_EQ(pixel(140, 100), kaze::Color4B::BLACK) << "the blue skin, drawn red";
}

// A colour or an opacity set on the outermost armature of a chain shown inside each other
// reaches each level once, whatever the depth: each level's display takes only what changed.
TEST_F(ArmatureTest, ColourReachesEachNestedArmatureOnce)
{
    load(nestedArmatures("c", 12, {kaze::Color4B(255, 200, 255, 250)}), "coloured.json");
    Armature* armature = Armature::create("c0");
    ASSERT_NE(armature, nullptr);
    const std::vector<Armature*> levels = nestedLevels(armature);
    ASSERT_EQ(levels.size(), 12u);
    auto* probe = ColourProbe::create();
    levels.back()->addChild(probe);

    probe->changes = 0;
    armature->setColor(kaze::Color3B(10, 20, 30));
    EXPECT_EQ(probe->changes, 1);
    probe->changes = 0;
    armature->setOpacity(100);
    EXPECT_EQ(probe->changes, 1);
    probe->changes = 0;
    armature->setColor(kaze::Color3B(10, 20, 30));
    armature->setOpacity(100);
    EXPECT_EQ(probe->changes, 0) << "the same colour and opacity again change nothing below";
    probe->changes = 0;
    armature->getAnimation()->play("still");
    advance(armature, 3);
    EXPECT_EQ(probe->changes, 0) << "a keyframe holding its colour";
}

// What each armature of a chain shown inside each other shows: its bone's displayed colour and
// opacity times its keyframe's colour, over 255, passed down level by level; after colours,
// opacities, cascading switched off and on, and a movement fading the middle level's colour.
TEST_F(ArmatureTest, NestedArmaturesShowTheirBonesColourTimesTheKeyframes)
{
    const kaze::Color4B k0(128, 255, 64, 200);
    const kaze::Color4B k1(255, 50, 200, 100);
    const kaze::Color4B k2(77, 255, 255, 255);
    const af::Tree fade = movement(
        "fade", 10, 0, false,
        {track("b", {keyframe(0, {af::number("dI", 0), af::object("color", {af::number("a", 40), af::number("r", 255),
                                                                             af::number("g", 0), af::number("b", 90)})}),
                     keyframe(9, {af::number("dI", 0), af::object("color", {af::number("a", 250), af::number("r", 3),
                                                                             af::number("g", 180), af::number("b", 255)})})})});
    load(nestedArmatures("p", 3, {k0, k1, k2}, {fade}), "painted.json");
    Armature* armature = Armature::create("p0");
    ASSERT_NE(armature, nullptr);
    const std::vector<Armature*> levels = nestedLevels(armature);
    ASSERT_EQ(levels.size(), 3u);
    auto* skin = dynamic_cast<Skin*>(levels[2]->getBone("b")->getDisplayRenderNode());
    ASSERT_NE(skin, nullptr);

    const auto scaled = [](int displayed, int pose) { return static_cast<uint8_t>(displayed * pose / 255); };
    // Each level's display against its bone; `c` and `o` what the outermost bone shows.
    const auto expectShown = [&](const std::string& when, kaze::Color3B c, uint8_t o) {
        SCOPED_TRACE(when);
        const kaze::Node* displays[] = {levels[1], levels[2], skin};
        for (size_t i = 0; i < 3; ++i) {
            const Bone* bone = levels[i]->getBone("b");
            const FrameData* pose = bone->getTweenData();
            EXPECT_EQ(bone->getDisplayedColor(), c) << "level " << i;
            EXPECT_EQ(bone->getDisplayedOpacity(), o) << "level " << i;
            c = kaze::Color3B(scaled(c.r, pose->r), scaled(c.g, pose->g), scaled(c.b, pose->b));
            o = scaled(o, pose->a);
            EXPECT_EQ(displays[i]->getColor(), c) << "level " << i + 1;
            EXPECT_EQ(displays[i]->getDisplayedColor(), c) << "level " << i + 1;
            EXPECT_EQ(displays[i]->getOpacity(), o) << "level " << i + 1;
            EXPECT_EQ(displays[i]->getDisplayedOpacity(), o) << "level " << i + 1;
        }
        return std::make_pair(c, o);
    };

    expectShown("as built", kaze::Color3B::WHITE, 255);
    armature->setColor(kaze::Color3B(200, 100, 50));
    armature->setOpacity(180);
    // Red 200 * 128 / 255 = 100, * 255 / 255 = 100, * 77 / 255 = 30; green 100, 100, 19, 19;
    // blue 50, 12, 9, 9; opacity 180 * 200 / 255 = 141, * 100 / 255 = 55, 55.
    const auto shown = expectShown("coloured", kaze::Color3B(200, 100, 50), 180);
    EXPECT_EQ(shown.first, kaze::Color3B(30, 19, 9));
    EXPECT_EQ(shown.second, 55);
    armature->setColor(kaze::Color3B(201, 100, 50));
    expectShown("one channel one step", kaze::Color3B(201, 100, 50), 180);
    armature->setColor(kaze::Color3B(200, 100, 50));
    armature->setOpacity(0);
    expectShown("transparent", kaze::Color3B(200, 100, 50), 0);
    armature->setOpacity(180);
    armature->setCascadeColorEnabled(false);
    armature->setCascadeOpacityEnabled(false);
    expectShown("cascading off", kaze::Color3B::WHITE, 255);
    armature->setCascadeColorEnabled(true);
    armature->setCascadeOpacityEnabled(true);
    expectShown("cascading on", kaze::Color3B(200, 100, 50), 180);

    levels[1]->getAnimation()->play("fade");
    for (int frame = 0; frame < 12; ++frame) {
        expectShown("fading, frame " + std::to_string(frame), kaze::Color3B(200, 100, 50), 180);
        advance(armature, 1);
    }
    EXPECT_EQ(levels[1]->getBone("b")->getTweenData()->g, 180) << "the fade has reached its last keyframe";
}
