/*
 * Resolves resource names to paths and reads files whole. A relative name is looked up as search
 * path, then the name's directory, then a resolution subfolder, then the file name. The name is
 * first passed through the filename lookup dictionary. The first hit is cached under the name as
 * given. One mutex guards the search lists, the lookup dictionary, the cache and its generation
 * counter. Every change to them clears the cache and bumps the generation, so a search already
 * running on another thread cannot store a result found under the old settings. Reads go through
 * openRegularFile and readOpenFile. readFileData explains each failure through FileReading.
 */
#include "platform/FileUtils.h"

#include "base/FileRefusal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <minizip/unzip.h>
#include <sys/stat.h>

namespace kaze {

FileUtils* FileUtils::s_sharedFileUtils = nullptr;

namespace {

// Shared by every FileUtils and only touched through setPopupNotify and isPopupNotify.
bool s_popupNotify = true;

bool hasNulByte(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

// An empty path stays empty, so the "" resolution entry adds nothing to a joined path.
std::string withTrailingSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// Opens a regular file for reading and answers its size. Directories, devices and pipes are
// refused: their "size" is not the number of bytes a read gives. A name with a zero byte is
// refused too, since the C library would open the shorter name before it.
FILE* openRegularFile(const std::string& path, const char* mode, size_t* size)
{
    if (path.empty() || mode == nullptr || hasNulByte(path))
        return nullptr;
    // Checked before opening as well: opening a FIFO for reading would wait for a writer.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode))
        return nullptr;
    FILE* file = std::fopen(path.c_str(), mode);
    if (file == nullptr)
        return nullptr;
    struct stat info {};
    // Checked again on the open handle, since the path may have changed after the first stat. The
    // size must stay below SIZE_MAX so readOpenFile's size plus one extra byte cannot wrap around.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0
        || static_cast<unsigned long long>(info.st_size) >= std::numeric_limits<size_t>::max()) {
        std::fclose(file);
        return nullptr;
    }
    *size = static_cast<size_t>(info.st_size);
    return file;
}

// Reads up to size bytes into a fresh malloc buffer with room for extra more; null on a read
// error, with the count read in *count otherwise.
unsigned char* readOpenFile(FILE* file, size_t size, size_t extra, size_t* count)
{
    // At least one byte is requested, since malloc(0) may answer null and that would look like a
    // failure.
    auto* buffer = static_cast<unsigned char*>(std::malloc(size + extra > 0 ? size + extra : 1));
    if (buffer == nullptr)
        return nullptr;
    *count = std::fread(buffer, 1, size, file);
    if (std::ferror(file)) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}

// "it is 49,283,072 bytes long, past the 16 MiB this reader takes".
std::string tooLongReason(unsigned long long size, size_t maxBytes)
{
    // Groups digits from the right: 49283072 gets commas inserted at positions 5 and then 2.
    std::string digits = std::to_string(size);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    // A cap that is a whole number of MiB is shown in MiB: 16777216 bytes reads as "16 MiB", while
    // 1000 reads as "1000 bytes".
    const bool wholeMiB = maxBytes % (size_t(1) << 20) == 0;
    const std::string cap = wholeMiB ? std::to_string(maxBytes >> 20) + " MiB" : std::to_string(maxBytes) + " bytes";
    return "it is " + digits + " bytes long, past the " + cap + " this reader takes";
}

} // namespace

void FileUtils::destroyInstance()
{
    delete s_sharedFileUtils;
    // Nulling the pointer means a later getInstance builds a new object instead of reusing the
    // deleted one.
    s_sharedFileUtils = nullptr;
}

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() = default;

bool FileUtils::init()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The resource root is the only search path, and "" the only resolution, until the setters
    // replace them.
    _searchPathArray.push_back(_defaultResRootPath);
    _searchResolutionsOrderArray.push_back("");
    return true;
}

void FileUtils::purgeCachedEntries()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _fullPathCache.clear();
    // Bumped so that searches already in flight do not store paths found before the purge.
    ++_cacheGeneration;
}

std::unordered_map<std::string, std::string> FileUtils::getFullPathCache() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _fullPathCache;
}

std::string FileUtils::getStringFromFile(const std::string& filename)
{
    Data data = getData(filename, true);
    if (data.isNull())
        return std::string();
    const char* text = reinterpret_cast<const char*>(data.getBytes());
    // getData put a zero after the content. strnlen stops at the first zero byte, so the text ends
    // at any embedded zero.
    return std::string(text, strnlen(text, static_cast<size_t>(data.getSize())));
}

Data FileUtils::getDataFromFile(const std::string& filename)
{
    return getData(filename, false);
}

Data FileUtils::readFileData(const std::string& filename, FileReading& reading)
{
    Data data = getDataFromFile(filename);
    if (data.isNull())
        reading.refuse(whyUnreadable(filename));
    return data;
}

Data FileUtils::readFileData(const std::string& filename, FileReading& reading, size_t maxBytes)
{
    const std::string fullPath = fullPathForFilename(filename);
    struct stat info {};
    // The size is checked before reading so an oversized file is never loaded. A file of exactly
    // maxBytes passes. If stat fails here, the read below reports its own reason.
    if (!hasNulByte(fullPath) && ::stat(fullPath.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<unsigned long long>(info.st_size) > maxBytes) {
        reading.refuse(tooLongReason(static_cast<unsigned long long>(info.st_size), maxBytes));
        return Data();
    }
    Data data = readFileData(filename, reading);
    // A file that grew between the look and the read.
    if (static_cast<size_t>(data.getSize()) > maxBytes) {
        reading.refuse(tooLongReason(static_cast<unsigned long long>(data.getSize()), maxBytes));
        return Data();
    }
    return data;
}

std::string FileUtils::whyUnreadable(const std::string& filename)
{
    // Checks run from the most specific reason to the least. The final answer covers a regular,
    // non-empty file that still failed, for example through permissions or a read error.
    if (filename.empty())
        return "it has no name";
    const std::string fullPath = fullPathForFilename(filename);
    struct stat info {};
    if (hasNulByte(fullPath))
        return "its name holds a zero byte";
    if (::stat(fullPath.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::string("there is no such file")
                                                   : std::string("it cannot be read: ") + std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "it is a folder";
    if (!S_ISREG(info.st_mode))
        return "it is not a regular file";
    if (info.st_size == 0)
        return "it is empty";
    return "it cannot be read";
}

Data FileUtils::getData(const std::string& filename, bool forString)
{
    Data result;
    if (filename.empty())
        return result;
    const std::string fullPath = fullPathForFilename(filename);
    size_t size = 0;
    FILE* file = openRegularFile(fullPath, forString ? "rt" : "rb", &size);
    if (file == nullptr)
        return result;
    size_t count = 0;
    unsigned char* buffer = readOpenFile(file, size, forString ? 1 : 0, &count);
    std::fclose(file);
    if (buffer == nullptr)
        return result;
    // readOpenFile reserved one extra byte for this terminator.
    if (forString)
        buffer[count] = '\0';
    // An empty file gives a null Data, the same as a missing one.
    if (count == 0) {
        std::free(buffer);
        return result;
    }
    // The malloc buffer goes to result through fastSet and is not freed here.
    result.fastSet(buffer, static_cast<ssize_t>(count));
    return result;
}

// The caller gets a malloc buffer to free. Unlike getData, an empty file gives a non-null one-byte
// buffer with *size 0. Null is answered only on failure.
unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode, ssize_t* size)
{
    ssize_t ignored = 0;
    if (size == nullptr)
        size = &ignored;
    *size = 0;
    const std::string fullPath = fullPathForFilename(filename);
    size_t fileSize = 0;
    FILE* file = openRegularFile(fullPath, mode, &fileSize);
    if (file == nullptr)
        return nullptr;
    size_t count = 0;
    unsigned char* buffer = readOpenFile(file, fileSize, 0, &count);
    std::fclose(file);
    if (buffer != nullptr)
        *size = static_cast<ssize_t>(count);
    return buffer;
}

unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             ssize_t* size)
{
    ssize_t ignored = 0;
    if (size == nullptr)
        size = &ignored;
    *size = 0;
    if (zipFilePath.empty() || hasNulByte(zipFilePath) || hasNulByte(filename))
        return nullptr;

    unzFile archive = unzOpen(zipFilePath.c_str());
    if (archive == nullptr)
        return nullptr;

    unsigned char* buffer = nullptr;
    char entryName[260];
    unz_file_info info {};
    // The 1 asks minizip for a case-sensitive name comparison. The entry's header supplies the
    // uncompressed size.
    const bool opened = unzLocateFile(archive, filename.c_str(), 1) == UNZ_OK
        && unzGetCurrentFileInfo(archive, &info, entryName, sizeof(entryName), nullptr, 0, nullptr, 0) == UNZ_OK
        && unzOpenCurrentFile(archive) == UNZ_OK;
    if (opened) {
        const uLong expected = info.uncompressed_size;
        // The limit keeps the later cast of expected to ssize_t in range.
        bool complete = expected <= static_cast<uLong>(std::numeric_limits<ssize_t>::max());
        if (complete)
            buffer = static_cast<unsigned char*>(std::malloc(expected > 0 ? expected : 1));
        uLong filled = 0;
        complete = complete && buffer != nullptr;
        // The entry's header promises a size; a damaged archive may give fewer bytes (or
        // different ones: closing the entry checks its CRC). Either way the entry is unreadable.
        while (complete && filled < expected) {
            // Each read is capped at 2^30 bytes so the count fits the unsigned parameter. A result
            // of 0 means the entry ended early, and a negative one means an error.
            const uLong chunk = std::min<uLong>(expected - filled, 1u << 30);
            const int read = unzReadCurrentFile(archive, buffer + filled, static_cast<unsigned>(chunk));
            if (read <= 0)
                complete = false;
            else
                filled += static_cast<uLong>(read);
        }
        if (unzCloseCurrentFile(archive) != UNZ_OK)
            complete = false;
        if (complete) {
            *size = static_cast<ssize_t>(expected);
        } else {
            std::free(buffer);
            buffer = nullptr;
        }
    }
    unzClose(archive);
    return buffer;
}

std::string FileUtils::getNewFilename(const std::string& filename)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const auto found = _filenameLookupDict.find(filename);
    if (found == _filenameLookupDict.end())
        return filename;
    // The alias stored in the lookup dictionary takes the place of the requested name.
    return found->second.asString();
}

std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath)
{
    std::string file = filename;
    std::string directory;
    const size_t slash = filename.find_last_of('/');
    if (slash != std::string::npos) {
        directory = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    // For "images/hero.png" with resolution "hd/" and search path "/res/", this tries
    // "/res/images/hd/hero.png".
    return getFullPathForDirectoryAndFilename(searchPath + directory + resolutionDirectory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& filename)
{
    const std::string path = withTrailingSlash(directory) + filename;
    // An empty string means no file was found there.
    return isFileExistInternal(path) ? path : std::string();
}

std::string FileUtils::searchFullPath(const std::string& filename)
{
    // Copies are taken under the lock so the search works on one consistent set of settings.
    std::vector<std::string> searchPaths;
    std::vector<std::string> resolutions;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        searchPaths = _searchPathArray;
        resolutions = _searchResolutionsOrderArray;
        generation = _cacheGeneration;
    }
    // The disk is searched without the lock held: it may be slow, and the backend's
    // operations are free to call back into this object.
    const std::string newName = getNewFilename(filename);
    // Search paths form the outer loop, so every resolution under the first path is tried before
    // the next path.
    for (const std::string& searchPath : searchPaths) {
        for (const std::string& resolution : resolutions) {
            std::string path = getPathForFilename(newName, resolution, searchPath);
            if (!path.empty()) {
                std::lock_guard<std::mutex> lock(_mutex);
                // The cache key is the name as given, not its alias. The result is cached only if
                // no setter ran during the search.
                if (generation == _cacheGeneration)
                    _fullPathCache.emplace(filename, path);
                return path;
            }
        }
    }
    return std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& filename)
{
    if (filename.empty())
        return std::string();
    // Absolute names are returned without checking the disk.
    if (isAbsolutePath(filename))
        return filename;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const auto cached = _fullPathCache.find(filename);
        if (cached != _fullPathCache.end())
            return cached->second;
    }
    std::string path = searchFullPath(filename);
    // An unresolved name comes back unchanged, and fopen then resolves it against the working
    // directory.
    return path.empty() ? filename : path;
}

bool FileUtils::isFileExist(const std::string& filename)
{
    if (isAbsolutePath(filename))
        return isFileExistInternal(filename);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A cached name counts as existing without looking at the disk again.
        if (_fullPathCache.count(filename) != 0)
            return true;
    }
    return !searchFullPath(filename).empty();
}

bool FileUtils::isAbsolutePath(const std::string& path) const
{
    // Only a leading '/' counts as absolute.
    return !path.empty() && path[0] == '/';
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile)
{
    const size_t slash = relativeFile.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    // "a.png" relative to "ui/menu.plist" becomes "ui/a.png". The result is not checked on disk.
    return directory + getNewFilename(filename);
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _fullPathCache.clear();
    ++_cacheGeneration;
    _searchResolutionsOrderArray.clear();
    bool hasEmpty = false;
    // Every entry gets a trailing slash, and "" is appended last unless it was given: {"hd"}
    // becomes {"hd/", ""}.
    for (const std::string& order : searchResolutionsOrder) {
        hasEmpty = hasEmpty || order.empty();
        _searchResolutionsOrderArray.push_back(withTrailingSlash(order));
    }
    if (!hasEmpty)
        _searchResolutionsOrderArray.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front)
{
    std::lock_guard<std::mutex> lock(_mutex);
    const std::string entry = withTrailingSlash(order);
    // front makes this folder the first one tried in every search path.
    if (front)
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), entry);
    else
        _searchResolutionsOrderArray.push_back(entry);
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _searchResolutionsOrderArray;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _fullPathCache.clear();
    ++_cacheGeneration;
    _searchPathArray.clear();
    bool hasRoot = false;
    for (const std::string& given : searchPaths) {
        // Relative entries are placed under the resource root. {"dlc"} becomes {root + "dlc/",
        // root}, since the root is appended last when absent.
        std::string path = isAbsolutePath(given) ? given : _defaultResRootPath + given;
        path = withTrailingSlash(path);
        hasRoot = hasRoot || path == _defaultResRootPath;
        _searchPathArray.push_back(path);
    }
    if (!hasRoot)
        _searchPathArray.push_back(_defaultResRootPath);
}

std::vector<std::string> FileUtils::getSearchPaths() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _searchPathArray;
}

std::vector<std::string> FileUtils::getSearchRootPaths() const
{
    std::vector<std::string> roots = getSearchPaths();
    for (std::string& root : roots)
        root = fullPathOfSearchPath(root);
    return roots;
}

std::string FileUtils::fullPathOfSearchPath(const std::string& searchPath) const
{
    return withTrailingSlash(searchPath);
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Cleared because cached paths were resolved through the old aliases.
    _fullPathCache.clear();
    ++_cacheGeneration;
    _filenameLookupDict = filenameLookupDict;
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename)
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty())
        return;
    ValueMap dict = getValueMapFromFile(fullPath);
    if (dict.empty())
        return;
    // A file without the expected dictionaries leaves the current lookup dictionary alone.
    const auto metadata = dict.find("metadata");
    const auto filenames = dict.find("filenames");
    // A valid file needs a "metadata" map with version 1 and a "filenames" map; anything else
    // leaves the current lookup dictionary as it is.
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP || filenames == dict.end()
        || filenames->second.getType() != Value::Type::MAP)
        return;
    const ValueMap& meta = metadata->second.asValueMap();
    const auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1)
        return;
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

void FileUtils::setPopupNotify(bool notify)
{
    s_popupNotify = notify;
}

bool FileUtils::isPopupNotify()
{
    return s_popupNotify;
}

// Answers an empty map, which makes loadFilenameLookupDictionaryFromFile return without changes.
ValueMap FileUtils::getValueMapFromFile(const std::string& /*filename*/)
{
    return ValueMap();
}

bool FileUtils::writeToFile(const ValueMap& /*dict*/, const std::string& /*fullPath*/)
{
    // Writes nothing and always answers false.
    return false;
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& /*filename*/)
{
    return ValueVector();
}

} // namespace kaze
