#pragma once

#include "core/CustomListeners.h"
#include "core/ZentriLayer.h"
#include "dialogs/GameDialog.h"
#include "screens/PlayScreens.h"

#include "extensions/ScrollView.h"

namespace kaze {
class Label;
class Menu;
class ParticleSystemQuad;
class Scene;
} // namespace kaze

class FacilityLayer;
class GameLayer;
class GameShell;
class GameStatus;
class HowToLayer;
class OpeningLayer;
class StatusLayer;
class TroubleLayer;
class ZentriScrollView;
class ZentriSprite;

// The root layer of the game's one scene: it loads the sprite sheets and owns the header
// (money, income, combo), the tab bar, the play screens in their scroll views, the one shared
// dialog, the boost bubbles and the overlays. It is the hub of the game's custom events, and
// once play starts its gameLoop drives the whole game every 1/60 s.
class BaseLayer : public ZentriLayer, public kaze::extension::ScrollViewDelegate, public DialogHost
{
public:
    // The scene of the root layer, which hands the shell (not owned; it outlives the scene) to
    // every screen and to the dialog.
    static kaze::Scene* createScene(GameShell& shell);
    static BaseLayer* create(GameShell& shell);
    ~BaseLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    void scrollViewDidScroll(kaze::extension::ScrollView*) override {}
    void scrollViewDidZoom(kaze::extension::ScrollView*) override {}

    // Shows play screen 1 to 4 (PlayScreens); false, with a log line, for a number that is none.
    bool changeScreen(int screen);
    void leaveCurrentScreen();
    void closeDialog();
    // The per-frame driver.
    void gameLoop(float dt);

    GameLayer* getGameLayer() const { return _gameLayer; }
    FacilityLayer* getFacilityLayer() const { return _facilityLayer; }
    TroubleLayer* getTroubleLayer() const { return _troubleLayer; }
    StatusLayer* getStatusLayer() const { return _statusLayer; }
    ZentriScrollView* getGameScroll() const { return _gameScroll; }
    ZentriScrollView* getFacilityScroll() const { return _facilityScroll; }
    ZentriScrollView* getStatusScroll() const { return _statusScroll; }
    // The overlays while they are shown; null once they have gone.
    OpeningLayer* getOpeningLayer() const { return _openingLayer; }
    HowToLayer* getHowToLayer() const { return _howToLayer; }
    // The tab bar's back and the notice board, which each screen shows or hides.
    ZentriSprite* getTabBarBack() const { return _tabBarBack; }
    ZentriSprite* getBoardSprite() const { return _boardSprite; }
    kaze::MenuItemSprite* getFacilityTab() const { return _facilityTab; }
    kaze::MenuItemSprite* getBackButton() const { return _backButton; }
    ZentriSprite* getSmokeBadge() const { return _smokeBadge; }
    ZentriSprite* getShopBadge() const { return _shopBadge; }
    kaze::Label* getMoneyLabel() const { return _moneyLabel; }
    kaze::Label* getIncomeLabel() const { return _incomeLabel; }
    kaze::Label* getComboLabel() const { return _comboLabel; }
    // The notice that the game is not being saved, over the play screens, the dialog, the
    // opening and the how-to guide: shown while saves fail, gone once one succeeds.
    ZentriSprite* getSaveNotice() const { return _saveNotice; }
    // The one shared dialog (GameDialog::Type tells which is open).
    GameDialog* getDialog() const { return _dialog; }
    int getDialogType() const { return _dialog->getDialogType(); }
    bool isPlaying() const { return _playing; }

    // What the shared dialog asks of the root layer.
    int getCurrentScreen() const override { return _currentScreen; }
    const char* getScreenName() const override;
    void setScreenTouchActive(int screen, bool active) override;
    void setBackButtonVisible(bool visible) override;
    void openTabBar() override;
    void hireWorker(int floor) override;
    void buyFacilityItem(int floor, int item) override;
    void buyTroubleItem(int floor) override;
    void buyRestItem(int floor) override;
    void buyTapPowerItem(int item) override;
    void showChanceNotice() override;

    // The model's events, sent on as the custom events the screens listen to.
    void troubleCleared() override;
    void movieRewardOfferedOnFloor() override;
    void movieRewardOfferedInSmokingRoom() override;

private:
    explicit BaseLayer(GameShell& shell)
        : ZentriLayer(shell)
    {
    }

    void setupLayout();
    void buildHeader();
    void buildScreens();
    void buildTabBar();
    void buildDialog();
    void buildSaveNotice();
    // A play screen inside a vertical scroll view of its own, added to the root layer.
    ZentriScrollView* addScrolledScreen(ZentriLayer* screen);
    void registerListeners();
    // Puts in a sprite sheet the first frame did not need, one a frame from the frame after it
    // on, until every sheet is in.
    void loadRemainingSheets(float dt);
    void startPlay();
    void showHowTo();
    void closeHowTo();

    void boostCallback(kaze::Ref* sender);
    void facilityTabCallback(kaze::Ref* sender);
    void troubleTabCallback(kaze::Ref* sender);
    void statusTabCallback(kaze::Ref* sender);
    void backCallback(kaze::Ref* sender);
    // A tab of the office: the open dialog closed, then its screen shown.
    void switchTab(int screen);
    // What shows a screen: the scroll view it lies in, or its layer.
    kaze::Node* screenView(const PlayScreenRow& screen) const;

    void updateHeader();
    void updateCombo();
    void updateIndicators();
    void updateSaveNotice();
    void startIndicator(bool& on, kaze::Node* badge, unsigned int* soundId, const char* sound);
    void stopIndicator(bool& on, kaze::Node* badge, unsigned int* soundId);

    GameStatus* _gameStatus = nullptr;
    int _bgmMode = 1;
    int _currentScreen = PlayScreens::kNone;
    bool _sleepIndicatorOn = false;
    bool _smokeIndicatorOn = false;
    bool _shopIndicatorOn = false;
    unsigned int _sleepSoundId = 0;
    bool _playing = false;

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

    GameDialog* _dialog = nullptr;
    ZentriSprite* _saveNotice = nullptr;

    kaze::ParticleSystemQuad* _bubbles = nullptr;
    GameLayer* _gameLayer = nullptr;
    FacilityLayer* _facilityLayer = nullptr;
    TroubleLayer* _troubleLayer = nullptr;
    StatusLayer* _statusLayer = nullptr;
    ZentriScrollView* _gameScroll = nullptr;
    ZentriScrollView* _facilityScroll = nullptr;
    ZentriScrollView* _statusScroll = nullptr;
    OpeningLayer* _openingLayer = nullptr;
    HowToLayer* _howToLayer = nullptr;

    kaze::Vec2 _screenPosition;
    kaze::Size _screenSize;
    CustomListeners _listeners;
};
