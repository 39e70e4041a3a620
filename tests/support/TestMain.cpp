#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A death test's child is this program run again: it inherits its parent's folders through
// the environment and leaves them to the parent to remove, rather than making its own that
// nobody would remove (the child ends inside the test).
bool isDeathTestChild(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0)
            return true;
    return false;
}

// Points the XDG folders at a fresh directory so tests never touch the developer's own saved
// settings, and picks silent, display-less drivers unless the caller chose others.
std::string g_scratch;

void prepareEnvironment(bool makeScratch)
{
    char scratch[] = "/tmp/kaze-test-XXXXXX";
    if (makeScratch && mkdtemp(scratch) != nullptr) {
        const std::string root = scratch;
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 0);
        setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 0);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 0);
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
    prepareEnvironment(!isDeathTestChild(argc, argv));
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
