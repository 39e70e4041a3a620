/*
 * Runs sound effects on one OpenAL device and context. It keeps a fixed pool of sources split into
 * groups, and a table of buffers indexed by sound id that grows on demand, with each entry empty,
 * loaded or failed. Loads fill an entry, possibly on background operation queues. playSound takes
 * a source from a group, attaches the entry's buffer and records it, so unloadBuffer can detach it
 * from every source before deleting it. _bufferTableMutex guards the table and the attachments,
 * while _mutexBufferLoad keeps whole loads and unloads apart.
 */
#include "audio/openal/KSSoundEngineBackend.h"

#include "audio/KSSoundSource.h"
#include "audio/openal/KSAsynchBufferLoader.h"
#include "audio/openal/KSAudioFileLoader.h"
#include "audio/openal/KSAudioPlayer.h"
#include "audio/openal/KSOperationQueue.h"
#include "audio/openal/KSUtilities.h"
#include "base/FileRefusal.h"
#include "base/Log.h"
#include "base/KSNotificationCenter.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace kaze {

const char* const kKSN_BadAlContext = "kKSN_BadAlContext";
const char* const kKSN_AsynchLoadComplete = "kKSN_AsynchLoadComplete";

namespace {
// Chosen before the device opens; openAL passes it to the context as ALC_FREQUENCY, so a later
// change affects only engines created afterwards.
float g_mixerOutputRate = kKSDefaultMixerRate;
bool g_mixerRateSet = false;

// ALSA prints its errors on stderr unless given a handler, and OpenAL Soft opens the sound card
// through it: without a card every start printed a page of them. They are kept here instead;
// the first one since the device was asked for says why there is no sound.
std::mutex g_alsaErrorMutex;
std::string g_alsaError;

void keepAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::lock_guard<std::mutex> lock(g_alsaErrorMutex);
    if (g_alsaError.empty())
        g_alsaError = text;
}

// Before the first OpenAL call: OpenAL Soft reads its log level then (a level the user set
// stays), and its ALSA backend shares the process's ALSA error handler.
void quietSoundLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        snd_lib_error_set_handler(keepAlsaError);
    });
}

std::atomic<bool> g_saidSoundIsOff{false};

void sayOnceThatSoundIsOff()
{
    std::string reason;
    {
        std::lock_guard<std::mutex> lock(g_alsaErrorMutex);
        // Taking the text leaves it empty for the next device attempt.
        reason.swap(g_alsaError);
    }
    if (reason.empty())
        reason = "the sound library found no output";
    // exchange makes the message appear once per process even if several engines fail to open a
    // device.
    if (!g_saidSoundIsOff.exchange(true))
        log("sound is off: no audio device could be opened (%s)", reason.c_str());
}
} // namespace

void KSSoundEngine::setMixerSampleRate(float sampleRate)
{
    g_mixerOutputRate = sampleRate;
    g_mixerRateSet = true;
}

float KSSoundEngine::mixerSampleRate()
{
    return g_mixerOutputRate;
}

KSSoundEngine::KSSoundEngine()
    : _backend(std::make_unique<Backend>())
{
}

KSSoundEngine* KSSoundEngine::create()
{
    auto* engine = new KSSoundEngine();
    if (engine->init()) {
        engine->autorelease();
        return engine;
    }
    delete engine;
    return nullptr;
}

bool KSSoundEngine::init()
{
    asynchLoadProgress_ = 0.0f;
    _buffers.assign(kKSInitialBufferCount, KSBufferInfo());
    _sources.assign(kKSMaxSources, KSSourceInfo());

    openAL();
    if (!_backend->device)
        return true; // not functioning: every play is refused, every load fails
    // One group holding every usable source is the default until the caller defines others.
    defineSourceGroups(std::vector<int>{sourceTotal_});
    functioning_ = true;
    ALfloat gain = 1.0f;
    alGetListenerf(AL_GAIN, &gain);
    _preMuteGain = gain;
    mute_ = false;
    enabled_ = true;

    // Whether gain changes read back exactly; fades rely on it.
    if (_sources[0].usable) {
        const ALuint source = _sources[0].sourceId;
        ALfloat probe = 0.0f;
        alSourcef(source, AL_GAIN, 0.0f);
        alSourcef(source, AL_GAIN, 0.7f);
        alGetSourcef(source, AL_GAIN, &probe);
        getGainWorks_ = probe == 0.7f;
    }
    // Clears any error the probe left, so later checks start clean.
    alGetError();
    return true;
}

void KSSoundEngine::openAL()
{
    if (!g_mixerRateSet) {
        // Without an explicit setMixerSampleRate, the default rate is fixed here.
        g_mixerOutputRate = kKSDefaultMixerRate;
        g_mixerRateSet = true;
    }
    quietSoundLibraries();
    {
        // Cleared before opening, so any kept ALSA message belongs to this attempt.
        std::lock_guard<std::mutex> lock(g_alsaErrorMutex);
        g_alsaError.clear();
    }
    _backend->device = alcOpenDevice(nullptr);
    if (!_backend->device) {
        sayOnceThatSoundIsOff();
        return;
    }
    // The mixer output rate is the context's frequency.
    const ALCint attributes[] = {ALC_FREQUENCY, static_cast<ALCint>(g_mixerOutputRate), 0};
    _backend->context = alcCreateContext(_backend->device, attributes);
    if (_backend->context) {
        alcMakeContextCurrent(_backend->context);
        // Inclusive range: entries 0 through kKSInitialBufferCount - 1 get buffer names.
        generateBuffers(0, kKSInitialBufferCount - 1);
        generateSources();
    }
    alGetError();
}

void KSSoundEngine::generateSources()
{
    sourceTotal_ = 0;
    // Sources are made one by one until the first failure. sourceTotal_ counts the usable run from
    // index 0 and every slot after it is marked unusable, so usable sources always form a prefix
    // of _sources.
    for (int i = 0; i < kKSMaxSources; ++i) {
        KSSourceInfo& info = _sources[i];
        alGenSources(1, &info.sourceId);
        if (alGetError() != AL_NO_ERROR) {
            info.usable = false;
            break;
        }
        // A source that fails even to detach a buffer is deleted and ends the run.
        alSourcei(info.sourceId, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &info.sourceId);
            info.usable = false;
            break;
        }
        info.usable = true;
        ++sourceTotal_;
    }
    for (int i = sourceTotal_; i < kKSMaxSources; ++i)
        _sources[i].usable = false;
}

void KSSoundEngine::generateBuffers(int startIndex, int endIndex)
{
    for (int i = startIndex; i <= endIndex; ++i) {
        ALuint name = 0;
        alGenBuffers(1, &name);
        const bool failed = alGetError() != AL_NO_ERROR;
        // A failed generation still writes the entry, marked failed, so its slot never reads as
        // empty.
        std::lock_guard<std::mutex> lock(_bufferTableMutex);
        KSBufferInfo& info = _buffers[i];
        info.bufferId = name;
        info.bufferData = nullptr;
        info.bufferState = failed ? kKSBufferStateFailed : kKSBufferStateEmpty;
    }
}

KSSoundEngine::~KSSoundEngine()
{
    // Background loads use the engine to the end: let them finish first.
    waitForAsynchronousLoads();
    for (KSSoundSource* soundSource : _soundSources)
        soundSource->engineWillBeDestroyed();
    _soundSources.clear();

    if (functioning_)
        stopAllSounds();
    freeSourceGroups();
    if (_backend->context) {
        // Sources are detached and deleted before the buffers, since OpenAL refuses to delete a
        // buffer still attached to a source.
        for (KSSourceInfo& info : _sources) {
            if (!info.usable)
                continue;
            alSourcei(info.sourceId, AL_BUFFER, 0);
            alDeleteSources(1, &info.sourceId);
        }
        for (KSBufferInfo& info : _buffers)
            alDeleteBuffers(1, &info.bufferId);
        alGetError();
        if (alcGetCurrentContext() == _backend->context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(_backend->context);
    }
    if (_backend->device) {
        // Music players mix through contexts of their own on this device.
        KSAudioPlayer::deviceWillBeClosed(_backend->device);
        alcCloseDevice(_backend->device);
    }
}

// ---- Source groups

bool KSSoundEngine::defineSourceGroups(const int* definitions, int total)
{
    // A negative total, a null list with a positive total, or any negative entry is refused, and
    // the current groups are kept.
    if (total < 0 || (total > 0 && !definitions))
        return false;
    long long sum = 0;
    for (int i = 0; i < total; ++i) {
        if (definitions[i] < 0)
            return false;
        sum += definitions[i];
    }
    // More sources than exist would hand out entries past the pool: keep the groups we have.
    if (sum > sourceTotal_)
        return false;

    // Redefining stops every source first, since the old groups' statuses, locks included, are
    // discarded.
    if (!_sourceGroups.empty()) {
        stopAllSounds();
        freeSourceGroups();
    }
    int sourceIndex = 0;
    _sourceGroups.reserve(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) {
        KSSourceGroup group;
        group.totalSources = definitions[i];
        group.sourceStatuses.reserve(static_cast<size_t>(definitions[i]));
        for (int j = 0; j < definitions[i]; ++j)
            group.sourceStatuses.push_back((sourceIndex++) << 1);
        _sourceGroups.push_back(std::move(group));
    }
    return true;
}

bool KSSoundEngine::defineSourceGroups(const std::vector<int>& definitions)
{
    return defineSourceGroups(definitions.data(), static_cast<int>(definitions.size()));
}

void KSSoundEngine::freeSourceGroups()
{
    _sourceGroups.clear();
}

void KSSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible)
{
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal())
        return;
    _sourceGroups[sourceGroupId].nonInterruptible = isNonInterruptible;
}

void KSSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled)
{
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal())
        return;
    _sourceGroups[sourceGroupId].enabled = enabled;
    // Setting the flag also stops the group's sources, and playSound then refuses the group with
    // kKSMute.
    if (enabled)
        stopSourceGroup(sourceGroupId);
}

bool KSSoundEngine::sourceGroupEnabled(int sourceGroupId) const
{
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal())
        return false;
    return _sourceGroups[sourceGroupId].enabled;
}

bool KSSoundEngine::sourceIsPlaying(int sourceIndex) const
{
    ALint state = AL_STOPPED;
    alGetSourcei(_sources[sourceIndex].sourceId, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

int KSSoundEngine::sourceIndexForSourceGroup(int sourceGroupId)
{
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal())
        return -1;
    KSSourceGroup& group = _sourceGroups[sourceGroupId];
    if (group.totalSources <= 0)
        return -1;
    int chosen = -1;
    // The scan starts where the last pick left off and visits each entry at most once, wrapping at
    // totalSources.
    group.currentIndex = group.startIndex;
    do {
        const int status = group.sourceStatuses[group.currentIndex];
        if ((status & 1) == 0) {
            const int sourceIndex = status >> 1;
            // Locked entries are skipped. A non-interruptible group also skips sources still
            // playing, while an interruptible one may take a playing source, which playSound then
            // stops. With three entries, startIndex 1 and entry 1 locked, entry 2 is picked and
            // startIndex becomes 3, which is wrapped to 0 below.
            if (!group.nonInterruptible || !sourceIsPlaying(sourceIndex)) {
                chosen = sourceIndex;
                group.startIndex = group.currentIndex + 1;
                break;
            }
        }
        if (++group.currentIndex >= group.totalSources)
            group.currentIndex = 0;
    } while (group.currentIndex != group.startIndex);
    if (group.startIndex >= group.totalSources)
        group.startIndex = 0;
    // A full circle with nothing free leaves -1.
    return chosen;
}

void KSSoundEngine::lockSource(int sourceIndex, bool locked)
{
    for (KSSourceGroup& group : _sourceGroups) {
        for (int& status : group.sourceStatuses) {
            if ((status >> 1) != sourceIndex)
                continue;
            // Only the first matching status changes; with the low bit set,
            // sourceIndexForSourceGroup will not hand the source out.
            status = locked ? (status | 1) : (status & ~1);
            return;
        }
    }
}

// ---- Buffers

int KSSoundEngine::bufferTotal() const
{
    std::lock_guard<std::mutex> lock(_bufferTableMutex);
    return static_cast<int>(_buffers.size());
}

bool KSSoundEngine::loadBuffer(int soundId, const std::string& filePath)
{
    FileReading reading("KSSoundEngine", filePath);
    if (filePath.empty())
        return KSUtilities::refuseOnce(reading, "it has no name");
    KSAudioData data = KSGetOpenALAudioData(filePath);
    if (data.bytes.empty()) {
        // Grows the table if needed, so the id reads as failed rather than out of range.
        loadBufferFromData(soundId, nullptr, 0, 0, 0); // marks the entry failed
        return false;
    }
    return loadBufferFromData(soundId, data.bytes.data(), data.format,
        static_cast<ALsizei>(data.bytes.size()), data.frequency);
}

bool KSSoundEngine::growBufferTable(int soundId)
{
    int oldTotal;
    {
        std::lock_guard<std::mutex> lock(_bufferTableMutex);
        oldTotal = static_cast<int>(_buffers.size());
        if (soundId < oldTotal)
            return true;
        // Grows by whole increments just past soundId. With 64 entries and an increment of 16,
        // soundId 70 gives (70 - 64) / 16 + 1 = 1 increment, so 80 entries.
        const int increments = (soundId - oldTotal) / kKSBufferIncrement + 1;
        try {
            _buffers.resize(static_cast<size_t>(oldTotal) + static_cast<size_t>(increments) * kKSBufferIncrement);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // New entries get buffer names after the table lock is released, since generateBuffers takes
    // it per entry.
    generateBuffers(oldTotal, bufferTotal() - 1);
    return true;
}

bool KSSoundEngine::loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size, ALsizei freq)
{
    // Recursive because unloadBuffer, called below, takes the same lock.
    std::lock_guard<std::recursive_mutex> loadLock(_mutexBufferLoad);
    if (soundId < 0 || !functioning_)
        return false;
    if (!growBufferTable(soundId))
        return false;

    if (!soundData) {
        std::lock_guard<std::mutex> lock(_bufferTableMutex);
        _buffers[soundId].bufferState = kKSBufferStateFailed;
        return false;
    }

    int state;
    {
        std::lock_guard<std::mutex> lock(_bufferTableMutex);
        state = _buffers[soundId].bufferState;
    }
    // An entry that holds a load or has failed one is unloaded first, which also gives it a fresh
    // buffer name. If the unload fails, the entry stays failed.
    if (state != kKSBufferStateEmpty && !unloadBuffer(soundId))
        return false;

    ALuint bufferName;
    {
        std::lock_guard<std::mutex> lock(_bufferTableMutex);
        // Read after the unload, which replaces the name.
        bufferName = _buffers[soundId].bufferId;
    }
    // Clears old errors so the check after alBufferData sees only its own.
    alGetError();
    alBufferData(bufferName, format, soundData, size, freq);
    const ALenum error = alGetError();
    lastErrorCode_ = error;

    std::lock_guard<std::mutex> lock(_bufferTableMutex);
    KSBufferInfo& info = _buffers[soundId];
    if (error != AL_NO_ERROR) {
        info.bufferState = kKSBufferStateFailed;
        return false;
    }
    info.format = format;
    info.sizeInBytes = size;
    info.frequencyInHertz = freq;
    info.bufferState = kKSBufferStateLoaded;
    return true;
}

bool KSSoundEngine::unloadBuffer(int soundId)
{
    std::lock_guard<std::recursive_mutex> loadLock(_mutexBufferLoad);
    ALuint bufferName;
    std::vector<ALuint> attachedSources;
    {
        std::lock_guard<std::mutex> lock(_bufferTableMutex);
        if (soundId < 0 || soundId >= static_cast<int>(_buffers.size()))
            return false;
        KSBufferInfo& info = _buffers[soundId];
        bufferName = info.bufferId;
        // Playback stops picking the entry before its buffer goes away.
        if (info.bufferState == kKSBufferStateLoaded)
            info.bufferState = kKSBufferStateEmpty;
        for (const KSSourceInfo& source : _sources)
            if (source.usable && source.attachedBufferId == bufferName)
                attachedSources.push_back(source.sourceId);
    }

    // Only sources whose detach succeeded lose their recorded attachment, and only if it still
    // names this buffer.
    for (ALuint sourceId : attachedSources) {
        alSourceStop(sourceId);
        alSourcei(sourceId, AL_BUFFER, 0);
        if (alGetError() == AL_NO_ERROR) {
            std::lock_guard<std::mutex> lock(_bufferTableMutex);
            for (KSSourceInfo& source : _sources)
                if (source.sourceId == sourceId && source.attachedBufferId == bufferName)
                    source.attachedBufferId = 0;
        }
    }

    alDeleteBuffers(1, &bufferName);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        lastErrorCode_ = error;
        std::lock_guard<std::mutex> lock(_bufferTableMutex);
        _buffers[soundId].bufferState = kKSBufferStateFailed;
        return false;
    }
    // A fresh name replaces the deleted one so the entry can be loaded again. If none can be made,
    // the entry stays failed.
    ALuint newName = 0;
    alGenBuffers(1, &newName);
    error = alGetError();
    std::lock_guard<std::mutex> lock(_bufferTableMutex);
    KSBufferInfo& info = _buffers[soundId];
    info.bufferId = newName;
    if (error != AL_NO_ERROR) {
        lastErrorCode_ = error;
        info.bufferState = kKSBufferStateFailed;
        return false;
    }
    info.bufferState = kKSBufferStateEmpty;
    info.format = 0;
    info.sizeInBytes = 0;
    info.frequencyInHertz = 0;
    return true;
}

void KSSoundEngine::loadBuffersAsynchronously(const std::vector<KSBufferLoadRequest>& loadRequests)
{
    std::lock_guard<std::mutex> lock(_asynchLoadMutex);
    asynchLoadProgress_ = 0.0f;
    // Forget the queues whose work is done.
    _loadQueues.erase(std::remove_if(_loadQueues.begin(), _loadQueues.end(),
                          [](const std::unique_ptr<KSOperationQueue>& queue) { return queue->operationCount() == 0; }),
        _loadQueues.end());
    auto queue = std::make_unique<KSOperationQueue>();
    // Each call gets its own queue and thread, so separate batches load at the same time.
    queue->addOperation(std::make_unique<KSAsynchBufferLoader>(loadRequests, this));
    _loadQueues.push_back(std::move(queue));
}

void KSSoundEngine::waitForAsynchronousLoads()
{
    std::vector<std::unique_ptr<KSOperationQueue>> queues;
    {
        std::lock_guard<std::mutex> lock(_asynchLoadMutex);
        // Queues are taken out under the lock and destroyed after it is released, so the wait for
        // their work does not hold _asynchLoadMutex.
        queues.swap(_loadQueues);
    }
    queues.clear(); // each queue finishes its work and joins its thread
}

bool KSSoundEngine::validateBufferId(int soundId) const
{
    std::lock_guard<std::mutex> lock(_bufferTableMutex);
    return soundId >= 0 && soundId < static_cast<int>(_buffers.size())
        && _buffers[soundId].bufferState == kKSBufferStateLoaded;
}

float KSSoundEngine::bufferDurationInSeconds(int soundId) const
{
    std::lock_guard<std::mutex> lock(_bufferTableMutex);
    if (soundId < 0 || soundId >= static_cast<int>(_buffers.size())
        || _buffers[soundId].bufferState != kKSBufferStateLoaded)
        return -1.0f;
    const KSBufferInfo& info = _buffers[soundId];
    float secondsPerByte;
    switch (info.format) {
    case AL_FORMAT_MONO8:
        secondsPerByte = 1.0f;
        break;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
        secondsPerByte = 0.5f;
        break;
    case AL_FORMAT_STEREO16:
        secondsPerByte = 0.25f;
        break;
    default:
        secondsPerByte = 0.0f;
        break;
    }
    if (info.frequencyInHertz <= 0)
        return 0.0f;
    // Bytes divided by the rate, scaled by one over the bytes per frame: 88200 bytes of 16-bit
    // stereo at 22050 Hz gives 88200 / 22050 * 0.25 = 1 s. An unknown format gives 0.
    return static_cast<float>(static_cast<double>(info.sizeInBytes) / info.frequencyInHertz * secondsPerByte);
}

ALsizei KSSoundEngine::bufferSizeInBytes(int soundId) const
{
    std::lock_guard<std::mutex> lock(_bufferTableMutex);
    if (soundId < 0 || soundId >= static_cast<int>(_buffers.size())
        || _buffers[soundId].bufferState != kKSBufferStateLoaded)
        return -1;
    return _buffers[soundId].sizeInBytes;
}

ALsizei KSSoundEngine::bufferFrequencyInHertz(int soundId) const
{
    std::lock_guard<std::mutex> lock(_bufferTableMutex);
    if (soundId < 0 || soundId >= static_cast<int>(_buffers.size())
        || _buffers[soundId].bufferState != kKSBufferStateLoaded)
        return -1;
    return _buffers[soundId].frequencyInHertz;
}

// ---- Playback

void KSSoundEngine::postBadContextIfNeeded()
{
    if (!alcGetCurrentContext())
        KSNotificationCenter::defaultCenter()->postNotification(kKSN_BadAlContext);
}

ALuint KSSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop)
{
    // kKSMute means the play was refused by state (disabled, not functioning, sound not loaded or
    // group flagged); kKSNoSource means no source could be had.
    if (!enabled_ || !functioning_)
        return kKSMute;
    ALuint bufferName;
    {
        std::lock_guard<std::mutex> lock(_bufferTableMutex);
        if (soundId < 0 || soundId >= static_cast<int>(_buffers.size())
            || _buffers[soundId].bufferState != kKSBufferStateLoaded)
            return kKSMute;
        bufferName = _buffers[soundId].bufferId;
    }
    if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal())
        return kKSNoSource;
    if (_sourceGroups[sourceGroupId].enabled)
        return kKSMute;

    const int sourceIndex = sourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex < 0)
        return kKSNoSource;
    const ALuint source = _sources[sourceIndex].sourceId;

    alGetError();
    // In an interruptible group the chosen source may still be playing an earlier sound; it is
    // stopped before rebinding.
    if (sourceIsPlaying(sourceIndex))
        alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(bufferName));
    alSourcef(source, AL_PITCH, pitch);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, gain);
    alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
    alGetError();
    alSourcePlay(source);
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        std::lock_guard<std::mutex> lock(_bufferTableMutex);
        // Recording the attachment lets unloadBuffer find and detach this source before deleting
        // the buffer.
        _sources[sourceIndex].attachedBufferId = bufferName;
        return source;
    }
    lastErrorCode_ = error;
    // A failure with no current context is announced as kKSN_BadAlContext.
    postBadContextIfNeeded();
    return kKSNoSource;
}

KSSoundSource* KSSoundEngine::soundSourceForSound(int soundId, int sourceGroupId)
{
    if (!functioning_)
        return nullptr;
    if (soundId < 0 || soundId >= bufferTotal())
        return nullptr;
    const int sourceIndex = sourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex < 0)
        return nullptr;

    auto* soundSource = new KSSoundSource();
    soundSource->init(_sources[sourceIndex].sourceId, sourceIndex, this);
    // The source is locked so group picks skip it while this KSSoundSource holds it;
    // soundSourcePreRelease unlocks it.
    lockSource(sourceIndex, true);
    _soundSources.push_back(soundSource);
    if (!soundSourceAttachToBuffer(soundSource, soundId)) {
        soundSource->release();
        return nullptr;
    }
    soundSource->setPitch(1.0f);
    soundSource->setPan(0.0f);
    soundSource->setGain(1.0f);
    soundSource->setLooping(false);
    soundSource->autorelease();
    return soundSource;
}

bool KSSoundEngine::soundSourceAttachToBuffer(KSSoundSource* soundSource, int soundId)
{
    ALuint bufferName;
    {
        std::lock_guard<std::mutex> lock(_bufferTableMutex);
        if (soundId < 0 || soundId >= static_cast<int>(_buffers.size()))
            return false;
        bufferName = _buffers[soundId].bufferId;
    }
    const int sourceIndex = soundSource->_sourceIndex;
    const ALuint source = _sources[sourceIndex].sourceId;
    if (sourceIsPlaying(sourceIndex))
        alSourceStop(source);
    alGetError();
    alSourcei(source, AL_BUFFER, static_cast<ALint>(bufferName));
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        lastErrorCode_ = error;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(_bufferTableMutex);
        _sources[sourceIndex].attachedBufferId = bufferName;
    }
    soundSource->_soundId = soundId;
    return true;
}

void KSSoundEngine::soundSourcePreRelease(KSSoundSource* soundSource)
{
    lockSource(soundSource->_sourceIndex, false);
    _soundSources.erase(std::remove(_soundSources.begin(), _soundSources.end(), soundSource), _soundSources.end());
}

void KSSoundEngine::stopSound(ALuint sourceId)
{
    if (functioning_)
        alSourceStop(sourceId);
}

void KSSoundEngine::pauseSound(ALuint sourceId)
{
    if (functioning_)
        alSourcePause(sourceId);
}

void KSSoundEngine::resumeSound(ALuint sourceId)
{
    if (!functioning_)
        return;
    ALint state = AL_INITIAL;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Only paused sources restart, so resumeAllSounds leaves stopped ones silent.
    if (state == AL_PAUSED)
        alSourcePlay(sourceId);
}

void KSSoundEngine::stopSourceGroup(int sourceGroupId)
{
    if (!functioning_ || sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal())
        return;
    for (int status : _sourceGroups[sourceGroupId].sourceStatuses)
        alSourceStop(_sources[status >> 1].sourceId);
}

void KSSoundEngine::stopAllSounds()
{
    for (const KSSourceInfo& info : _sources)
        if (info.usable)
            alSourceStop(info.sourceId);
}

void KSSoundEngine::pauseAllSounds()
{
    for (const KSSourceInfo& info : _sources)
        if (info.usable)
            pauseSound(info.sourceId);
}

void KSSoundEngine::resumeAllSounds()
{
    for (const KSSourceInfo& info : _sources)
        if (info.usable)
            resumeSound(info.sourceId);
}

float KSSoundEngine::masterGain()
{
    // While muted, the listener gain is 0 and the real master gain lives in _preMuteGain. A value
    // of 0.6 set while muted is stored and applied on unmute.
    if (mute_)
        return _preMuteGain;
    ALfloat gain = _preMuteGain;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void KSSoundEngine::setMasterGain(float newGainValue)
{
    if (mute_)
        _preMuteGain = newGainValue;
    else
        alListenerf(AL_GAIN, newGainValue);
}

void KSSoundEngine::setMute(bool newMuteValue)
{
    if (newMuteValue == mute_)
        return;
    if (newMuteValue) {
        ALfloat gain = _preMuteGain;
        // The current listener gain is saved before being zeroed, so unmuting restores it.
        alGetListenerf(AL_GAIN, &gain);
        _preMuteGain = gain;
        mute_ = true;
        alListenerf(AL_GAIN, 0.0f);
    } else {
        mute_ = false;
        alListenerf(AL_GAIN, _preMuteGain);
    }
}

void KSSoundEngine::setEnabled(bool enabledValue)
{
    if (enabled_ == enabledValue)
        return;
    enabled_ = enabledValue;
    // Disabling stops every usable source; enabling again restarts nothing.
    if (!enabled_)
        stopAllSounds();
}

} // namespace kaze
