/*
 * Hands out effects-engine buffer ids by file path and loads each file only once. Ids freed by
 * releases are reused before new ones are taken. A failed load puts its id back on the free list.
 */
#include "audio/KSBufferManager.h"

#include "audio/KSSoundEngine.h"

namespace kaze {

bool KSBufferManager::initWithEngine(KSSoundEngine* theSoundEngine)
{
    soundEngine = theSoundEngine;
    loadedBuffers.clear();
    loadedBuffers.reserve(64);
    freedBuffers.clear();
    nextBufferId = 0;
    return true;
}

int KSBufferManager::bufferForFile(const std::string& filePath, bool create)
{
    auto found = loadedBuffers.find(filePath);
    if (found != loadedBuffers.end())
        return found->second;
    if (!create)
        return kKSNoBuffer;

    int soundId;
    // Example: three files load into 0, 1 and 2. Releasing the file on 1 frees that id, so the
    // next new file gets 1 and nextBufferId stays at 3.
    if (!freedBuffers.empty()) {
        soundId = freedBuffers.back();
        freedBuffers.pop_back();
    } else {
        soundId = nextBufferId++;
    }
    // Without an engine every load fails, so a create request returns kKSNoBuffer.
    if (soundEngine && soundEngine->loadBuffer(soundId, filePath)) {
        loadedBuffers.emplace(filePath, soundId);
        return soundId;
    }
    freedBuffers.push_back(soundId);
    return kKSNoBuffer;
}

void KSBufferManager::releaseBufferForFile(const std::string& filePath)
{
    const int soundId = bufferForFile(filePath, false);
    if (soundId == kKSNoBuffer)
        return;
    if (soundEngine)
        soundEngine->unloadBuffer(soundId);
    loadedBuffers.erase(filePath);
    freedBuffers.push_back(soundId);
}

} // namespace kaze
