#pragma once

#include "platform/EventLoop.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kaze {

class KZRunLoop;
class ManualFrameClock;

// A frame source: calls its action on every `frameInterval`-th refresh of a 60 Hz display,
// timed by the frame clock, while it is in a run loop.
class KZDisplayLink
{
public:
    static constexpr int64_t kRefreshPeriodMicroseconds = EventLoop::kRefreshPeriodMicroseconds;

    explicit KZDisplayLink(std::function<void(KZDisplayLink*)> action);
    ~KZDisplayLink();
    KZDisplayLink(const KZDisplayLink&) = delete;
    KZDisplayLink& operator=(const KZDisplayLink&) = delete;

    // Refreshes per call; below 1 counts as 1.
    void setFrameInterval(int interval) { _frameInterval = interval < 1 ? 1 : interval; }
    int getFrameInterval() const { return _frameInterval; }
    int64_t getPeriodMicroseconds() const { return kRefreshPeriodMicroseconds * _frameInterval; }

    // Starts firing one period (frame interval x refresh period) from now.
    void addToRunLoop(KZRunLoop* loop);
    // Takes the link out of its run loop; it never fires again.
    void invalidate();
    bool isValid() const { return _loop != nullptr; }

    // The clock reading of the last call (microseconds).
    int64_t getTimestamp() const { return _timestamp; }

private:
    friend class KZRunLoop;
    void fire(int64_t now);

    std::function<void(KZDisplayLink*)> _action;
    KZRunLoop* _loop = nullptr;
    int _frameInterval = 1;
    int64_t _nextFire = 0;
    int64_t _timestamp = 0;
    uint64_t _serial = 0;
};

// The main thread's loop: it hands SDL's events to the event pump and fires the display links
// when they are due, sleeping in between. run() returns once the application has ended.
class KZRunLoop
{
public:
    static KZRunLoop* currentRunLoop();

    // Runs until stop() or until the application ended after a close.
    void run();
    void stop() { _stopRequested = true; }
    bool isRunning() const { return _running; }

    // One pass: handles pending events, fires the links that are due; with `wait`, first sleeps
    // until the next link is due or an event arrives.
    void runOnce(bool wait);

    // Runs `frames` frames by hand, as fast as they come: each handles pending events and fires
    // every link once. With a clock, the clock first moves on by the first link's period, so every
    // frame step is exact (tests, recordings).
    void stepFrames(int frames, ManualFrameClock* clock = nullptr);

    const std::vector<KZDisplayLink*>& getDisplayLinks() const { return _links; }

private:
    friend class KZDisplayLink;
    void add(KZDisplayLink* link) { _links.push_back(link); }
    void remove(KZDisplayLink* link);
    void handlePendingEvents();
    // Fires the links due by `dueBy` (every link with `all`), stamped `now`.
    void fireDueLinks(int64_t dueBy, int64_t now, bool all);

    std::vector<KZDisplayLink*> _links;
    bool _running = false;
    bool _stopRequested = false;
};

} // namespace kaze
