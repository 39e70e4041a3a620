/*
 * Builds and runs the root layer of the game's scene. init loads the first sprite sheets and
 * checks the font, then builds the header, the play screens in their scroll views, the tab bar,
 * the shared dialog and the save notice, in that order. onEnter schedules the loading of the
 * remaining sheets and registers the custom-event listeners. It then either starts play or, while
 * the tutorial is unfinished, covers everything with the opening story. changeScreen drives
 * navigation from the PlayScreens table, and gameLoop advances the office each frame and refreshes
 * the header, indicators, notice and dialog.
 */
#include "screens/BaseLayer.h"

#include "core/EventNames.h"
#include "core/GameShell.h"
#include "core/GameSound.h"
#include "core/SpriteSheets.h"
#include "core/ZentriScrollView.h"
#include "core/ZentriSprite.h"
#include "model/GameStatus.h"
#include "model/MoneyFormat.h"
#include "screens/FacilityLayer.h"
#include "screens/GameLayer.h"
#include "screens/HowToLayer.h"
#include "screens/OpeningLayer.h"
#include "screens/PlayScreens.h"
#include "screens/StatusLayer.h"
#include "screens/TroubleLayer.h"
#include "sprites/Facility.h"

#include "2d/ActionInterval.h"
#include "2d/EventDispatcher.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/ParticleSystemQuad.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "base/Formatter.h"
#include "base/Log.h"

#include <stdexcept>
#include <string>
#include <utility>

using namespace kaze;

namespace {

const char* const kFont = "mplus-1c-heavy.ttf";
// 1/60 as a float.
constexpr float kFrameInterval = 0.016666668f;
// Tag on a badge's blinking action, so stopIndicator can stop that one action and leave any other
// action on the badge running.
constexpr int kBlinkTag = 1;
// The top of the root layer's z order: the one dialog, above it the opening story and the
// how-to guide, and above everything the notice that the game is not being saved, which no
// dialog or page may hide while saves fail.
constexpr int kDialogZ = 100;
constexpr int kOverlayZ = 110;
constexpr int kSaveNoticeZ = 120;

// The game cannot be drawn without its font: a missing or damaged one stops it with a message
// naming the file, before anything uses it (the sprite sheets say so themselves).
void requireAsset(bool usable, const std::string& files)
{
    if (!usable)
        throw std::runtime_error("the game's " + files + " cannot be loaded: missing or damaged");
}

// An empty black label in the game font; callers place it and set its z order, and the update
// methods set its text every frame.
Label* blackLabel(float size)
{
    Label* label = Label::createWithTTF("", kFont, size);
    label->setColor(Color3B::BLACK);
    return label;
}

} // namespace

Scene* BaseLayer::createScene(GameShell& shell)
{
    Scene* scene = Scene::create();
    scene->addChild(BaseLayer::create(shell));
    return scene;
}

BaseLayer* BaseLayer::create(GameShell& shell)
{
    auto* layer = new BaseLayer(shell);
    // Handed to the pool first: a layer whose init fails or throws goes with it.
    layer->autorelease();
    // init returns false only when the base layer's init fails; a missing sheet or font throws out
    // of here instead of returning null.
    return layer->init() ? layer : nullptr;
}

BaseLayer::~BaseLayer()
{
    // The sprite sheets are unloaded only when the root layer is destroyed.
    SpriteSheets::unloadAll();
}

bool BaseLayer::init()
{
    if (!ZentriLayer::init())
        return false;
    // The office's sheets go in now. The shop and the smoking room, built hidden behind it,
    // bring in theirs as they are built; the dialogs' pictures and the guide go in one a frame
    // once the first frame is drawn. A sheet that is missing or damaged stops the game, named.
    SpriteSheets::loadFirstScreen();
    // A throwaway label: creating it proves the font loads before any header label needs it. It is
    // never added to the layer.
    requireAsset(Label::createWithTTF("0", kFont, 20) != nullptr, std::string("font ") + kFont);
    _gameStatus = GameStatus::getInstance();
    // Music state: 1 while GameBGM plays, 2 while the boost's ShareBGM plays. updateHeader
    // switches tracks only when the state changes, so a track is not restarted every frame.
    _bgmMode = 1;
    setLayerName("base");
    // The buttons stay inert until play starts.
    setTouchActive(false);
    // No sleep loop plays yet; replayEffectLoop receives this id and returns the one kept from
    // then on.
    _sleepSoundId = GameSound::kNoEffect;

    // The boost's bubbles only decorate it: without a usable file (the particle reader says
    // why) the game goes on without them.
    _bubbles = ParticleSystemQuad::create("bubble.plist");
    if (_bubbles != nullptr) {
        // The bubbles rise from the top centre at z 8, under the header's z 9 and up. stopSystem
        // keeps them idle until updateHeader resets the system when a boost begins.
        _bubbles->setSourcePosition(Vec2(_winSize.width / 2, _winSize.height));
        addChildAtZ(_bubbles, 8);
        _bubbles->stopSystem();
    }

    // Must come before buildHeader, which builds the scroll views that take their size and
    // position from this layout.
    setupLayout();
    buildHeader();
    return true;
}

void BaseLayer::setupLayout()
{
    _screenPosition = Vec2(0, 50);
    // The screens fill the window minus 50 points at the bottom and 50 at the top: for example, a
    // 480-high window gives a 380-high area starting at y = 50.
    _screenSize = Size(_winSize.width, _winSize.height - 100);
}

void BaseLayer::buildHeader()
{
    const float h = _winSize.height;
    _headerSprite = ZentriSprite::create("headder.png");
    _headerSprite->setPosition(Vec2(160, h - 27));
    addChildAtZ(_headerSprite, 9);

    _moneyLabel = blackLabel(20);
    _moneyLabel->setAnchorPoint(Vec2(1, 0.5f));
    // Anchored on its right edge, so a longer amount grows leftward from x = 228; the income label
    // below does the same.
    _moneyLabel->setPosition(Vec2(228, h - 32));
    addChildAtZ(_moneyLabel, 10);

    _comboLabel = blackLabel(9);
    _comboLabel->setAnchorPoint(Vec2(0, 0.5f));
    // The combo label and gauge stay hidden until updateCombo sees a combo above 5.
    _comboLabel->setVisible(false);
    _comboLabel->setPosition(Vec2(10, h - 26));
    addChildAtZ(_comboLabel, 10);

    _comboGauge = ZentriSprite::createEmpty();
    // Full width is 300 points; updateCombo narrows it to 300 times the combo's remaining share,
    // so a share of 0.5 gives 150.
    _comboGauge->setTextureRect(Rect(0, 0, 300, 6));
    _comboGauge->setAnchorPoint(Vec2(0, 0.5f));
    _comboGauge->setColor(Color3B::BLACK);
    _comboGauge->setVisible(false);
    _comboGauge->setPosition(Vec2(10, h - 16));
    addChildAtZ(_comboGauge, 10);

    _incomeLabel = blackLabel(9);
    _incomeLabel->setAnchorPoint(Vec2(1, 0.5f));
    _incomeLabel->setPosition(Vec2(228, h - 46));
    addChildAtZ(_incomeLabel, 11);

    _boardSprite = ZentriSprite::create("keijiban.png");
    _boardSprite->setPosition(Vec2(160, h - 78));
    addChildAtZ(_boardSprite, 9);

    // Called from here so that the screens, tab bar, dialog and notice all exist before onEnter
    // and gameLoop use them.
    buildScreens();
    buildTabBar();
    buildDialog();
    buildSaveNotice();
}

void BaseLayer::buildScreens()
{
    _gameLayer = GameLayer::create(_shell);
    _gameScroll = addScrolledScreen(_gameLayer);
    _facilityLayer = FacilityLayer::create(_shell);
    _facilityScroll = addScrolledScreen(_facilityLayer);

    // The smoking room fits the window: it needs no scroll view.
    _troubleLayer = TroubleLayer::create(_shell);
    // The smoking room starts hidden with touches off; changeScreen shows it and turns its touches
    // on.
    _troubleLayer->setPosition(Vec2::ZERO);
    _troubleLayer->setVisible(false);
    _troubleLayer->setTouchActive(false);
    addChildAtZ(_troubleLayer, 1);

    _statusLayer = StatusLayer::create(_shell);
    _statusScroll = addScrolledScreen(_statusLayer);
}

ZentriScrollView* BaseLayer::addScrolledScreen(ZentriLayer* screen)
{
    // Created with no container, which is set just after; setVerticalLimits runs last, once the
    // container is in place, because the limits follow the screen's content.
    ZentriScrollView* scroll = ZentriScrollView::create(_screenSize, nullptr);
    scroll->setTouchEnabled(true);
    scroll->setPosition(_screenPosition);
    scroll->setContainer(screen);
    scroll->setDirection(extension::ScrollView::Direction::VERTICAL);
    scroll->setBounceable(false);
    // This layer's scroll-delegate methods do nothing.
    scroll->setDelegate(this);
    addChildAtZ(scroll, 1);
    scroll->setVerticalLimits();
    return scroll;
}

void BaseLayer::buildTabBar()
{
    _tabBarBack = ZentriSprite::createEmpty();
    _tabBarBack->setTextureRect(Rect(0, 0, 320, 57));
    _tabBarBack->setPosition(Vec2(160, 75));
    // A fully transparent strip at z 30 under the menu at z 31; changeScreen shows, hides and
    // moves it for each screen.
    _tabBarBack->setOpacity(0);
    addChildAtZ(_tabBarBack, 30);

    _boostButton = createMenuItem("sns_on.png", "sns_off.png", false, "sns_on.png", true,
                                  [this](Ref* sender) { boostCallback(sender); }, Vec2(40, 80));
    // Enabled only if an ad is ready right now; changeScreen and updateHeader check this again as
    // play goes on.
    _boostButton->setEnabled(_shell.isMovieRewardReady());
    _facilityTab = createMenuItem("setsubi_on.png", "setsubi_off.png", false, "setsubi_on.png", true,
                                  [this](Ref* sender) { facilityTabCallback(sender); }, Vec2(120, 80));
    _troubleTab = createMenuItem("smoke_on.png", "smoke_off.png", false, "smoke_on.png", true,
                                 [this](Ref* sender) { troubleTabCallback(sender); }, Vec2(200, 80));
    _statusTab = createMenuItem("status_on.png", "status_off.png", false, "status_on.png", true,
                                [this](Ref* sender) { statusTabCallback(sender); }, Vec2(280, 80));
    _backButton = createMenuItem("smork_back_on.png", "smork_back_off.png", false, "smork_back_on.png", true,
                                 [this](Ref* sender) { backCallback(sender); }, Vec2(160, 25));

    _shopBadge = ZentriSprite::create("bach.png");
    _smokeBadge = ZentriSprite::create("bach.png");
    // Each badge becomes a child of its tab, so it moves and hides with the tab, and sits in the
    // tab's top-right corner. For example, a 60x50 tab and a 20x20 badge put it at (50, 40).
    for (auto [badge, tab] : {std::pair{_shopBadge, _facilityTab}, std::pair{_smokeBadge, _troubleTab}}) {
        const Size tabSize = tab->getContentSize();
        const Size badgeSize = badge->getContentSize();
        badge->setVisible(false);
        badge->setPosition(Vec2(tabSize.width - badgeSize.width / 2, tabSize.height - badgeSize.height / 2));
        tab->addChild(badge);
    }

    Vector<MenuItem*> items;
    for (MenuItem* item : {static_cast<MenuItem*>(_boostButton), static_cast<MenuItem*>(_facilityTab),
                           static_cast<MenuItem*>(_troubleTab), static_cast<MenuItem*>(_statusTab),
                           static_cast<MenuItem*>(_backButton)})
        items.pushBack(item);
    // One menu holds all five buttons. Placing it at the origin leaves each item's own position in
    // the layer's coordinates.
    _tabMenu = Menu::createWithArray(items);
    _tabMenu->setPosition(Vec2::ZERO);
    addChildAtZ(_tabMenu, 31);
}

void BaseLayer::buildDialog()
{
    _dialog = GameDialog::create(this, this, _shell);
    // A single dialog serves every kind, sitting above all screens and the tab bar but under the
    // overlays and the save notice.
    addChildAtZ(_dialog, kDialogZ);
}

void BaseLayer::buildSaveNotice()
{
    // A red strip under the board, over the top of the play screens.
    _saveNotice = ZentriSprite::createEmpty();
    _saveNotice->setTextureRect(Rect(0, 0, 220, 24));
    _saveNotice->setColor(Color3B(200, 40, 40));
    _saveNotice->setPosition(Vec2(160, _winSize.height - 118));
    Label* text = Label::createWithTTF("游戏进度无法保存", kFont, 14);
    text->setColor(Color3B::WHITE);
    text->setPosition(Vec2(110, 12));
    _saveNotice->addChild(text);
    // Hidden at the start; updateSaveNotice sets its visibility every frame from whether saves are
    // failing.
    _saveNotice->setVisible(false);
    addChildAtZ(_saveNotice, kSaveNoticeZ);
}

void BaseLayer::onEnter()
{
    ZentriLayer::onEnter();
    // The scene is entered just before its first frame is drawn: this starts on a later frame.
    schedule(static_cast<ScheduleSelector>(&BaseLayer::loadRemainingSheets), 0.0f);
    registerListeners();
    addTouchListener();
    playBackgroundMusic("GameBGM.mp3", true);
    // A finished tutorial goes straight to the office. The loop is scheduled and touches are
    // turned on before the dialog settles pending rewards.
    if (_gameStatus->getTutorialStatus() == TutorialStep::Done) {
        changeScreen(PlayScreens::kOffice);
        startPlay();
        setTouchActive(true);
        _dialog->settlePendingRewards();
    } else {
        // An unfinished tutorial restarts from its first step, after the opening story.
        _gameStatus->setTutorialStatus(TutorialStep::Opening);
        // Every play screen stops taking touches, so nothing under the opening story reacts; the
        // kEndOpening listener starts play.
        for (const PlayScreenRow& screen : PlayScreens::kRows)
            screen.layer(*this)->setTouchActive(false);
        _openingLayer = OpeningLayer::create(_shell);
        _openingLayer->setPosition(Vec2::ZERO);
        addChildAtZ(_openingLayer, kOverlayZ);
    }
}

void BaseLayer::loadRemainingSheets(float)
{
    // loadNext returning false ends the loading, and the schedule is removed, so later frames do
    // no work here.
    if (!SpriteSheets::loadNext())
        unschedule(static_cast<ScheduleSelector>(&BaseLayer::loadRemainingSheets));
}

void BaseLayer::startPlay()
{
    // Guards against scheduling the loop twice, since both onEnter and the kEndOpening listener
    // call this.
    if (_playing)
        return;
    _playing = true;
    schedule(static_cast<ScheduleSelector>(&BaseLayer::gameLoop), kFrameInterval);
}

void BaseLayer::registerListeners()
{
    _listeners.add(getEventDispatcher(), events::kUpdateSize, [this] {
        // Acts only once every floor is open. The office's scroll then glides to a fixed offset
        // over two seconds, and the shop is laid out again.
        if (_gameStatus->getOpenFacilityCount() != GameStatus::kFloorCount)
            return;
        _gameScroll->setContentOffsetInDuration(Vec2(0, 182), 2.0f);
        _facilityLayer->updateLayout();
        // The shop grew by the basement's panel: its scroll view's limits follow, or they would
        // hold its top out of sight.
        _facilityScroll->setVerticalLimits();
    });
    // The hire dialog that opened a floor gives way to the growth dialog; the last floor has
    // none.
    _listeners.add(getEventDispatcher(), events::kUnlockFacility, [this] {
        if (_gameStatus->getOpenFacilityCount() == GameStatus::kFloorCount)
            closeDialog();
        else
            _dialog->showGrowthDialog();
    });
    // The old id goes in and the new loop's id is kept, so stopIndicator stops the loop that is
    // actually playing.
    _listeners.add(getEventDispatcher(), events::kStartRestSound,
                   [this] { _sleepSoundId = replayEffectLoop("sleep.mp3", _sleepSoundId); });
    _listeners.add(getEventDispatcher(), events::kEndOpening, [this] {
        // The opening fades out and removes itself; the root layer lets go of it now, so that
        // it never holds a layer that is gone.
        if (_openingLayer != nullptr)
            std::exchange(_openingLayer, nullptr)->close();
        changeScreen(PlayScreens::kOffice);
        startPlay();
        // The first tutorial step starts only after the office is shown and the loop is running.
        _dialog->startTutorial1();
        setTouchActive(true);
    });
    _listeners.add(getEventDispatcher(), events::kShowHowTo, [this] { showHowTo(); });
    _listeners.add(getEventDispatcher(), events::kCloseHowTo, [this] { closeHowTo(); });
}

void BaseLayer::showHowTo()
{
    // Each opening of the guide starts afresh at its first page.
    _howToLayer = HowToLayer::create(_shell);
    _howToLayer->setPosition(Vec2::ZERO);
    addChildAtZ(_howToLayer, kOverlayZ);
    // The root's buttons and the status screen stop taking touches while the guide covers them;
    // closeHowTo turns both back on and asks for the status screen's ad.
    setTouchActive(false);
    _statusLayer->setTouchActive(false);
    _shell.showAdForScreen("howTo");
}

void BaseLayer::closeHowTo()
{
    // A close with no guide open does nothing, so a repeated kCloseHowTo event changes nothing.
    if (_howToLayer == nullptr)
        return;
    // The member is nulled before the guide is removed, so getHowToLayer reports null from then
    // on.
    std::exchange(_howToLayer, nullptr)->removeFromParentAndCleanup(true);
    setTouchActive(true);
    _statusLayer->setTouchActive(true);
    _shell.showAdForScreen("status");
}

void BaseLayer::onExit()
{
    // The listeners' lambdas capture this, so they and the touch listener are removed before the
    // base layer's exit runs.
    _listeners.removeAll();
    removeTouchListener();
    ZentriLayer::onExit();
}

bool BaseLayer::changeScreen(int number)
{
    const PlayScreenRow* screen = PlayScreens::find(number);
    if (screen == nullptr) {
        kaze::log("there is no play screen %d (the screens are 1 to %d): the screen shown stays", number,
                  PlayScreens::kCount);
        return false;
    }
    // Hides whichever over-office screen is showing and shows the office scroll again; for the
    // office itself this is the whole switch.
    leaveCurrentScreen();
    const bool tutorialDone = _gameStatus->getTutorialStatus() == TutorialStep::Done;
    // A positive tabBarY shows the strip at that height, and zero or less hides it.
    _tabBarBack->setVisible(screen->tabBarY > 0.0f);
    if (screen->tabBarY > 0.0f)
        _tabBarBack->setPosition(Vec2(160, screen->tabBarY));
    _boardSprite->setVisible(screen->boardShown);
    if (screen->refresh != nullptr)
        screen->refresh(*this);
    ZentriLayer* layer = screen->layer(*this);
    // A screen over the office is shown and made touchable, while the office's scroll view is
    // hidden and its touches turned off.
    if (screen->overOffice) {
        screenView(*screen)->setVisible(true);
        layer->setTouchActive(true);
        _gameScroll->setVisible(false);
        _gameLayer->setTouchActive(false);
    }
    _shell.showAdForScreen(tutorialDone ? screen->name : screen->tutorialAdSpot);
    if (screen->boardAd && tutorialDone)
        _shell.showNativeAdGame();
    // The offset is the area's height minus the content's height. For example, an area 380 high
    // and content 1000 high give -620, which brings the content's top to the top of the view.
    if (screen->opensAtTop)
        screen->scroll(*this)->setContentOffset(Vec2(0, _screenSize.height - layer->getContentSize().height), false);

    const bool onOffice = !screen->overOffice;
    // False only on the office while the tutorial is unfinished: there the tabs show but ignore
    // taps, while the back button on other screens stays usable.
    const bool enabled = !(onOffice && !tutorialDone);
    _boostButton->setVisible(onOffice);
    // The boost also needs no boost running and an ad ready. `!(t > 0)` treats zero, negative and
    // NaN time alike as no boost.
    _boostButton->setEnabled(enabled && !(_gameStatus->getBoostTime() > 0.0f) && _shell.isMovieRewardReady());
    for (MenuItemSprite* tab : {_facilityTab, _troubleTab, _statusTab}) {
        tab->setVisible(onOffice);
        tab->setEnabled(enabled);
    }
    _backButton->setVisible(!onOffice);
    _backButton->setEnabled(enabled);
    _currentScreen = screen->number;
    _shell.sendAnalyticsScreenView(screen->analyticsName);
    _shell.sendAnalyticsEvent("画面迁移", screen->analyticsName, "");
    return true;
}

Node* BaseLayer::screenView(const PlayScreenRow& screen) const
{
    // A screen with no scroll view, such as the smoking room, is shown by its layer itself.
    if (screen.scroll != nullptr)
        return screen.scroll(*this);
    return screen.layer(*this);
}

void BaseLayer::leaveCurrentScreen()
{
    // Only over-office screens that are visible are hidden, and the shell hears screenHidden once
    // for each of them.
    for (const PlayScreenRow& screen : PlayScreens::kRows) {
        if (!screen.overOffice)
            continue;
        Node* view = screenView(screen);
        if (!view->isVisible())
            continue;
        view->setVisible(false);
        if (screen.touchesOffWhenLeft)
            screen.layer(*this)->setTouchActive(false);
        _shell.screenHidden(screen.name);
    }
    _gameScroll->setVisible(true);
    // The office's touches come back only after the tutorial; until then they stay as they are.
    if (_gameStatus->getTutorialStatus() == TutorialStep::Done)
        _gameLayer->setTouchActive(true);
}

const char* BaseLayer::getScreenName() const
{
    const PlayScreenRow* screen = PlayScreens::find(_currentScreen);
    // An empty name while no screen has been shown yet (kNone) or the number is not in the table.
    return screen != nullptr ? screen->analyticsName : "";
}

void BaseLayer::closeDialog()
{
    _dialog->closeDialog();
}

void BaseLayer::boostCallback(Ref*)
{
    // Taps are ignored while the root layer's touches are inactive, for example under the opening
    // story or the guide.
    if (!_touchActive)
        return;
    // An open dialog is closed first, because the one shared dialog shows a single kind at a time.
    if (_dialog->getDialogType() != GameDialog::None)
        _dialog->closeCallback();
    _dialog->showBoostDialog();
    playEffect("Tap.mp3");
}

void BaseLayer::facilityTabCallback(Ref*)
{
    switchTab(PlayScreens::kEquipment);
}

void BaseLayer::troubleTabCallback(Ref*)
{
    switchTab(PlayScreens::kSmokingRoom);
}

void BaseLayer::statusTabCallback(Ref*)
{
    switchTab(PlayScreens::kStatus);
}

void BaseLayer::switchTab(int screen)
{
    if (!_touchActive)
        return;
    if (_dialog->getDialogType() != GameDialog::None)
        _dialog->closeCallback();
    changeScreen(screen);
    playEffect("Tap.mp3");
}

void BaseLayer::backCallback(Ref*)
{
    if (!_touchActive)
        return;
    if (_dialog->getDialogType() != GameDialog::None)
        _dialog->closeCallback();
    changeScreen(PlayScreens::kOffice);
    _shell.showBack2GameAd();
    playEffect("Tap.mp3");
}

void BaseLayer::gameLoop(float dt)
{
    // The counts are compared around advance: any rise means someone started smoking or sleeping
    // this frame. A rise from 3 to 5 still plays the sound once.
    const int smokedBefore = _gameStatus->getTotalTroubleCount();
    const int sleptBefore = _gameStatus->getTotalRestCount();
    _gameLayer->advance(dt);
    if (_gameStatus->getTotalTroubleCount() > smokedBefore)
        playEffect("tobacco.mp3");
    if (_gameStatus->getTotalRestCount() > sleptBefore)
        playEffect("sleep.mp3");
    // The shop and status screens do work only while their scroll view is visible.
    if (_facilityScroll->isVisible())
        _facilityLayer->update(dt);
    // The smoking room lives on behind the other screens.
    _troubleLayer->update(dt);
    if (_statusScroll->isVisible())
        _statusLayer->refresh();
    updateHeader();
    updateCombo();
    updateIndicators();
    updateSaveNotice();
    _dialog->updateDialog();
    // Runs last, after every screen has advanced, and gets the shell and this layer as the host.
    _gameStatus->updateMovieRewardTime(dt, _shell, *this);
}

void BaseLayer::updateHeader()
{
    // For example, a balance of 12345678 becomes "1234万5678" followed by 円, and the income is
    // multiplied by the boost rate before formatting.
    _moneyLabel->setString(formatString("%s円", formatMoney(true, _gameStatus->getGamePoint()).c_str()));
    _incomeLabel->setString(formatString(
        "%s円/秒", formatMoney(true, _gameLayer->getTotalCurrentIncome() * _gameStatus->getBoostRate()).c_str()));
    if (!(_gameStatus->getBoostTime() > 0.0f)) {
        _boostButton->setEnabled(_gameStatus->getTutorialStatus() == TutorialStep::Done && _shell.isMovieRewardReady());
        // The normal music comes back once, on the frame the boost ends, and the bubbles stop with
        // it.
        if (_bgmMode == 2) {
            playBackgroundMusic("GameBGM.mp3", true);
            _bgmMode = 1;
            if (_bubbles != nullptr)
                _bubbles->stopSystem();
        }
        // Red while anyone smokes or sleeps; the boost's blue is set once on entry and replaced
        // here once the boost is over.
        _incomeLabel->setColor(_gameStatus->hasTrouble() || _gameStatus->hasRest() ? Color3B::RED : Color3B::BLACK);
    } else {
        _boostButton->setEnabled(false);
        if (_bgmMode == 1) {
            _incomeLabel->setColor(Color3B(0, 128, 255));
            playBackgroundMusic("ShareBGM.mp3", true);
            _bgmMode = 2;
            if (_bubbles != nullptr)
                _bubbles->resetSystem();
        }
    }
    // Checked every frame while the step is TapBuilding: the second tutorial starts once the money
    // reaches 10.
    if (_gameStatus->getTutorialStatus() == TutorialStep::TapBuilding && _gameStatus->getGamePoint() >= 10.0)
        _dialog->startTutorial2();
}

void BaseLayer::updateCombo()
{
    const int combo = _gameStatus->getTapCombo();
    // For example, a combo of 6 shows "6连击", since formatMoney without decimals prints amounts
    // below 10^4 as plain integers.
    const bool shown = combo > 5;
    if (shown) {
        _comboLabel->setString(formatString("%s连击", formatMoney(false, combo).c_str()));
        _comboGauge->setTextureRect(Rect(0, 0, 300 * _gameStatus->getTapComboRest(), 6));
    }
    _comboLabel->setVisible(shown);
    _comboGauge->setVisible(shown);
}

void BaseLayer::updateIndicators()
{
    if (_gameStatus->hasRest()) {
        // startIndicator and stopIndicator do nothing when the flag already matches, so these
        // per-frame calls start or stop a blink or sound only on a change.
        startIndicator(_sleepIndicatorOn, nullptr, &_sleepSoundId, "sleep.mp3");
    } else {
        stopIndicator(_sleepIndicatorOn, nullptr, &_sleepSoundId);
        // The WakeSleepers step ends on the first frame with no one resting.
        if (_gameStatus->getTutorialStatus() == TutorialStep::WakeSleepers)
            _dialog->endTutorial();
    }
    // The smoke badge also blinks while the smoking room holds a reward character.
    if (_gameStatus->hasTrouble() || _troubleLayer->hasRewardCharacter())
        startIndicator(_smokeIndicatorOn, _smokeBadge, nullptr, nullptr);
    else
        stopIndicator(_smokeIndicatorOn, _smokeBadge, nullptr);
    if (_gameStatus->canBuyAnyItem())
        startIndicator(_shopIndicatorOn, _shopBadge, nullptr, nullptr);
    else
        stopIndicator(_shopIndicatorOn, _shopBadge, nullptr);
}

void BaseLayer::updateSaveNotice()
{
    _saveNotice->setVisible(_gameStatus->isSaveFailing());
}

void BaseLayer::startIndicator(bool& on, Node* badge, unsigned int* soundId, const char* sound)
{
    if (on)
        return;
    if (badge != nullptr) {
        badge->setVisible(true);
        // A one-second blink repeated forever flashes the badge once a second, and the tag lets
        // stopIndicator stop just this action.
        Action* blink = RepeatForever::create(Blink::create(1.0f, 1));
        blink->setTag(kBlinkTag);
        badge->runAction(blink);
    }
    if (soundId != nullptr)
        *soundId = replayEffectLoop(sound, *soundId);
    on = true;
}

void BaseLayer::stopIndicator(bool& on, Node* badge, unsigned int* soundId)
{
    if (!on)
        return;
    if (badge != nullptr) {
        badge->setVisible(false);
        badge->stopActionByTag(kBlinkTag);
    }
    if (soundId != nullptr)
        stopEffect(*soundId);
    on = false;
}

void BaseLayer::setScreenTouchActive(int number, bool active)
{
    const PlayScreenRow* screen = PlayScreens::find(number);
    if (screen == nullptr) {
        // Rejects numbers outside the table and screens whose row says no dialog switches their
        // touches; both cases only log.
        kaze::log("a dialog asked to switch the touches of play screen %d, which does not exist (the screens are 1 to "
                  "%d): no touches changed",
                  number, PlayScreens::kCount);
        return;
    }
    if (!screen->dialogSwitchesTouches) {
        kaze::log("a dialog asked to switch the touches of the %s screen (%d), which no dialog switches: they stay as "
                  "they are",
                  screen->name, number);
        return;
    }
    screen->layer(*this)->setTouchActive(active);
}

void BaseLayer::setBackButtonVisible(bool visible)
{
    _backButton->setVisible(visible);
}

// Unlike changeScreen, this ignores the tutorial state. The back button is hidden but left
// enabled, so it works as soon as it is shown again.
void BaseLayer::openTabBar()
{
    _boostButton->setVisible(true);
    for (MenuItemSprite* tab : {_facilityTab, _troubleTab, _statusTab}) {
        tab->setVisible(true);
        tab->setEnabled(true);
    }
    _backButton->setVisible(false);
    _backButton->setEnabled(true);
}

void BaseLayer::hireWorker(int floor)
{
    // Hiring goes to the office; the purchases below go to the shop screen.
    _gameLayer->hireWorker(floor);
}

void BaseLayer::buyFacilityItem(int floor, int item)
{
    _facilityLayer->buyFacilityItem(floor, item);
}

void BaseLayer::buyTroubleItem(int floor)
{
    _facilityLayer->buyTroubleItem(floor);
}

void BaseLayer::buyRestItem(int floor)
{
    _facilityLayer->buyRestItem(floor);
}

void BaseLayer::buyTapPowerItem(int item)
{
    _facilityLayer->buyTapPowerItem(item);
}

void BaseLayer::showChanceNotice()
{
    _facilityLayer->showChanceUp();
}

void BaseLayer::troubleCleared()
{
    // The model's events become custom events, so every screen listening for them reacts without
    // the model knowing the screens.
    getEventDispatcher()->dispatchCustomEvent(events::kClearAllTrouble);
}

void BaseLayer::movieRewardOfferedOnFloor()
{
    getEventDispatcher()->dispatchCustomEvent(events::kStartMovieRewardFacility);
}

void BaseLayer::movieRewardOfferedInSmokingRoom()
{
    getEventDispatcher()->dispatchCustomEvent(events::kStartMovieRewardTrouble);
}
