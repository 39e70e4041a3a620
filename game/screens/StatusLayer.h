#pragma once

#include "core/ZentriLayer.h"

#include <array>

namespace kaze {
class Label;
class Menu;
class MenuItemSprite;
class Sprite;
} // namespace kaze

class GameStatus;

// The status screen: ten lifetime statistics, the company's growth history as ten building
// pictures (a question mark for each floor not yet open), the sound switch, the how-to button
// and the reward-wall button. It lives in a vertical scroll view of the root layer, which
// refreshes it every frame while it is shown.
class StatusLayer : public ZentriLayer
{
public:
    static constexpr int kStatCount = 10;
    static constexpr int kHistoryCount = 10;
    static constexpr float kHeight = 728.0f;

    static StatusLayer* create(GameShell& shell);

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // The statistic values and the history buttons, from the game's state.
    void refresh();

    void soundCallback(kaze::Ref* sender);
    void howToCallback(kaze::Ref* sender);
    void wallCallback(kaze::Ref* sender);
    // Stage 1 to 10.
    void historyCallback(int stage);

    // Row 1 to 10.
    kaze::Label* getStatName(int row) const { return _statLabels[row - 1]; }
    kaze::Label* getStatValue(int row) const { return _statValues[row - 1]; }
    kaze::MenuItemSprite* getSoundButton() const { return _soundButton; }
    kaze::MenuItemSprite* getHowToButton() const { return _howToButton; }
    kaze::MenuItemSprite* getWallButton() const { return _wallButton; }
    // Stage 1 to 10.
    kaze::MenuItemSprite* getHistoryButton(int stage) const { return _historyButtons[stage - 1]; }

private:
    explicit StatusLayer(GameShell& shell)
        : ZentriLayer(shell)
    {
    }

    kaze::Label* makeLabel(const std::string& text, float size, const kaze::Vec2& position, const kaze::Vec2& anchor);
    kaze::MenuItemSprite* makeButton(const char* frame, const kaze::Vec2& position, void (StatusLayer::*callback)(kaze::Ref*));

    GameStatus* _gameStatus = nullptr;
    kaze::Sprite* _background = nullptr;
    kaze::Label* _titleLabel = nullptr;
    std::array<kaze::Label*, kStatCount> _statLabels{};
    std::array<kaze::Label*, kStatCount> _statValues{};
    kaze::Label* _historyLabel = nullptr;
    kaze::Label* _soundLabel = nullptr;
    kaze::MenuItemSprite* _soundButton = nullptr;
    kaze::MenuItemSprite* _howToButton = nullptr;
    kaze::MenuItemSprite* _wallButton = nullptr;
    std::array<kaze::MenuItemSprite*, kHistoryCount> _historyButtons{};
    kaze::Menu* _menu = nullptr;
};
