#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The audio tests run their device-less cases in death-test children. Such a child works in its
// parent's scratch folder, which the parent removes at the end; one of its own would be left
// behind in /tmp, since the child ends inside the test.
TEST(DeathTestChild, WorksInItsParentsScratchFolder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* scratch = std::getenv("KAZE_TEST_SCRATCH");
    ASSERT_NE(scratch, nullptr);
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "scratch=%s;\n", std::getenv("KAZE_TEST_SCRATCH"));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::HasSubstr("scratch=" + std::string(scratch) + ";"));
}

// The engine keeps the saved game and the settings under the XDG data folder (and falls back on
// HOME): a test process works in its scratch folders whatever the caller's are (CTest hands every
// test a caller's set of its own, in the build tree, to show it), and so does a death-test child.
TEST(ScratchFolder, HomeAndXdgFoldersAreTheScratchFoldersWhateverTheCallerSet)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* scratch = std::getenv("KAZE_TEST_SCRATCH");
    ASSERT_NE(scratch, nullptr);
    std::string seen;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(std::string(value).rfind(std::string(scratch) + "/", 0), 0u) << name << "=" << value;
        seen += std::string(name) + "=" + value + ";";
    }
    EXPECT_EXIT(
        {
            for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
                std::fprintf(stderr, "%s=%s;", name, std::getenv(name));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::HasSubstr(seen));
}
