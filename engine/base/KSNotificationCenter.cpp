/*
 * Holds observer entries under a recursive mutex, each tagged with an increasing serial. Posting
 * calls the matching handlers while holding the lock, so a handler may add, remove or post again
 * on the same thread, while other threads wait until it returns.
 */
#include "base/KSNotificationCenter.h"

#include <algorithm>

namespace kaze {

const char* const kKSApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const kKSApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const kKSApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

KSNotificationCenter* KSNotificationCenter::defaultCenter()
{
    // Never destroyed: operation-queue threads may still post while the process exits.
    static auto* center = new KSNotificationCenter();
    return center;
}

void KSNotificationCenter::addObserver(const void* observer, const std::string& name, Handler handler)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // The same observer and name may be added twice; each entry is then called on every post.
    _entries.push_back(Entry{_nextSerial++, observer, name, std::move(handler)});
}

void KSNotificationCenter::removeObserver(const void* observer)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                       [observer](const Entry& entry) { return entry.observer == observer; }),
        _entries.end());
}

void KSNotificationCenter::removeObserver(const void* observer, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // Removes every entry matching both the observer and the name, leaving the observer's other
    // names in place.
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                       [&](const Entry& entry) { return entry.observer == observer && entry.name == name; }),
        _entries.end());
}

void KSNotificationCenter::postNotification(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // Handlers may change the list: walk the serials taken now and call each entry that is
    // still registered when its turn comes.
    std::vector<unsigned long long> serials;
    for (const Entry& entry : _entries)
        if (entry.name == name)
            serials.push_back(entry.serial);
    // Example: A, then B, are registered for one name; if A's handler removes B, B's serial is no
    // longer found and B is skipped. Entries added during the post are not called.
    for (unsigned long long serial : serials) {
        auto it = std::find_if(_entries.begin(), _entries.end(),
            [serial](const Entry& entry) { return entry.serial == serial; });
        if (it == _entries.end())
            continue;
        // Copied before the call, since the handler may erase its own entry and leave the iterator
        // dangling.
        Handler handler = it->handler;
        handler();
    }
}

size_t KSNotificationCenter::observerCount(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return static_cast<size_t>(std::count_if(
        _entries.begin(), _entries.end(), [&](const Entry& entry) { return entry.name == name; }));
}

} // namespace kaze
