#pragma once

// What the game's model tells the screens while its rules run. The screens implement it (each
// call stands for the custom event named with it, which the screens' listeners hear); the
// operations that report something take it as an argument, so none of them runs without one.
class GameEvents
{
public:
    virtual ~GameEvents() = default;

    // An investment failed: everybody left on the floors is back at work, so the smoking room
    // empties ("clearAllTrouble").
    virtual void troubleCleared() = 0;
    // The movie-reward character may come now: onto one of the office's floors
    // ("startMovieRewardFacility"), or into the smoking room ("startMovieRewardTrouble").
    virtual void movieRewardOfferedOnFloor() = 0;
    virtual void movieRewardOfferedInSmokingRoom() = 0;
};
