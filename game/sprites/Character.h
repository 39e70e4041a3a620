#pragma once

#include "core/ZentriSprite.h"

#include <string>
#include <vector>

class GameStatus;

// One worker figure in a slot of a floor. The floor puts it into one of four presentations
// every frame: working (its floor's four-frame animation at a random tempo), away in the
// smoking room (a pale blinking still figure), asleep (two frames and a "zz" bubble) or empty.
class Character : public ZentriSprite
{
public:
    enum State { kEmpty = 0, kWorking = 1, kAway = 2, kAsleep = 3 };
    // Frame lists of getFrameNames.
    enum FrameKind { kWorkingFrames = 1, kAsleepFrames = 3 };
    // Action tags: on the worker, its frame animation, the wake-up hop, the blinking while
    // away; on the bubble, its animation.
    static constexpr int kAnimationTag = 1;
    static constexpr int kBubbleTag = 2;
    static constexpr int kHopTag = 3;
    static constexpr int kBlinkTag = 4;

    // A hidden worker of floor 1 to 11 (11 is B1F); null when it cannot be made.
    static Character* create(int floor);

    int getState() const { return _state; }
    void startWork();
    void startAway();
    void startSleep();
    void setEmpty();
    // The hop of a sleeper being woken; answers its length in seconds. The state stays asleep
    // until the floor's next refresh sets it to work.
    float startRestEndAnimation();

    // The working (kind 1) or asleep (kind 3) frames of a floor; empty for any other kind or
    // a floor outside 1 to 11.
    static std::vector<std::string> getFrameNames(int floor, int kind);

private:
    Character() = default;
    bool initWithFloor(int floor);
    void playFrames(const std::vector<std::string>& frameNames);
    void showZz();
    void removeZz();
    void showFirstWorkingFrame();

    GameStatus* _gameStatus = nullptr;
    int _floor = 0;
    int _state = kEmpty;
    ZentriSprite* _zzSprite = nullptr;
};
