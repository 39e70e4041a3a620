#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kaze::test {

// The whole file as bytes; empty when it cannot be read.
inline std::string readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces the file with exactly these bytes.
inline void writeFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file name as a data file gives it, and whether it stays inside that file's folder.
struct NameInFolder
{
    std::string name;
    bool inside;
};

// The names a data file may give for its files: `inside` a file in its own folder (which holds a
// folder "sub"), `outside` a file of the folder above and `outsidePath` that file's absolute path.
// Going down into "sub" and back stays inside; climbing out, also through "sub", many levels up
// to /etc/passwd and an absolute path do not.
inline std::vector<NameInFolder> namesAroundAFolder(const std::string& inside, const std::string& outside,
                                                    const std::string& outsidePath)
{
    return {{inside, true},
            {"sub/../" + inside, true},
            {"../" + outside, false},
            {"sub/../../" + outside, false},
            {"../../../../etc/passwd", false},
            {outsidePath, false}};
}

} // namespace kaze::test
