#pragma once

#include <string>

namespace kaze {

// One file to load into one sound buffer in the background.
struct KSBufferLoadRequest
{
    KSBufferLoadRequest(int soundId, std::string filePath)
        : soundId(soundId)
        , filePath(std::move(filePath))
    {
    }

    int soundId;
    std::string filePath;
};

} // namespace kaze
