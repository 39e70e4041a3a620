#pragma once

#include "platform/FileUtils.h"

#include <string>

namespace kaze {

// The FileUtils of a Linux desktop. The resource root (see PlatformPaths) plays the part of
// the application bundle: relative names are looked up under it. The writable path is the
// per-user documents folder. Property lists are read in XML or binary form and written in XML
// (see PropertyList).
class FileUtilsLinux : public FileUtils
{
public:
    ~FileUtilsLinux() override;

    std::string getWritablePath() const override;
    ValueMap getValueMapFromFile(const std::string& filename) override;
    // Writes through a temporary file in the same folder, flushed to disk and renamed over
    // fullPath, so the old file stays whole until the new one is. True only when it is there.
    bool writeToFile(const ValueMap& dict, const std::string& fullPath) override;
    // Writes the same way as writeToFile.
    bool writeDataToFile(const Data& data, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;

    // The resource root this object looks relative names up in, ending in '/'.
    const std::string& getResourceRoot() const { return _resourceRoot; }

protected:
    friend class FileUtils;
    FileUtilsLinux();

    bool isFileExistInternal(const std::string& path) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) override;
    // A relative search path lies under the resource root.
    std::string fullPathOfSearchPath(const std::string& searchPath) const override;

private:
    std::string _resourceRoot;
};

} // namespace kaze
