/*
 * Checks how FileUtils turns a requested name into a path and where the platform keeps its files.
 * Search paths and resolution directories get a trailing slash and an empty entry, and are then
 * walked search path first. Each answer is cached under the requested name until a list or the
 * lookup dictionary is replaced or the cache is purged, and the lookup dictionary renames a
 * request before the search. PlatformPaths chooses the resource root, the writable folder and the
 * application name from the environment and the executable, reporting bad settings on standard
 * error. Resolution must hold up while another thread changes the lists, and writes replace a file
 * whole.
 */
#include "FileFixture.h"

#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "platform/PlatformPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace kaze;
using kaze::test::FileFixture;

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

class FileUtilsPaths : public FileFixture
{
};

} // namespace

TEST_F(FileUtilsPaths, SearchPathsAndResolutionDirectoriesAreNormalised)
{
    // Before anything is set, both lists hold only the empty entry, the one that searches the root
    // itself.
    EXPECT_EQ(_files->getSearchPaths(), Strings{""});
    EXPECT_EQ(_files->getSearchResolutionsOrder(), Strings{""});

    struct Case
    {
        Strings given;
        Strings searchPaths;
        Strings resolutions;
    };
    // Each entry gains a trailing slash, and an empty entry is appended unless one is already
    // present: {"", "hd"} stays two long because its empty entry is at the front, and an empty
    // list becomes {""}.
    const Case cases[] = {
        {{"for_iOS", "retina"}, {"for_iOS/", "retina/", ""}, {"for_iOS/", "retina/", ""}},
        {{""}, {""}, {""}},
        {{"a/", ""}, {"a/", ""}, {"a/", ""}},
        {{"", "hd"}, {"", "hd/"}, {"", "hd/"}},
        {{"/abs/dir"}, {"/abs/dir/", ""}, {"/abs/dir/", ""}},
        {{}, {""}, {""}},
    };
    for (const Case& c : cases) {
        _files->setSearchPaths(c.given);
        _files->setSearchResolutionsOrder(c.given);
        EXPECT_EQ(_files->getSearchPaths(), c.searchPaths) << c.given.size();
        EXPECT_EQ(_files->getSearchResolutionsOrder(), c.resolutions) << c.given.size();
    }

    // Adding differs from setting. {"hd"} becomes {"hd/", ""}, then sd/ goes after the empty entry
    // and ipad/ in front, and adding "" again appends a second empty entry instead of merging it.
    _files->setSearchResolutionsOrder({"hd"});
    _files->addSearchResolutionsOrder("sd", false);
    _files->addSearchResolutionsOrder("ipad/", true);
    _files->addSearchResolutionsOrder("", false);
    EXPECT_EQ(_files->getSearchResolutionsOrder(), (Strings{"ipad/", "hd/", "", "sd/", ""}));
}

TEST_F(FileUtilsPaths, SearchPathsAreTheOuterLoopAndResolutionDirectoriesTheInner)
{
    put("a/hd/both.png");
    put("b/hd/both.png");
    put("a/plain.png");
    put("b/hd/plain.png");
    put("b/hd/onlyb.png");
    put("root.png");
    put("a/sub/hd/deep.png");
    put("a/sub/flat.png");

    _files->setSearchPaths({"a", "b"});
    _files->setSearchResolutionsOrder({"hd", ""});

    struct Case
    {
        const char* name;
        std::string expected;
    };
    // For plain.png the order tried is a/hd/, a/, b/hd/, b/, hd/ and then the root, and the first
    // file that exists wins.
    const Case cases[] = {
        {"both.png", _root + "a/hd/both.png"},
        // a/ with the empty resolution comes before b/ with hd/.
        {"plain.png", _root + "a/plain.png"},
        {"onlyb.png", _root + "b/hd/onlyb.png"},
        // The root itself is searched last.
        {"root.png", _root + "root.png"},
        // The resolution directory goes between the name's own folder and its file name.
        {"sub/deep.png", _root + "a/sub/hd/deep.png"},
        {"sub/flat.png", _root + "a/sub/flat.png"},
        {"missing.png", "missing.png"},
        {"", ""},
        {"/not/there.png", "/not/there.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_files->fullPathForFilename(c.name), c.expected) << c.name;
        // isFileExist is true only for a name that resolved to an absolute path which exists; an
        // unresolved name comes back unchanged and counts as missing.
        EXPECT_EQ(_files->isFileExist(c.name), c.expected.size() > 0 && c.expected[0] == '/'
                      && fs::exists(c.expected))
            << c.name;
    }
}

TEST_F(FileUtilsPaths, ResolvedPathsAreCachedUntilTheListsChange)
{
    const std::string first = put("for_iOS/bg.png");
    const std::string second = put("retina/bg.png");
    _files->setSearchPaths({"for_iOS", "retina"});
    EXPECT_EQ(_files->fullPathForFilename("bg.png"), first);

    // The cache answers even after the file is gone.
    fs::remove(first);
    EXPECT_EQ(_files->fullPathForFilename("bg.png"), first);
    // isFileExist answers from the cache too, so it reports true for the removed file.
    EXPECT_TRUE(_files->isFileExist("bg.png"));
    EXPECT_EQ(_files->getFullPathCache().at("bg.png"), first);

    // Adding a resolution directory keeps what was resolved before.
    put("hd/bg.png");
    _files->addSearchResolutionsOrder("hd", true);
    EXPECT_EQ(_files->fullPathForFilename("bg.png"), first);

    _files->purgeCachedEntries();
    EXPECT_TRUE(_files->getFullPathCache().empty());
    // Once the cache is purged the search runs again and finds the file under retina/.
    EXPECT_EQ(_files->fullPathForFilename("bg.png"), second);

    // Each of these empties the cache.
    const std::vector<std::function<void()>> resets = {
        [&] { _files->setSearchPaths({"for_iOS", "retina"}); },
        [&] { _files->setSearchResolutionsOrder({""}); },
        [&] { _files->setFilenameLookupDictionary({}); },
    };
    // Each round removes the first file and purges, so bg.png is cached as the retina/ file.
    // Recreating the first file changes nothing until the reset empties the cache, after which the
    // search finds for_iOS/ again; setSearchPaths with an unchanged list still empties it.
    for (const auto& reset : resets) {
        fs::remove(first);
        _files->purgeCachedEntries();
        EXPECT_EQ(_files->fullPathForFilename("bg.png"), second);
        put("for_iOS/bg.png");
        EXPECT_EQ(_files->fullPathForFilename("bg.png"), second);
        reset();
        EXPECT_EQ(_files->fullPathForFilename("bg.png"), first);
    }

    // Names that resolve nowhere, and absolute names, are not cached.
    EXPECT_EQ(_files->fullPathForFilename("late.png"), "late.png");
    const std::string late = put("late.png");
    // The earlier miss left no entry, so the file made afterwards is found at once.
    EXPECT_EQ(_files->fullPathForFilename("late.png"), late);
    _files->fullPathForFilename("/etc/hostname");
    EXPECT_EQ(_files->getFullPathCache().count("/etc/hostname"), 0u);
}

TEST_F(FileUtilsPaths, LookupDictionaryRenamesRequestsAndCachesUnderTheRequestedName)
{
    const std::string b = put("b.png");
    put("a.png");
    ValueMap lookup;
    lookup["a.png"] = Value("b.png");
    _files->setFilenameLookupDictionary(lookup);
    // The request a.png is searched for as b.png, and the answer is cached under a.png alone.
    EXPECT_EQ(_files->fullPathForFilename("a.png"), b);
    EXPECT_EQ(_files->getFullPathCache().at("a.png"), b);
    EXPECT_EQ(_files->getFullPathCache().count("b.png"), 0u);

    const struct
    {
        const char* file;
        const char* relative;
        const char* expected;
    } relatives[] = {
        {"a.png", "sheets/ui.plist", "sheets/b.png"},
        {"c.png", "/abs/sheets/ui.plist", "/abs/sheets/c.png"},
        {"a.png", "ui.plist", "b.png"},
        {"c.png", "dir/", "dir/c.png"},
    };
    // The folder of the relative file, up to and including its last slash, is joined with the
    // looked-up name. A relative file with no slash gives the name alone, and one ending in a
    // slash is all folder.
    for (const auto& r : relatives)
        EXPECT_EQ(_files->fullPathFromRelativeFile(r.file, r.relative), r.expected) << r.relative;
}

TEST_F(FileUtilsPaths, LookupDictionaryFileIsTakenOnlyAtVersionOne)
{
    ValueMap filenames;
    filenames["old.png"] = Value("new.png");
    const std::string renamed = put("new.png");
    put("old.png");

    // Builds a lookup file whose metadata holds the given version, with or without the filenames
    // table.
    auto lookupFile = [&](const Value& version, bool withFilenames) {
        ValueMap metadata;
        metadata["version"] = version;
        ValueMap root;
        root["metadata"] = Value(metadata);
        if (withFilenames)
            root["filenames"] = Value(filenames);
        return root;
    };
    struct Case
    {
        const char* label;
        ValueMap file;
        bool applied;
    };
    ValueMap noMetadata;
    noMetadata["filenames"] = Value(filenames);
    // Version 1 is taken whether stored as a number or as text. Another version, or a file without
    // metadata or without filenames, leaves the dictionary empty.
    const Case cases[] = {
        {"version 1", lookupFile(Value(1), true), true},
        {"version 1 as text", lookupFile(Value("1"), true), true},
        {"version 2", lookupFile(Value(2), true), false},
        {"no filenames", lookupFile(Value(1), false), false},
        {"no metadata", noMetadata, false},
        {"empty", ValueMap(), false},
    };
    for (const Case& c : cases) {
        // Emptying the dictionary first keeps one case's mapping out of the next, and setting it
        // purges the cache as well.
        _files->setFilenameLookupDictionary({});
        const std::string path = outside("lookup.plist");
        ASSERT_TRUE(_files->writeToFile(c.file, path));
        _files->loadFilenameLookupDictionaryFromFile(path);
        EXPECT_EQ(_files->fullPathForFilename("old.png") == renamed, c.applied) << c.label;
    }
    // A missing file changes nothing.
    _files->loadFilenameLookupDictionaryFromFile("nowhere.plist");
    // The last case left the dictionary empty, so old.png still resolves to itself at the root.
    EXPECT_EQ(_files->fullPathForFilename("old.png"), _root + "old.png");
}

TEST_F(FileUtilsPaths, ResourceRootFollowsTheOverrideAndIsAlwaysAbsolute)
{
    // The fixture's resource root is its scratch root.
    EXPECT_EQ(static_cast<FileUtilsLinux*>(_files)->getResourceRoot(), _root);

    const std::string exeDir = outside("bin");
    const std::string assets = outside("assets");
    const std::string game = outside("game");
    fs::create_directories(assets);
    fs::create_directories(game);
    const std::string relativeGame = fs::relative(game).string();
    const std::string file = put(outside("file"));
    // An override is taken only when it names an existing folder, and a relative one is made
    // absolute. Otherwise a Resources folder inside the executable's folder wins over the assets
    // folder, and every answer ends in a slash.
    const struct
    {
        const char* label;
        const char* override;
        bool resourcesBesideExe;
        std::string expected;
    } cases[] = {
        {"override wins", game.c_str(), true, game + "/"},
        {"relative override", relativeGame.c_str(), false, game + "/"},
        {"empty override ignored", "", false, assets + "/"},
        {"override naming nothing", "/nonexistent/kaze-game", true, exeDir + "/Resources/"},
        {"override naming a file", file.c_str(), false, assets + "/"},
        {"beside the program", nullptr, true, exeDir + "/Resources/"},
        {"source assets", nullptr, false, assets + "/"},
    };
    for (const auto& c : cases) {
        // The executable folder is rebuilt each round, with or without its Resources folder, so
        // one case's layout cannot reach the next.
        fs::remove_all(exeDir);
        fs::create_directories(c.resourcesBesideExe ? exeDir + "/Resources" : exeDir);
        EXPECT_EQ(PlatformPaths::chooseResourceRoot(c.override, exeDir, assets), c.expected) << c.label;
    }
    // Neither folder present: the place beside the program is still named.
    fs::remove_all(assets);
    EXPECT_EQ(PlatformPaths::chooseResourceRoot(nullptr, exeDir, assets), exeDir + "/Resources/");
}

TEST_F(FileUtilsPaths, ResourceRootOverrideNamingNoFolderIsReportedOnce)
{
    // A name of its own each time: a value is reported once in a process.
    static int runs = 0;
    // Under a repeat flag the counter gives each run a folder never reported before in this
    // process.
    const std::string missing = outside("no-such-folder-" + std::to_string(++runs));
    setenv("KAZE_RESOURCE_ROOT", missing.c_str(), 1);
    testing::internal::CaptureStderr();
    // Two calls, and the capture below must hold exactly one report.
    const std::string root = PlatformPaths::getResourceRoot();
    EXPECT_EQ(PlatformPaths::getResourceRoot(), root);
    const std::string printed = testing::internal::GetCapturedStderr();
    // The missing folder is not taken as the root; the report names the fallback that is used
    // instead.
    EXPECT_NE(root, missing + "/");
    const std::string report = "kaze: KAZE_RESOURCE_ROOT is " + missing + ", which is not a folder: resources are read from "
        + root + " instead\n";
    EXPECT_EQ(printed, report);
}

TEST_F(FileUtilsPaths, WritableFolderThatCannotBeMadeIsReportedWithTheReason)
{
    const std::string dataHome = std::getenv("XDG_DATA_HOME");
    const struct
    {
        const char* label;
        std::string blocker; // a file where a folder should be
        std::string home;
    } cases[] = {
        {"a parent is a file", outside("parent-file"), outside("parent-file") + "/data"},
        {"the folder is a file", outside("home") + "/" + PlatformPaths::getApplicationName(), outside("home")},
    };
    // Each case puts a file where a folder must be made, either above the data home or at the
    // application's own folder inside it. getDocumentsDirectory reports not_a_directory through
    // its argument and still returns the folder it wanted. getWritablePath returns that same
    // folder and prints the reason.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        put(c.blocker);
        setenv("XDG_DATA_HOME", c.home.c_str(), 1);
        std::error_code error;
        const std::string folder = PlatformPaths::getDocumentsDirectory(&error);
        EXPECT_EQ(error, std::make_error_code(std::errc::not_a_directory)) << error.message();
        testing::internal::CaptureStderr();
        EXPECT_EQ(_files->getWritablePath(), folder);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed, "kaze: the writable folder " + folder + " could not be made: Not a directory\n");
    }
    // With the data home restored the folder exists, so an error already holding io_error is
    // cleared on success.
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    std::error_code error = std::make_error_code(std::errc::io_error);
    PlatformPaths::getDocumentsDirectory(&error);
    EXPECT_FALSE(error) << "cleared when the folder is there";
}

TEST_F(FileUtilsPaths, WritablePathIsTheApplicationsDataFolderCreatedOnFirstUse)
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    // Named after the program itself, which never named itself.
    const std::string writable = _files->getWritablePath();
    EXPECT_EQ(writable, std::string(dataHome) + "/test_platform/");
    // getWritablePath makes the folder when it is not there yet.
    EXPECT_TRUE(fs::is_directory(writable));

    // Renaming the application moves both the writable and the cache folder; the name is set back
    // so later tests see the default.
    PlatformPaths::setApplicationName("other-game");
    EXPECT_EQ(_files->getWritablePath(), std::string(dataHome) + "/other-game/");
    EXPECT_EQ(PlatformPaths::getCachesDirectory(), std::string(std::getenv("XDG_CACHE_HOME")) + "/other-game/");
    PlatformPaths::setApplicationName("test_platform");

    // An XDG value counts only when it is absolute, and a trailing slash is added once. A
    // relative, empty or unset one falls back to the home folder joined with the given default.
    const struct
    {
        const char* xdg;
        std::string expected;
    } cases[] = {
        {"/data/home", "/data/home/"},
        {"/data/home/", "/data/home/"},
        {"relative/ignored", "/home/p/.local/share/"},
        {"", "/home/p/.local/share/"},
        {nullptr, "/home/p/.local/share/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatformPaths::chooseUserDirectory(c.xdg, "/home/p", ".local/share"), c.expected)
            << (c.xdg ? c.xdg : "(unset)");
}

TEST(PlatformPaths, TheDefaultApplicationNameIsTheExecutablesOneFolderName)
{
    // The executable's file name is taken as it stands, spaces, brackets and a leading dot
    // included, with a trailing " (deleted)" removed unless nothing would be left. When the
    // executable cannot be read, the last part of the invocation is used instead, and a result
    // that is empty, "." or ".." gives "kaze".
    const struct
    {
        const char* label;
        std::string executable; // where /proc/self/exe leads, empty when it cannot be read
        const char* invocation;
        const char* expected;
    } cases[] = {
        {"the executable's file name", "/opt/games/bin/zentri", "whatever", "zentri"},
        {"whatever it holds", "/usr/bin/my game (beta)", "g", "my game (beta)"},
        {"a hidden file's name", "/srv/.probe", "p", ".probe"},
        {"an executable replaced while it runs", "/work/build/zentri (deleted)", "z", "zentri"},
        {"a file called only that", "/work/ (deleted)", "started-as", " (deleted)"},
        {"no executable to read", "", "started-as", "started-as"},
        {"the name started by, as a path", "", "./tools/probe", "probe"},
        {"a dot from the start", "", ".", "kaze"},
        {"two dots from the start", "", "..", "kaze"},
        {"a name ending in a slash", "", "tools/", "kaze"},
        {"nothing at all", "", "", "kaze"},
        {"no start name either", "", nullptr, "kaze"},
        {"the root", "/", nullptr, "kaze"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatformPaths::chooseApplicationName(c.executable, c.invocation), c.expected) << c.label;
}

TEST_F(FileUtilsPaths, NamesAreResolvedSafelyFromSeveralThreads)
{
    // Each name exists under both a/ and b/, so the answer is right whichever order the search
    // paths hold at the moment it is resolved.
    for (int i = 0; i < 16; ++i) {
        put("a/f" + std::to_string(i) + ".png");
        put("b/f" + std::to_string(i) + ".png");
    }
    _files->setSearchPaths({"a", "b"});
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        // Readers cycle through the sixteen names and also ask for missing names, which are not
        // cached and so search every time.
        readers.emplace_back([&, t] {
            for (int round = 0; !stop; ++round) {
                const std::string name = "f" + std::to_string((round + t) % 16) + ".png";
                const std::string path = _files->fullPathForFilename(name);
                if (path != _root + "a/" + name && path != _root + "b/" + name)
                    ++wrong;
                _files->isFileExist("missing" + std::to_string(round % 7));
            }
        });
    }
    // Meanwhile the main thread swaps the search path order, purges the cache and reads it, 2000
    // times in all, and only then stops the readers.
    for (int i = 0; i < 2000; ++i) {
        if (i % 3 == 0)
            _files->setSearchPaths(i % 2 ? Strings{"a", "b"} : Strings{"b", "a"});
        else if (i % 3 == 1)
            _files->purgeCachedEntries();
        else
            _files->getFullPathCache();
    }
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(FileUtilsPaths, DataIsWrittenByReplacingTheFileAsAWhole)
{
    const std::string folder = outside("out");
    fs::create_directories(folder);
    const std::string path = put(folder + "/file.bin", "old bytes");
    // A second name for the old file: a write in place would change what it reads.
    fs::create_hard_link(path, folder + "/kept.bin");

    const unsigned char bytes[] = {'n', 'e', 'w', 0, 0xff, '\n'};
    Data data;
    data.copy(bytes, sizeof(bytes));
    ASSERT_TRUE(_files->writeDataToFile(data, path));
    EXPECT_EQ(_files->getDataFromFile(path).getSize(), static_cast<ssize_t>(sizeof(bytes)));
    EXPECT_EQ(std::memcmp(_files->getDataFromFile(path).getBytes(), bytes, sizeof(bytes)), 0);
    EXPECT_EQ(_files->getStringFromFile(folder + "/kept.bin"), "old bytes");
    // Only the two names are left, so the write leaves no other file in the folder.
    Strings names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Strings{"file.bin", "kept.bin"}));

    // Null Data writes an empty file rather than failing.
    ASSERT_TRUE(_files->writeDataToFile(Data(), path));
    EXPECT_EQ(fs::file_size(path), 0u);

    // Both failing writes log to standard error, and the missing folder is named with the system's
    // reason.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(_files->writeDataToFile(data, folder + "/missing/file.bin"));
    EXPECT_FALSE(_files->writeDataToFile(data, ""));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("missing/file.bin: No such file or directory"), std::string::npos) << logged;
}
