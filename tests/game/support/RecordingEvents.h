#pragma once

#include "model/GameEvents.h"

#include <string>
#include <vector>

// The screens' side of the model's events, as the tests see it: the name of the custom event
// each call stands for, in order.
class RecordingEvents : public GameEvents
{
public:
    void troubleCleared() override { names.emplace_back("clearAllTrouble"); }
    void movieRewardOfferedOnFloor() override { names.emplace_back("startMovieRewardFacility"); }
    void movieRewardOfferedInSmokingRoom() override { names.emplace_back("startMovieRewardTrouble"); }

    std::vector<std::string> names;
};
