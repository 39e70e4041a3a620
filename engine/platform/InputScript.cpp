/*
 * Turns the text of an input script into ScriptAction records. Each line loses its '#' comment, is
 * split on whitespace, is checked word by word and is expanded: a tap becomes a down and an up,
 * and a drag becomes a down, one move a frame and an up. The whole list is then stably sorted by
 * frame. Numbers go through readWhole and readCoordinate, which take a word only when all of it
 * parses and lies in range. The first mistake stops the parse with a message naming its line, and
 * the caller's list is left as it was.
 */
#include "platform/InputScript.h"

#include "base/StringUtils.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kaze {

namespace {

// Frames and drag lengths stay within a million frame steps.
constexpr long kMaxFrame = 1000000;
// A jump of the wall clock of at most ten years.
constexpr long kMaxAwaySeconds = 10L * 366 * 86400;
// The actions a script may expand to (a drag is one a frame), so a short file cannot ask for
// unbounded memory.
constexpr size_t kMaxActions = 2000000;
// Points far outside any screen are a mistake, not a touch.
constexpr float kMaxCoordinate = 100000.0f;

// A word of the script as a message shows it: quoted, its control bytes escaped.
std::string quoted(const std::string& word)
{
    return "'" + StringUtils::escapeForMessage(word) + "'";
}

bool readWhole(const std::string& word, long low, long high, long* value)
{
    // strtol reads an empty word as 0 with end at the terminator, so without this check "" would
    // pass as a value of 0.
    if (word.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno only on failure, so it is cleared first; ERANGE then marks a number beyond
    // long, such as a frame of twenty digits.
    errno = 0;
    const long read = std::strtol(word.c_str(), &end, 10);
    // end must reach the terminator, so "12x" stops at 'x' and is refused, as is any value outside
    // [low, high].
    if (*end != '\0' || errno != 0 || read < low || read > high)
        return false;
    *value = read;
    return true;
}

bool readCoordinate(const std::string& word, float* value)
{
    // An empty word would read as 0 with end already at the terminator, so it is refused here.
    if (word.empty())
        return false;
    char* end = nullptr;
    const float read = std::strtof(word.c_str(), &end);
    // Overflowing text reads as infinity, and "nan" or "inf" read as such; isfinite refuses both,
    // and the bound refuses a coordinate such as 250000.
    if (*end != '\0' || !std::isfinite(read) || std::fabs(read) > kMaxCoordinate)
        return false;
    *value = read;
    return true;
}

} // namespace

bool parseInputScript(const std::string& text, std::vector<ScriptAction>* actions, std::string* error)
{
    // Actions collect here and reach *actions only at the end, so a failed parse leaves the
    // caller's list untouched.
    std::vector<ScriptAction> read;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Every line counts, blank and comment lines too, so the number in a message matches the
        // line in the text.
        ++number;
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.resize(comment);
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        // Any line but a drag adds at most two actions (a tap), so checking before it is read
        // keeps the total within kMaxActions; a drag checks its own count below.
        if (read.size() + 2 > kMaxActions) {
            *error = where + "the script expands to more than " + std::to_string(kMaxActions) + " actions";
            return false;
        }
        long frame = 0;
        if (!readWhole(words[0], 0, kMaxFrame, &frame)) {
            *error = where + "a line starts with a frame from 0 to " + std::to_string(kMaxFrame) + ", not "
                     + quoted(words[0]);
            return false;
        }
        const std::string action = words.size() > 1 ? words[1] : std::string();
        // Used only by branches that name an action, where there are at least two words.
        const size_t arguments = words.size() - 2;
        auto expect = [&](size_t count, const char* form) {
            if (arguments == count)
                return true;
            *error = where + quoted(action) + " takes " + form;
            return false;
        };
        auto point = [&](size_t first, float* x, float* y) {
            if (readCoordinate(words[first], x) && readCoordinate(words[first + 1], y))
                return true;
            *error = where + "a point is two numbers of design points, not " + quoted(words[first] + " " + words[first + 1]);
            return false;
        };
        ScriptAction base;
        // The frame is at most kMaxFrame, so it fits an int.
        base.frame = static_cast<int>(frame);
        if (action == "tap" || action == "down" || action == "move" || action == "up") {
            if (!expect(2, "a point: x y") || !point(2, &base.x, &base.y))
                return false;
            // A tap is a Down and then an Up at the same point and frame.
            if (action == "tap") {
                base.kind = ScriptAction::Kind::Down;
                read.push_back(base);
                base.kind = ScriptAction::Kind::Up;
            } else {
                base.kind = action == "down" ? ScriptAction::Kind::Down
                            : action == "move" ? ScriptAction::Kind::Move
                                               : ScriptAction::Kind::Up;
            }
            read.push_back(base);
        } else if (action == "drag") {
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            long frames = 0;
            if (!expect(5, "two points and a number of frames: x1 y1 x2 y2 frames") || !point(2, &x1, &y1)
                || !point(4, &x2, &y2))
                return false;
            // The upper bound keeps the last move's frame, frame + frames, within kMaxFrame: a
            // drag starting at frame 999990 may last at most 10 frames.
            if (!readWhole(words[6], 1, kMaxFrame - frame, &frames)) {
                *error = where + "a drag lasts from 1 frame to the last frame step, not " + quoted(words[6]);
                return false;
            }
            // A drag adds one move a frame plus its Down and Up.
            if (read.size() + static_cast<size_t>(frames) + 2 > kMaxActions) {
                *error = where + "the script expands to more than " + std::to_string(kMaxActions) + " actions";
                return false;
            }
            base.kind = ScriptAction::Kind::Down;
            base.x = x1;
            base.y = y1;
            read.push_back(base);
            // Move i lands at frame + i, a fraction i/frames along the line: "5 drag 0 0 10 0 4"
            // moves to x 2.5, 5, 7.5 and 10 at frames 6 to 9.
            for (long i = 1; i <= frames; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(frames);
                ScriptAction move = base;
                move.frame = static_cast<int>(frame + i);
                move.kind = ScriptAction::Kind::Move;
                move.x = x1 + (x2 - x1) * t;
                move.y = y1 + (y2 - y1) * t;
                read.push_back(move);
            }
            // The Up copies the last move, so it shares its frame (frame + frames), and is then
            // set exactly to the end point, whatever rounding the last step had.
            ScriptAction up = read.back();
            up.kind = ScriptAction::Kind::Up;
            up.x = x2;
            up.y = y2;
            read.push_back(up);
        } else if (action == "background" || action == "foreground") {
            if (!expect(0, "nothing"))
                return false;
            base.kind = action == "background" ? ScriptAction::Kind::Background : ScriptAction::Kind::Foreground;
            read.push_back(base);
        } else if (action == "away") {
            if (!expect(1, "a number of seconds"))
                return false;
            // The seconds are read straight into the action.
            if (!readWhole(words[2], 0, kMaxAwaySeconds, &base.seconds)) {
                *error = where + "'away' takes whole seconds from 0 to " + std::to_string(kMaxAwaySeconds) + ", not "
                         + quoted(words[2]);
                return false;
            }
            base.kind = ScriptAction::Kind::Away;
            read.push_back(base);
        } else {
            *error = where + (action.empty() ? std::string("a frame needs an action")
                                             : "unknown action " + quoted(action));
            return false;
        }
    }
    // A stable sort keeps actions of one frame in the order they were added, which is line order,
    // so a drag's moves fall among other lines' actions of the same frames by where their lines
    // stand.
    std::stable_sort(read.begin(), read.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.frame < b.frame; });
    *actions = std::move(read);
    return true;
}

} // namespace kaze
