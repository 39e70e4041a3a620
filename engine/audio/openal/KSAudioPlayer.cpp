/*
 * Streams one decoded sound through an OpenAL source in a context of its own, fed by a thread
 * started at the end of open(). The factories check for a device and the thread-local context
 * extension, then open a decoder. open() then creates the context, source and four buffers,
 * registers the player and starts run(). Main-thread controls change the shared state under _mutex
 * and wake that thread. The thread reclaims played buffers, decodes chunks with the lock released,
 * queues them and restarts the source. A generation counter, bumped whenever the queue is emptied,
 * drops chunks decoded for a queue since given up. deviceWillBeClosed() tears down OpenAL for
 * every registered player on a device.
 */
#include "audio/openal/KSAudioPlayer.h"

#include "audio/openal/KSMainThreadQueue.h"
#include "audio/openal/KSUtilities.h"
#include "base/FileRefusal.h"
#include "base/Scheduler.h"

#include <algorithm>
#include <chrono>

namespace kaze {

namespace {

constexpr int kBufferCount = 4;
// What the lines about a sound played from a virtual file call it.
constexpr const char* kVirtualFileName = "a sound read through its virtual file";
// At 44100 Hz a chunk lasts about 186 ms, so four buffers queue about 0.74 s, far more than the 40
// ms between service passes.
constexpr sf_count_t kChunkFrames = 8192;
// How often the decoding thread tops up the queue: well inside one chunk's playing time.
constexpr std::chrono::milliseconds kServiceInterval(40);

using SetThreadContext = ALCboolean(ALC_APIENTRY*)(ALCcontext*);
using GetThreadContext = ALCcontext*(ALC_APIENTRY*)();

struct ThreadContextFunctions
{
    SetThreadContext set = nullptr;
    GetThreadContext get = nullptr;
};

// Resolved once, by a thread-safe static. If the extension is absent or either pointer is null,
// both stay null, and the factories refuse with kNoSoundDevice.
const ThreadContextFunctions& threadContextFunctions()
{
    static const ThreadContextFunctions functions = [] {
        ThreadContextFunctions f;
        if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) {
            f.set = reinterpret_cast<SetThreadContext>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
            f.get = reinterpret_cast<GetThreadContext>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
        }
        if (!f.set || !f.get)
            f = ThreadContextFunctions();
        return f;
    }();
    return functions;
}

// Makes the player's context current for this thread only, for the lifetime of the scope;
// the process-wide current context (the effects') is left alone.
class ScopedContext
{
public:
    // Does nothing for a null context or without the extension, leaving active() false. Otherwise
    // it records the thread's previous context for the destructor to restore.
    explicit ScopedContext(ALCcontext* context)
    {
        const ThreadContextFunctions& f = threadContextFunctions();
        if (!f.set || !context)
            return;
        _previous = f.get();
        _active = f.set(context) == ALC_TRUE;
    }
    ~ScopedContext()
    {
        if (_active)
            threadContextFunctions().set(_previous);
    }
    ScopedContext(const ScopedContext&) = delete;
    ScopedContext& operator=(const ScopedContext&) = delete;
    bool active() const { return _active; }

private:
    ALCcontext* _previous = nullptr;
    bool _active = false;
};

std::mutex g_registryMutex;
// Allocated once and never deleted, so the vector is not destroyed at exit; it is guarded by
// g_registryMutex.
std::vector<KSAudioPlayer*>& registry()
{
    static auto* players = new std::vector<KSAudioPlayer*>();
    return *players;
}

ALCdevice* currentDevice()
{
    // The device of the process-wide current context: null when none is current, which the
    // factories treat as having no sound device.
    ALCcontext* current = alcGetCurrentContext();
    return current ? alcGetContextsDevice(current) : nullptr;
}

bool fail(std::string* error, const std::string& reason)
{
    // Stores the reason only when a string was given, and always returns false so callers can
    // return its result.
    if (error)
        *error = reason;
    return false;
}

} // namespace

std::unique_ptr<KSAudioPlayer> KSAudioPlayer::createWithContentsOfFile(const std::string& filePath, std::string* error)
{
    // Constructed before any check. A decoder that fails to open takes its reason from this
    // reading's refusal.
    FileReading reading("KSAudioPlayer", filePath);
    // Without a sound device nothing plays anyway, and the sound engine said so: the file is not
    // to blame.
    if (!currentDevice() || !threadContextFunctions().set) {
        fail(error, kNoSoundDevice);
        return nullptr;
    }
    std::unique_ptr<KSSoundDecoder> decoder = KSSoundDecoder::open(filePath);
    if (!decoder) {
        fail(error, reading.refusal().reason);
        return nullptr;
    }
    std::string why;
    // A reason from create() is passed through refuseOnce() before it is copied to the caller.
    std::unique_ptr<KSAudioPlayer> player = create(std::move(decoder), filePath, &why);
    if (!player) {
        KSUtilities::refuseOnce(reading, why);
        fail(error, why);
    }
    return player;
}

std::unique_ptr<KSAudioPlayer> KSAudioPlayer::createWithVirtualFile(SF_VIRTUAL_IO* io, void* userData, std::string* error)
{
    if (!currentDevice() || !threadContextFunctions().set) {
        fail(error, kNoSoundDevice);
        return nullptr;
    }
    // The decoder writes its own reason into error, and no FileReading is made.
    std::unique_ptr<KSSoundDecoder> decoder = KSSoundDecoder::openVirtual(io, userData, error);
    if (!decoder)
        return nullptr;
    return create(std::move(decoder), std::string(), error);
}

std::unique_ptr<KSAudioPlayer> KSAudioPlayer::create(std::unique_ptr<KSSoundDecoder> decoder, std::string filePath,
                                                     std::string* error)
{
    // The stream facts are copied before open(), which needs _channels and _sampleRate. On failure
    // the unique_ptr destroys the half-opened player.
    std::unique_ptr<KSAudioPlayer> player(new KSAudioPlayer());
    player->_decoder = std::move(decoder);
    player->_channels = player->_decoder->channels();
    player->_sampleRate = player->_decoder->sampleRate();
    player->_frames = player->_decoder->frames();
    player->_filePath = std::move(filePath);
    if (!player->open(currentDevice(), error))
        return nullptr;
    return player;
}

bool KSAudioPlayer::open(ALCdevice* device, std::string* error)
{
    // A non-empty string means refused. _pcm holds one chunk of interleaved 16-bit samples: 8192 ×
    // 2 = 16384 shorts for stereo.
    const std::string unplayable = KSUtilities::unplayableLayout(_channels, _sampleRate);
    if (!unplayable.empty())
        return fail(error, unplayable);
    _format = _channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    _pcm.resize(static_cast<size_t>(kChunkFrames) * _channels);

    _device = device;
    // A context of its own on the engine's device. If it cannot be made current for this thread,
    // it is destroyed.
    _context = alcCreateContext(device, nullptr);
    if (!_context)
        return fail(error, "there is no sound context to play it in");
    {
        ScopedContext scope(_context);
        if (!scope.active()) {
            alcDestroyContext(_context);
            _context = nullptr;
            return fail(error, "there is no sound context to play it in");
        }
        // Clears any pending error so the check below sees only these calls. On failure both are
        // deleted and _buffers is emptied, which the code after the scope takes as the failure
        // signal.
        alGetError();
        alGenSources(1, &_source);
        _buffers.assign(kBufferCount, 0);
        alGenBuffers(kBufferCount, _buffers.data());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &_source);
            alDeleteBuffers(kBufferCount, _buffers.data());
            alGetError();
            _buffers.clear();
            _source = 0;
        } else {
            // Music is not placed in space.
            alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
            alSourcef(_source, AL_ROLLOFF_FACTOR, 0.0f);
        }
    }
    if (_buffers.empty()) {
        alcDestroyContext(_context);
        _context = nullptr;
        return fail(error, "there is no sound source to play it through");
    }
    // Every buffer starts free.
    _freeBuffers = _buffers;

    {
        // Registered only once OpenAL succeeded. The thread starts last, after everything it reads
        // has been set.
        std::lock_guard<std::mutex> lock(g_registryMutex);
        registry().push_back(this);
    }
    KSAudioSession::sharedInstance()->addInterruptionListener(this);
    _thread = std::thread(&KSAudioPlayer::run, this);
    return true;
}

KSAudioPlayer::~KSAudioPlayer()
{
    // Reset first, so any finish report already posted finds it gone and skips the delegate.
    _alive.reset();
    KSAudioSession::sharedInstance()->removeInterruptionListener(this);
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        auto& players = registry();
        players.erase(std::remove(players.begin(), players.end(), this), players.end());
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The thread sees _quit when it next checks its loop, and the notify cuts its wait short.
        // Joining before the release below means the decoder is no longer in use when it is reset.
        _quit = true;
    }
    _wake.notify_all();
    if (_thread.joinable())
        _thread.join();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        releaseOpenALLocked();
    }
    _decoder.reset();
    // Nothing can post to it any more.
    if (_mainThreadScheduler)
        _mainThreadScheduler->release();
}

void KSAudioPlayer::releaseOpenALLocked()
{
    // Safe to reach twice, from deviceWillBeClosed() and then the destructor. Afterwards usable()
    // is false, so every control becomes a no-op for good.
    if (!_context)
        return;
    {
        ScopedContext scope(_context);
        alSourceStop(_source);
        alSourcei(_source, AL_BUFFER, 0);
        alDeleteSources(1, &_source);
        alDeleteBuffers(static_cast<ALsizei>(_buffers.size()), _buffers.data());
        alGetError();
    }
    alcDestroyContext(_context);
    _context = nullptr;
    _queued.clear();
    _freeBuffers.clear();
    // A chunk in flight on the decoding thread sees the new generation and is dropped.
    ++_generation;
    _prepared = false;
    _playing = false;
}

void KSAudioPlayer::deviceWillBeClosed(ALCdevice* device)
{
    // Lock order is the registry first, then each player's mutex.
    std::lock_guard<std::mutex> registryLock(g_registryMutex);
    for (KSAudioPlayer* player : registry()) {
        std::lock_guard<std::mutex> lock(player->_mutex);
        if (player->_device == device)
            player->releaseOpenALLocked();
    }
}

// ---- Controls (main thread)

bool KSAudioPlayer::prepareToPlay()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!usable())
            return false;
        // Starts the queue only when it is not already prepared, so repeated calls keep chunks
        // already queued. Returns false once OpenAL is gone.
        if (!_prepared)
            startQueueLocked();
    }
    _wake.notify_one();
    return true;
}

bool KSAudioPlayer::play()
{
    // Held until the next play() or the player's end, so every report posted to it lands.
    Scheduler* scheduler = KSMainThreadQueue::mainThreadScheduler();
    if (scheduler)
        scheduler->retain();
    Scheduler* previous;
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        previous = _mainThreadScheduler;
        _mainThreadScheduler = scheduler;
        // When the player is not usable it returns false, though the scheduler is still swapped.
        // The gain is reapplied on every play.
        if (usable()) {
            if (!_prepared)
                startQueueLocked();
            ScopedContext scope(_context);
            alSourcef(_source, AL_GAIN, _volume);
            // With nothing queued yet the decoding thread starts the source when it queues.
            if (!_queued.empty())
                alSourcePlay(_source);
            _playing = true;
            _interrupted = false;
            started = true;
        }
    }
    // The decoding thread posts only under the lock, and only to the current scheduler.
    if (previous)
        previous->release();
    if (started)
        _wake.notify_one();
    return started;
}

void KSAudioPlayer::pause()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_playing)
        return;
    // The queue stays and _prepared stays true, so the thread keeps the buffers full. The next
    // play() restarts the paused source because chunks are queued.
    _playing = false;
    if (usable()) {
        ScopedContext scope(_context);
        alSourcePause(_source);
    }
}

void KSAudioPlayer::stop()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Read from the source before the queue is emptied. For example, stopping 1.5 s into a 44100
    // Hz file keeps 66150, and the next play() decodes from there.
    _position = currentFrameLocked();
    _playing = false;
    _interrupted = false;
    if (_prepared && usable())
        resetQueueLocked();
    _prepared = false;
}

bool KSAudioPlayer::isPlaying() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _playing;
}

double KSAudioPlayer::currentTime() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return static_cast<double>(currentFrameLocked()) / _sampleRate;
}

void KSAudioPlayer::setCurrentTime(double seconds)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        double frame = seconds * _sampleRate;
        // Also catches NaN. The clamp uses _frames: 2.5 s at 48000 Hz is 120000, which becomes
        // 100000 for a 100000-frame file. With _frames 0 (length unknown), every position becomes
        // 0.
        if (!(frame > 0.0))
            frame = 0.0;
        _position = std::min(static_cast<sf_count_t>(frame), std::max<sf_count_t>(_frames, 0));
        if (_prepared && usable())
            resetQueueLocked();
        _prepared = false;
        // A playing player restarts its queue at once from the new position. keepPlayingLocked()
        // starts the source when the first chunk lands.
        if (_playing && usable())
            startQueueLocked();
    }
    _wake.notify_one();
}

double KSAudioPlayer::duration() const
{
    // 0 when the file does not give its length.
    return static_cast<double>(std::max<sf_count_t>(_frames, 0)) / _sampleRate;
}

float KSAudioPlayer::volume() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _volume;
}

void KSAudioPlayer::setVolume(float volume)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _volume = volume;
    if (usable()) {
        ScopedContext scope(_context);
        alSourcef(_source, AL_GAIN, volume);
    }
}

long long KSAudioPlayer::numberOfLoops() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _numberOfLoops;
}

void KSAudioPlayer::setNumberOfLoops(long long loops)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _numberOfLoops = loops;
    // Also resets the passes left; startQueueLocked() resets them again from the count.
    _loopsLeft = loops;
}

// ---- Interruptions (main thread, from the audio session)

void KSAudioPlayer::beginInterruption()
{
    bool interrupted = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Only a playing player is paused and marked.
        if (_playing) {
            _playing = false;
            _interrupted = true;
            interrupted = true;
            if (usable()) {
                ScopedContext scope(_context);
                alSourcePause(_source);
            }
        }
    }
    // The delegate is called outside the non-recursive lock, so it may call back into the player.
    if (interrupted && _delegate)
        _delegate->audioPlayerBeginInterruption(this);
}

// Playback does not restart here; the delegate is only told when the player had been interrupted.
void KSAudioPlayer::endInterruption()
{
    bool wasInterrupted;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        wasInterrupted = _interrupted;
        _interrupted = false;
    }
    if (wasInterrupted && _delegate)
        _delegate->audioPlayerEndInterruption(this);
}

// ---- Streaming

void KSAudioPlayer::startQueueLocked()
{
    // Every new queue decodes from _position and gets its full count of loops again.
    resetQueueLocked();
    _decodeFrom = _position;
    _endOfStream = false;
    _loopsLeft = _numberOfLoops;
    _prepared = true;
}

void KSAudioPlayer::resetQueueLocked()
{
    ScopedContext scope(_context);
    alSourceStop(_source);
    // Detaches every buffer from the stopped source, so all of them become free again.
    alSourcei(_source, AL_BUFFER, 0);
    alGetError();
    _queued.clear();
    _freeBuffers = _buffers;
    ++_generation;
}

// The lock is held except while a chunk decodes and while waiting. The wait ends after 40 ms or on
// a notify, and while buffers are free decoding runs back to back.
void KSAudioPlayer::run()
{
    DecodeCursor cursor;
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quit) {
        if (_prepared && usable()) {
            reclaimProcessedLocked();
            if (!_freeBuffers.empty() && !_endOfStream) {
                decodeChunk(lock, cursor);
                continue; // the state may have changed while the lock was released
            }
            if (_playing)
                keepPlayingLocked();
        }
        _wake.wait_for(lock, kServiceInterval);
    }
}

void KSAudioPlayer::decodeChunk(std::unique_lock<std::mutex>& lock, DecodeCursor& cursor)
{
    const unsigned long long generation = _generation;
    const sf_count_t from = _decodeFrom;
    lock.unlock();

    // A new generation means the queue was emptied, so the cursor seeks to the queue's start and
    // falls back to frame 0 if the seek fails. Starting mid-file counts as having read, so a
    // looping file seeked to its end still wraps.
    if (cursor.generation != generation) {
        cursor.position = from;
        if (!_decoder->seek(from)) {
            _decoder->seek(0);
            cursor.position = 0;
        }
        cursor.generation = generation;
        cursor.readSinceWrap = cursor.position > 0;
        cursor.wrap = false;
    } else if (cursor.wrap) {
        _decoder->seek(0);
        cursor.position = 0;
        cursor.readSinceWrap = false;
        cursor.wrap = false;
    }
    // Up to 8192 frames: a negative count is a decode failure, 0 is the end.
    const sf_count_t frames = _decoder->read(_pcm.data(), kChunkFrames);
    // What the decoder finds wrong is said once a run for the file, whichever pass finds it: a
    // reading of the file on this thread, where it is found, says what the file left out.
    if (!_reportedTrouble && (frames < 0 || !_decoder->damage().empty())) {
        _reportedTrouble = true;
        FileReading reading("KSAudioPlayer", _filePath.empty() ? std::string(kVirtualFileName) : _filePath);
        KSUtilities::cutOnce(reading, frames < 0 ? "it cannot be decoded to its end (" + _decoder->failure()
                                                        + "): it plays what decodes"
                                                  : _decoder->damage() + ": it plays what decodes");
    }

    lock.lock();
    if (_generation != generation || !usable())
        return; // the queue was emptied meanwhile: this chunk belongs to a position given up
    // A failure counts as the end too. With _loopsLeft 1, the first end decrements it to 0 and
    // wraps; the next end sets _endOfStream. A negative count is never decremented. A file that
    // gives nothing from frame 0 never wraps.
    if (frames <= 0) {
        // Loop only a file that gave something since the last wrap, so an empty one ends.
        if (_loopsLeft != 0 && cursor.readSinceWrap) {
            if (_loopsLeft > 0)
                --_loopsLeft;
            cursor.wrap = true;
        } else {
            _endOfStream = true;
        }
        return;
    }
    cursor.readSinceWrap = true;
    // Still non-empty: only this thread takes buffers, and a reset would have changed the
    // generation.
    const ALuint buffer = _freeBuffers.back();
    _freeBuffers.pop_back();
    {
        ScopedContext scope(_context);
        // The size in bytes is frames × channels × 2: a full stereo chunk is 8192 × 2 × 2 = 32768.
        alBufferData(buffer, _format, _pcm.data(),
            static_cast<ALsizei>(frames * _channels * static_cast<sf_count_t>(sizeof(short))), _sampleRate);
        alSourceQueueBuffers(_source, 1, &buffer);
        alGetError();
    }
    // The start frame lets currentFrameLocked() map the source's offset back to a file frame.
    // After a wrap, positions begin again at 0.
    _queued.push_back(QueuedChunk{buffer, cursor.position, frames});
    cursor.position += frames;
    if (_playing)
        keepPlayingLocked();
}

void KSAudioPlayer::reclaimProcessedLocked()
{
    ScopedContext scope(_context);
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    // Processed buffers are the oldest, matching the front of _queued. The count is bounded by
    // what was recorded.
    while (processed-- > 0 && !_queued.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        _queued.pop_front();
        _freeBuffers.push_back(buffer);
    }
    alGetError();
}

void KSAudioPlayer::keepPlayingLocked()
{
    ScopedContext scope(_context);
    ALint state = AL_STOPPED;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        return;
    // Reached only while _playing, with the source not playing: it has either not started yet or
    // ran dry. With nothing queued and the stream ended, playback is finished.
    if (!_queued.empty())
        alSourcePlay(_source); // first chunk, or ran dry before this refill: carry on
    else if (_endOfStream)
        finishLocked();
}

void KSAudioPlayer::finishLocked()
{
    _playing = false;
    resetQueueLocked();
    _prepared = false;
    // The next play() starts from the beginning. The report goes through the scheduler play()
    // retained, and the weak pointer skips the delegate if the player is gone.
    _position = 0;
    std::weak_ptr<int> alive = _alive;
    KSMainThreadQueue::post(_mainThreadScheduler, [this, alive] {
        if (alive.lock() && _delegate)
            _delegate->audioPlayerDidFinishPlaying(this, true);
    });
}

sf_count_t KSAudioPlayer::currentFrameLocked() const
{
    if (!_prepared || _queued.empty() || !usable())
        return _position;
    ALint offset = 0;
    {
        ScopedContext scope(_context);
        alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    }
    // Walks the queued chunks, subtracting their lengths. For example, with chunks starting at
    // 44100 and 52292 (8192 frames each), offset 9000 gives 52292 + 808 = 53100. An offset past
    // them all gives the end of the last chunk.
    sf_count_t remaining = offset;
    for (const QueuedChunk& chunk : _queued) {
        if (remaining < chunk.frames)
            return chunk.start + remaining;
        remaining -= chunk.frames;
    }
    return _queued.back().start + _queued.back().frames;
}

} // namespace kaze
