#pragma once

#include "audio/KSAudioPlayerDelegate.h"
#include "audio/KSAudioSession.h"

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
// are called on the main thread; the end of playback is reported there too, through the main
// thread queue. An interruption of the audio session pauses a playing player.
class KSAudioPlayer : private KSAudioSessionDelegate
{
public:
    // Opens the file on the device of the current OpenAL context. Null, with the reason in
    // `error` when given, when the file cannot be decoded or there is no sound device.
    static std::unique_ptr<KSAudioPlayer> createWithContentsOfFile(const std::string& filePath, std::string* error);
    ~KSAudioPlayer() override;
    KSAudioPlayer(const KSAudioPlayer&) = delete;
    KSAudioPlayer& operator=(const KSAudioPlayer&) = delete;

    // Decodes the first buffers so that play() starts at once.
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

    KSAudioPlayer() = default;
    bool open(const std::string& filePath, ALCdevice* device, std::string* error);
    void run();

    // The rest run with _mutex held.
    bool usable() const { return _context != nullptr; }
    bool prepareLocked();
    void resetQueueLocked();
    void fillLocked();
    void serviceLocked();
    void finishLocked();
    sf_count_t currentFrameLocked() const;
    void releaseOpenALLocked();

    void beginInterruption() override;
    void endInterruption() override;

    std::string _filePath;
    SNDFILE* _file = nullptr;
    SF_INFO _info{};
    ALenum _format = 0;
    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    ALuint _source = 0;
    std::vector<ALuint> _buffers;
    std::vector<ALuint> _freeBuffers;
    std::deque<QueuedChunk> _queued;
    std::vector<short> _pcm;

    sf_count_t _position = 0; // where playback starts when nothing is queued
    sf_count_t _decodePosition = 0;
    long long _numberOfLoops = 0;
    long long _loopsLeft = 0;
    float _volume = 1.0f;
    bool _prepared = false;
    bool _playing = false;
    bool _endOfStream = false;
    bool _readSinceWrap = false;
    bool _interrupted = false;
    KSAudioPlayerDelegate* _delegate = nullptr;
    // Where the end of playback is reported: taken on the main thread by play().
    Scheduler* _mainThreadScheduler = nullptr;
    // Finish reports posted to the main thread check it is still there.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _quit = false;
    std::thread _thread;
};

} // namespace kaze
