#pragma once

#include <string>

namespace zentri {

// The main program's command line:
//
//   zentri [--headless] [--frames N] [--step S] [--input FILE] [--screenshot FILE] [--data DIR]
struct ShellOptions
{
    bool help = false;
    bool headless = false;
    int frames = -1; // run until the window is closed
    double step = 0.0; // seconds a frame; 0: the display's 1/60 s and the real wall clock
    std::string input;
    std::string screenshot;
    std::string data; // empty: the XDG data folder
};

// The usage line printed after a command-line mistake, and the fuller text --help prints;
// each ends in a newline.
extern const char* const kShellUsage;
extern const char* const kShellHelp;

// Reads the arguments after the program's name. On a mistake answers false with *error saying
// what was wrong.
bool parseShellOptions(int argc, const char* const* argv, ShellOptions* options, std::string* error);

// Whether a file can be written at path, tried by opening it for writing (a file made for the
// trial is removed again): empty when it can, else the reason it cannot.
std::string whyNotWritable(const std::string& path);

// Whether the game can keep its files in the folder: it is made (with its parents) when
// missing, must be a folder, and a file must be able to be made in it (one made for the trial
// is removed again). Empty when it can, else the reason it cannot.
std::string whyNotUsableDataFolder(const std::string& folder);

} // namespace zentri
