#include "platform/UserDefaultsStore.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/PlatformPaths.h"
#include "platform/PropertyList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace kaze {

namespace {

// How reading the store file went: read whole, absent, or present but unreadable.
enum class ReadResult { Read, Missing, Failed };

ReadResult readWholeFile(const std::string& path, std::string& bytes, int& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return error == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat info {};
    ReadResult result = ReadResult::Read;
    if (::fstat(fd, &info) != 0) {
        error = errno;
        result = ReadResult::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        error = EISDIR;
        result = ReadResult::Failed;
    } else {
        char chunk[16384];
        for (;;) {
            const ssize_t count = ::read(fd, chunk, sizeof(chunk));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                error = errno;
                result = ReadResult::Failed;
                break;
            }
            if (count == 0)
                break;
            bytes.append(chunk, static_cast<size_t>(count));
        }
    }
    ::close(fd);
    return result;
}

} // namespace

UserDefaultsStore* UserDefaultsStore::standard()
{
    // Never deleted: the process-exit handler below still needs it after every other owner is
    // gone.
    static UserDefaultsStore* const store = [] {
        std::error_code folderError;
        const std::string folder = PlatformPaths::getDocumentsDirectory(&folderError);
        if (folderError)
            log("the settings folder %s could not be made (%s): settings cannot be saved", folder.c_str(),
                folderError.message().c_str());
        auto* created = new UserDefaultsStore(folder + "UserDefaults.plist");
        std::atexit([] { standard()->synchronize(); });
        return created;
    }();
    return store;
}

UserDefaultsStore::UserDefaultsStore(std::string path)
    : _path(std::move(path))
{
    load();
}

UserDefaultsStore::~UserDefaultsStore()
{
    synchronize();
}

void UserDefaultsStore::load()
{
    // A process killed in the middle of a save leaves its temporary file; nothing else would
    // ever remove it.
    FileUtils::removeLeftoverTemporaries(_path);
    std::string bytes;
    int error = 0;
    switch (readWholeFile(_path, bytes, error)) {
    case ReadResult::Missing:
        return;
    case ReadResult::Failed:
        // Nothing can be stored under a folder that is not one; there is nothing to set aside.
        if (error == ENOTDIR) {
            log("the settings folder of %s is not a folder: settings cannot be saved", _path.c_str());
            return;
        }
        setAside(std::strerror(error));
        return;
    case ReadResult::Read:
        break;
    }
    ValueMap values;
    std::vector<PropertyList::UnreadEntry> unread;
    if (!PropertyList::parseValueMap(bytes.data(), bytes.size(), values, &unread)) {
        setAside("not a property-list dictionary");
        return;
    }
    _values = std::move(values);
    reportUnread(unread);
}

void UserDefaultsStore::reportUnread(const std::vector<PropertyList::UnreadEntry>& unread) const
{
    if (unread.empty())
        return;
    // One line, however many: the first few by name.
    constexpr size_t kNamed = 4;
    std::string named;
    for (size_t i = 0; i < unread.size() && i < kNamed; ++i) {
        named += i == 0 ? "" : ", ";
        named += (unread[i].kind == "date" ? "a date under " : "data under ") + unread[i].key;
    }
    if (unread.size() > kNamed)
        named += " and " + std::to_string(unread.size() - kNamed) + " more";
    log("the settings store %s holds %s, of a kind it does not read: %s unset, and %s at its next write",
        _path.c_str(), named.c_str(), unread.size() == 1 ? "that key reads as" : "those keys read as",
        unread.size() == 1 ? "goes" : "go");
}

void UserDefaultsStore::setAside(const char* reason)
{
    // The damaged file keeps its contents under a free name, so nothing a player saved is lost.
    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string target = _path + ".corrupt";
        if (attempt > 0)
            target += "." + std::to_string(attempt);
        struct stat taken {};
        if (::lstat(target.c_str(), &taken) == 0)
            continue;
        if (errno != ENOENT) {
            error = errno;
            break;
        }
        if (::rename(_path.c_str(), target.c_str()) == 0) {
            log("the settings store %s could not be read (%s): moved it to %s, settings start from "
                "their defaults",
                _path.c_str(), reason, target.c_str());
            return;
        }
        error = errno;
        break;
    }
    if (error == ENOENT) {
        log("the settings store %s could not be read (%s): it was never written, settings start from their "
            "defaults",
            _path.c_str(), reason);
        return;
    }
    _writable = false;
    log("the settings store %s could not be read (%s) nor moved aside (%s): it is left untouched "
        "and settings will not be saved",
        _path.c_str(), reason, error != 0 ? std::strerror(error) : "no free name");
}

void UserDefaultsStore::setAsideAsDamaged(const std::string& reason)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _values.clear();
    _dirty = false;
    setAside(reason.c_str());
}

Value UserDefaultsStore::valueForKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _values.find(key);
    return found != _values.end() ? found->second : Value();
}

void UserDefaultsStore::setValue(const std::string& key, const Value& value)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _values[key] = value;
    _dirty = true;
}

bool UserDefaultsStore::synchronize()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_dirty)
        return true;
    // The writer replaces the file in one rename after the new contents are on disk.
    const std::string failure = _writable ? FileUtils::replaceFileContents(_path, PropertyList::serialize(_values))
                                          : std::string("the unreadable store is kept as it is");
    if (failure.empty()) {
        _dirty = false;
        _writeFailure.clear();
        return true;
    }
    // Said once for a run of failed writes: a game saving every minute to a full disk would
    // otherwise repeat it every minute.
    if (_writeFailure.empty()) {
        if (_writable)
            log("cannot write %s: %s", _path.c_str(), failure.c_str());
        else
            log("settings not saved: the unreadable store %s is kept as it is", _path.c_str());
    }
    _writeFailure = failure;
    return false;
}

std::string UserDefaultsStore::writeFailure() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _writeFailure;
}

} // namespace kaze
