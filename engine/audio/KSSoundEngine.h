#pragma once

#include "audio/KSAudioInterruptProtocol.h"
#include "audio/KSBufferLoadRequest.h"
#include "base/Ref.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kaze {

class KSOperationQueue;
class KSSoundSource;

// The engine's limits and answers.
constexpr int kKSMaxSources = 32;
constexpr int kKSInitialBufferCount = 64;
constexpr int kKSBufferIncrement = 16;
constexpr float kKSDefaultMixerRate = 44100.0f;
// Returned when no source could be used.
constexpr unsigned int kKSNoSource = 0xFEEDFAC;
// Returned when playback was refused (engine disabled or not working, no buffer, group silenced).
constexpr unsigned int kKSMute = 0xFEEDBAB;

constexpr int kKSBufferStateEmpty = 0;
constexpr int kKSBufferStateLoaded = 1;
constexpr int kKSBufferStateFailed = 2;

// Posted (no object) when a play fails while no sound context is current.
extern const char* const kKSN_BadAlContext;
// Posted (no object) from the loading thread when a background load has finished.
extern const char* const kKSN_AsynchLoadComplete;

struct KSBufferInfo
{
    unsigned int bufferId = 0;
    int bufferState = kKSBufferStateEmpty;
    void* bufferData = nullptr;
    int format = 0; // the backend's sample layout
    int sizeInBytes = 0;
    int frequencyInHertz = 0;
};

struct KSSourceInfo
{
    bool usable = false;
    unsigned int sourceId = 0;
    unsigned int attachedBufferId = 0;
};

// Sources handed out in rotation. A status word is a source index shifted left by one; bit 0
// set means a sound source object holds the source and the rotation skips it.
struct KSSourceGroup
{
    int startIndex = 0;
    int currentIndex = 0;
    int totalSources = 0;
    bool enabled = false; // set: the group is silenced
    bool nonInterruptible = false;
    std::vector<int> sourceStatuses;
};

// Plays short sound effects: a table of sound buffers addressed by small
// integer sound ids, a pool of at most 32 sources, and source groups that hand them out in turn.
// Everything runs on the main thread except buffer loading, which may also run on the
// background loader's thread.
class KSSoundEngine : public Ref, public KSAudioInterruptProtocol
{
public:
    // The mixer output rate for the next engine that opens the sound device (44100 Hz unless set).
    static void setMixerSampleRate(float sampleRate);
    static float mixerSampleRate();

    static KSSoundEngine* create();
    KSSoundEngine();
    bool init();
    ~KSSoundEngine() override;

    // Replaces the groups: group i takes the next definitions[i] sources. Sizes that are
    // negative or add up to more than the usable sources are refused and the groups stay.
    bool defineSourceGroups(const int* definitions, int total);
    bool defineSourceGroups(const std::vector<int>& definitions);
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // true silences the group (and stops its sources); false lets it play again.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    // The silenced flag; false for an id outside the groups.
    bool sourceGroupEnabled(int sourceGroupId) const;

    int sourceGroupTotal() const { return static_cast<int>(_sourceGroups.size()); }
    int sourceTotal() const { return sourceTotal_; }
    int bufferTotal() const;
    // The backend's device and context, for the backend's own code (and tests of it).
    struct Backend;
    Backend& backend() const { return *_backend; }
    int lastErrorCode() const { return lastErrorCode_.load(); }
    bool functioning() const { return functioning_; }
    float asynchLoadProgress() const { return asynchLoadProgress_.load(); }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_.store(progress); }
    bool getGainWorks() const { return getGainWorks_; }

    // Buffers. May be called from any thread; loads never overlap.
    // A file that gives no sound leaves the entry failed (an empty path leaves it alone): the
    // file is refused (base/FileRefusal.h, reader "KSSoundEngine"), said once a run for the file,
    // the reason kept on the thread that loaded it (lastFileRefusal). A background load's
    // caller finds the entry failed, and the reason in the log.
    bool loadBuffer(int soundId, const std::string& filePath);
    // `format` is the backend's sample layout.
    bool loadBufferFromData(int soundId, const void* soundData, int format, int size, int freq);
    // Loads the files on a background thread and returns at once; "kKSN_AsynchLoadComplete"
    // follows from that thread.
    void loadBuffersAsynchronously(const std::vector<KSBufferLoadRequest>& loadRequests);
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId) const;
    float bufferDurationInSeconds(int soundId) const;
    int bufferSizeInBytes(int soundId) const;
    int bufferFrequencyInHertz(int soundId) const;
    // Waits until every background load started so far has finished.
    void waitForAsynchronousLoads();

    // Playback: the source now playing the sound, kKSMute or kKSNoSource.
    unsigned int playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    // A source taken out of the rotation for direct control (autoreleased), or null.
    KSSoundSource* soundSourceForSound(int soundId, int sourceGroupId);
    void stopSound(unsigned int sourceId);
    void pauseSound(unsigned int sourceId);
    void resumeSound(unsigned int sourceId);
    void stopSourceGroup(int sourceGroupId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();

    float masterGain();
    void setMasterGain(float newGainValue);

    bool mute() override { return mute_; }
    void setMute(bool newMuteValue) override;
    bool enabled() override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    void _dumpSourceGroupsInfo() {}

private:
    friend class KSSoundSource;


    void openAL();
    void generateSources();
    void generateBuffers(int startIndex, int endIndex);
    bool growBufferTable(int soundId);
    void freeSourceGroups();
    // A source index of the group in turn, or -1.
    int sourceIndexForSourceGroup(int sourceGroupId);
    bool sourceIsPlaying(int sourceIndex) const;
    void lockSource(int sourceIndex, bool locked);
    void postBadContextIfNeeded();

    // Sound source support.
    bool soundSourceAttachToBuffer(KSSoundSource* soundSource, int soundId);
    void soundSourcePreRelease(KSSoundSource* soundSource);

    // Guards the buffer table and the sources' attached buffers, which the loader thread
    // changes while the main thread plays. Held briefly, never across decoding.
    mutable std::mutex _bufferTableMutex;
    std::vector<KSBufferInfo> _buffers;
    std::vector<KSSourceInfo> _sources;
    int sourceTotal_ = 0;
    std::vector<KSSourceGroup> _sourceGroups;
    std::unique_ptr<Backend> _backend;
    // Serialises buffer loading; recursive because a load unloads the entry it replaces.
    std::recursive_mutex _mutexBufferLoad;
    std::mutex _asynchLoadMutex;
    std::vector<std::unique_ptr<KSOperationQueue>> _loadQueues;
    std::vector<KSSoundSource*> _soundSources;
    bool mute_ = false;
    bool enabled_ = false;
    bool functioning_ = false;
    float _preMuteGain = 1.0f;
    std::atomic<int> lastErrorCode_{0}; // the backend's last error; 0 for none
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
};

} // namespace kaze
