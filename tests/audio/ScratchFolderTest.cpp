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
