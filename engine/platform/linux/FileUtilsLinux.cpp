/*
 * Implements FileUtils for Linux. Relative names resolve under the resource root fixed at
 * construction. Property lists are read with readFileData and handed to PropertyList's parsers.
 * Every write goes through replaceFileAtomically, which writes a temporary sibling, flushes it and
 * renames it over the target. removeLeftoverTemporaries finds temporaries an interrupted write
 * left behind, using the same infix and six-character suffix. getInstance creates the shared
 * object on first use.
 */
#include "platform/linux/FileUtilsLinux.h"

#include "base/FileRefusal.h"
#include "base/Log.h"

#include "platform/PlatformPaths.h"
#include "platform/PropertyList.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kaze {

namespace {

// The temporary file a write to path goes through is named path + kTemporaryInfix + six
// letters or digits, which mkostemp picks in place of kTemporaryPlaceholder.
constexpr char kTemporaryInfix[] = ".tmp-";
// mkostemp requires the template to end in exactly these six characters, which it overwrites in
// place.
constexpr char kTemporaryPlaceholder[] = "XXXXXX";

// Loops because write may take fewer bytes than asked; EINTR retries, while an error or a zero
// count gives false.
bool writeAll(int fd, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

// Replaces path with bytes so that a reader (or the next run after a crash) sees either the
// old file or the new one, never a part of either. Answers 0 or the errno of the failure.
int replaceFileAtomically(const std::string& path, const std::string& bytes)
{
    // Example: "saves/a.plist" gives directory "saves/"; a bare name gives ".". The temporary goes
    // in that same folder, so the rename never crosses file systems.
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string temporary = path + kTemporaryInfix + kTemporaryPlaceholder;
    // mkostemp creates the file exclusively with mode 0600; O_CLOEXEC keeps it out of child
    // processes.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;

    // Keep the permissions of the file being replaced; a new file gets the usual 0644.
    struct stat previous {};
    // The mask keeps all permission bits (setuid and sticky included) and drops the file-type
    // bits; fchmod is needed because mkostemp made the file 0600.
    const mode_t mode = ::stat(path.c_str(), &previous) == 0 ? (previous.st_mode & 07777) : 0644;
    int error = 0;
    // Cleared so that a zero-byte write, which leaves errno alone, is reported as EIO and not as
    // an old errno value.
    errno = 0;
    if (fchmod(fd, mode) != 0 || !writeAll(fd, bytes) || fsync(fd) != 0)
        error = errno != 0 ? errno : EIO;
    // A close error counts only when nothing failed before it, so the first cause is the one
    // returned.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // Rename runs only after a full, flushed write, and replaces the target in one step.
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    // On any failure the temporary is removed and the target is left as it was.
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    // Make the rename itself durable.
    const int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename has already happened, so this step's outcome does not change the result.
    if (directoryFd >= 0) {
        fsync(directoryFd);
        ::close(directoryFd);
    }
    return 0;
}

// Example: for "a.plist", "a.plist.tmp-x9Q2b7" matches, while "a.plist.tmp-x9" (wrong length) and
// "a.plist.tmp-x9Q2b!" do not; sizeof counts the terminating NUL, hence the minus one.
bool isTemporaryNameOf(const std::string& name, const std::string& fileName)
{
    const std::string stem = fileName + kTemporaryInfix;
    if (name.size() != stem.size() + sizeof(kTemporaryPlaceholder) - 1 || name.compare(0, stem.size(), stem) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

} // namespace

void FileUtils::removeLeftoverTemporaries(const std::string& fullPath)
{
    // Example: "/data/a.plist" splits into "/data/" and "a.plist"; a name without '/' is looked
    // for in "./".
    const size_t slash = fullPath.rfind('/');
    const std::string directory = slash == std::string::npos ? "./" : fullPath.substr(0, slash + 1);
    const std::string fileName = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
    DIR* folder = ::opendir(directory.c_str());
    if (folder == nullptr)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        if (!isTemporaryNameOf(entry->d_name, fileName))
            continue;
        // Only regular files: the writer never makes anything else under such a name.
        const std::string leftover = directory + entry->d_name;
        struct stat info {};
        // lstat does not follow links, so a symbolic link with a matching name is never unlinked;
        // a removal is logged only when it succeeds.
        if (::lstat(leftover.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(leftover.c_str()) == 0)
            log("removed %s, left by a write that did not finish", leftover.c_str());
    }
    ::closedir(folder);
}

// The root is read once here; later changes to the environment do not reach this object.
FileUtilsLinux::FileUtilsLinux()
    : _resourceRoot(PlatformPaths::getResourceRoot())
{
}

FileUtilsLinux::~FileUtilsLinux() = default;

// Getting the path also creates the folder; a failure is logged, and the path is still returned.
std::string FileUtilsLinux::getWritablePath() const
{
    std::error_code error;
    const std::string path = PlatformPaths::getDocumentsDirectory(&error);
    if (error)
        log("the writable folder %s could not be made: %s", path.c_str(), error.message().c_str());
    return path;
}

bool FileUtilsLinux::isFileExistInternal(const std::string& path) const
{
    // A path with an embedded NUL is refused, because the C calls would see only the part before
    // it.
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    // _resourceRoot ends in '/', so plain concatenation gives a full path.
    const std::string fullPath = path[0] == '/' ? path : _resourceRoot + path;
    struct stat info {};
    return ::stat(fullPath.c_str(), &info) == 0;
}

std::string FileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename)
{
    if (filename.empty())
        return std::string();
    std::string fullPath;
    // An absolute directory is joined to the name as given, with no '/' added.
    if (!directory.empty() && directory[0] == '/') {
        fullPath = directory + filename;
    } else {
        // Example: directory "images" and name "a.png" give root + "images/a.png".
        fullPath = _resourceRoot + directory;
        if (!directory.empty() && directory.back() != '/')
            fullPath += '/';
        fullPath += filename;
    }
    // An empty string means the file is not there.
    return isFileExistInternal(fullPath) ? fullPath : std::string();
}

std::string FileUtilsLinux::fullPathOfSearchPath(const std::string& searchPath) const
{
    // Example: "fonts" becomes root + "fonts/"; an empty search path becomes the root itself.
    std::string fullPath = !searchPath.empty() && searchPath[0] == '/' ? searchPath : _resourceRoot + searchPath;
    if (!fullPath.empty() && fullPath.back() != '/')
        fullPath += '/';
    return fullPath;
}

ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename)
{
    ValueMap dict;
    const std::string fullPath = fullPathForFilename(filename);
    // The same reading record goes to both the read and the parse.
    FileReading reading("PropertyList", fullPath);
    const Data data = readFileData(fullPath, reading);
    // Unreadable data leaves the map empty; the parser fills dict only from bytes that were read.
    if (!data.isNull())
        PropertyList::parseValueMap(reinterpret_cast<const char*>(data.getBytes()),
                                    static_cast<size_t>(data.getSize()), dict, reading);
    return dict;
}

ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename)
{
    ValueVector array;
    const std::string fullPath = fullPathForFilename(filename);
    FileReading reading("PropertyList", fullPath);
    const Data data = readFileData(fullPath, reading);
    if (!data.isNull())
        PropertyList::parseValueVector(reinterpret_cast<const char*>(data.getBytes()),
                                       static_cast<size_t>(data.getSize()), array, reading);
    return array;
}

// Answers an empty string on success, otherwise a reason for the failure.
std::string FileUtils::replaceFileContents(const std::string& fullPath, const std::string& bytes)
{
    if (fullPath.empty() || fullPath.find('\0') != std::string::npos)
        return "an empty or invalid path";
    const int error = replaceFileAtomically(fullPath, bytes);
    // ENOENT is reported as a missing folder.
    if (error == ENOENT)
        return "its folder does not exist";
    return error != 0 ? std::strerror(error) : std::string();
}

bool FileUtilsLinux::writeToFile(const ValueMap& dict, const std::string& fullPath)
{
    if (fullPath.empty() || fullPath.find('\0') != std::string::npos) {
        log("cannot write a property list to an empty or invalid path");
        return false;
    }
    // The dictionary is serialized in full before the file is touched.
    const std::string failure = replaceFileContents(fullPath, PropertyList::serialize(dict));
    if (!failure.empty()) {
        log("cannot write %s: %s", fullPath.c_str(), failure.c_str());
        return false;
    }
    return true;
}

// The platform's file utilities are the Linux ones.
FileUtils* FileUtils::getInstance()
{
    // Made on the first call; when init fails the object is deleted and null is returned, so a
    // later call tries again.
    if (s_sharedFileUtils == nullptr) {
        s_sharedFileUtils = new FileUtilsLinux();
        if (!s_sharedFileUtils->init()) {
            delete s_sharedFileUtils;
            s_sharedFileUtils = nullptr;
        }
    }
    return s_sharedFileUtils;
}

bool FileUtilsLinux::writeDataToFile(const Data& data, const std::string& fullPath)
{
    if (fullPath.empty() || fullPath.find('\0') != std::string::npos) {
        log("cannot write to an empty or invalid path");
        return false;
    }
    // Null Data writes an empty file.
    const std::string bytes = data.isNull() ? std::string()
                                            : std::string(reinterpret_cast<const char*>(data.getBytes()),
                                                          static_cast<size_t>(data.getSize()));
    const int error = replaceFileAtomically(fullPath, bytes);
    if (error != 0) {
        log("cannot write %s: %s", fullPath.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

} // namespace kaze
