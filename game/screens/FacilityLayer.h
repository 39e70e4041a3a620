#pragma once

#include "core/ZentriLayer.h"

#include "model/FacilityRules.h"

#include <array>
#include <functional>
#include <string>

namespace kaze {
class Label;
class Menu;
class MenuItemSprite;
class Sprite;
} // namespace kaze

class GameStatus;

// The equipment screen, the shop: the investment, reward-wall and share buttons, the four
// tap-power items, and one panel per floor with its four items, its anti-smoking item and its
// anti-sleep item. A button only selects what the player wants and sends a custom event; the
// root layer opens the dialog, which calls back into the buy operations here to pay.
class FacilityLayer : public ZentriLayer
{
public:
    static constexpr int kFloorCount = FacilityRules::kFloorCount;
    static constexpr int kItemCount = 4;
    static constexpr float kFloorPanelHeight = 179.0f;
    static constexpr int kChanceUpTag = 1;

    static FacilityLayer* create(GameShell& shell);

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Stamps, button states and floor titles, from the game's state.
    void refreshItems();
    // The per-frame driver's step while the screen is shown: refreshItems().
    void update(float dt) override;
    // The height for the floors open now (the basement's panel shows once all eleven are open)
    // and every position that depends on it.
    void updateLayout();

    // Each pays when the money reaches the price (and does nothing otherwise), records the item
    // and refreshes the screen. Which items may be bought is the dialogs' business.
    void buyFacilityItem(int floor, int item);
    void buyTroubleItem(int floor);
    void buyRestItem(int floor);
    void buyTapPowerItem(int item);

    // The rising "chance up" text over the share button.
    void showChanceUp();

    // Floor 1 to 11, item 1 to 4; an empty name for anything else.
    static std::string getFloorItemImage(int floor, int item);

    // Read by tests and the root layer. Floors 1 to 11, items 1 to 4.
    kaze::MenuItemSprite* getInvestButton() const { return _investButton; }
    kaze::MenuItemSprite* getWallButton() const { return _wallButton; }
    kaze::MenuItemSprite* getShareButton() const { return _shareButton; }
    kaze::MenuItemSprite* getTapPowerButton(int item) const { return _tapPowerButtons[item - 1]; }
    kaze::MenuItemSprite* getFloorItemButton(int floor, int item) const { return _floorItemButtons[floor - 1][item - 1]; }
    kaze::MenuItemSprite* getTroubleItemButton(int floor) const { return _troubleItemButtons[floor - 1]; }
    kaze::MenuItemSprite* getRestItemButton(int floor) const { return _restItemButtons[floor - 1]; }
    kaze::Sprite* getTapPowerStamp(int item) const { return _tapPowerStamps[item - 1]; }
    kaze::Sprite* getFloorItemStamp(int floor, int item) const { return _floorItemStamps[floor - 1][item - 1]; }
    kaze::Sprite* getTroubleItemStamp(int floor) const { return _troubleItemStamps[floor - 1]; }
    kaze::Sprite* getRestItemStamp(int floor) const { return _restItemStamps[floor - 1]; }
    kaze::Sprite* getFloorPanel(int floor) const { return _floorPanels[floor - 1]; }
    kaze::Label* getFloorTitle(int floor) const { return _floorTitles[floor - 1]; }
    kaze::Sprite* getSpecialPanel() const { return _specialPanel; }
    kaze::Sprite* getManagementPanel() const { return _managementPanel; }
    kaze::Sprite* getBackground() const { return _background; }

private:
    explicit FacilityLayer(GameShell& shell)
        : ZentriLayer(shell)
    {
    }

    void buildSpecialPanel();
    void buildManagementPanel();
    void buildFloorPanel(int floor);
    // A button of one frame (three times, selected tint on) with a hidden "bought" stamp at its
    // centre when stamp is given.
    kaze::MenuItemSprite* makeButton(const std::string& frame, const char* disabledFrame, bool tintDisabled,
                                     const kaze::Vec2& position, std::function<void()> action, kaze::Sprite** stamp);
    kaze::Label* makeTitle(const std::string& text);
    // Sends a custom event without data.
    void send(const char* event);
    // Pays price when the money reaches it; false (and nothing paid) when it does not.
    bool pay(double price);

    GameStatus* _gameStatus = nullptr;
    float _height = 0.0f;
    int _shownFloors = 0;

    kaze::Sprite* _background = nullptr;
    kaze::Sprite* _specialPanel = nullptr;
    kaze::Sprite* _managementPanel = nullptr;
    kaze::Sprite* _bottomStrip = nullptr;
    std::array<kaze::Sprite*, kFloorCount> _floorPanels{};
    std::array<kaze::Sprite*, kFloorCount> _floorBackgrounds{};
    std::array<kaze::Label*, kFloorCount> _floorTitles{};

    std::array<kaze::Sprite*, kItemCount> _tapPowerStamps{};
    std::array<std::array<kaze::Sprite*, kItemCount>, kFloorCount> _floorItemStamps{};
    std::array<kaze::Sprite*, kFloorCount> _troubleItemStamps{};
    std::array<kaze::Sprite*, kFloorCount> _restItemStamps{};

    kaze::MenuItemSprite* _investButton = nullptr;
    kaze::MenuItemSprite* _wallButton = nullptr;
    kaze::MenuItemSprite* _shareButton = nullptr;
    std::array<kaze::MenuItemSprite*, kItemCount> _tapPowerButtons{};
    std::array<std::array<kaze::MenuItemSprite*, kItemCount>, kFloorCount> _floorItemButtons{};
    std::array<kaze::MenuItemSprite*, kFloorCount> _troubleItemButtons{};
    std::array<kaze::MenuItemSprite*, kFloorCount> _restItemButtons{};
};
