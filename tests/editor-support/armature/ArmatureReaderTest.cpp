// The three armature file readers: XML by hand, and one key tree written as JSON and as a
// binary file, read to the same records.
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "platform/FileUtils.h"
#include "support/ArmatureFiles.h"
#include "support/LogCapture.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>

using namespace kazestudio;
namespace af = armaturefiles;

namespace {

// Reads texts as files of the given name, and unloads what they brought afterwards.
class ArmatureReaderTest : public testing::Test
{
protected:
    // Every recorded path is unloaded, including ones that readBoth or a test body already
    // removed, so records from one test never reach the next.
    void TearDown() override
    {
        for (const std::string& file : files)
            manager->removeArmatureFileInfo(file);
    }

    // The path is recorded before reading, so TearDown unloads it even when the text is damaged
    // and nothing registers. Any format other than "xml" or "json" goes to the binary reader,
    // which is how "csb" reaches it.
    void read(const std::string& file, const std::string& text, const std::string& format)
    {
        files.push_back(file);
        DataReadContext context;
        context.filename = file;
        // The base path is the directory part with its trailing slash: "dir/sub/hero.xml" gives
        // "dir/sub/", and a bare "relative.xml" gives "".
        const size_t slash = file.find_last_of('/');
        context.basePath = slash == std::string::npos ? "" : file.substr(0, slash + 1);
        if (format == "xml")
            DataReaderHelper::getInstance()->addDataFromXml(text, context);
        else if (format == "json")
            DataReaderHelper::getInstance()->addDataFromJson(text, context);
        else
            DataReaderHelper::getInstance()->addDataFromBinary(text, context);
    }

    // Reads the tree in both forms, under names of their own, and checks each.
    void readBoth(const af::Tree& tree, const std::function<void(const std::string& format)>& check)
    {
        // Both forms register the same armature names, so each form is removed right after its
        // check and the second never sees the first's records.
        for (const std::string format : {"json", "csb"}) {
            SCOPED_TRACE(format);
            // The names "dir/json.json" and "dir/csb.csb" both give the base path "dir/", which
            // the particle display check relies on when it expects "dir/fx/p.plist".
            read("dir/" + format + "." + format, format == "json" ? af::toJson(tree) : af::toCsbText(tree), format);
            check(format);
            manager->removeArmatureFileInfo(files.back());
        }
    }

    // The shared manager singleton, so records persist across tests unless TearDown removes them.
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    // Paths to unload in TearDown, in the order they were read.
    std::vector<std::string> files;
};

// The fixture carries cases the reader must handle: a second track for "body", a track for the
// unknown bone "ghost", an animation "nobody" with no armature, easings "NaN" and "x", and a
// SubTexture without a size.
const char* const kXml = R"(<skeleton version="1.0">
<armatures><armature name="hero">
  <b name="body" z="2"><d name="body.png"/><d name="cape" isArmature="1"/><d name="x" isArmature="0"/></b>
  <b name="arm" parent="body"/>
</armature></armatures>
<animations><animation name="hero">
  <mov name="walk" dr="9" to="4" drTW="12" lp="0" twE="2">
    <b name="body" sc="2" dl="0.25">
      <f x="1" y="10" kX="-90" kY="90" dr="2" dI="1" z="3" bd="3" twE="NaN" evt="step" mov="wave" sd="s"/>
      <f kX="171.887" dr="3" bd="1" twE="5" tweenFrame="false"><colorTransform aM="100" a="0" rM="50" r="10" gM="0" g="0"/></f>
      <f kX="-171.887" dr="4" bd="8" twE="x"/>
    </b>
    <b name="body"><f x="99" dr="1"/></b>
    <b name="ghost"><f dr="1"/></b>
  </mov>
</animation><animation name="nobody"><mov name="m"/></animation></animations>
<TextureAtlas>
  <SubTexture name="body" pX="10" pY="30" width="40" height="60"><con><con_vt x="1" y="2"/><con_vt x="3" y="-4"/></con></SubTexture>
  <SubTexture name="flat"/>
</TextureAtlas>
</skeleton>)";

} // namespace

// Reads every kind of XML record once and checks how the reader converts each value.
TEST_F(ArmatureReaderTest, XmlFileBecomesRecords)
{
    LogCapture log;
    // The path sits in a subfolder so the base path is not empty.
    read("dir/sub/hero.xml", kXml, "xml");

    const ArmatureData* armature = manager->getArmatureData("hero");
    ASSERT_NE(armature, nullptr);
    const BoneData* body = armature->getBoneData("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->zOrder, 2);
    ASSERT_EQ(body->displayDataList.size(), 3);
    EXPECT_EQ(body->getDisplayData(0)->displayType, DISPLAY_SPRITE);
    EXPECT_EQ(body->getDisplayData(0)->displayName, "body.png");
    EXPECT_EQ(body->getDisplayData(1)->displayType, DISPLAY_ARMATURE);
    EXPECT_EQ(body->getDisplayData(2)->displayType, DISPLAY_SPRITE);
    EXPECT_EQ(armature->getBoneData("arm")->parentName, "body");

    const MovementData* walk = manager->getAnimationData("hero")->getMovement("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->duration, 9);
    EXPECT_EQ(walk->durationTo, 4);
    EXPECT_EQ(walk->durationTween, 12);
    EXPECT_FALSE(walk->loop);
    EXPECT_EQ(walk->tweenEasing, 3) << "the file's 2 is the sine in-out curve";
    EXPECT_EQ(walk->movBoneDataDic.size(), 1u) << "a second track of one bone, and one of no bone, are left out";
    EXPECT_TRUE(log.contains("ghost"));

    const MovementBoneData* track = walk->getMovementBoneData("body");
    EXPECT_EQ(track->scale, 2.0f);
    // The expected -0.75 is the file's dl of 0.25 minus one.
    EXPECT_EQ(track->delay, -0.75f);
    // The track takes the movement's dr of 9 as its duration.
    EXPECT_EQ(track->duration, 9.0f);
    // The keyframe durations 2, 3 and 4 add up to the movement's 9, so the closing keyframe lands
    // at frame 9.
    ASSERT_EQ(track->frameList.size(), 4) << "three keyframes and the closing one";
    // Start frames accumulate the durations: 0, 0+2, 2+3, then the closing keyframe at 5+4.
    const int ids[] = {0, 2, 5, 9};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(track->getFrameData(i)->frameID, ids[i]);

    const FrameData* first = track->getFrameData(0);
    EXPECT_EQ(first->x, 1.0f);
    // The file's y of 10 comes back negated.
    EXPECT_EQ(first->y, -10.0f);
    // kX of -90 degrees becomes -π/2 radians as it is, while kY of 90 is negated first, so both
    // skews end at -π/2.
    EXPECT_FLOAT_EQ(first->skewX, -1.5707964f);
    EXPECT_FLOAT_EQ(first->skewY, -1.5707964f);
    EXPECT_EQ(first->displayIndex, 1);
    EXPECT_EQ(first->zOrder, 3);
    EXPECT_EQ(first->tweenEasing, 0) << "NaN is linear";
    EXPECT_EQ(first->blendFunc, (kaze::BlendFunc{0x0306, 0x0303}));
    EXPECT_EQ(first->strEvent, "step");
    EXPECT_EQ(first->strMovement, "wave");
    EXPECT_EQ(first->strSound, "s");

    const FrameData* second = track->getFrameData(1);
    EXPECT_EQ(second->tweenEasing, 5);
    EXPECT_FALSE(second->isTween);
    EXPECT_EQ(second->blendFunc, (kaze::BlendFunc{1, 0x0303}));
    EXPECT_TRUE(second->isUseColorInfo);
    EXPECT_EQ(second->a, 254) << "100 x 2.55 is just below 255";
    // rM of 50 times 2.55 is 127.5, which ends at 127, plus the offset r of 10 gives 137. gM and g
    // of 0 give 0.
    EXPECT_EQ(second->r, 137);
    EXPECT_EQ(second->g, 0);
    EXPECT_EQ(second->b, 100) << "a missing offset counts 100";
    // 3.0 rad then -3.0 rad: the earlier keyframe moves a turn back, so the tween turns the short way.
    EXPECT_NEAR(second->skewX, 3.0f - 2 * 3.14159265f, 1e-4);
    EXPECT_EQ(track->getFrameData(2)->tweenEasing, 0) << "a value that is no number leaves the default";
    EXPECT_EQ(track->getFrameData(2)->blendFunc, (kaze::BlendFunc{0x0302, 1}));
    // The closing keyframe copies the last keyframe's values, so its x equals that of the keyframe
    // before it.
    EXPECT_EQ(track->getFrameData(3)->x, track->getFrameData(2)->x);

    EXPECT_EQ(manager->getAnimationData("nobody"), nullptr) << "an animation without its armature is left out";

    // Pivots are the pixel pivot over the size: pX 10 over width 40 is 0.25, and pY 30 over height
    // 60 is 0.5.
    const TextureData* texture = manager->getTextureData("body");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pivotX, 0.25f);
    EXPECT_EQ(texture->pivotY, 0.5f);
    ASSERT_EQ(texture->contourDataList.size(), 1);
    // Contour vertices keep their order, but y is negated: (1,2) becomes (1,-2) and (3,-4) becomes
    // (3,4).
    EXPECT_EQ(texture->getContourData(0)->vertexList,
              (std::vector<kaze::Vec2>{kaze::Vec2(1, -2), kaze::Vec2(3, 4)}));
    EXPECT_EQ(manager->getTextureData("flat")->pivotX, 0.5f) << "no size keeps the centre";
}

// A child bone's keyframes are made relative to the parent keyframe whose span holds them; from
// tool version 2.0 positions stand under their own keys.
TEST_F(ArmatureReaderTest, XmlChildKeyframesAreRelativeToTheirParent)
{
    // The child's track comes before the parent's, so the parent's keyframes must be found
    // whatever the order of tracks. Because the version is 2.0, kaze_x is used and x="999" is
    // ignored.
    read("relative.xml", R"(<s version="2.0"><armatures><armature name="rel">
      <b name="p"/><b name="c" parent="p"/></armature></armatures>
      <animations><animation name="rel"><mov name="m" dr="4">
        <b name="c"><f kaze_x="110" kaze_y="0" x="999" dr="1"/><f kaze_x="130" dr="3"/></b>
        <b name="p"><f kaze_x="100" dr="1"/><f kaze_x="120" kX="0" dr="3"/></b>
      </mov></animation></animations></s>)",
         "xml");
    const MovementBoneData* track = manager->getAnimationData("rel")->getMovement("m")->getMovementBoneData("c");
    ASSERT_NE(track, nullptr);
    // The child's 110 at frame 0 minus the parent's 100 at frame 0 gives 10. The child's 130 at
    // frame 1 minus the parent's 120 gives 10 as well.
    EXPECT_NEAR(track->getFrameData(0)->x, 10.0f, 1e-4);
    EXPECT_NEAR(track->getFrameData(1)->x, 10.0f, 1e-4);
    // The parent's own keyframes stay absolute.
    EXPECT_EQ(manager->getAnimationData("rel")->getMovement("m")->getMovementBoneData("p")->getFrameData(1)->x, 120.0f);
}

// The same key tree read from JSON and from binary: scales, versions and defaults.
TEST_F(ArmatureReaderTest, JsonAndBinaryReadTheSameTree)
{
    // Every keyframe has x 10 and fi 4, so the output shows whether start frames come from fi or
    // from the durations.
    auto frame = [](int duration, std::vector<af::Tree> extra) {
        std::vector<af::Tree> members = {af::number("x", 10), af::number("dr", duration), af::number("fi", 4)};
        for (af::Tree& t : extra)
            members.push_back(std::move(t));
        return af::object("", std::move(members));
    };
    // A content scale of 0.5 halves positions, and a data version of 0.25 falls below both the 0.3
    // and 1.0 thresholds.
    const af::Tree tree = af::object("", {
        af::number("content_scale", 0.5),
        af::array("armature_data",
                  {af::armature("old", 0.25, {af::object("", {af::text("name", "b"), af::number("x", 10),
                                                              af::array("display_data",
                                                                        {af::spriteDisplay("s.png", {af::number("x", 8), af::number("cX", 2)}),
                                                                         af::object("", {af::text("name", "p"), af::number("displayType", 2), af::text("plist", "fx/p.plist")}),
                                                                         af::object("", {af::text("name", "kid"), af::number("displayType", 1)}),
                                                                         af::object("", {af::text("name", "q"), af::number("displayType", 2), af::text("plist", "../out.plist")})})})})}),
        af::array("animation_data",
                  {af::object("", {af::text("name", "old"),
                                   af::array("mov_data",
                                             {af::object("", {af::text("name", "a"), af::number("sc", 2), af::boolean("lp", false), af::number("twE", 2),
                                                              af::array("mov_bone_data",
                                                                        {af::object("", {af::text("name", "b"), af::number("dl", 0.5),
                                                                                         af::array("frame_data",
                                                                                                   {frame(2, {af::array("twEP", {af::number("", 0.1), af::number("", 0.2), af::number("", 0.3), af::number("", 0.4), af::number("", 0.5), af::number("", 0.6), af::number("", 0.7), af::number("", 0.8)})}),
                                                                                                    frame(3, {af::number("kX", -3)}),
                                                                                                    frame(2, {af::number("kX", 3)})})})})}),
                                              af::object("", {af::text("name", "b"), af::number("dr", 10), af::number("sc", 2), af::boolean("lp", true)})})})}),
        af::array("texture_data",
                  {af::object("", {af::text("name", "s"), af::number("width", 4),
                                   af::array("contour_data", {af::object("", {af::array("vertex", {
                                       af::object("", {af::number("x", 1), af::number("y", 1)}),
                                       af::object("", {af::number("x", 2), af::number("y", 2)}),
                                       af::object("", {af::number("x", 3), af::number("y", 3)})})})})})}),
    });
    // Each assertion must hold for both forms, with the json flag choosing where the two forms
    // differ.
    readBoth(tree, [&](const std::string& format) {
        const bool json = format == "json";
        const ArmatureData* armature = manager->getArmatureData("old");
        ASSERT_NE(armature, nullptr);
        EXPECT_FLOAT_EQ(armature->dataVersion, 0.25f);
        const BoneData* bone = armature->getBoneData("b");
        EXPECT_EQ(bone->x, 5.0f) << "times the content scale";
        ASSERT_EQ(bone->displayDataList.size(), 4);
        const auto* sprite = static_cast<const SpriteDisplayData*>(bone->getDisplayData(0));
        EXPECT_EQ(sprite->displayName, "s.png");
        // The skin's x of 8 is scaled by 0.5 to 4, while cX of 2 passes to scaleX unscaled.
        EXPECT_EQ(sprite->skinData.x, 4.0f);
        EXPECT_EQ(sprite->skinData.scaleX, 2.0f);
        EXPECT_EQ(sprite->skinData.skewX, json ? 1.0f : 0.0f) << "JSON's skin skews default to 1";
        // The particle file's relative path is joined to the base path "dir/".
        EXPECT_EQ(bone->getDisplayData(1)->displayName, "dir/fx/p.plist");
        EXPECT_EQ(bone->getDisplayData(2)->displayType, DISPLAY_ARMATURE);
        EXPECT_EQ(bone->getDisplayData(2)->displayName, "kid");
        EXPECT_EQ(bone->getDisplayData(3)->displayName, "") << "a particle file outside the folder";

        const AnimationData* animation = manager->getAnimationData("old");
        const MovementData* a = animation->getMovement("a");
        EXPECT_EQ(a->scale, json ? 1.0f : 2.0f) << "JSON takes the scale only beside a duration";
        EXPECT_EQ(a->tweenEasing, 2) << "taken as it is";
        EXPECT_FALSE(a->loop);
        EXPECT_EQ(animation->getMovement("b")->scale, 2.0f);
        EXPECT_TRUE(animation->getMovement("b")->loop);

        const MovementBoneData* track = a->getMovementBoneData("b");
        EXPECT_EQ(track->delay, 0.5f);
        // Durations 2, 3 and 2 give start frames 0, 2 and 5, and the closing keyframe sits at
        // their sum, 7.
        ASSERT_EQ(track->frameList.size(), 4) << "below 0.3 a closing keyframe is added";
        EXPECT_EQ(track->getFrameData(0)->frameID, 0) << "start frames from durations";
        EXPECT_EQ(track->getFrameData(1)->frameID, 2);
        EXPECT_EQ(track->getFrameData(2)->frameID, 5);
        EXPECT_EQ(track->getFrameData(3)->frameID, 7);
        EXPECT_EQ(track->duration, 7.0f);
        EXPECT_EQ(track->getFrameData(0)->getEasingParamNumber(), 8);
        EXPECT_FLOAT_EQ(track->getFrameData(0)->easingParams[7], 0.8f);
        // The keyframes at -3 and 3 lie more than π apart, so the -3 keyframe is moved up one
        // turn, to about 3.283. The 0 before it lies only 3 away, so it stays.
        EXPECT_NEAR(track->getFrameData(1)->skewX, -3.0f + 2 * 3.14159265f, 1e-4) << "unwrapped below 1.0";
        // Keyframe positions take the content scale as bone positions do: 10 times 0.5 is 5.
        EXPECT_EQ(track->getFrameData(0)->x, 5.0f);

        const TextureData* texture = manager->getTextureData("s");
        EXPECT_EQ(texture->pivotX, json ? 0.0f : 0.5f) << "JSON's pivot defaults to 0";
        // Unlike XML, both forms store the vertices in reverse order and leave y as it is.
        EXPECT_EQ(texture->getContourData(0)->vertexList,
                  (std::vector<kaze::Vec2>{kaze::Vec2(3, 3), kaze::Vec2(2, 2), kaze::Vec2(1, 1)}));
    });
}

// From version 0.3 keyframes store their start frames, from 1.0 skews are unwrapped already,
// from 1.1 colours are objects.
TEST_F(ArmatureReaderTest, VersionThresholds)
{
    // Each row gives a version and what it must produce from the same two keyframes and bone
    // colour.
    struct Case
    {
        double version;
        int secondFrameId;
        int frames;
        bool unwrapped;
        bool colour;
    } const cases[] = {{0.25, 2, 3, true, false}, {0.3, 4, 2, true, false}, {1.0, 4, 2, false, false}, {1.1, 4, 2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Each keyframe carries both dr and fi, so only the version decides which of them sets its
        // start frame.
        auto keyframe = [](double skew) {
            return af::object("", {af::number("dr", 2), af::number("fi", 4), af::number("kX", skew),
                                   af::object("color", {af::number("a", 10), af::number("r", 20), af::number("g", 30), af::number("b", 40)})});
        };
        const af::Tree tree = af::object("", {
            af::array("armature_data", {af::armature("v", c.version, {af::object("", {af::text("name", "b"), af::object("color", {af::number("a", 1), af::number("r", 2), af::number("g", 3), af::number("b", 4)})})})}),
            af::array("animation_data", {af::object("", {af::text("name", "v"), af::array("mov_data", {af::object("", {af::text("name", "m"),
                af::array("mov_bone_data", {af::object("", {af::text("name", "b"), af::array("frame_data", {keyframe(3), keyframe(-3)})})})})})})}),
        });
        // The format is ignored because every threshold must hold alike in JSON and binary.
        readBoth(tree, [&](const std::string&) {
            const BoneData* bone = manager->getArmatureData("v")->getBoneData("b");
            EXPECT_EQ(bone->isUseColorInfo, c.colour);
            // Without colour info, r keeps 255 and not the file's 2.
            EXPECT_EQ(bone->r, c.colour ? 2 : 255);
            const MovementBoneData* track = manager->getAnimationData("v")->getMovement("m")->getMovementBoneData("b");
            ASSERT_EQ(track->frameList.size(), c.frames);
            EXPECT_EQ(track->getFrameData(1)->frameID, c.secondFrameId);
            // Unwrapping moves the first keyframe's 3 by a turn, so it stays exactly 3 only when
            // no unwrapping happens.
            EXPECT_EQ(track->getFrameData(0)->skewX == 3.0f, !c.unwrapped);
            EXPECT_EQ(track->getFrameData(0)->b, c.colour ? 40 : 255);
        });
    }
}

// What the editor never writes is left out or read as far as it goes, never past its end.
TEST_F(ArmatureReaderTest, DamagedRecordsAreSkipped)
{
    // The first armature record holds only a name. The bone in "ok" has one display without a type
    // and one sprite with an empty skin list.
    const af::Tree tree = af::object("", {
        af::array("armature_data", {af::object("", {af::text("name", "short")}),
                                    af::armature("ok", 0.3, {af::object("", {af::text("name", "b"),
                                        af::array("display_data", {af::object("", {af::text("name", "no type")}),
                                                                   af::object("", {af::text("name", "s.png"), af::number("displayType", 0), af::array("skin_data", {})})})})})}),
    });
    LogCapture log;
    // The binary reader logs the short armature record, still reads "ok", and drops the display
    // that has no type.
    read("damaged.csb", af::toCsbText(tree), "csb");
    EXPECT_TRUE(log.contains("armature record"));
    const ArmatureData* armature = manager->getArmatureData("ok");
    ASSERT_NE(armature, nullptr);
    ASSERT_EQ(armature->getBoneData("b")->displayDataList.size(), 1) << "a display without its type is left out";
    EXPECT_EQ(armature->getBoneData("b")->getDisplayData(0)->displayName, "s.png");

    read("damaged.json", af::toJson(tree), "json");
    // JSON keeps both displays, so the two readers differ on a display without a type.
    EXPECT_EQ(manager->getArmatureData("ok")->getBoneData("b")->displayDataList.size(), 2);

    // Not a document, not an object at the root, a byte-order mark.
    read("bad.json", "{\"armature_data\": [", "json");
    // A well-formed binary file whose root is an array and not an object.
    read("list.csb", af::toCsbText(af::array("", {af::number("", 1)})), "csb");
    read("garbage.csb", "garbage", "csb");
    // The armature "bom" is only found if the reader skips the three leading bytes.
    read("bom.json", "\xEF\xBB\xBF" + af::toJson(af::object("", {af::array("armature_data", {af::armature("bom", 0.3, {})})})), "json");
    EXPECT_NE(manager->getArmatureData("bom"), nullptr);
}

// Files are read once per path, by their extension in any case, until the manager unloads them.
TEST_F(ArmatureReaderTest, FilesAreReadOncePerPath)
{
    // Scratch directory taken from the environment, so the files written here stay out of the
    // source tree.
    const std::filesystem::path dir = std::filesystem::path(std::getenv("KAZE_TEST_SCRATCH")) / "reader";
    std::filesystem::create_directories(dir);
    const std::string json = af::toJson(af::object("", {af::array("armature_data", {af::armature("once", 0.3, {})})}));
    // Extensions in mixed case must still be read; ".txt" and no extension are not read, yet still
    // count as read.
    for (const std::string name : {"hero.exportjson", "hero.ExportJson", "hero.XML", "hero.Csb", "hero.txt", "hero"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        const bool readable = name != "hero.txt" && name != "hero";
        // The extension is everything after the first dot. For "hero", find gives npos, and npos +
        // 1 wraps to 0, so the extension is the whole name.
        const std::string extension = name.substr(name.find('.') + 1);
        // XML for "XML", binary for "Csb", JSON for every other name, including the two that must
        // not be read.
        kaze::test::writeFileBytes(path, extension == "XML" ? "<s><armatures><armature name=\"once\"/></armatures></s>"
                                         : extension == "Csb" ? af::toCsbText(af::object("", {af::array("armature_data", {af::armature("once", 0.3, {})})}))
                                                             : json);
        files.push_back(path);
        manager->addArmatureFileInfo(path);
        EXPECT_EQ(manager->getArmatureData("once") != nullptr, readable);
        // A path counts as read even when its extension made it unreadable.
        EXPECT_TRUE(DataReaderHelper::getInstance()->isConfigFileRead(path));
        manager->removeArmatureFileInfo(path);
        EXPECT_EQ(manager->getArmatureData("once"), nullptr);
        // Removing a path also clears its read mark, so adding it again would read it anew.
        EXPECT_FALSE(DataReaderHelper::getInstance()->isConfigFileRead(path));
    }

    const std::string path = (dir / "twice.json").string();
    kaze::test::writeFileBytes(path, json);
    files.push_back(path);
    manager->addArmatureFileInfo(path);
    ArmatureData* first = manager->getArmatureData("once");
    // Held so the pointer can be compared, and its count checked, after the manager lets the
    // record go.
    first->retain();
    // The file on disk changes, but the path is already read, so the second add must not touch it.
    kaze::test::writeFileBytes(path, "{}");
    manager->addArmatureFileInfo(path);
    EXPECT_EQ(manager->getArmatureData("once"), first) << "read once";
    // Registering the name again from another file releases the old record and lists the name there.
    read("other.json", json, "json");
    EXPECT_NE(manager->getArmatureData("once"), first);
    // Only the retain above is left, so the manager's own hold on the replaced record was
    // released.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    first->release();
    // The path still lists "once" as its own, although "other.json" registered that name later.
    EXPECT_EQ(manager->getRelativeData(path)->armatures, std::vector<std::string>{"once"});
    manager->removeArmatureFileInfo(path);
    EXPECT_EQ(manager->getArmatureData("once"), nullptr) << "names go whoever registered them last";
    // Removing a path that was never added must leave no relative data behind.
    manager->removeArmatureFileInfo("never added");
    EXPECT_EQ(manager->getRelativeData("never added"), nullptr);
}

namespace {

// An armature "name" of `bones` bones, each the parent of the next, and one movement whose
// track of the first bone has `frames` keyframes: as a key tree (data version 0.3) and as XML.
af::Tree longArmature(const std::string& name, int bones, int frames)
{
    // The bones form a chain: b0 is the root and each later bone names the one before it as its
    // parent.
    std::vector<af::Tree> boneData;
    for (int i = 0; i < bones; ++i)
        boneData.push_back(af::object("", {af::text("name", "b" + std::to_string(i)),
                                           af::text("parent", i == 0 ? "" : "b" + std::to_string(i - 1))}));
    std::vector<af::Tree> keyframes;
    for (int f = 0; f < frames; ++f)
        keyframes.push_back(af::object("", {af::number("fi", f)}));
    const af::Tree track = af::object("", {af::text("name", "b0"), af::array("frame_data", std::move(keyframes))});
    // The movement's duration equals the keyframe count, one frame per keyframe.
    const af::Tree movement =
        af::object("", {af::text("name", "m"), af::number("dr", frames), af::array("mov_bone_data", {track})});
    return af::object("", {af::array("armature_data", {af::armature(name, 0.3, std::move(boneData))}),
                           af::array("animation_data", {af::object("", {af::text("name", name),
                                                                        af::array("mov_data", {movement})})})});
}

std::string longArmatureXml(const std::string& name, int bones, int frames)
{
    // Version 2.0 XML in which every keyframe has dr 1 and the movement has no dr of its own.
    std::string xml = "<skeleton version=\"2.0\"><armatures><armature name=\"" + name + "\">";
    for (int i = 0; i < bones; ++i)
        xml += "<b name=\"b" + std::to_string(i) + "\"" + (i == 0 ? "" : " parent=\"b" + std::to_string(i - 1) + "\"")
               + "/>";
    xml += "</armature></armatures><animations><animation name=\"" + name + "\"><mov name=\"m\"><b name=\"b0\">";
    for (int f = 0; f < frames; ++f)
        xml += "<f dr=\"1\"/>";
    return xml + "</b></mov></animation></animations></skeleton>";
}

} // namespace

// A file makes at most so many bones in one armature, keyframes in one track and bones in all,
// whatever its form; the rest is left out and the file says so once, by name. (A binary file's
// lists hold 255 elements at most.)
TEST_F(ArmatureReaderTest, FilesMakeNoMoreThanTheirCaps)
{
    // Each row builds a file near one cap, in every format, and states what must survive.
    struct Case
    {
        const char* what;
        int armatures;
        int bones; // in each armature
        int frames;
        const char* logged;
        int bonesRead;     // over all the file's armatures
        int keyframesRead; // of the first track, without a closing keyframe
        bool binary;
    };
    // 4097 bones cut to 4096. 16385 keyframes cut to 16384. 70 armatures of 250 bones make 17500,
    // cut to 16384 in all. 65 times 250 is 16250, which is within the cap.
    const Case cases[] = {
        {"a chain of bones", 1, 4097, 2, "more than 4096 bones in one armature", 4096, 2, false},
        {"a long track", 1, 1, 16385, "more than 16384 keyframes in one track", 1, 16384, false},
        {"bones over armatures", 70, 250, 1, "more than 16384 bones:", 16384, 1, true},
        // 16,384 keyframes with XML's closing one.
        {"within the caps", 1, 4096, 16383, "the rest are left out", 4096, 16383, false},
        {"within the caps of a binary file", 65, 250, 255, "the rest are left out", 16250, 255, true},
    };
    for (const Case& c : cases) {
        for (const std::string format : {"xml", "json", "csb"}) {
            // Only rows built with lists of 255 or fewer elements fit a binary file.
            if (format == "csb" && !c.binary)
                continue;
            SCOPED_TRACE(std::string(c.what) + " " + format);
            std::vector<af::Tree> armatures;
            std::string xml = "<skeleton version=\"2.0\"><armatures>";
            for (int a = 0; a < c.armatures; ++a) {
                const std::string name = "a" + std::to_string(a);
                // The armature node is the first element of the root's first member,
                // "armature_data".
                armatures.push_back(longArmature(name, c.bones, c.frames).children[0].children[0]);
                const std::string text = longArmatureXml(name, c.bones, c.frames);
                // Copies the text from "<armature " up to "</armatures>", so each armature's XML
                // joins the one list.
                xml += text.substr(text.find("<armature "), text.find("</armatures>") - text.find("<armature "));
            }
            // Only the first armature has an animation.
            const std::string xmlAnimations = longArmatureXml("a0", 0, c.frames);
            xml += xmlAnimations.substr(xmlAnimations.find("</armatures>"));
            // Keeps a0's animation and swaps its empty armature list for all the armatures built
            // above.
            af::Tree tree = longArmature("a0", 0, c.frames);
            tree.children[0].children = armatures;

            const std::string file = "caps/" + std::string(c.what) + "." + format;
            LogCapture log;
            read(file, format == "xml" ? xml : format == "json" ? af::toJson(tree) : af::toCsbText(tree), format);
            // Rows within the caps use a text that the reader must never log, so their expected
            // count is 0.
            const bool cut = std::string(c.logged) != "the rest are left out";
            EXPECT_EQ(log.count(c.logged), cut ? 1u : 0u);
            if (cut) {
                // The log line names the file the cap came from.
                EXPECT_TRUE(log.contains("armature file: " + file + ": more than"));
            }
            int bones = 0;
            // Armatures the bone cap cut off may be missing entirely, so each lookup is checked
            // before its bones are counted.
            for (int a = 0; a < c.armatures; ++a) {
                if (const ArmatureData* armature = manager->getArmatureData("a" + std::to_string(a)))
                    bones += static_cast<int>(armature->boneDataDic.size());
            }
            EXPECT_EQ(bones, c.bonesRead);
            const AnimationData* animation = manager->getAnimationData("a0");
            ASSERT_NE(animation, nullptr);
            const MovementBoneData* track = animation->getMovement("m")->getMovementBoneData("b0");
            ASSERT_NE(track, nullptr);
            // XML closes every track with a copy of its last keyframe, where the track has room.
            EXPECT_EQ(track->frameList.size(), format == "xml" ? std::min(c.keyframesRead + 1, 16384) : c.keyframesRead);
            manager->removeArmatureFileInfo(file);
        }
    }
}

// The closing keyframe that XML tracks, and JSON and binary tracks below the relative version,
// end with counts in the caps as the file's own keyframes do: a track holds 16,384 keyframes at
// most and a file 262,144, exactly, with the cap said once.
TEST_F(ArmatureReaderTest, ClosingKeyframesCountInTheCaps)
{
    // Each row sets how many movements, tracks and keyframes the file holds, and the totals that
    // must come out.
    const struct
    {
        const char* what;
        int movements;
        int tracks; // in each movement, one per bone
        int frames; // in each track
        const char* logged;
        int64_t made; // keyframes over the file
        int64_t mostInATrack;
    } cases[] = {
        {"a full track", 1, 1, 16384, "more than 16384 keyframes in one track", 16384, 16384},
        {"a track closed within its cap", 1, 1, 16383, "", 16384, 16384},
        // 267,750 keyframes in tracks of 255 (the most a binary list holds): 1,024 tracks closed.
        {"a full file", 5, 210, 255, "more than 262144 keyframes:", 262144, 256},
    };
    for (const auto& c : cases) {
        std::vector<af::Tree> bones;
        std::string xml = "<skeleton version=\"2.0\"><armatures><armature name=\"closing\">";
        for (int b = 0; b < c.tracks; ++b) {
            bones.push_back(af::object("", {af::text("name", "b" + std::to_string(b))}));
            xml += "<b name=\"b" + std::to_string(b) + "\"/>";
        }
        xml += "</armature></armatures><animations><animation name=\"closing\">";
        std::vector<af::Tree> movements;
        for (int m = 0; m < c.movements; ++m) {
            xml += "<mov name=\"m" + std::to_string(m) + "\">";
            std::vector<af::Tree> tracks;
            for (int t = 0; t < c.tracks; ++t) {
                xml += "<b name=\"b" + std::to_string(t) + "\">";
                // Keyframes carry only dr 1, since at version 0.25 the durations set the start
                // frames.
                std::vector<af::Tree> keyframes(static_cast<size_t>(c.frames), af::object("", {af::number("dr", 1)}));
                for (int f = 0; f < c.frames; ++f)
                    xml += "<f dr=\"1\"/>";
                xml += "</b>";
                tracks.push_back(af::object("", {af::text("name", "b" + std::to_string(t)),
                                                 af::array("frame_data", std::move(keyframes))}));
            }
            xml += "</mov>";
            movements.push_back(af::object("", {af::text("name", "m" + std::to_string(m)),
                                                af::array("mov_bone_data", std::move(tracks))}));
        }
        xml += "</animation></animations></skeleton>";
        // Below the relative version: keyframes by their durations, closed at the track's end.
        const af::Tree tree = af::object(
            "", {af::array("armature_data", {af::armature("closing", 0.25, std::move(bones))}),
                 af::array("animation_data", {af::object("", {af::text("name", "closing"),
                                                              af::array("mov_data", std::move(movements))})})});

        for (const std::string format : {"xml", "json", "csb"}) {
            // A binary list holds at most 255 elements, so longer tracks are tested in XML and
            // JSON only.
            if (format == "csb" && c.frames > 255)
                continue;
            SCOPED_TRACE(std::string(c.what) + " " + format);
            const std::string file = "closing/" + std::string(c.what) + "." + format;
            LogCapture log;
            read(file, format == "xml" ? xml : format == "json" ? af::toJson(tree) : af::toCsbText(tree), format);
            // An empty logged text means the read must log nothing at all.
            if (c.logged[0] != '\0') {
                EXPECT_EQ(log.count(c.logged), 1u) << log.text();
            } else {
                EXPECT_EQ(log.text(), "");
            }
            const AnimationData* animation = manager->getAnimationData("closing");
            ASSERT_NE(animation, nullptr);
            int64_t made = 0;
            int64_t most = 0;
            // Keyframes are summed over every movement and track, since the file cap counts them
            // all.
            for (const std::string& name : animation->movementNames) {
                for (const auto& track : animation->getMovement(name)->movBoneDataDic) {
                    const int64_t frames = track.second->frameList.size();
                    made += frames;
                    most = std::max(most, frames);
                }
            }
            EXPECT_EQ(made, c.made);
            EXPECT_EQ(most, c.mostInATrack);
            manager->removeArmatureFileInfo(file);
        }
    }
}
