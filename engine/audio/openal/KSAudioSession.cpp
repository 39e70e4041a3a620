/*
 * Keeps one process-wide audio-session record (category, active flag, other-audio flag, output
 * route, a delegate and interruption listeners), and reads or writes each field under one mutex.
 * setActive honours a countdown set by failNextActivations, so activation failures can be staged
 * and counted. Interruptions reach the listeners and the delegate in a fixed order: the listeners
 * come first when one begins, and the delegate comes first when it ends. reset returns every field
 * to its starting value and drops the delegate and all listeners.
 */
#include "audio/KSAudioSession.h"

#include <algorithm>

namespace kaze {

KSAudioSession* KSAudioSession::sharedInstance()
{
    // Created on the first call, only once even across threads under the rule for function-local
    // statics, and never deleted.
    static auto* session = new KSAudioSession();
    return session;
}

bool KSAudioSession::setCategory(KSAudioSessionCategory category)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _category = category;
    return true;
}

KSAudioSessionCategory KSAudioSession::category() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _category;
}

bool KSAudioSession::setActive(bool active)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Only activation consumes the countdown. After failNextActivations(2), two setActive(true)
    // calls return false and leave _active unchanged, the third succeeds, and activationAttempts
    // reads 3. setActive(false) always succeeds and is not counted.
    if (active) {
        ++_activationAttempts;
        if (_failActivations > 0) {
            --_failActivations;
            return false;
        }
    }
    _active = active;
    return true;
}

bool KSAudioSession::isActive() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _active;
}

bool KSAudioSession::isOtherAudioPlaying() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _otherAudioPlaying;
}

std::string KSAudioSession::currentRoute() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _route;
}

void KSAudioSession::setDelegate(KSAudioSessionDelegate* delegate)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _delegate = delegate;
}

KSAudioSessionDelegate* KSAudioSession::delegate() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _delegate;
}

void KSAudioSession::addInterruptionListener(KSAudioSessionDelegate* listener)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A listener already present is not added twice, so it is called once per interruption.
    if (std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end())
        _listeners.push_back(listener);
}

void KSAudioSession::removeInterruptionListener(KSAudioSessionDelegate* listener)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), listener), _listeners.end());
}

bool KSAudioSession::isListening(KSAudioSessionDelegate* listener) const
{
    // A listener called earlier may have removed a later one (a player released by a callback).
    std::lock_guard<std::mutex> lock(_mutex);
    return std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end();
}

void KSAudioSession::setOtherAudioPlaying(bool playing)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _otherAudioPlaying = playing;
}

void KSAudioSession::setCurrentRoute(const std::string& route)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _route = route;
}

void KSAudioSession::failNextActivations(int count)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A negative count is stored as 0, which means no failures.
    _failActivations = std::max(0, count);
}

int KSAudioSession::activationAttempts() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _activationAttempts;
}

void KSAudioSession::beginInterruption()
{
    // Players pause while the sound context is still theirs; the delegate then lets it go.
    notifyListeners(&KSAudioSessionDelegate::beginInterruption);
    if (KSAudioSessionDelegate* listener = delegate())
        listener->beginInterruption();
}

void KSAudioSession::endInterruption()
{
    if (KSAudioSessionDelegate* listener = delegate())
        listener->endInterruption();
    notifyListeners(&KSAudioSessionDelegate::endInterruption);
}

void KSAudioSession::notifyListeners(void (KSAudioSessionDelegate::*call)())
{
    // The list is copied under the lock and walked without it, so a callback may add or remove
    // listeners. Each one is looked up again before its call, and one added during the walk is not
    // called this time.
    std::vector<KSAudioSessionDelegate*> listeners;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        listeners = _listeners;
    }
    for (KSAudioSessionDelegate* listener : listeners)
        if (isListening(listener))
            (listener->*call)();
}

void KSAudioSession::reset()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _category = KSAudioSessionCategory::SoloAmbient;
    _active = false;
    _otherAudioPlaying = false;
    _route = "Speaker";
    _failActivations = 0;
    _activationAttempts = 0;
    _delegate = nullptr;
    _listeners.clear();
}

} // namespace kaze
