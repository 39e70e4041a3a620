#pragma once

#include <string>

namespace kaze {

// One file to load into one sound buffer in the background.
struct KSBufferLoadRequest
{
    KSBufferLoadRequest(int id, std::string path)
        : soundId(id)
        , filePath(std::move(path))
    {
    }

    int soundId;
    std::string filePath;
};

} // namespace kaze
