#pragma once

#include <string>

namespace kaze {

class FileReading;

class KSUtilities
{
public:
    // An absolute path is returned unchanged; a relative one is looked up among the
    // application's resources and the resource's path returned when it exists, else the path
    // as given.
    static std::string fullPathFromRelativePath(const std::string& relativePath);

    // What is wrong with a sound file is said the first time only, for the whole run (a sound
    // played at every tap would otherwise say it at every tap), and kept for the caller every
    // time: the reading of the file refuses it, or notes what it left out, and after the file's
    // first line does so as already said (FileReading::refuseSaid, cutSaid). refuseOnce answers
    // false, as FileReading::refuse does.
    static bool refuseOnce(FileReading& reading, std::string reason);
    static void cutOnce(FileReading& reading, std::string what);
    // Refuses the reading's file (once, as above) unless it names a regular file with bytes in
    // it: a file that is missing, a folder, empty, or a device or pipe (which a decoder would
    // wait on).
    static bool requireSoundFile(FileReading& reading);
    // The extension of the path's last component in lower case; empty when it has none (a
    // name starting with its only dot has none).
    static std::string lowerExtension(const std::string& path);
    // Why the decoders' output cannot be played: empty for one or two channels at a rate.
    static std::string unplayableLayout(int channels, int sampleRate);
};

} // namespace kaze
