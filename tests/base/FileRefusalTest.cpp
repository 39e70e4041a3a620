#include "base/FileRefusal.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

using kaze::FileReading;
using kaze::lastFileRefusal;

namespace {

// A reader's entry point: refuses `file` with `reason` unless the reason is empty.
bool readFile(const char* reader, const std::string& file, const std::string& reason)
{
    FileReading reading(reader, file);
    if (!reason.empty())
        return reading.refuse(reason);
    return true;
}

} // namespace

TEST(FileRefusal, ARefusalIsSaidOnceAtTheEntryPointAndKeptForTheCaller)
{
    LogCapture log;
    {
        FileReading reading("TMX map", "maps/a\nb.tmx");
        EXPECT_FALSE(reading.refuse("it names no tile set"));
        reading.refuse("a later reason adds nothing");
        EXPECT_TRUE(reading.refused());
        // Nothing is said while the reading goes on.
        EXPECT_EQ(log.text(), "");
    }
    EXPECT_EQ(log.count("is refused"), 1u) << log.text();
    EXPECT_TRUE(log.contains("TMX map: maps/a\\nb.tmx is refused: it names no tile set")) << log.text();
    EXPECT_FALSE(log.contains("later"));
    EXPECT_EQ(lastFileRefusal().reader, "TMX map");
    EXPECT_EQ(lastFileRefusal().file, "maps/a\nb.tmx");
    EXPECT_EQ(lastFileRefusal().reason, "it names no tile set");
}

TEST(FileRefusal, NestedReadingsOfOneFileSayOneLineAndOfAnotherFileTheirOwn)
{
    struct Case
    {
        const char* what;
        const char* innerFile;
        const char* innerReason;
        const char* outerReason;
        size_t lines;
        const char* lastFile;
        const char* lastReason;
    };
    const Case cases[] = {
        // The inner entry point of the same file refuses it: the outer one says it, once.
        {"same file, inner refuses", "a.plist", "it is damaged", "", 1, "a.plist", "it is damaged"},
        {"same file, both refuse", "a.plist", "it is damaged", "it names no frames", 1, "a.plist", "it is damaged"},
        // A file named by another: its refusal is its own; the outer file's is said after it.
        {"other file, inner refuses", "a.png", "it is not an image", "", 1, "a.png", "it is not an image"},
        {"other file, both refuse", "a.png", "it is not an image", "its image is refused", 2, "a.plist",
         "its image is refused"},
        {"nothing refused", "a.png", "", "", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        {
            FileReading outer("SpriteFrameCache", "a.plist");
            readFile("Image", c.innerFile, c.innerReason);
            if (*c.outerReason != '\0') {
                outer.refuse(c.outerReason);
            } else if (std::string(c.innerFile) == "a.plist" && *c.innerReason != '\0') {
                EXPECT_TRUE(outer.refused()) << "the outer reading holds the inner one's reason";
            }
        }
        EXPECT_EQ(log.count("is refused"), c.lines) << log.text();
        EXPECT_EQ(lastFileRefusal().file, c.lastFile);
        EXPECT_EQ(lastFileRefusal().reason, c.lastReason);
    }
}

TEST(FileRefusal, CutsAreSaidOncePerKindAndLeaveTheFileTaken)
{
    LogCapture log;
    {
        FileReading reading("GUIReader", "ui/many.json");
        for (int i = 0; i < 1000; ++i)
            reading.cut("widgets past the 65,536th are left out");
        reading.cut("texts longer than 1 MiB are cut");
        for (int i = 0; i < 1000; ++i)
            reading.cut("kind " + std::to_string(i));
        EXPECT_FALSE(reading.refused());
    }
    EXPECT_EQ(log.count("GUIReader: ui/many.json: widgets past the 65,536th are left out"), 1u) << log.text();
    EXPECT_EQ(log.count("texts longer than 1 MiB are cut"), 1u);
    // A reader naming every cut apart is still said in a few lines, not a thousand.
    EXPECT_LE(log.count("GUIReader: ui/many.json:"), 16u);
    EXPECT_EQ(log.count("is refused"), 0u);
    // The caller of a load that left something out can ask what, as after a failed one.
    EXPECT_EQ(lastFileRefusal().file, "ui/many.json");
    EXPECT_EQ(lastFileRefusal().reason, "widgets past the 65,536th are left out");
    // ... and is told the file was taken, in the same words the log used.
    EXPECT_TRUE(lastFileRefusal().taken);
    EXPECT_EQ(lastFileRefusal().message(), "GUIReader: ui/many.json: widgets past the 65,536th are left out");

    // A refusal after cuts is a refusal.
    {
        FileReading reading("GUIReader", "ui/many.json");
        reading.cut("widgets past the 65,536th are left out");
        reading.refuse("it has no widget tree");
    }
    EXPECT_FALSE(lastFileRefusal().taken);
    EXPECT_EQ(lastFileRefusal().message(), "GUIReader: ui/many.json is refused: it has no widget tree");
}

TEST(FileRefusal, CutsOfAReadingOfTheSameFileAreSaidByTheOuterOne)
{
    LogCapture log;
    {
        FileReading outer("SpriteFrameCache", "a.plist");
        {
            FileReading inner("PropertyList", "a.plist");
            inner.cut("strings past the first are left out");
            inner.cut("strings past the first are left out");
        }
        EXPECT_EQ(log.text(), "");
        outer.cut("strings past the first are left out");
        {
            FileReading other("Image", "a.png");
            other.cut("the second page is left out");
        }
    }
    EXPECT_EQ(log.count("SpriteFrameCache: a.plist: strings past the first are left out"), 1u) << log.text();
    EXPECT_EQ(log.count("Image: a.png: the second page is left out"), 1u) << log.text();
    EXPECT_EQ(log.count(":"), 2u) << log.text();
    // The outer reading ended last: its cut is the one kept.
    EXPECT_EQ(lastFileRefusal().reader, "SpriteFrameCache");
    EXPECT_EQ(lastFileRefusal().reason, "strings past the first are left out");

    // A refusal outweighs the cuts of the same reading.
    {
        FileReading reading("Image", "b.png");
        reading.cut("the second page is left out");
        reading.refuse("it is cut short");
    }
    EXPECT_EQ(lastFileRefusal().reason, "it is cut short");

    // A part left out by an inner reading of the file that then refuses the whole file (a font
    // whose page name is refused) is one line, the refusal.
    LogCapture again;
    {
        FileReading font("FontFNT", "a.fnt");
        {
            FileReading configuration("BMFontConfiguration", "a.fnt");
            configuration.cut("it names no page image");
            configuration.cut("kerning pairs past the 65,536th are left out");
        }
        font.refuse("it names no page image");
    }
    EXPECT_EQ(again.count("FontFNT: a.fnt is refused: it names no page image"), 1u) << again.text();
    EXPECT_EQ(again.count("FontFNT: a.fnt: kerning pairs past the 65,536th are left out"), 1u) << again.text();
    EXPECT_EQ(again.count("a.fnt"), 2u) << again.text();
}

// What makes nodes from a file loads on the main thread; asked on another, the file is refused
// there with the reason, for that thread's caller.
TEST(FileRefusal, AReadingThatMakesNodesIsRefusedOffTheMainThread)
{
    {
        FileReading reading("GUIReader", "ui/main.json");
        EXPECT_TRUE(reading.requireMainThread());
        EXPECT_FALSE(reading.refused());
    }
    LogCapture log;
    std::thread other([] {
        {
            FileReading reading("GUIReader", "ui/main.json");
            EXPECT_FALSE(reading.requireMainThread());
            EXPECT_TRUE(reading.refused());
        }
        EXPECT_EQ(lastFileRefusal().file, "ui/main.json");
        EXPECT_NE(lastFileRefusal().reason.find("main thread"), std::string::npos) << lastFileRefusal().reason;
    });
    other.join();
    EXPECT_EQ(log.count("GUIReader: ui/main.json is refused: it was asked for on a thread other than the main one"),
              1u)
        << log.text();
}

TEST(FileRefusal, TheLastRefusalIsTheLastLoadsAndThisThreadsOwn)
{
    readFile("Image", "a.png", "it is not an image");
    ASSERT_EQ(lastFileRefusal().file, "a.png");
    // A load that starts afresh empties it: the reason after a failure is that failure's.
    readFile("Image", "b.png", "");
    EXPECT_TRUE(lastFileRefusal().empty());

    readFile("Image", "c.png", "it is cut short");
    std::thread other([] {
        EXPECT_TRUE(lastFileRefusal().empty());
        readFile("Image", "d.png", "it is empty");
        EXPECT_EQ(lastFileRefusal().file, "d.png");
    });
    other.join();
    EXPECT_EQ(lastFileRefusal().file, "c.png");
}

// A reason or a cut that its part said already in a line of its own is kept for the caller and
// handed outwards like any other, but never said a second time; the others still are.
TEST(FileRefusal, WhatAPartSaidItselfIsKeptButNotSaidAgain)
{
    struct Case
    {
        const char* what;
        bool nested; // read inside a reading of the same file
        bool refuse; // the said text refuses the file (else it is a cut)
    };
    const Case cases[] = {
        {"a said cut", false, false},
        {"a said cut, nested", true, false},
        {"a said refusal", false, true},
        {"a said refusal, nested", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        {
            FileReading outer("armature file", "hero.json");
            {
                FileReading inner("armature file", c.nested ? "hero.json" : "other.json");
                inner.cut("an unsaid cut");
                if (c.refuse)
                    EXPECT_FALSE(inner.refuseSaid("a said reason"));
                else
                    inner.cutSaid("a said reason");
                inner.cutSaid("a said reason");
            }
            if (c.nested) {
                EXPECT_EQ(outer.refused(), c.refuse);
                EXPECT_EQ(log.text(), "") << "the outer reading says it";
            }
        }
        EXPECT_EQ(log.count("a said reason"), 0u) << log.text();
        EXPECT_EQ(log.count("an unsaid cut"), 1u) << log.text();
        EXPECT_EQ(log.count("is refused"), 0u) << log.text();
        EXPECT_EQ(lastFileRefusal().file, c.nested ? "hero.json" : "other.json");
        EXPECT_EQ(lastFileRefusal().reason, c.refuse ? "a said reason" : "an unsaid cut");
    }
}
