#include "platform/sdl/KZRunLoop.h"

#include "platform/internal/PlatformDirector.h"
#include "platform/internal/FrameClock.h"
#include "platform/sdl/KZEventPump.h"

#include <SDL.h>

#include <algorithm>

namespace kaze {

namespace {

// After a close, the loop gives the Director this many passes to purge before it returns anyway.
constexpr int kClosingPasses = 120;
// With nothing to fire, the loop still wakes this often (milliseconds).
constexpr int kIdleWaitMilliseconds = 100;

int64_t readClock()
{
    int64_t now = 0;
    FrameClock::now(now);
    return now;
}

} // namespace

KZDisplayLink::KZDisplayLink(std::function<void(KZDisplayLink*)> action)
    : _action(std::move(action))
{
}

KZDisplayLink::~KZDisplayLink()
{
    invalidate();
}

void KZDisplayLink::addToRunLoop(KZRunLoop* loop)
{
    static uint64_t serials = 0;
    if (_loop != nullptr || loop == nullptr)
        return;
    _loop = loop;
    _serial = ++serials;
    _nextFire = readClock() + getPeriodMicroseconds();
    loop->add(this);
}

void KZDisplayLink::invalidate()
{
    if (_loop == nullptr)
        return;
    _loop->remove(this);
    _loop = nullptr;
}

void KZDisplayLink::fire(int64_t now)
{
    _timestamp = now;
    // Frames missed while the loop was busy are dropped, not caught up.
    _nextFire += getPeriodMicroseconds();
    if (_nextFire <= now)
        _nextFire = now + getPeriodMicroseconds();
    // The action may end this link (the Director's purge destroys the frame driver): it runs
    // from a copy and nothing of the link is touched after it.
    const auto action = _action;
    action(this);
}

KZRunLoop* KZRunLoop::currentRunLoop()
{
    static KZRunLoop loop;
    return &loop;
}

void KZRunLoop::remove(KZDisplayLink* link)
{
    _links.erase(std::remove(_links.begin(), _links.end(), link), _links.end());
}

void KZRunLoop::run()
{
    _running = true;
    _stopRequested = false;
    int closingPasses = 0;
    while (!_stopRequested) {
        runOnce(true);
        if (KZEventPump::isClosing()) {
            if (_links.empty() || PlatformDirector::current() == nullptr ||
                ++closingPasses > kClosingPasses)
                break;
        }
    }
    _running = false;
}

void KZRunLoop::handlePendingEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        KZEventPump::handleEvent(event);
}

void KZRunLoop::runOnce(bool wait)
{
    if (wait && SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        int64_t timeout = kIdleWaitMilliseconds * 1000;
        const int64_t now = readClock();
        for (const KZDisplayLink* link : _links)
            timeout = std::min(timeout, link->_nextFire - now);
        SDL_Event event;
        if (timeout > 1000 && SDL_WaitEventTimeout(&event, static_cast<int>(timeout / 1000)) != 0)
            KZEventPump::handleEvent(event);
    }
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0)
        handlePendingEvents();
    // The wait has millisecond steps: a link due within the next millisecond fires now.
    const int64_t now = readClock();
    fireDueLinks(now + 1000, now, false);
}

void KZRunLoop::stepFrames(int frames, ManualFrameClock* clock)
{
    for (int i = 0; i < frames; ++i) {
        if (SDL_WasInit(SDL_INIT_EVENTS) != 0)
            handlePendingEvents();
        if (clock != nullptr && !_links.empty())
            clock->advance(_links.front()->getPeriodMicroseconds());
        const int64_t now = readClock();
        fireDueLinks(now, now, true);
    }
}

void KZRunLoop::fireDueLinks(int64_t dueBy, int64_t now, bool all)
{
    // A firing link may remove links (deleting them) and add new ones: the pass goes over the
    // links that were there when it began and still are, told apart by serial number.
    std::vector<std::pair<KZDisplayLink*, uint64_t>> links;
    for (KZDisplayLink* link : _links)
        links.emplace_back(link, link->_serial);
    for (const auto& entry : links) {
        KZDisplayLink* link = entry.first;
        const uint64_t serial = entry.second;
        const bool present = std::any_of(_links.begin(), _links.end(), [link, serial](KZDisplayLink* l) {
            return l == link && l->_serial == serial;
        });
        if (present && (all || link->_nextFire <= dueBy))
            link->fire(now);
    }
}

} // namespace kaze
