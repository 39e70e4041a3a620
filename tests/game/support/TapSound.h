#pragma once

#include <string>
#include <vector>

namespace zentri {

// A short sound file for the tests that play one: a click, a WAV made here, a 60 ms 880 Hz tone
// that fades out so it ends without a pop.
std::vector<unsigned char> tapSoundBytes();

// Leaves the click at path: a file there is kept only when it holds exactly the click's bytes
// (an empty or cut-short file from an earlier run is made again), and a new one replaces the
// old as a whole. False when it cannot be written.
bool ensureTapSound(const std::string& path);

} // namespace zentri
