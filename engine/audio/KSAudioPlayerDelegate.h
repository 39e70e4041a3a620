#pragma once

namespace kaze {

class KSAudioPlayer;

// Hears a player's end of playback (on the main thread) and its interruptions.
class KSAudioPlayerDelegate
{
public:
    virtual ~KSAudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(KSAudioPlayer* /*player*/, bool /*successfully*/) {}
    virtual void audioPlayerBeginInterruption(KSAudioPlayer* /*player*/) {}
    virtual void audioPlayerEndInterruption(KSAudioPlayer* /*player*/) {}
};

} // namespace kaze
