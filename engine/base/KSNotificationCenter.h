#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kaze {

// The application's activity, posted (no object) by the window layer as a phone's application
// object would: resigning when the window loses the focus, active again when it gains it.
extern const char* const kKSApplicationWillResignActiveNotification;
extern const char* const kKSApplicationDidBecomeActiveNotification;
extern const char* const kKSApplicationWillTerminateNotification;

// A small process-wide notification centre for named notifications (the audio system's, and
// the application's activity that the window layer posts).
// Notifications carry no object. A post calls the matching handlers synchronously on the posting
// thread, in the order they were added. Handlers run under the centre's (recursive) lock, so a
// handler may add, remove or post on its own thread, and removeObserver() returning means the
// observer's handlers are not running on any other thread and will not run again.
class KSNotificationCenter
{
public:
    using Handler = std::function<void()>;

    static KSNotificationCenter* defaultCenter();

    void addObserver(const void* observer, const std::string& name, Handler handler);
    // Removes every handler of the observer, or only those for one name.
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);
    void postNotification(const std::string& name);

    size_t observerCount(const std::string& name) const;

private:
    struct Entry
    {
        unsigned long long serial;
        const void* observer;
        std::string name;
        Handler handler;
    };

    mutable std::recursive_mutex _mutex;
    std::vector<Entry> _entries;
    unsigned long long _nextSerial = 1;
};

} // namespace kaze
