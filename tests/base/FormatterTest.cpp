#include "base/Formatter.h"

#include <gtest/gtest.h>

#include <string>

using namespace kaze;

TEST(Formatter, FormatsLikePrintf)
{
    EXPECT_EQ(formatString("%d/%d", 3, 4), "3/4");
    EXPECT_EQ(formatString("%s円", "1.5万"), "1.5万円");
    EXPECT_EQ(formatString("%.2f|%5s|%-3d|%%", 1.5, "ab", 7), "1.50|   ab|7  |%");
    EXPECT_EQ(formatString("%s", ""), "");
}

// The scratch buffer holds 102400 bytes with the terminator: longer results are cut to the
// first 102399 characters, never written past the buffer.
TEST(Formatter, OversizeResultsAreCutToTheBuffer)
{
    const size_t limit = kFormatBufferSize - 1;
    ASSERT_EQ(kFormatBufferSize, 102400u);
    struct Case
    {
        size_t length;
        size_t expected;
    };
    for (const Case& c : {Case{limit - 1, limit - 1}, Case{limit, limit}, Case{limit + 1, limit},
                          Case{200000, limit}}) {
        const std::string text(c.length, 'x');
        const std::string result = formatString("%s", text.c_str());
        EXPECT_EQ(result.size(), c.expected) << c.length;
        EXPECT_EQ(result, text.substr(0, c.expected)) << c.length;
    }

    // Cut inside the formatting of a later argument, after a long first one.
    const std::string head(limit - 2, 'a');
    EXPECT_EQ(formatString("%s%d", head.c_str(), 12345), head + "12");
}
