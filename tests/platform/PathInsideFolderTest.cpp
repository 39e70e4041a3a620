// The one rule every reader of a data file applies to the file names inside it.
#include "FileFixture.h"

#include "platform/PathInsideFolder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using kaze::pathInsideFolder;
using kaze::pathInsideResourceRoots;
using kaze::resourceRootsRefusal;

namespace {

TEST(PathInsideFolder, NamesStayInsideTheirFilesFolderOrAreRefusedWithOneLineSayingWhy)
{
    const struct
    {
        std::string name;
        std::string path; // empty: refused
        const char* why;  // the log line's reason, for a refused name
    } cases[] = {
        {"glyphs.png", "maps/glyphs.png", nullptr},
        {"sub/deeper/glyphs.png", "maps/sub/deeper/glyphs.png", nullptr},
        {"./sub/./glyphs.png", "maps/./sub/./glyphs.png", nullptr},
        // Down and back up is still inside.
        {"sub/../glyphs.png", "maps/sub/../glyphs.png", nullptr},
        {"a/b/../../c/../glyphs.png", "maps/a/b/../../c/../glyphs.png", nullptr},
        {"sub//..//glyphs.png", "maps/sub//..//glyphs.png", nullptr},
        {"..glyphs.png", "maps/..glyphs.png", nullptr},
        {"../glyphs.png", "", "it leads out of the file's folder"},
        {"../../../../etc/passwd", "", "it leads out of the file's folder"},
        {"sub/../../glyphs.png", "", "it leads out of the file's folder"},
        {"a/b/../../../maps/glyphs.png", "", "it leads out of the file's folder"},
        {"..", "", "it leads out of the file's folder"},
        {"/etc/passwd", "", "it is an absolute path"},
        {"//server/share", "", "it is an absolute path"},
        // What the file system would see ends at the zero byte: "..\0x" would open "..".
        {std::string("..\0x/y.png", 10), "", "it holds a zero byte"},
        {std::string("ok.png\0", 7), "", "it holds a zero byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(pathInsideFolder("maps/", c.name, "maps/level.tmx"), c.path);
        if (c.why == nullptr) {
            EXPECT_FALSE(log.contains("maps/level.tmx")) << log.text();
        } else {
            EXPECT_EQ(log.count("maps/level.tmx: the file name '"), 1u) << log.text();
            EXPECT_EQ(log.count(std::string(" is refused: ") + c.why), 1u) << log.text();
        }
    }

    // Found through the search paths, a name is checked just the same.
    EXPECT_EQ(pathInsideFolder("", "sub/../glyphs.png", "level.tmx"), "sub/../glyphs.png");
    EXPECT_EQ(pathInsideFolder("", "../glyphs.png", "level.tmx"), "");
    // A file that names no file is not refused.
    LogCapture quiet;
    EXPECT_EQ(pathInsideFolder("maps/", "", "maps/level.tmx"), "");
    EXPECT_FALSE(quiet.contains("refused"));
}

TEST(PathInsideFolder, TheLogShowsAHostileNameEscaped)
{
    LogCapture log;
    EXPECT_EQ(pathInsideFolder("fonts/", "../\x1B]0;owned\x07", "fonts/a.fnt"), "");
    EXPECT_TRUE(log.contains("fonts/a.fnt: the file name '../\\x1B]0;owned\\x07' is refused")) << log.text();
    EXPECT_FALSE(log.contains("\x1B"));
}

class PathInsideResourceRoots : public kaze::test::FileFixture
{
};

TEST_F(PathInsideResourceRoots, NamesFoundThroughTheSearchPathsLieUnderThemOrAreRefusedWithOneLineSayingWhy)
{
    // Two search paths: "extra/" first, then the resource root itself.
    put("ui/sheet.plist");
    put("extra/only.plist");
    std::filesystem::create_directories(_root + "ui/sub");
    const std::string outsideFile = put(outside("outside.plist"));
    _files->setSearchPaths({"extra"});
    // The lookup dictionary may rename a name to somewhere else under the roots, or out of them.
    _files->setFilenameLookupDictionary(kaze::ValueMap{{"moved.plist", kaze::Value("ui/sheet.plist")},
                                                       {"renamed.plist", kaze::Value("../outside.plist")},
                                                       {"absolute.plist", kaze::Value(outsideFile)}});
    const char* const nowhere = "it finds no file under the resource roots";
    const struct
    {
        std::string name;
        std::string path; // under the resource root; empty: refused
        const char* why;  // the log line's reason, for a refused name
    } cases[] = {
        {"ui/sheet.plist", "ui/sheet.plist", nullptr},
        {"only.plist", "extra/only.plist", nullptr},
        {"ui/sub/../sheet.plist", "ui/sub/../sheet.plist", nullptr},
        {"moved.plist", "ui/sheet.plist", nullptr},
        {"../outside.plist", "", "it leads out of the file's folder"},
        {"ui/../../outside.plist", "", "it leads out of the file's folder"},
        {outsideFile, "", "it is an absolute path"},
        {std::string("ui/sheet.plist\0", 15), "", "it holds a zero byte"},
        // Renamed out of the roots, or found nowhere (which would open it from the working folder).
        {"renamed.plist", "", nowhere},
        {"absolute.plist", "", nowhere},
        {"missing.plist", "", nowhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(pathInsideResourceRoots(c.name, "ui/main.csb"), c.path.empty() ? "" : _root + c.path);
        if (c.why == nullptr) {
            EXPECT_FALSE(log.contains("ui/main.csb")) << log.text();
        } else {
            EXPECT_EQ(log.count("ui/main.csb: the file name '"), 1u) << log.text();
            EXPECT_EQ(log.count(std::string(" is refused: ") + c.why), 1u) << log.text();
        }
        // The same rule for a reader that says the reason through its reading: the reason, no line.
        LogCapture quiet;
        const std::string reason = resourceRootsRefusal(c.name);
        EXPECT_EQ(reason.empty(), c.why == nullptr) << reason;
        if (c.why != nullptr) {
            EXPECT_EQ(reason.rfind("the file name '", 0), 0u) << reason;
            EXPECT_EQ(reason.substr(reason.size() - std::strlen(c.why)), c.why);
        }
        EXPECT_FALSE(quiet.contains("refused")) << quiet.text();
    }
    // Search paths given as full paths are roots too.
    _files->setSearchPaths({outside("")});
    EXPECT_EQ(pathInsideResourceRoots("outside.plist", "ui/main.csb"), outsideFile);
    // A file that names no file is not refused.
    LogCapture quiet;
    EXPECT_EQ(pathInsideResourceRoots("", "ui/main.csb"), "");
    EXPECT_FALSE(quiet.contains("refused"));
}

TEST(PathInsideFolder, TheFolderOfAPathEndsAtItsLastSlash)
{
    const std::pair<std::string, std::string> cases[] = {
        {"fonts/a.fnt", "fonts/"}, {"/res/fonts/a.fnt", "/res/fonts/"}, {"a.fnt", ""}, {"/a.fnt", "/"}, {"fonts/", "fonts/"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kaze::folderOfPath(c.first), c.second) << c.first;
}

} // namespace
