#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kaze {
class EventDispatcher;
class EventListenerCustom;
} // namespace kaze

// The custom-event listeners that one object registered. Removing them takes out exactly
// these, so two objects listening to the same name (every floor hears "successMovieReward")
// never remove each other's.
class CustomListeners
{
public:
    CustomListeners() = default;
    CustomListeners(const CustomListeners&) = delete;
    CustomListeners& operator=(const CustomListeners&) = delete;
    ~CustomListeners();

    void add(kaze::EventDispatcher* dispatcher, const std::string& name, std::function<void()> callback);
    void removeAll();
    bool empty() const { return _listeners.empty(); }

private:
    kaze::EventDispatcher* _dispatcher = nullptr;
    std::vector<kaze::EventListenerCustom*> _listeners;
};
