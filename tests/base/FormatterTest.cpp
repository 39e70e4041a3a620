#include "base/Formatter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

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

// Every length comes back whole below the limit, short texts and long ones alike, and a zero
// character ends the text wherever it falls.
TEST(Formatter, TextsComeBackWholeAtEveryLengthAndEndAtAZero)
{
    for (size_t length : {size_t(0), size_t(1), size_t(255), size_t(510), size_t(511), size_t(512), size_t(513),
                          size_t(4096), kFormatBufferSize - 2}) {
        std::string text(length, 'y');
        for (size_t i = 0; i < length; i += 7)
            text[i] = char('a' + i % 26);
        EXPECT_EQ(formatString("%s", text.c_str()), text) << length;
        EXPECT_EQ(formatString("%s%d", text.c_str(), 4), text.substr(0, kFormatBufferSize - 1) + "4") << length;
    }
    for (size_t before : {size_t(3), size_t(600), size_t(200000)}) {
        const std::string head(before, 'h');
        EXPECT_EQ(formatString("%s%c%s", head.c_str(), 0, "tail"), head.substr(0, kFormatBufferSize - 1)) << before;
    }
}

// Calls from several threads at once each get their own text.
TEST(Formatter, ThreadsFormatAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kCalls = 2000;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            // Short and long texts: both ways of formatting.
            const std::string padding(t % 2 ? 1000 : 10, char('a' + t));
            for (int i = 0; i < kCalls; ++i) {
                const std::string expected = padding + std::to_string(t) + ":" + std::to_string(i);
                if (formatString("%s%d:%d", padding.c_str(), t, i) != expected)
                    ++wrong[size_t(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}
