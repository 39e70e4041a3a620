#pragma once

#include "core/CustomListeners.h"
#include "core/ZentriSprite.h"
#include "model/FacilityRules.h"

#include "math/Rect.h"
#include "math/Vec2.h"

namespace kaze {
class Label;
class MenuItemSprite;
class Sprite;
} // namespace kaze

class Character;
class RewardCharacter;
class GameStatus;

// One floor of the company building on the office screen, 320 x 182 points: its room, title,
// income per second, smokers and sleepers, up to 24 workers, the item figures once bought and
// now and then the walking movie-reward character. It reads and changes the economy only
// through GameStatus; its balance functions are the model's per-floor rules.
class Facility : public ZentriSprite, public FacilityRules
{
public:
    static constexpr int kSlotCount = 24;
    // Action tags: two-frame animations, an item figure's walk, the reward character's walk.
    static constexpr int kAnimationTag = 3;
    static constexpr int kWalkTag = 4;
    static constexpr int kRewardWalkTag = 5;

    // Floor 1 to 11 (11 is B1F); null when it cannot be made.
    static Facility* create(int floor);

    void onEnter() override;
    void onExit() override;

    // Redraws the floor from the game state; the office screen calls it every frame.
    void refresh();
    // The room picture and the labels shown for an open or a closed floor.
    void updateLockState();
    // One more worker (the caller has taken the money).
    void hire();
    double getCurrentIncome() const;
    using FacilityRules::getHirePrice;
    double getHirePrice() const;
    // Wakes one sleeper, with his hop; a floor wakes one at a time.
    void endRest();
    bool isResting() const { return _waking; }
    // The touch area in the parent's coordinates.
    kaze::Rect getTouchRect() const;
    void startMovieReward();
    void removeRewardCharacter();

    int getFloor() const { return _floor; }
    Character* getWorker(int slot) const { return _workers[slot]; }
    kaze::Label* getTitleLabel() const { return _titleLabel; }
    kaze::Label* getIncomeLabel() const { return _incomeLabel; }
    kaze::Label* getIdleLabel() const { return _idleLabel; }
    kaze::Sprite* getRewardCharacter() const;
    kaze::MenuItemSprite* getRewardButton() const;

private:
    Facility() = default;
    bool initWithFloor(int floor);
    void assignSlots(int workers, int smokers, int sleepers);
    void updateLabels(int workers, int smokers, int sleepers);
    void addItemFigures();
    kaze::Sprite* createWalker(const char* firstFrame, const char* secondFrame, float y, int z);
    void walk(kaze::Sprite* figure, float left, float right, float speed);

    GameStatus* _gameStatus = nullptr;
    bool _waking = false;
    int _floor = 0;
    ZentriSprite* _stage = nullptr;
    ZentriSprite* _room = nullptr;
    kaze::Label* _titleLabel = nullptr;
    kaze::Label* _incomeLabel = nullptr;
    kaze::Label* _idleLabel = nullptr;
    Character* _workers[kSlotCount] = {};
    kaze::Sprite* _manager = nullptr;
    kaze::Sprite* _secretary = nullptr;
    RewardCharacter* _rewardCharacter = nullptr;
    CustomListeners _listeners;
};
