#pragma once

#include "base/Data.h"
#include "base/Value.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace kaze {

class FileReading;

// Finds and reads the application's files. A requested name is looked for under every search
// path and, inside each, under every resolution directory, after an optional renaming through
// the filename lookup dictionary; the first hit is remembered until the cache is emptied.
// The platform backend answers the questions the file system has to answer (does a file
// exist, where may the application write) and reads and writes property lists.
//
// The lists, the lookup dictionary and the cache are guarded by one mutex, so names may be
// resolved from the texture loader thread while the main thread changes the search paths.
class FileUtils
{
public:
    // The first call creates the platform's FileUtils; null when it fails to initialise.
    static FileUtils* getInstance();
    static void destroyInstance();

    virtual ~FileUtils();

    // Forgets every resolved path.
    virtual void purgeCachedEntries();

    // The file's bytes as text, up to the first zero byte; empty when it cannot be read.
    virtual std::string getStringFromFile(const std::string& filename);
    // The file's bytes; a null Data when it cannot be read or is empty.
    virtual Data getDataFromFile(const std::string& filename);
    // The same for a reader of the file: a null Data refuses the reading, saying why ("there is
    // no such file", "it is empty", "it is a folder", "it cannot be read: ...").
    Data readFileData(const std::string& filename, FileReading& reading);
    // The same with a cap: a file of more than maxBytes is refused before it is read ("it is
    // 49,283,072 bytes long, past the 16 MiB this reader takes"), so that a reader which holds a
    // file whole, and what it parses into, stays in proportion to the files it is made for.
    Data readFileData(const std::string& filename, FileReading& reading, size_t maxBytes);
    // Why getDataFromFile gives no bytes for the file, in those words.
    std::string whyUnreadable(const std::string& filename);
    // The file's bytes in a buffer from malloc that the caller frees, with *size set to their
    // count; null (and *size 0) when the file cannot be read. mode is an fopen mode.
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
    // One entry of a zip archive, found by its exact name, in a buffer from malloc that the
    // caller frees; null when the archive, the entry or any byte of it cannot be read.
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              ssize_t* size);

    // The full path of the first match over search paths and resolution directories; an
    // absolute name unchanged; a name found nowhere unchanged.
    virtual std::string fullPathForFilename(const std::string& filename);
    // Loads a lookup dictionary file: a plist with "metadata" {"version": 1} and "filenames".
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    // relativeFile's directory (up to its last '/') followed by the looked-up filename.
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    // Does not empty the cache: names resolved before keep their paths.
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    virtual std::vector<std::string> getSearchResolutionsOrder() const;
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual std::vector<std::string> getSearchPaths() const;
    // The resource roots: the folders the search paths name, as full paths ending in '/', in
    // search order. Every full path fullPathForFilename finds through them begins with one.
    std::vector<std::string> getSearchRootPaths() const;

    // The folder the application may write to, ending in '/'.
    virtual std::string getWritablePath() const = 0;

    virtual bool isFileExist(const std::string& filename);
    virtual bool isAbsolutePath(const std::string& path) const;

    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify();

    // Property lists: the root dictionary or array of the file (empty when it cannot be read:
    // the reading, "PropertyList", says why) and writing a dictionary to a full path (true only
    // when it is on disk).
    virtual ValueMap getValueMapFromFile(const std::string& filename);
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);
    // Writes the bytes to a full path, replacing the file as a whole (true only when it is on disk).
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath) = 0;
    // The same write, saying nothing: empty when the bytes are on disk, else why they are not
    // (the old file is then untouched). For callers that report failures in their own words.
    static std::string replaceFileContents(const std::string& fullPath, const std::string& bytes);
    // Deletes the temporary files of writes to fullPath that never finished (the process died
    // between creating one and renaming it): exactly the names the platform's atomic writes use
    // for fullPath, nothing else. Call it only while no write to fullPath is under way.
    static void removeLeftoverTemporaries(const std::string& fullPath);
    virtual ValueVector getValueVectorFromFile(const std::string& filename);

    // A copy of the resolved paths by requested name, for diagnostics.
    std::unordered_map<std::string, std::string> getFullPathCache() const;

protected:
    FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    virtual bool init();
    // The lookup dictionary's replacement for filename, or filename itself.
    virtual std::string getNewFilename(const std::string& filename);
    virtual bool isFileExistInternal(const std::string& path) const = 0;
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath);
    // directory + filename when that file exists, else the empty string.
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename);
    // Where the folder a search path names lies: its full path, ending in '/'. Here the search
    // path itself; a backend that looks relative search paths up under a root of its own
    // answers that root joined to it.
    virtual std::string fullPathOfSearchPath(const std::string& searchPath) const;

    // The search over both lists shared by fullPathForFilename and isFileExist: the first
    // hit is cached under the requested name; empty when there is none.
    std::string searchFullPath(const std::string& filename);
    Data getData(const std::string& filename, bool forString);

    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::string _defaultResRootPath;
    std::unordered_map<std::string, std::string> _fullPathCache;
    // Guards the five fields above.
    mutable std::mutex _mutex;
    // Counts the changes that empty the cache, so a search that raced with one of them does
    // not store a path found under the old lists.
    uint64_t _cacheGeneration = 0;

    static FileUtils* s_sharedFileUtils;
};

} // namespace kaze
