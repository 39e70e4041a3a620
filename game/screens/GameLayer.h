#pragma once

#include "core/CustomListeners.h"
#include "core/ZentriLayer.h"
#include "model/FacilityRules.h"
#include "screens/TapInfo.h"

#include "base/Vector.h"

namespace kaze {
class ClippingNode;
class Label;
class Menu;
} // namespace kaze

class Facility;
class GameStatus;
class ZentriSprite;

// The office screen: the company building at the bottom with the floors 1F to 10F stacked
// above it and B1F under it, a hire button on every floor. A tap on the building earns money
// with flying coins, a figure and a shake; a touch on a floor wakes one of its sleepers. Its
// advance() is the economy step of every frame, whichever screen is shown.
class GameLayer : public ZentriLayer
{
public:
    static constexpr int kFloorCount = FacilityRules::kFloorCount;
    // Action tags: coins and the building's shake, the figure of a tap, the glow's pulse.
    static constexpr int kCoinTag = 1;
    static constexpr int kShakeTag = 1;
    static constexpr int kFigureTag = 2;
    static constexpr int kGlowTag = 3;

    static GameLayer* create(GameShell& shell);
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void onTouchesBegan(const std::vector<kaze::Touch*>& touches, kaze::Event* event) override;
    void onTouchesMoved(const std::vector<kaze::Touch*>& touches, kaze::Event* event) override;
    void onTouchesEnded(const std::vector<kaze::Touch*>& touches, kaze::Event* event) override;

    void advance(float dt);
    double getTotalCurrentIncome() const;
    // Hires one worker on the floor (1 to 11) when the money suffices.
    void hireWorker(int floor);

    Facility* getFloor(int floor) const { return _floors[floor - 1]; }
    kaze::MenuItemSprite* getHireButton(int floor) const { return _hireButtons[floor - 1]; }
    ZentriSprite* getBuilding() const { return _building; }
    kaze::Label* getBoostLabel() const { return _boostLabel; }
    size_t getQueuedTapCount() const { return _taps.size(); }

private:
    explicit GameLayer(GameShell& shell)
        : ZentriLayer(shell)
    {
    }

    void queueTaps(int kind, const std::vector<kaze::Touch*>& touches);
    void processTaps(float dt);
    bool wakeSleeperAt(int floor, const kaze::Vec2& point);
    void playTapEffect(float value);
    void showTapPoint(float value);
    void onHireButton(kaze::Ref* sender);
    void updateLayout();
    void updateBuilding();
    void updateBuildingBack();
    void updateSize();
    void showBasementWhenOpen();
    void pulseBuildingGlow();
    void placeTutorialArrows();

    GameStatus* _gameStatus = nullptr;
    unsigned int _wakeSoundId = 0;
    bool _hireArrowShown = false;
    bool _floorArrowShown = false;
    kaze::Vector<TapInfo*> _taps;
    ZentriSprite* _background = nullptr;
    ZentriSprite* _header = nullptr;
    ZentriSprite* _building = nullptr;
    kaze::ClippingNode* _buildingGlow = nullptr;
    ZentriSprite* _buildingBack = nullptr;
    kaze::Label* _boostLabel = nullptr;
    Facility* _floors[kFloorCount] = {};
    kaze::MenuItemSprite* _hireButtons[kFloorCount] = {};
    kaze::Menu* _hireMenus[kFloorCount] = {};
    kaze::Vec2 _headerPoint;
    kaze::Vec2 _buildingPoint;
    kaze::Vec2 _boostLabelPoint;
    kaze::Vec2 _floorPoints[kFloorCount];
    kaze::Vec2 _hireButtonPoint;
    kaze::Vec2 _screenOrigin;
    CustomListeners _listeners;
};
