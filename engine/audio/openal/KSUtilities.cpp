/*
 * Resolves sound file paths against the application's resource root and checks a file before it is
 * decoded, reporting each problem through a FileReading. A process-wide set of paths decides
 * whether a complaint about a file is new or already said. That choice makes refuseOnce and
 * cutOnce use either the plain or the Said form of FileReading's calls.
 */
#include "audio/openal/KSUtilities.h"

#include "base/FileRefusal.h"
#include "platform/PlatformPaths.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace kaze {

namespace {

// The application's resources: the resource root stands for the bundle. The resource named by
// the last path component in the directory formed by the others; empty when there is none.
std::string pathForResource(const std::string& relativePath)
{
    if (relativePath.empty())
        return std::string();
    // The root and the relative path are joined as they are, with no separator added, and only a
    // regular file counts as found.
    const std::string path = PlatformPaths::getResourceRoot() + relativePath;
    struct stat info{};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::string();
    return path;
}

// True the first time only for a file, for the whole run; any thread may ask.
bool firstSaidOfSoundFile(const std::string& filePath)
{
    static std::mutex saidMutex;
    static std::unordered_set<std::string> said;
    std::lock_guard<std::mutex> lock(saidMutex);
    // insert reports true only when the path was not yet in the set, and the set keeps every path
    // asked about until the process ends.
    return said.insert(filePath).second;
}

} // namespace

std::string KSUtilities::fullPathFromRelativePath(const std::string& relativePath)
{
    if (!relativePath.empty() && relativePath[0] == '/')
        return relativePath;
    const std::string found = pathForResource(relativePath);
    return found.empty() ? relativePath : found;
}

bool KSUtilities::refuseOnce(FileReading& reading, std::string reason)
{
    // A reading that is already refused is left as it is, and the file is not marked as said.
    if (reading.refused())
        return false;
    if (firstSaidOfSoundFile(reading.file()))
        return reading.refuse(std::move(reason));
    return reading.refuseSaid(std::move(reason));
}

void KSUtilities::cutOnce(FileReading& reading, std::string what)
{
    if (firstSaidOfSoundFile(reading.file()))
        reading.cut(std::move(what));
    else
        reading.cutSaid(std::move(what));
}

bool KSUtilities::requireSoundFile(FileReading& reading)
{
    const std::string& path = reading.file();
    if (path.empty())
        return refuseOnce(reading, "it has no name");
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0)
        return refuseOnce(reading, errno == ENOENT || errno == ENOTDIR
                                       ? std::string("there is no such file")
                                       : std::string("it cannot be read: ") + std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        return refuseOnce(reading, "it is a folder");
    if (!S_ISREG(info.st_mode))
        return refuseOnce(reading, "it is not a regular file");
    if (info.st_size == 0)
        return refuseOnce(reading, "it is empty");
    return true;
}

std::string KSUtilities::lowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // Examples: "sfx/Boom.WAV" gives "wav", while ".hidden", "dir.v2/noise" and "clip." all give
    // empty.
    if (dot == std::string::npos || dot == 0)
        return std::string();
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::string KSUtilities::unplayableLayout(int channels, int sampleRate)
{
    // For example, 6 channels gives "it has 6 channels, and only one or two play"; the channel
    // count is checked before the rate.
    if (channels < 1 || channels > 2)
        return "it has " + std::to_string(channels) + " channels, and only one or two play";
    if (sampleRate <= 0)
        return "it gives no sample rate";
    return std::string();
}

} // namespace kaze
