#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

} // namespace kaze::test
