#pragma once

#include "core/CustomListeners.h"
#include "core/ZentriLayer.h"
#include "screens/TapInfo.h"

#include "model/FacilityRules.h"

#include "2d/Sprite.h"
#include "base/Vector.h"
#include "math/Rect.h"

#include <array>

namespace kaze {
class MenuItemSprite;
} // namespace kaze

class GameStatus;
class RewardCharacter;

// The smoking room. Every worker the game records as smoking walks about the room as a small
// figure with a shadow, stops to smoke and walks on; touching a figure sends that worker back
// to his floor. The room also shows the investment bonus items the player holds, which a touch
// turns into a better investment chance, and now and then a walking movie-reward character.
// The root layer runs update() every frame whichever screen is shown.
class TroubleLayer : public ZentriLayer
{
public:
    static constexpr int kFloorCount = FacilityRules::kFloorCount;
    // The room shows at most this many figures of one floor.
    static constexpr int kMaxFiguresPerFloor = 100;

    // Action tags. On a figure: its frame animation, its walk, its smoking pause, its return to
    // the door; on a bonus item and its text; on the reward character (walk and animation).
    static constexpr int kAnimationTag = 1;
    static constexpr int kWalkTag = 2;
    static constexpr int kSmokeTag = 3;
    static constexpr int kReturnTag = 4;
    static constexpr int kBonusTag = 5;
    static constexpr int kRewardTag = 6;

    static TroubleLayer* create(GameShell& shell);
    ~TroubleLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onTouchesBegan(const std::vector<kaze::Touch*>& touches, kaze::Event* event) override;
    void onTouchesMoved(const std::vector<kaze::Touch*>& touches, kaze::Event* event) override;
    void onTouchesEnded(const std::vector<kaze::Touch*>& touches, kaze::Event* event) override;

    // One frame: figures and bonus items brought in line with the game's state, then the
    // queued touches (the time step is not used).
    void update(float dt) override;

    bool hasRewardCharacter() const { return _rewardCharacter != nullptr; }

    // Sends the figure's worker back to his floor: the figure walks out through the door.
    void sendBackSmoker(kaze::Sprite* figure);
    void removeGamblingBonusItem(kaze::Sprite* item);
    // Every figure and its shadow removed (an investment failed: the smokers are gone).
    void clearAllTrouble();
    // A movie-reward character starts walking across the room, unless one walks already.
    void startMovieReward();
    void onRewardTapped(kaze::Ref* sender);
    void removeRewardCharacter();

    // Floor 1 to 11: the figures in the room, oldest first.
    const kaze::Vector<kaze::Sprite*>& getSmokers(int floor) const { return _smokers[floor - 1]; }
    const kaze::Vector<kaze::Sprite*>& getBonusItems() const { return _bonusItems; }
    kaze::Sprite* getRewardCharacter() const;
    kaze::MenuItemSprite* getRewardButton() const;
    const kaze::Vec2& getDoor() const { return _door; }
    const kaze::Rect& getArea() const { return _area; }

private:
    explicit TroubleLayer(GameShell& shell)
        : ZentriLayer(shell)
    {
    }

    void queueTouches(int kind, const std::vector<kaze::Touch*>& touches);
    void processTap(const TapInfo& tap);
    void syncSmokers();
    void syncBonusItems();
    void spawnSmoker(const kaze::Vec2& position, int floor);
    // Takes a figure and its shadow off the screen at once.
    void removeSmoker(kaze::Sprite* figure);
    void startWalk(kaze::Sprite* figure);
    void startSmoking(kaze::Sprite* figure);
    // A point of the smoking area drawn at random.
    kaze::Vec2 randomAreaPoint() const;
    // Where a figure's shadow goes when the figure stands at position.
    kaze::Vec2 shadowPosition(const kaze::Sprite* figure, const kaze::Sprite* shadow, const kaze::Vec2& position) const;

    GameStatus* _gameStatus = nullptr;
    unsigned int _returnSoundId = 0;
    unsigned int _itemSoundId = 0;
    kaze::Vector<TapInfo*> _taps;
    std::array<kaze::Vector<kaze::Sprite*>, kFloorCount> _smokers;
    kaze::Vector<kaze::Sprite*> _bonusItems;
    kaze::Sprite* _background = nullptr;
    RewardCharacter* _rewardCharacter = nullptr;
    CustomListeners _listeners;

    kaze::Vec2 _backgroundCentre;
    kaze::Vec2 _door;
    kaze::Rect _area;
    kaze::Vec2 _rewardStart;
};
