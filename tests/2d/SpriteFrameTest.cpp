/*
 * Tests sprite frames and the sprite-frame cache on the SpriteTest fixture. Each test builds sheet
 * dictionaries, either with the local sheet helper or as plists written into the scratch folder.
 * It hands them to the cache by dictionary, by file, or through readSpriteSheetFrames, and then
 * looks the frames up by name. The cache is a singleton that TearDown destroys, so frames and
 * loaded-plist marks carry over between steps of one test but not between tests. LogCapture and
 * lastFileRefusal check the single line and the recorded reason given for each sheet the cache
 * refuses.
 */
#include "SpriteFixture.h"
#include "support/LogCapture.h"
#include "base/FileRefusal.h"

#include <string>

using kaze::Rect;
using kaze::Size;
using kaze::SpriteFrame;
using kaze::SpriteFrameCache;
using kaze::Value;
using kaze::ValueMap;
using kaze::ValueVector;
using kaze::Vec2;
using spritefixtures::str;

namespace {

// Builds the smallest sheet dictionary: a "frames" map and a "metadata" map holding only the
// format. Callers that need a texture name add "textureFileName" afterwards. Sheets without one
// pair with the image named like the plist, as other.plist and late.plist show.
ValueMap sheet(int format, const ValueMap& frames)
{
    ValueMap metadata{{"format", Value(format)}};
    return {{"frames", Value(frames)}, {"metadata", Value(metadata)}};
}

} // namespace

using SpriteFrameTest = SpriteTest;

TEST_F(SpriteFrameTest, FramesKeepPixelsAndPointsAndShareTheirTextureWhenCloned)
{
    // With a content scale of 2, the pixel values passed in are halved for the point getters: rect
    // 64 x 32 becomes 32 x 16, offset (4, -6) becomes (2, -3), and untrimmed size 80 x 40 becomes
    // 40 x 20.
    engine->contentScaleFactor = 2.0f;
    kaze::Texture2D* texture = solidTexture(kaze::Color4B::RED);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 64, 32), true, Vec2(4, -6), Size(80, 40));
    EXPECT_TRUE(frame->getRect().equals(Rect(0, 0, 32, 16)));
    EXPECT_TRUE(frame->getRectInPixels().equals(Rect(0, 0, 64, 32)));
    EXPECT_TRUE(frame->getOffset().equals(Vec2(2, -3)));
    EXPECT_TRUE(frame->getOriginalSize().equals(Size(40, 20)));
    EXPECT_TRUE(frame->isRotated());
    // Two references: the one solidTexture hands to the test, released at the end of this block,
    // and one held by the frame.
    EXPECT_EQ(texture->getReferenceCount(), 2u);

    SpriteFrame* copy = frame->clone();
    EXPECT_NE(copy, frame);
    EXPECT_EQ(copy->getTexture(), texture);
    // The clone holds its own reference to the same texture object, so the count goes from 2 to 3
    // and getTexture returns the identical pointer.
    EXPECT_EQ(texture->getReferenceCount(), 3u);
    EXPECT_TRUE(copy->getRect().equals(frame->getRect()));
    EXPECT_TRUE(copy->getOffsetInPixels().equals(frame->getOffsetInPixels()));
    EXPECT_TRUE(copy->isRotated());
    texture->release();

    // A frame that names its texture by file loads it through the cache when asked, without
    // keeping it.
    auto* named = new SpriteFrame();
    // Created with new rather than a create function, so the test releases it itself below.
    named->initWithTextureFilename("four.png", Rect(0, 0, 4, 4), false, Vec2(), Size(4, 4));
    kaze::Texture2D* loaded = named->getTexture();
    EXPECT_NE(loaded, nullptr);
    EXPECT_EQ(loaded, cache->getTextureForKey("four.png"));
    // A count of 1 means only the texture cache holds the loaded texture; the frame looked it up
    // without retaining it.
    EXPECT_EQ(loaded->getReferenceCount(), 1u);
    named->release();
}

// Each case is one frame entry of a given format and the pixel values it should yield. Format 0
// uses numeric keys, formats 1 and 2 use brace strings, and format 3 uses its own keys. The
// negative originalWidth of -40 is expected back as 40. In format 3 the rect takes its origin from
// textureRect (10, 20) and its size from spriteSize (30 x 40), ignoring textureRect's 99 x 99. A
// truncated "{{1,2}" and a non-brace "nonsense" both read as zero while sourceSize still parses.
TEST_F(SpriteFrameTest, EachSheetFormatGivesItsFrames)
{
    const struct
    {
        const char* what;
        int format;
        ValueMap entry;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size untrimmed;
    } cases[] = {
        {"format 0, negative original width",
         0,
         {{"x", Value(1.0)}, {"y", Value(2.0)}, {"width", Value(3.0)}, {"height", Value(4.0)},
          {"offsetX", Value(0.5)}, {"offsetY", Value(-1.0)}, {"originalWidth", Value(-40)}, {"originalHeight", Value(20)}},
         Rect(1, 2, 3, 4), false, Vec2(0.5f, -1), Size(40, 20)},
        {"format 1 ignores rotated",
         1,
         {{"frame", str("{{1,2},{3,4}}")}, {"rotated", Value(true)}, {"offset", str("{1,-1}")}, {"sourceSize", str("{5,6}")}},
         Rect(1, 2, 3, 4), false, Vec2(1, -1), Size(5, 6)},
        {"format 2 honours rotated",
         2,
         {{"frame", str("{{1,2},{3,4}}")}, {"rotated", Value(true)}, {"offset", str("{1,-1}")}, {"sourceSize", str("{5,6}")}},
         Rect(1, 2, 3, 4), true, Vec2(1, -1), Size(5, 6)},
        {"format 3 takes the origin of textureRect and the size of spriteSize",
         3,
         {{"textureRect", str("{{10,20},{99,99}}")}, {"spriteSize", str("{30,40}")}, {"textureRotated", Value(true)},
          {"spriteOffset", str("{2,3}")}, {"spriteSourceSize", str("{50,60}")}},
         Rect(10, 20, 30, 40), true, Vec2(2, 3), Size(50, 60)},
        {"a malformed string reads as zero",
         2,
         {{"frame", str("{{1,2}")}, {"offset", str("nonsense")}, {"sourceSize", str("{5,6}")}},
         Rect(0, 0, 0, 0), false, Vec2(0, 0), Size(5, 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts every case with an empty cache, because the first frame added under a name wins
        // and each case reuses the name "f".
        kaze::SpriteFrameCache::destroyInstance();
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        kaze::Texture2D* texture = solidTexture(kaze::Color4B::RED);
        frames->addSpriteFramesWithDictionary(sheet(c.format, {{"f", Value(c.entry)}}), texture);
        // Released before the frame is read: the pointer comparison below holds only because the
        // cache keeps its own reference alive.
        texture->release();
        SpriteFrame* frame = frames->getSpriteFrameByName("f");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getTexture(), texture);
        // On failure, prints the width so a wrong rect can be told from a zero one.
        EXPECT_TRUE(frame->getRectInPixels().equals(c.rect)) << frame->getRectInPixels().size.width;
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_TRUE(frame->getOffsetInPixels().equals(c.offset));
        EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(c.untrimmed));
    }
}

TEST_F(SpriteFrameTest, AliasesNameTheSameFrameAndUnknownNamesGiveNull)
{
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    ValueMap entry{{"textureRect", str("{{0,0},{1,1}}")}, {"spriteSize", str("{1,1}")},
                   {"aliases", Value(ValueVector{str("hero"), str("player")})}};
    ValueMap other{{"textureRect", str("{{1,0},{1,1}}")}, {"spriteSize", str("{1,1}")},
                   {"aliases", Value(ValueVector{str("villain")})}};
    // Format 3 with no texture: frames are still added, and each alias maps to the very frame
    // object of its entry.
    frames->addSpriteFramesWithDictionary(sheet(3, {{"a.png", Value(entry)}, {"b.png", Value(other)}}), nullptr);

    SpriteFrame* a = frames->getSpriteFrameByName("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("hero"), a);
    EXPECT_EQ(frames->getSpriteFrameByName("player"), a);
    EXPECT_EQ(frames->getSpriteFrameByName("villain"), frames->getSpriteFrameByName("b.png"));
    EXPECT_EQ(frames->getSpriteFrameByName("nobody"), nullptr);
    // An empty name is an unknown name, not a match for anything.
    EXPECT_EQ(frames->getSpriteFrameByName(""), nullptr);
    // Sprite creation by frame name goes through the same lookup, so an unknown name yields no
    // sprite.
    EXPECT_EQ(kaze::Sprite::createWithSpriteFrameName("nobody"), nullptr);
    EXPECT_NE(kaze::Sprite::createWithSpriteFrameName("hero"), nullptr);
}

// readSpriteSheetFrames parses a dictionary without touching the cache, returning the frames and
// filling an error string. Bad aliases drop their entry entirely, while a non-dictionary entry
// drops only itself.
TEST_F(SpriteFrameTest, EntriesOutsideTheFormatAddNoFrame)
{
    const ValueMap good{{"frame", str("{{0,0},{1,1}}")}};
    const struct
    {
        const char* what;
        ValueMap dict;
        size_t expected;
    } cases[] = {
        {"no frames dictionary", {{"metadata", Value(ValueMap{{"format", Value(1)}})}}, 0},
        {"frames not a dictionary", {{"frames", str("frames")}}, 0},
        {"unknown format", sheet(7, {{"f", Value(good)}}), 0},
        {"negative format", sheet(-1, {{"f", Value(good)}}), 0},
        {"an entry that is not a dictionary", sheet(1, {{"f", Value(good)}, {"g", Value(3)}}), 1},
        {"aliases that are not a list", sheet(3, {{"f", Value(ValueMap{{"aliases", str("x")}})}}), 0},
        {"an alias that is not a string", sheet(3, {{"f", Value(ValueMap{{"aliases", Value(ValueVector{Value(1)})}})}}), 0},
        {"format 3 without aliases", sheet(3, {{"f", Value(ValueMap{{"spriteSize", str("{1,1}")}})}}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(kaze::readSpriteSheetFrames(c.dict, &error).size(), c.expected);
        // Only the last case is clean. The "not a dictionary" case still yields one frame but
        // reports the skipped entry, so a count of 1 alone does not mean no error.
        EXPECT_EQ(error.empty(), c.expected == 1 && std::string(c.what) == "format 3 without aliases");
    }
}

TEST_F(SpriteFrameTest, SheetsLoadOnceWithTheirTextureAndTheFirstFrameOfANameWins)
{
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // sheets/ui.plist names ui.png: the one beside it, not the one on the search path.
    write("ui.png", spritefixtures::png(2, 2, std::vector<kaze::Color4B>(4, kaze::Color4B::RED)));
    write("sheets/ui.png", spritefixtures::png(4, 4, spritefixtures::fourColours()));
    // "shared" is also in other.plist, so both sheets compete for the name.
    ValueMap ui = sheet(1, {{"shared", Value(ValueMap{{"frame", str("{{0,0},{2,2}}")}})},
                            {"first", Value(ValueMap{{"frame", str("{{2,2},{2,2}}")}})}});
    // Adds a texture name to the metadata that sheet built.
    ui["metadata"].asValueMap()["textureFileName"] = str("ui.png");
    writePlist("sheets/ui.plist", ui);
    // other.plist names no texture: other.png goes with it.
    write("other.png", spritefixtures::png(8, 8, std::vector<kaze::Color4B>(64, kaze::Color4B::BLUE)));
    writePlist("other.plist", sheet(1, {{"shared", Value(ValueMap{{"frame", str("{{0,0},{8,8}}")}})},
                                        {"second", Value(ValueMap{{"frame", str("{{0,0},{1,1}}")}})}}));

    frames->addSpriteFramesWithFile("sheets/ui.plist");
    SpriteFrame* shared = frames->getSpriteFrameByName("shared");
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(shared->getTexture(), nullptr);
    // Four pixels wide proves sheets/ui.png was used: the texture name resolves next to the plist,
    // not against the search path's 2 x 2 ui.png.
    EXPECT_EQ(shared->getTexture()->getPixelsWide(), 4);
    EXPECT_TRUE(frames->isPlistLoaded("sheets/ui.plist"));

    frames->addSpriteFramesWithFile("other.plist");
    // other.plist's own "shared" does not replace the frame already cached: the first sheet to add
    // a name keeps it.
    EXPECT_EQ(frames->getSpriteFrameByName("shared"), shared);
    ASSERT_NE(frames->getSpriteFrameByName("second"), nullptr);
    // Eight pixels wide: other.png, taken from the plist's name because the sheet names no
    // texture.
    EXPECT_EQ(frames->getSpriteFrameByName("second")->getTexture()->getPixelsWide(), 8);

    // Loading a plist again adds nothing, even once its frames have gone.
    frames->removeSpriteFramesFromDictionary(ui);
    EXPECT_EQ(frames->getSpriteFrameByName("first"), nullptr);
    frames->addSpriteFramesWithFile("other.plist");
    EXPECT_EQ(frames->getSpriteFrameByName("first"), nullptr);

    // Removing by file forgets the plist, so it loads again.
    frames->removeSpriteFramesFromFile("other.plist");
    EXPECT_EQ(frames->getSpriteFrameByName("second"), nullptr);
    EXPECT_FALSE(frames->isPlistLoaded("other.plist"));
    frames->addSpriteFramesWithFile("other.plist");
    EXPECT_NE(frames->getSpriteFrameByName("second"), nullptr);
}

// Failure to find a texture is not remembered. The plist stays unloaded and adds no frames, so
// once the image exists the same call succeeds.
TEST_F(SpriteFrameTest, ASheetWhoseTextureIsMissingIsTriedAgainLater)
{
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    writePlist("late.plist", sheet(1, {{"late", Value(ValueMap{{"frame", str("{{0,0},{1,1}}")}})}}));
    frames->addSpriteFramesWithFile("late.plist");
    EXPECT_EQ(frames->getSpriteFrameByName("late"), nullptr);
    EXPECT_FALSE(frames->isPlistLoaded("late.plist"));
    // Naming a texture explicitly does not help when that file is absent either.
    frames->addSpriteFramesWithTextureFile("late.plist", "missing.png");
    EXPECT_EQ(frames->getSpriteFrameByName("late"), nullptr);

    write("late.png", spritefixtures::png(2, 2, std::vector<kaze::Color4B>(4, kaze::Color4B::RED)));
    frames->addSpriteFramesWithFile("late.plist");
    EXPECT_NE(frames->getSpriteFrameByName("late"), nullptr);

    // Without a texture cache nothing loads, and nothing breaks.
    kaze::SpriteFrameCache::destroyInstance();
    // With no texture cache in the engine context, the load fails quietly. The cache is restored
    // afterwards so TearDown finds it in place.
    engine->textureCache = nullptr;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("late.plist");
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("late"), nullptr);
    engine->textureCache = cache;
}

// Whatever a sheet names as its texture, no image outside the sheet's folder is opened for it.
TEST_F(SpriteFrameTest, TextureNamesStayInsideTheSheetsFolder)
{
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // For each name from namesAroundAFolder, inside tells whether it resolves within sheets/. Each
    // case gets a fresh plist and frame name so an earlier case's frame or loaded mark cannot
    // affect it.
    std::filesystem::create_directories(dir / "sheets" / "sub");
    write("sheets/inside.png", spritefixtures::png(4, 4, spritefixtures::fourColours()));
    write("outside.png", spritefixtures::png(2, 2, std::vector<kaze::Color4B>(4, kaze::Color4B::RED)));
    const std::string outside = (dir / "outside.png").string();
    int file = 0;
    for (const auto& c : kaze::test::namesAroundAFolder("inside.png", "outside.png", outside)) {
        SCOPED_TRACE(c.name);
        const std::string name = "sheets/sheet" + std::to_string(++file) + ".plist";
        const std::string frame = "frame" + std::to_string(file);
        ValueMap plist = sheet(1, {{frame, Value(ValueMap{{"frame", str("{{0,0},{2,2}}")}})}});
        plist["metadata"].asValueMap()["textureFileName"] = str(c.name);
        writePlist(name, plist);
        LogCapture log;
        frames->addSpriteFramesWithFile(name);
        EXPECT_EQ(frames->getSpriteFrameByName(frame) != nullptr, c.inside);
        EXPECT_EQ(frames->isPlistLoaded(name), c.inside);
        // A refusal names the plist by its full path and begins its reason with the quoted file
        // name.
        const std::string refusal = "SpriteFrameCache: " + (dir / name).string() + " is refused: the file name '";
        EXPECT_EQ(log.count(refusal), c.inside ? 0u : 1u) << log.text();
        // The plist name occurs in exactly one log line for a refusal and in none when the texture
        // is accepted.
        EXPECT_EQ(log.count(name), c.inside ? 0u : 1u) << log.text();
        if (!c.inside) {
            EXPECT_EQ(kaze::lastFileRefusal().file, (dir / name).string());
            // rfind with position 0 tests that the reason starts with this text.
            EXPECT_EQ(kaze::lastFileRefusal().reason.rfind("the file name '", 0), 0u);
        }
        if (c.inside) {
            // Four pixels wide is sheets/inside.png; the 2 x 2 outside.png would give 2.
            EXPECT_EQ(frames->getSpriteFrameByName(frame)->getTexture()->getPixelsWide(), 4);
        }
        // The outside image is never loaded into the texture cache under its absolute path,
        // whether or not the sheet was refused.
        EXPECT_EQ(cache->getTextureForKey(outside), nullptr);
    }
}

// A sheet is loaded when its frames are in: one the cache cannot read or that has no frames is
// refused in one line naming it and why, and tried again on the next call; entries left out are
// said too. Either reason stays for the caller. Sheets have no cap of their own: a plist past
// the property-list reader's is refused as the sheet.
TEST_F(SpriteFrameTest, SheetsThatCannotBeReadAreSaidAndNotTakenAsLoaded)
{
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Cut off mid-document, so it is not well-formed XML.
    write("broken.plist", "<plist><dict><key>frames</key>");
    writePlist("noframes.plist", ValueMap{{"metadata", Value(ValueMap{{"format", Value(1)}})}});
    writePlist("future.plist", sheet(7, {{"a", Value(ValueMap{{"frame", str("{{0,0},{1,1}}")}})}}));
    writePlist("partly.plist", sheet(1, {{"good", Value(ValueMap{{"frame", str("{{0,0},{1,1}}")}})},
                                         {"bad", str("not a dictionary")}}));
    // 120 nested arrays go deeper than the XML reader accepts, so the plist is refused before its
    // frames are looked at.
    std::string deep = "<plist><dict><key>frames</key>";
    for (int i = 0; i < 120; ++i)
        deep += "<array>";
    for (int i = 0; i < 120; ++i)
        deep += "</array>";
    write("deep.plist", deep + "</dict></plist>");
    const struct
    {
        const char* plist;
        std::string file; // as the refusal names it
        const char* said;
        bool loaded;
    } cases[] = {
        {"missing.plist", "missing.plist", " is refused: there is no such file", false},
        {"broken.plist", (dir / "broken.plist").string(), " is refused: it is not well-formed XML", false},
        {"deep.plist", (dir / "deep.plist").string(), " is refused: its elements nest deeper than the XML reader goes",
         false},
        {"noframes.plist", (dir / "noframes.plist").string(), " is refused: no \"frames\" dictionary", false},
        {"future.plist", (dir / "future.plist").string(), " is refused: unknown format 7", false},
        {"partly.plist", (dir / "partly.plist").string(), ": frame bad is not a dictionary: left out", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plist);
        // Each sheet is offered twice to show that a refused sheet is read and reported again on
        // the second call, while partly.plist, once loaded, is silent.
        for (int attempt = 0; attempt < 2; ++attempt) {
            LogCapture log;
            // Four.png exists, so any refusal here comes from the plist itself, not from its
            // texture.
            frames->addSpriteFramesWithTextureFile(c.plist, "four.png");
            EXPECT_EQ(frames->isPlistLoaded(c.plist), c.loaded);
            // A sheet that did not load is read again, and said again; a loaded one is not.
            const size_t lines = attempt == 0 || !c.loaded ? 1u : 0u;
            EXPECT_EQ(log.count("SpriteFrameCache: " + c.file + c.said), lines) << log.text();
            EXPECT_EQ(log.count(c.plist), lines) << log.text();
            if (lines == 1) {
                EXPECT_EQ(kaze::lastFileRefusal().reader, "SpriteFrameCache");
                EXPECT_EQ(kaze::lastFileRefusal().file, c.file);
                // Compares the first 20 characters of the recorded reason with the expected
                // message text.
                EXPECT_NE(std::string(c.said).find(kaze::lastFileRefusal().reason.substr(0, 20)), std::string::npos)
                    << kaze::lastFileRefusal().reason;
            }
        }
    }
    // The good entry of partly.plist was kept even though its sibling was left out.
    EXPECT_NE(frames->getSpriteFrameByName("good"), nullptr);
}
