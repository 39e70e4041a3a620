/*
 * Small builders nest key trees: keyframes go into a bone's track, tracks into a movement, and
 * bones and movements into a file, which holds one armature and one animation of the same name.
 * The ArmatureTest fixture writes and caches the sprite sheet in SetUp. load turns a tree into
 * JSON and gives it to the data reader under a file name it records, and build then creates the
 * named armature from those records. TearDown empties the autorelease pool and then removes the
 * records of each recorded file and of the empty file name.
 */
#pragma once

// Armatures built from key trees the tests write, on the sprite tests' headless GL fixture: a
// scratch folder on the search path, a texture cache, and a sheet "parts.plist" of four 4 x 4
// frames "part0.png" (red), "part1.png" (green), "part2.png" (blue), "part3.png" (white).
#include "2d/SpriteFixture.h"

#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "editor-support/armature/DisplayManager.h"
#include "editor-support/armature/Tween.h"
#include "support/ArmatureFiles.h"

#include <string>
#include <vector>

namespace armaturetest {

namespace af = armaturefiles;

// A keyframe: start frame and extra keys.
inline af::Tree keyframe(int frame, std::vector<af::Tree> keys = {})
{
    // The start frame "fi" goes after the caller's extra keys. The vector is taken by value, so
    // the caller's copy is left unchanged.
    keys.push_back(af::number("fi", frame));
    return af::object("", std::move(keys));
}

// A bone's track holds the bone's name, a delay "dl" that defaults to 0, and its keyframes under
// "frame_data".
inline af::Tree track(const std::string& bone, std::vector<af::Tree> frames, double delay = 0)
{
    return af::object("", {af::text("name", bone), af::number("dl", delay), af::array("frame_data", std::move(frames))});
}

// duration, blend-in, loop, scale and the tracks.
inline af::Tree movement(const std::string& name, int duration, int durationTo, bool loop, std::vector<af::Tree> tracks,
                         double scale = 1)
{
    // The movement's keys are "dr" for the duration, "to" for the blend-in, "lp" for looping, "sc"
    // for the scale, and its tracks go under "mov_bone_data".
    return af::object("", {af::text("name", name), af::number("dr", duration), af::number("to", durationTo),
                           af::boolean("lp", loop), af::number("sc", scale), af::array("mov_bone_data", std::move(tracks))});
}

// A bone: name, parent, extra keys, displays.
inline af::Tree bone(const std::string& name, const std::string& parent, std::vector<af::Tree> keys = {},
                     std::vector<af::Tree> displays = {})
{
    keys.push_back(af::text("name", name));
    keys.push_back(af::text("parent", parent));
    keys.push_back(af::array("display_data", std::move(displays)));
    return af::object("", std::move(keys));
}

inline af::Tree file(const std::string& name, double version, std::vector<af::Tree> bones, std::vector<af::Tree> movements,
                     std::vector<af::Tree> textures = {})
{
    // The armature and the animation both take `name`, which is how Armature::create(name) finds
    // its movements.
    return af::object("", {af::array("armature_data", {af::armature(name, version, std::move(bones))}),
                           af::array("animation_data", {af::object("", {af::text("name", name),
                                                                        af::array("mov_data", std::move(movements))})}),
                           af::array("texture_data", std::move(textures))});
}

} // namespace armaturetest

class ArmatureTest : public SpriteTest
{
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        using spritefixtures::str;
        std::vector<kaze::Color4B> pixels;
        const kaze::Color4B colours[] = {spritefixtures::kRed, spritefixtures::kGreen, spritefixtures::kBlue,
                                         spritefixtures::kWhite};
        // Each of the 4 rows has 16 pixels, and x / 4 picks the colour: x 0–3 is red, 4–7 green,
        // 8–11 blue and 12–15 white.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x)
                pixels.push_back(colours[x / 4]);
        write("parts.png", spritefixtures::png(16, 4, pixels));
        kaze::ValueMap frames;
        for (int i = 0; i < 4; ++i) {
            // Frame i's rectangle starts at x = 4 * i, so part2.png is {{8,0},{4,4}}, the blue
            // column.
            frames["part" + std::to_string(i) + ".png"] = kaze::Value(kaze::ValueMap{
                {"frame", str("{{" + std::to_string(4 * i) + ",0},{4,4}}")},
                {"offset", str("{0,0}")},
                {"sourceSize", str("{4,4}")}});
        }
        writePlist("parts.plist", {{"frames", kaze::Value(frames)},
                                   {"metadata", kaze::Value(kaze::ValueMap{{"format", kaze::Value(2)},
                                                                           {"textureFileName", str("parts.png")}})}});
        kaze::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("parts.plist");
    }

    void TearDown() override
    {
        // Autoreleased objects made during the test are released before the file records are
        // removed.
        kaze::AutoreleasePoolStack::getInstance()->getCurrentPool()->clear();
        for (const std::string& file : files)
            manager->removeArmatureFileInfo(file);
        // Armature::create() with no name files its placeholder records under the empty file name,
        // so those are removed here as well.
        manager->removeArmatureFileInfo("");
        SpriteTest::TearDown();
    }

    // Registers the tree's records as a JSON file named after the armature.
    void load(const armaturefiles::Tree& tree, const std::string& fileName)
    {
        // The name is recorded so that TearDown removes this file's records.
        files.push_back(fileName);
        kazestudio::DataReadContext context;
        context.filename = fileName;
        kazestudio::DataReaderHelper::getInstance()->addDataFromJson(armaturefiles::toJson(tree), context);
    }

    kazestudio::Armature* build(const armaturefiles::Tree& tree, const std::string& name)
    {
        load(tree, name + ".json");
        kazestudio::Armature* armature = kazestudio::Armature::create(name);
        // An unknown name gives null. EXPECT_NE lets the test go on, so the caller receives that
        // null.
        EXPECT_NE(armature, nullptr);
        return armature;
    }

    // Steps the armature by `frames` editor frames.
    static void advance(kazestudio::Armature* armature, int frames)
    {
        // Each step is 1/60 s, so advance(a, 3) moves the armature on by 0.05 s over three
        // updates.
        for (int i = 0; i < frames; ++i)
            armature->update(1.0f / 60);
    }

    kazestudio::ArmatureDataManager* manager = kazestudio::ArmatureDataManager::getInstance();
    std::vector<std::string> files;
};
