#pragma once

#include "base/Ref.h"
#include "editor-support/armature/DataReadContext.h"

#include <mutex>
#include <string>
#include <vector>

namespace kazestudio {

// Reads armature data files into the records of ArmatureData.h and registers every armature,
// animation and texture record with the data manager under the file's path. The format is
// chosen by the extension, in any case: ".xml"; ".json" and ".exportjson"; ".csb" (the binary
// editor container). Reading is synchronous and belongs to the main thread, as the records and
// the sprite sheets it registers do: every entry point below refuses a call from another thread.
// A file is read whole, so a text form past kazestudio::MAX_TEXT_FILE_SIZE and a binary file
// past what its container holds (BinaryUiLoader::MAX_BODY_SIZE) are refused before they are read.
//
// The files are outside bytes: records that cannot be read are skipped (with a log line where
// a name or an index is missing), never read out of range. Each entry point below reads one
// file: a file it cannot use (missing, empty, of another extension, damaged) is refused, and
// what it leaves out of one is said, in one log line naming the file, the reason kept for the
// caller (kaze::lastFileRefusal).
class DataReaderHelper : public kaze::Ref
{
public:
    // Created on first use, never destroyed.
    static DataReaderHelper* getInstance();

    // Reads the file once per path (whatever happened the first time) and registers its records.
    void addDataFromFile(const std::string& filePath);
    // Forgets that the path was read, so that it is read again.
    void removeConfigFile(const std::string& filePath);
    // Whether the path was read and not forgotten since.
    bool isConfigFileRead(const std::string& filePath) const;

    // Decode one file's bytes, with `context` naming the file.
    void addDataFromXml(const std::string& text, DataReadContext& context);
    void addDataFromJson(const std::string& text, DataReadContext& context);
    void addDataFromBinary(const std::string& bytes, DataReadContext& context);

private:
    DataReaderHelper() = default;

    // Held only while a file's bytes are read.
    std::mutex _fileReadLock;
    // The paths read so far, in reading order.
    std::vector<std::string> _configFileList;
};

} // namespace kazestudio
