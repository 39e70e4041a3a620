#pragma once

#include "audio/KSAudioPlayerDelegate.h"
#include "audio/KSAudioSession.h"
#include "audio/openal/KSSoundDecoder.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kaze {

class Scheduler;

// Plays one sound file by streaming it: a decoding thread keeps a few OpenAL buffers queued on
// the player's source while it plays. The player mixes through a context of its own on the
// sound engine's device, so the effects' master gain and muting do not reach it. Its controls
// are called on the main thread and never wait for the file: only the decoding thread reads
// it, outside the player's lock, and a chunk read for a position given up meanwhile is dropped.
// The end of playback is reported on the main thread, through the main thread queue. An
// interruption of the audio session pauses a playing player.
class KSAudioPlayer : private KSAudioSessionDelegate
{
public:
    // The reason a player cannot be made without a sound device.
    static constexpr const char* kNoSoundDevice = "no sound device";

    // Opens the file on the device of the current OpenAL context. Null, with the reason in
    // `error` when given, when there is no sound device, or when the file cannot be decoded or
    // played: the file is then refused (base/FileRefusal.h, reader "KSAudioPlayer"), said once
    // a run for the file and kept for the caller (lastFileRefusal). A file that turns out
    // damaged while it plays says what it left out in the same way, once a run, from the
    // decoding thread.
    static std::unique_ptr<KSAudioPlayer> createWithContentsOfFile(const std::string& filePath, std::string* error);
    // The same for a sound the virtual file gives; `userData` is passed to its calls and must
    // outlive the player.
    static std::unique_ptr<KSAudioPlayer> createWithVirtualFile(SF_VIRTUAL_IO* io, void* userData, std::string* error);
    ~KSAudioPlayer() override;
    KSAudioPlayer(const KSAudioPlayer&) = delete;
    KSAudioPlayer& operator=(const KSAudioPlayer&) = delete;

    // Has the decoding thread queue the first buffers, so that play() starts at once.
    bool prepareToPlay();
    bool play();
    // Keeps the position; play() continues from it.
    void pause();
    // Keeps the position too, but lets the queued buffers go.
    void stop();
    bool isPlaying() const;

    // Seconds into the file.
    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const;

    float volume() const;
    void setVolume(float volume);
    // Extra passes after the first: 0 plays once, a negative count repeats until stopped.
    long long numberOfLoops() const;
    void setNumberOfLoops(long long loops);

    KSAudioPlayerDelegate* delegate() const { return _delegate; }
    void setDelegate(KSAudioPlayerDelegate* delegate) { _delegate = delegate; }
    const std::string& filePath() const { return _filePath; }

    // The sound engine calls this before it closes its device: players on it go quiet for good.
    static void deviceWillBeClosed(ALCdevice* device);

private:
    struct QueuedChunk
    {
        ALuint buffer;
        sf_count_t start;
        sf_count_t frames;
    };

    // Where the decoding thread is in the file. Only that thread uses it.
    struct DecodeCursor
    {
        unsigned long long generation = 0; // the queue it decodes for
        sf_count_t position = 0;
        bool readSinceWrap = false;
        bool wrap = false; // back to the start before the next read
    };

    KSAudioPlayer() = default;
    static std::unique_ptr<KSAudioPlayer> create(std::unique_ptr<KSSoundDecoder> decoder, std::string filePath,
                                                 std::string* error);
    bool open(ALCdevice* device, std::string* error);
    void run();
    // Reads one chunk with the lock released and queues it if it is still wanted.
    void decodeChunk(std::unique_lock<std::mutex>& lock, DecodeCursor& cursor);

    // The rest run with _mutex held.
    bool usable() const { return _context != nullptr; }
    // Empties the queue and has the decoding thread refill it from _position.
    void startQueueLocked();
    void resetQueueLocked();
    void reclaimProcessedLocked();
    void keepPlayingLocked();
    void finishLocked();
    sf_count_t currentFrameLocked() const;
    void releaseOpenALLocked();

    void beginInterruption() override;
    void endInterruption() override;

    // Set while opening, then read-only.
    std::string _filePath;
    int _channels = 0;
    int _sampleRate = 0;
    sf_count_t _frames = 0; // as the file gives it; 0 when it does not
    ALenum _format = 0;
    ALCdevice* _device = nullptr;

    // The decoding thread's alone once it runs.
    std::unique_ptr<KSSoundDecoder> _decoder;
    std::vector<short> _pcm;
    bool _reportedTrouble = false;

    // Guarded by _mutex.
    ALCcontext* _context = nullptr;
    ALuint _source = 0;
    std::vector<ALuint> _buffers;
    std::vector<ALuint> _freeBuffers;
    std::deque<QueuedChunk> _queued;
    // Bumped whenever the queue is emptied: a chunk read for an older one is dropped.
    unsigned long long _generation = 1;
    sf_count_t _decodeFrom = 0; // where the decoding of the current queue starts
    sf_count_t _position = 0; // where playback starts when nothing is queued
    long long _numberOfLoops = 0;
    long long _loopsLeft = 0;
    float _volume = 1.0f;
    bool _prepared = false; // the queue is being filled from _decodeFrom
    bool _playing = false;
    bool _endOfStream = false;
    bool _interrupted = false;
    // Where the end of playback is reported: taken (and retained) on the main thread by play(),
    // so it outlives every report posted to it.
    Scheduler* _mainThreadScheduler = nullptr;
    bool _quit = false;

    KSAudioPlayerDelegate* _delegate = nullptr;
    // Finish reports posted to the main thread check it is still there.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::thread _thread;
};

} // namespace kaze
