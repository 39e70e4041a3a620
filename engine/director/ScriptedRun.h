#pragma once

#include "platform/InputScript.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kaze {

// A run of a given number of frame steps as fast as they come, on a frame clock of its own, for
// replays and headless runs: every step is the same time of game time, a script's touches and
// lifecycle events are played before the frames they are set at, and the frame of the last
// step can be saved as a PNG. The same script on the same start gives the same frames.
class ScriptedRun
{
public:
    struct Options
    {
        // Frame steps to run (at least 1).
        int frames = 1;
        // Seconds of game time a step; 0 or less: one refresh of the display (1/60 s).
        double step = 0.0;
        // Played in frame order (parseInputScript): touches go to the Director's GL view, in
        // design points with the origin at the bottom left; background and foreground go to the
        // application as the window's minimising and restoring do.
        std::vector<ScriptAction> script;
        // Where the frame of the last step is written as a PNG of the GL view's frame size;
        // empty: nowhere.
        std::string screenshot;
        // Told before every step how many whole seconds of wall clock have passed since the run
        // began: the steps' game time so far plus the script's time away. A game whose clock
        // follows it runs the same every time. Unset, the script may not have 'away' actions.
        std::function<void(int64_t seconds)> wallClock;
    };

    // What became of the screenshot asked for.
    enum class Screenshot {
        NOT_ASKED,
        WRITTEN,
        // The file could not be written (logged).
        NOT_WRITTEN,
        // The last step drew no frame: the application was in the background, or the run
        // stopped early.
        NOT_DRAWN,
    };

    struct Result
    {
        // Steps that ran: fewer than asked when the application ended during the run (its
        // window closed, SIGINT, SIGTERM).
        int framesRun = 0;
        Screenshot screenshot = Screenshot::NOT_ASKED;
    };

    // Runs the steps on the running application: launched (Application::run), its Director with
    // a GL view. The last frame is captured on the Director's notification node (one is made
    // when it has none). The run ends the application: once the steps are done, it is told it
    // will terminate and the Director is purged. Throws std::invalid_argument for fewer than
    // one frame, or 'away' actions with no wall clock to move; std::logic_error without a
    // Director or a GL view.
    static Result run(const Options& options);
};

} // namespace kaze
