#pragma once

#include "core/GameSound.h"

#include <algorithm>
#include <string>
#include <vector>

// The game's sound output as the tests see it: every call in order ("effect Coin.mp3",
// "loop sleep.mp3", "stop 3", "stop all", "music GameBGM.mp3", "stop music"). Effects get the
// ids 1, 2, 3 and so on.
class RecordingSound : public GameSound
{
public:
    unsigned int playEffect(const char* file, bool loop) override
    {
        calls.push_back(std::string(loop ? "loop " : "effect ") + file);
        return ++lastId;
    }
    void stopEffect(unsigned int id) override { calls.push_back("stop " + std::to_string(id)); }
    void stopAllEffects() override { calls.push_back("stop all"); }
    void playBackgroundMusic(const char* file, bool) override { calls.push_back(std::string("music ") + file); }
    void stopBackgroundMusic() override { calls.push_back("stop music"); }

    int count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }

    // The music playing since the last music call: "(stopped)" after a stop, "(none)" before any.
    std::string lastMusic() const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (*it == "stop music")
                return "(stopped)";
            if (it->compare(0, 6, "music ") == 0)
                return it->substr(6);
        }
        return "(none)";
    }

    std::vector<std::string> calls;
    unsigned int lastId = 0;
};
