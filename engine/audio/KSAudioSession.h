#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace kaze {

// How the application's sound mixes with other audio on the machine.
enum class KSAudioSessionCategory {
    Ambient,
    SoloAmbient,
    Playback,
    PlayAndRecord,
};

// Receives the session's interruptions (another program took the sound device, then gave it back).
class KSAudioSessionDelegate
{
public:
    virtual ~KSAudioSessionDelegate() = default;
    virtual void beginInterruption() = 0;
    virtual void endInterruption() = 0;
};

// The process's audio session: its category, whether it is active, whether other audio is
// playing, the current output route and the interruptions. The desktop has no session service,
// so the facts that would come from one (other audio, route, whether activation succeeds,
// interruptions) are set here by the host program or by tests. Main thread, except the plain
// queries, which are safe from any thread.
class KSAudioSession
{
public:
    static KSAudioSession* sharedInstance();

    bool setCategory(KSAudioSessionCategory category);
    KSAudioSessionCategory category() const;
    // Fails (and changes nothing) while activations are made to fail.
    bool setActive(bool active);
    bool isActive() const;
    bool isOtherAudioPlaying() const;
    // The name of the output in use; empty when there is none.
    std::string currentRoute() const;

    // The session's delegate hears interruptions after the players when one begins, and before
    // them when it ends.
    void setDelegate(KSAudioSessionDelegate* delegate);
    KSAudioSessionDelegate* delegate() const;
    void addInterruptionListener(KSAudioSessionDelegate* listener);
    void removeInterruptionListener(KSAudioSessionDelegate* listener);

    // What the platform would report.
    void setOtherAudioPlaying(bool playing);
    void setCurrentRoute(const std::string& route);
    // The next `count` activations fail (deactivations still succeed).
    void failNextActivations(int count);
    int activationAttempts() const;
    void beginInterruption();
    void endInterruption();

    // Back to the start state: no delegate or listeners, solo ambient, inactive, nothing else
    // playing, the "Speaker" route, activations succeed.
    void reset();

private:
    KSAudioSession() = default;
    bool isListening(KSAudioSessionDelegate* listener) const;
    void notifyListeners(void (KSAudioSessionDelegate::*call)());

    mutable std::mutex _mutex;
    KSAudioSessionCategory _category = KSAudioSessionCategory::SoloAmbient;
    bool _active = false;
    bool _otherAudioPlaying = false;
    std::string _route = "Speaker";
    int _failActivations = 0;
    int _activationAttempts = 0;
    KSAudioSessionDelegate* _delegate = nullptr;
    std::vector<KSAudioSessionDelegate*> _listeners;
};

} // namespace kaze
