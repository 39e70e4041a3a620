/*
 * Writes each shell request into calls as a line and keeps tweets and analytics events with their
 * fields. An event takes the screen of the latest screen view, so the order of those two calls
 * matters.
 */
#include "game/support/RecordingShell.h"

#include <algorithm>

namespace {

const std::string kAdPrefix = "showAdForScreen ";

} // namespace

void RecordingShell::sendTwitter(const std::string& text, const std::string& imageFile, const std::string& url)
{
    note("sendTwitter " + text);
    tweets.push_back({text, imageFile, url});
}

void RecordingShell::sendAnalyticsScreenView(const std::string& screen)
{
    note("screenView " + screen);
    _lastScreenView = screen;
}

void RecordingShell::sendAnalyticsEvent(const std::string& category, const std::string& action, const char* label)
{
    note("event " + category + " " + action);
    // The screen is empty before any screen view.
    events.push_back({_lastScreenView, category, action, label != nullptr ? label : "(none)"});
}

int RecordingShell::count(const std::string& call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

std::string RecordingShell::lastAdScreen() const
{
    // The search runs backwards, so the latest ad request wins, and its screen is what follows the
    // prefix.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->compare(0, kAdPrefix.size(), kAdPrefix) == 0)
            return it->substr(kAdPrefix.size());
    return "(none)";
}
