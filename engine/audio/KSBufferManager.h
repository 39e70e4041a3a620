#pragma once

#include "base/Ref.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace kaze {

class KSSoundEngine;

// No buffer for a file.
constexpr int kKSNoBuffer = -1;

// Maps sound files to the effects engine's buffer ids: one loaded buffer per file path, ids
// given back by unloading are taken again first.
class KSBufferManager : public Ref
{
public:
    KSBufferManager() = default;
    bool initWithEngine(KSSoundEngine* theSoundEngine);

    // The file's buffer id; with `create` a file not seen before is loaded into a new id.
    // kKSNoBuffer when the file is unknown (without `create`) or cannot be loaded.
    int bufferForFile(const std::string& filePath, bool create);
    void releaseBufferForFile(const std::string& filePath);

    size_t loadedBufferCount() const { return loadedBuffers.size(); }

private:
    std::unordered_map<std::string, int> loadedBuffers;
    std::vector<int> freedBuffers;
    KSSoundEngine* soundEngine = nullptr; // not retained
    int nextBufferId = 0;
};

} // namespace kaze
