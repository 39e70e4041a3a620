#pragma once

#include "core/CustomListeners.h"
#include "core/ZentriLayer.h"

#include "extensions/ScrollView.h"

namespace kaze {
class Label;
class Menu;
class ParticleSystemQuad;
class Scene;
} // namespace kaze

class GameLayer;
class GameStatus;
class ZentriScrollView;
class ZentriSprite;

// The root layer of the game's one scene: it loads the sprite sheets and owns the header
// (money, income, combo), the tab bar, the play screens in their scroll views, the one shared
// dialog, the boost bubbles and the overlays. It is the hub of the game's custom events, and
// once play starts its gameLoop drives the whole game every 1/60 s.
class BaseLayer : public ZentriLayer, public kaze::extension::ScrollViewDelegate
{
public:
    // The kinds of the shared dialog; 0 is closed.
    enum DialogType {
        kNoDialog = 0,
        kHireDialog = 1,
        kGamblingDialog = 6,
        kGamblingSuccessDialog = 7,
        kGamblingFailureDialog = 8,
        kTweetDialog = 11,
        kTutorial1Dialog = 16,
        kTutorial3Dialog = 18,
        kMovieBonusDialog = 20,
        kBoostDialog = 23,
    };

    static kaze::Scene* createScene();
    static BaseLayer* create();
    ~BaseLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    void scrollViewDidScroll(kaze::extension::ScrollView*) override {}
    void scrollViewDidZoom(kaze::extension::ScrollView*) override {}

    void changeScreen(int screen);
    void leaveCurrentScreen();
    void closeDialog();
    // The per-frame driver.
    void gameLoop(float dt);

    GameLayer* getGameLayer() const { return _gameLayer; }
    ZentriScrollView* getGameScroll() const { return _gameScroll; }
    kaze::Label* getMoneyLabel() const { return _moneyLabel; }
    kaze::Label* getIncomeLabel() const { return _incomeLabel; }
    kaze::Label* getComboLabel() const { return _comboLabel; }
    ZentriSprite* getDialogBox() const { return _dialogBox; }
    int getDialogType() const { return _dialogType; }
    // What the dialogs do when they open: the shared frame's kind.
    void setDialogType(int type) { _dialogType = type; }
    int getCurrentScreen() const { return _currentScreen; }
    bool isPlaying() const { return _playing; }

private:
    BaseLayer() = default;
    void setupLayout();
    void buildHeader();
    void buildScreens();
    void buildTabBar();
    void buildDialog();
    void registerListeners();
    void startPlay();

    void closeCallback(kaze::Ref* sender);
    void facilityTabCallback(kaze::Ref* sender);
    void troubleTabCallback(kaze::Ref* sender);
    void statusTabCallback(kaze::Ref* sender);
    void backCallback(kaze::Ref* sender);

    void updateHeader();
    void updateCombo();
    void updateIndicators();
    void updateDialog();
    void updateHireDialog();
    void startIndicator(bool& on, kaze::Node* badge, unsigned int* soundId, const char* sound);
    void stopIndicator(bool& on, kaze::Node* badge, unsigned int* soundId);

    GameStatus* _gameStatus = nullptr;
    int _bgmMode = 1;
    int _currentScreen = 0;
    bool _sleepIndicatorOn = false;
    bool _smokeIndicatorOn = false;
    bool _shopIndicatorOn = false;
    unsigned int _sleepSoundId = 0;
    int _dialogType = kNoDialog;
    // Set while closing a tutorial dialog: the office stays inert.
    bool _keepOfficeInactive = false;
    bool _playing = false;
    const char* _screenName = nullptr;

    kaze::Label* _moneyLabel = nullptr;
    ZentriSprite* _headerSprite = nullptr;
    ZentriSprite* _boardSprite = nullptr;
    kaze::Label* _comboLabel = nullptr;
    ZentriSprite* _comboGauge = nullptr;
    kaze::Label* _incomeLabel = nullptr;

    ZentriSprite* _tabBarBack = nullptr;
    ZentriSprite* _smokeBadge = nullptr;
    ZentriSprite* _shopBadge = nullptr;
    kaze::MenuItemSprite* _boostButton = nullptr;
    kaze::MenuItemSprite* _facilityTab = nullptr;
    kaze::MenuItemSprite* _troubleTab = nullptr;
    kaze::MenuItemSprite* _statusTab = nullptr;
    kaze::MenuItemSprite* _backButton = nullptr;
    kaze::Menu* _tabMenu = nullptr;

    ZentriSprite* _dialogBox = nullptr;
    kaze::Label* _dialogTitle = nullptr;
    ZentriSprite* _dialogImage = nullptr;
    kaze::Label* _dialogText = nullptr;
    kaze::Label* _dialogLine1 = nullptr;
    kaze::Label* _dialogLine2 = nullptr;
    kaze::Label* _dialogLine3 = nullptr;
    kaze::Label* _gamblingResultLabel = nullptr;
    ZentriSprite* _lockSprite = nullptr;
    kaze::MenuItemSprite* _closeButton = nullptr;
    kaze::MenuItemSprite* _actionButton = nullptr;
    kaze::Menu* _dialogMenu = nullptr;

    kaze::ParticleSystemQuad* _bubbles = nullptr;
    GameLayer* _gameLayer = nullptr;
    ZentriScrollView* _gameScroll = nullptr;

    kaze::Vec2 _screenPosition;
    kaze::Size _screenSize;
    CustomListeners _listeners;
};
