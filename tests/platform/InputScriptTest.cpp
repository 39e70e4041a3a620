/*
 * Tests the parser that turns an input-script text into timed actions. One test feeds a
 * well-formed script and compares the expanded actions with a table in frame order. The other
 * feeds faulty scripts and checks three things: the error names its line, it quotes the offending
 * text escaped, and it holds no raw control byte. parseInputScript fills the action vector and the
 * error string through pointers, and returns whether it accepted the script.
 */
#include "platform/InputScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kaze::ScriptAction;
using Kind = kaze::ScriptAction::Kind;

namespace {

TEST(InputScript, ActionsExpandInFrameOrder)
{
    std::vector<ScriptAction> actions;
    std::string error;
    // The script lines are out of frame order (10, 10, 3, 0), with a comment line, a blank line
    // and a trailing comment mixed in; the parser must skip the comments and sort the actions by
    // frame.
    ASSERT_TRUE(kaze::parseInputScript("# a game\n"
                                         "10 background   # leave\n"
                                         "10 away 600\n"
                                         "3 drag 0 0 30 60 3\n"
                                         "0 tap 160.5 240\n"
                                         "\n"
                                         "11 foreground\n",
                                         &actions, &error))
        << error;
    // Worked drag, 3 drag 0 0 30 60 3: Down at frame 3 at (0,0), then one Move per frame of (30/3,
    // 60/3) = (10,20), at frames 4, 5 and 6. Up lands on the last frame at the end point. A tap
    // gives Down and Up in the same frame.
    const struct
    {
        int frame;
        Kind kind;
        float x, y;
    } expected[] = {
        {0, Kind::Down, 160.5f, 240}, {0, Kind::Up, 160.5f, 240}, {3, Kind::Down, 0, 0},
        {4, Kind::Move, 10, 20},      {5, Kind::Move, 20, 40},    {6, Kind::Move, 30, 60},
        {6, Kind::Up, 30, 60},        {10, Kind::Background, 0, 0}, {10, Kind::Away, 0, 0},
        {11, Kind::Foreground, 0, 0},
    };
    // Frame 10 keeps background before away, as written, so equal frames keep script order.
    ASSERT_EQ(actions.size(), std::size(expected));
    for (size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i].frame, expected[i].frame);
        EXPECT_EQ(actions[i].kind, expected[i].kind);
        EXPECT_FLOAT_EQ(actions[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(actions[i].y, expected[i].y);
    }
    // Index 8 is the Away action, the only entry that carries a seconds count.
    EXPECT_EQ(actions[8].seconds, 600);
}

TEST(InputScript, MistakesNameTheirLine)
{
    const struct
    {
        const char* script;
        const char* error;
    } cases[] = {
        {"x tap 1 2", "line 1: a line starts with a frame from 0 to 1000000, not 'x'"},
        {"\n-1 tap 1 2", "line 2: a line starts with a frame"},
        {"1", "line 1: a frame needs an action"},
        {"1 jump", "line 1: unknown action 'jump'"},
        {"1 tap 1", "line 1: 'tap' takes a point: x y"},
        {"1 tap 1 nan", "line 1: a point is two numbers of design points, not '1 nan'"},
        {"1 tap 1e9 2", "not '1e9 2'"},
        {"1 drag 0 0 1 1 0", "line 1: a drag lasts from 1 frame"},
        {"999999 drag 0 0 1 1 5", "a drag lasts from 1 frame to the last frame step, not '5'"},
        {"1 background now", "line 1: 'background' takes nothing"},
        {"1 away -5", "line 1: 'away' takes whole seconds"},
        // What the line holds is shown escaped: a terminal reading the message acts on nothing.
        {"1 jump\x1B[2J", "line 1: unknown action 'jump\\x1B[2J'"},
        {"x\a tap 1 2", "line 1: a line starts with a frame from 0 to 1000000, not 'x\\x07'"},
        {"1 tap 1 \xFF", "line 1: a point is two numbers of design points, not '1 \\xFF'"},
        {"1 \xE2\x80\xAEpat 1 2", "line 1: unknown action '\\u{202E}pat'"},
        // A short file cannot ask for unbounded memory.
        {"0 drag 0 0 1 1 999999\n0 drag 0 0 1 1 999999\n0 drag 0 0 1 1 999999\n",
         "line 2: the script expands to more than 2000000 actions"},
    };
    // Each script must be refused as a whole; the check is a substring of the error, so a case may
    // give just the tail of the message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<ScriptAction> actions;
        std::string error;
        EXPECT_FALSE(kaze::parseInputScript(c.script, &actions, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Every hostile byte must appear escaped, never raw, so a terminal that prints the error
        // executes nothing.
        EXPECT_EQ(error.find_first_of("\x07\x1B\xFF"), std::string::npos) << error;
    }
}

} // namespace
