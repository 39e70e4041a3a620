#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The folders a test may write in: HOME and the XDG folders.
const char* const kHomeFolders[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"};

// A test process started by another one (a death test's child, or the program run again by a
// test that needs a process of its own) inherits its parent's scratch folder, with every home
// folder inside it: it works there and leaves the folder to its parent to remove, rather than
// making one of its own that nobody would remove (a death test's child ends inside the test).
bool inParentsScratch()
{
    const char* scratch = std::getenv("KAZE_TEST_SCRATCH");
    if (scratch == nullptr || scratch[0] != '/' || !std::filesystem::is_directory(scratch))
        return false;
    const std::string inside = std::string(scratch) + "/";
    for (const char* name : kHomeFolders) {
        const char* folder = std::getenv(name);
        if (folder == nullptr || std::string(folder).rfind(inside, 0) != 0)
            return false;
    }
    return true;
}

// Points HOME and the XDG folders at a fresh directory, whatever the caller's were, so tests
// never touch the user's own saved game and settings, and picks silent, display-less drivers
// unless the caller chose others.
std::string g_scratch;

void prepareEnvironment()
{
    if (!inParentsScratch()) {
        char scratch[] = "/tmp/kaze-test-XXXXXX";
        if (mkdtemp(scratch) == nullptr) {
            std::perror("cannot make the tests' scratch folder");
            std::exit(1);
        }
        const std::string root = scratch;
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("KAZE_TEST_SCRATCH", root.c_str(), 1);
        g_scratch = root;
    }
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

} // namespace

int main(int argc, char** argv)
{
    prepareEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Fontconfig keeps the configuration it parsed for the whole process, linked by offsets the
    // leak checker cannot follow; released here, it is not reported as leaked, and nothing
    // fontconfig made for the engine needs hiding.
    FcFini();
    if (!g_scratch.empty() && std::getenv("KAZE_KEEP_SCRATCH") == nullptr) {
        std::error_code ignored;
        std::filesystem::remove_all(g_scratch, ignored);
    }
    return result;
}
