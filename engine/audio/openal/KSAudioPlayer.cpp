#include "audio/openal/KSAudioPlayer.h"

#include "audio/openal/KSMainThreadQueue.h"

#include <algorithm>
#include <chrono>

namespace kaze {

namespace {

constexpr int kBufferCount = 4;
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
std::vector<KSAudioPlayer*>& registry()
{
    static auto* players = new std::vector<KSAudioPlayer*>();
    return *players;
}

} // namespace

std::unique_ptr<KSAudioPlayer> KSAudioPlayer::createWithContentsOfFile(const std::string& filePath, std::string* error)
{
    ALCcontext* current = alcGetCurrentContext();
    ALCdevice* device = current ? alcGetContextsDevice(current) : nullptr;
    if (!device || !threadContextFunctions().set) {
        if (error)
            *error = "no sound device";
        return nullptr;
    }
    std::unique_ptr<KSAudioPlayer> player(new KSAudioPlayer());
    if (!player->open(filePath, device, error))
        return nullptr;
    return player;
}

bool KSAudioPlayer::open(const std::string& filePath, ALCdevice* device, std::string* error)
{
    auto fail = [error](const std::string& reason) {
        if (error)
            *error = reason;
        return false;
    };
    _filePath = filePath;
    _file = sf_open(filePath.c_str(), SFM_READ, &_info);
    if (!_file)
        return fail(sf_strerror(nullptr));
    if (_info.channels < 1 || _info.channels > 2 || _info.samplerate <= 0)
        return fail("unsupported channel count or rate");
    sf_command(_file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    _format = _info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    _pcm.resize(static_cast<size_t>(kChunkFrames) * _info.channels);

    _device = device;
    _context = alcCreateContext(device, nullptr);
    if (!_context)
        return fail("no sound context");
    {
        ScopedContext scope(_context);
        if (!scope.active()) {
            alcDestroyContext(_context);
            _context = nullptr;
            return fail("no sound context");
        }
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
        return fail("no sound source");
    }
    _freeBuffers = _buffers;

    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        registry().push_back(this);
    }
    KSAudioSession::sharedInstance()->addInterruptionListener(this);
    _thread = std::thread(&KSAudioPlayer::run, this);
    return true;
}

KSAudioPlayer::~KSAudioPlayer()
{
    _alive.reset();
    KSAudioSession::sharedInstance()->removeInterruptionListener(this);
    {
        std::lock_guard<std::mutex> lock(g_registryMutex);
        auto& players = registry();
        players.erase(std::remove(players.begin(), players.end(), this), players.end());
    }
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
    }
    _wake.notify_all();
    if (_thread.joinable())
        _thread.join();
    std::lock_guard<std::mutex> lock(_mutex);
    releaseOpenALLocked();
    if (_file)
        sf_close(_file);
}

void KSAudioPlayer::releaseOpenALLocked()
{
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
    _prepared = false;
    _playing = false;
}

void KSAudioPlayer::deviceWillBeClosed(ALCdevice* device)
{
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
    std::lock_guard<std::mutex> lock(_mutex);
    return prepareLocked();
}

bool KSAudioPlayer::play()
{
    Scheduler* scheduler = KSMainThreadQueue::mainThreadScheduler();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _mainThreadScheduler = scheduler;
        if (!prepareLocked())
            return false;
        ScopedContext scope(_context);
        alSourcef(_source, AL_GAIN, _volume);
        if (!_queued.empty())
            alSourcePlay(_source);
        // With nothing queued the decoding thread reports the end at once.
        _playing = true;
        _interrupted = false;
    }
    _wake.notify_one();
    return true;
}

void KSAudioPlayer::pause()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_playing)
        return;
    _playing = false;
    if (usable()) {
        ScopedContext scope(_context);
        alSourcePause(_source);
    }
}

void KSAudioPlayer::stop()
{
    std::lock_guard<std::mutex> lock(_mutex);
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
    return static_cast<double>(currentFrameLocked()) / _info.samplerate;
}

void KSAudioPlayer::setCurrentTime(double seconds)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        double frame = seconds * _info.samplerate;
        if (!(frame > 0.0))
            frame = 0.0;
        _position = std::min(static_cast<sf_count_t>(frame), std::max<sf_count_t>(_info.frames, 0));
        if (_prepared && usable())
            resetQueueLocked();
        _prepared = false;
        if (_playing && prepareLocked() && !_queued.empty()) {
            ScopedContext scope(_context);
            alSourcePlay(_source);
        }
    }
    _wake.notify_one();
}

double KSAudioPlayer::duration() const
{
    return static_cast<double>(std::max<sf_count_t>(_info.frames, 0)) / _info.samplerate;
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
    _loopsLeft = loops;
}

// ---- Interruptions (main thread, from the audio session)

void KSAudioPlayer::beginInterruption()
{
    bool interrupted = false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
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
    if (interrupted && _delegate)
        _delegate->audioPlayerBeginInterruption(this);
}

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

// ---- Streaming (with _mutex held)

bool KSAudioPlayer::prepareLocked()
{
    if (_prepared)
        return true;
    if (!usable())
        return false;
    resetQueueLocked();
    if (sf_seek(_file, _position, SEEK_SET) < 0) {
        sf_seek(_file, 0, SEEK_SET);
        _position = 0;
    }
    _decodePosition = _position;
    _endOfStream = false;
    _loopsLeft = _numberOfLoops;
    _readSinceWrap = _position > 0;
    fillLocked();
    _prepared = true;
    return true;
}

void KSAudioPlayer::resetQueueLocked()
{
    ScopedContext scope(_context);
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    alGetError();
    _queued.clear();
    _freeBuffers = _buffers;
}

void KSAudioPlayer::fillLocked()
{
    ScopedContext scope(_context);
    while (!_freeBuffers.empty() && !_endOfStream) {
        const sf_count_t frames = sf_readf_short(_file, _pcm.data(), kChunkFrames);
        if (frames <= 0) {
            // Loop only a file that gave something since the last wrap, so an empty one ends.
            if (_loopsLeft != 0 && _readSinceWrap) {
                if (_loopsLeft > 0)
                    --_loopsLeft;
                sf_seek(_file, 0, SEEK_SET);
                _decodePosition = 0;
                _readSinceWrap = false;
                continue;
            }
            _endOfStream = true;
            break;
        }
        _readSinceWrap = true;
        const ALuint buffer = _freeBuffers.back();
        _freeBuffers.pop_back();
        alBufferData(buffer, _format, _pcm.data(),
            static_cast<ALsizei>(frames * _info.channels * static_cast<sf_count_t>(sizeof(short))), _info.samplerate);
        alSourceQueueBuffers(_source, 1, &buffer);
        _queued.push_back(QueuedChunk{buffer, _decodePosition, frames});
        _decodePosition += frames;
    }
    alGetError();
}

void KSAudioPlayer::serviceLocked()
{
    ScopedContext scope(_context);
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !_queued.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        _queued.pop_front();
        _freeBuffers.push_back(buffer);
    }
    fillLocked();
    ALint state = AL_STOPPED;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        return;
    if (!_queued.empty())
        alSourcePlay(_source); // ran dry before this refill: carry on
    else if (_endOfStream)
        finishLocked();
}

void KSAudioPlayer::finishLocked()
{
    _playing = false;
    resetQueueLocked();
    _prepared = false;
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
    sf_count_t remaining = offset;
    for (const QueuedChunk& chunk : _queued) {
        if (remaining < chunk.frames)
            return chunk.start + remaining;
        remaining -= chunk.frames;
    }
    return _queued.back().start + _queued.back().frames;
}

void KSAudioPlayer::run()
{
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quit) {
        _wake.wait_for(lock, kServiceInterval);
        if (!_quit && _playing && usable())
            serviceLocked();
    }
}

} // namespace kaze
