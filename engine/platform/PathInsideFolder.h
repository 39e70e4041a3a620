#pragma once

#include <string>

namespace kaze {

// File names read from data files. A data file (a tile map, a bitmap font, a character map, a
// sprite sheet, a particle file, ...) names the files that go with it relative to its own
// folder; whatever it says, the engine opens nothing outside that folder because of it. Every
// reader of such names resolves them here.

// The folder of a path: everything up to and including its last '/'; empty when it has none.
std::string folderOfPath(const std::string& path);

// The path of the file that the data file `dataFile` names as `name`, relative to `folder`
// (ending in '/', or empty for a name found through the search paths): folder + name. The name
// may go down into folders and back up, never above `folder`. An absolute name, one whose ".."
// climbs above `folder` and one holding a zero byte are refused: the answer is empty, and one
// log line names dataFile, the name and the reason. An empty name names no file: it answers
// empty without a log line.
std::string pathInsideFolder(const std::string& folder, const std::string& name, const std::string& dataFile);

// Why pathInsideFolder refuses `name`, as a reason a reader of the data file gives ("the file
// name '../a.png' is refused: it leads out of the file's folder"); empty when it takes the name
// (an empty name included). It logs nothing: the reader says it through its reading of the data
// file, as the refusal of the file when the file cannot be used without it, else as a cut.
std::string fileNameRefusal(const std::string& name);

// The full path of the file that the data file `dataFile` names as `name` from the resource
// roots rather than from its own folder: the name, as it stands, goes through the search paths
// (FileUtils::fullPathForFilename), and the file found must lie under one of them. A name that
// pathInsideFolder refuses (absolute, climbing out through "..", holding a zero byte) is refused
// the same way; so is one that finds no file under the search paths (a name found nowhere, or
// one the lookup dictionary renames to a path leading out of its search path): the answer is
// empty, and one log line names dataFile, the name and the reason. An empty name names no
// file: it answers empty without a log line.
std::string pathInsideResourceRoots(const std::string& name, const std::string& dataFile);

// Why pathInsideResourceRoots refuses `name`, as fileNameRefusal gives it ("the file name
// 'sheet.plist' is refused: it finds no file under the resource roots"); empty when it takes the
// name (an empty name included). It logs nothing, for a reader that says it through its reading.
std::string resourceRootsRefusal(const std::string& name);

} // namespace kaze
