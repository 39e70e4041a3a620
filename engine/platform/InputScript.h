#pragma once

#include <string>
#include <vector>

namespace kaze {

// A script of what a player does, for replays and headless runs (ScriptedRun plays it): one
// action a line, each at a frame step counted from 0:
//
//   # comment
//   <frame> tap <x> <y>                           a finger down and up at the point
//   <frame> drag <x1> <y1> <x2> <y2> <frames>     down at the first point, moved in even steps,
//                                                 up at the second point <frames> later
//   <frame> down|move|up <x> <y>                  one touch phase
//   <frame> background | foreground               the app leaves or comes back
//   <frame> away <seconds>                        the game's wall clock jumps on (time spent
//                                                 away)
//
// Points are design points, origin at the bottom left. Actions of one frame run in the order
// written, before that frame is drawn.
struct ScriptAction
{
    enum class Kind { Down, Move, Up, Background, Foreground, Away };

    int frame = 0;
    Kind kind = Kind::Down;
    float x = 0.0f;
    float y = 0.0f;
    long seconds = 0;
};

// The actions in frame order (the order written within a frame). False with *error naming the
// line when the script has a mistake (the words it quotes have their control bytes escaped).
bool parseInputScript(const std::string& text, std::vector<ScriptAction>* actions, std::string* error);

} // namespace kaze
