#include "screens/BaseLayer.h"

#include "ShellBridgeFunctions.h"
#include "core/GameSound.h"
#include "core/ZentriScrollView.h"
#include "core/ZentriSprite.h"
#include "model/GameStatus.h"
#include "model/MoneyFormat.h"
#include "model/ShellBridge.h"
#include "screens/GameLayer.h"
#include "sprites/Facility.h"

#include "2d/ActionInterval.h"
#include "2d/EventDispatcher.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/ParticleSystemQuad.h"
#include "2d/Scene.h"
#include "base/Formatter.h"

using namespace kaze;

namespace {

const char* const kFont = "mplus-1c-heavy.ttf";
const char* const kSheets[] = {"facility", "facilityLayer", "character", "game", "trouble",
                               "status", "base", "subFrame1", "subFrame2", "howTo"};
// 1/60 as a float.
constexpr float kFrameInterval = 0.016666668f;
constexpr int kBlinkTag = 1;

// The app shell as the model asks for it, answered through the shell's free functions.
class BridgeShell : public ShellBridge
{
public:
    bool isMovieRewardReady() override { return ::isMovieRewardReady(); }
    bool isReviewCompleted() override { return ::isReviewCompleted(); }
    void sendTwitter(const std::string& text, const std::string& imageFile, const std::string& url) override
    {
        ::sendTwitter(text.c_str(), imageFile.c_str(), url.c_str());
    }
};

Label* blackLabel(float size)
{
    Label* label = Label::createWithTTF("", kFont, size);
    label->setColor(Color3B::BLACK);
    return label;
}

} // namespace

Scene* BaseLayer::createScene()
{
    Scene* scene = Scene::create();
    scene->addChild(BaseLayer::create());
    return scene;
}

BaseLayer* BaseLayer::create()
{
    auto* layer = new BaseLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

BaseLayer::~BaseLayer()
{
    for (const char* sheet : kSheets)
        unloadSpriteSheet((std::string(sheet) + ".plist").c_str());
}

bool BaseLayer::init()
{
    if (!ZentriLayer::init())
        return false;
    for (const char* sheet : kSheets) {
        const std::string name(sheet);
        loadSpriteSheet((name + ".png").c_str(), (name + ".plist").c_str());
    }
    _gameStatus = GameStatus::getInstance();
    _bgmMode = 1;
    setLayerName("base");
    // The buttons stay inert until play starts.
    setTouchActive(false);
    _sleepSoundId = GameSound::kNoEffect;

    _bubbles = ParticleSystemQuad::create("bubble.plist");
    _bubbles->setSourcePosition(Vec2(_winSize.width / 2, _winSize.height));
    addChildAtZ(_bubbles, 8);
    _bubbles->stopSystem();

    setupLayout();
    buildHeader();
    return true;
}

void BaseLayer::setupLayout()
{
    _screenPosition = Vec2(0, 50);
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
    _moneyLabel->setPosition(Vec2(228, h - 32));
    addChildAtZ(_moneyLabel, 10);

    _comboLabel = blackLabel(9);
    _comboLabel->setAnchorPoint(Vec2(0, 0.5f));
    _comboLabel->setVisible(false);
    _comboLabel->setPosition(Vec2(10, h - 26));
    addChildAtZ(_comboLabel, 10);

    _comboGauge = ZentriSprite::createEmpty();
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

    buildScreens();
    buildTabBar();
    buildDialog();
}

void BaseLayer::buildScreens()
{
    _gameLayer = GameLayer::create();
    _gameScroll = ZentriScrollView::create(_screenSize, nullptr);
    _gameScroll->setTouchEnabled(true);
    _gameScroll->setPosition(_screenPosition);
    _gameScroll->setContainer(_gameLayer);
    _gameScroll->setDirection(extension::ScrollView::Direction::VERTICAL);
    _gameScroll->setBounceable(false);
    _gameScroll->setDelegate(this);
    addChildAtZ(_gameScroll, 1);
    _gameScroll->setVerticalLimits();
}

void BaseLayer::buildTabBar()
{
    _tabBarBack = ZentriSprite::createEmpty();
    _tabBarBack->setTextureRect(Rect(0, 0, 320, 57));
    _tabBarBack->setPosition(Vec2(160, 75));
    _tabBarBack->setOpacity(0);
    addChildAtZ(_tabBarBack, 30);

    // The boost offer belongs to the movie dialogs; the button is here so the driver can
    // switch it with the movie ad's readiness.
    _boostButton = createMenuItem("sns_on.png", "sns_off.png", false, "sns_on.png", true, [](Ref*) {}, Vec2(40, 80));
    _boostButton->setEnabled(isMovieRewardReady());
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
    _tabMenu = Menu::createWithArray(items);
    _tabMenu->setPosition(Vec2::ZERO);
    addChildAtZ(_tabMenu, 31);
}

void BaseLayer::buildDialog()
{
    _dialogBox = ZentriSprite::create("dialog_box.png");
    _dialogBox->setVisible(false);
    _dialogBox->setPosition(Vec2(_winSize.width / 2, 260));
    addChildAtZ(_dialogBox, 100);

    _dialogTitle = blackLabel(15);
    _dialogTitle->setPosition(Vec2(117, 287));
    _dialogImage = ZentriSprite::createEmpty();
    _dialogImage->setPosition(Vec2(117, 215));
    _dialogText = blackLabel(13);
    _dialogText->setDimensions(210, 108);
    _dialogText->setPosition(Vec2(117, 96));
    _dialogLine1 = blackLabel(11);
    _dialogLine1->setPosition(Vec2(117, 80));
    _dialogLine2 = blackLabel(11);
    _dialogLine2->setPosition(Vec2(117, 64));
    _dialogLine3 = blackLabel(11);
    _dialogLine3->setPosition(Vec2(117, 48));
    _gamblingResultLabel = blackLabel(20);
    _gamblingResultLabel->setAnchorPoint(Vec2(0, 0.5f));
    _gamblingResultLabel->setVisible(false);
    _gamblingResultLabel->setPosition(Vec2(46.8f, 157.5f));

    _closeButton = createMenuItem("batu.png", "batu.png", true, "batu.png", true,
                                  [this](Ref* sender) { closeCallback(sender); }, Vec2(232, 313));
    // What the action button does belongs to each dialog.
    _actionButton = createMenuItem("saiyou.png", "saiyou.png", true, "saiyou.png", true, [](Ref*) {}, Vec2(117, 24));
    _lockSprite = ZentriSprite::create("lock.png");
    _lockSprite->setVisible(false);
    _lockSprite->setPosition(Vec2(_actionButton->getContentSize().width / 2, _actionButton->getContentSize().height / 2));
    _actionButton->addChildAtZ(_lockSprite, 2);
    Vector<MenuItem*> items;
    items.pushBack(_closeButton);
    items.pushBack(_actionButton);
    _dialogMenu = Menu::createWithArray(items);
    _dialogMenu->setPosition(Vec2::ZERO);

    for (Node* widget : {static_cast<Node*>(_dialogTitle), static_cast<Node*>(_dialogImage),
                         static_cast<Node*>(_dialogText), static_cast<Node*>(_dialogLine1),
                         static_cast<Node*>(_dialogLine2), static_cast<Node*>(_dialogLine3),
                         static_cast<Node*>(_gamblingResultLabel), static_cast<Node*>(_dialogMenu)})
        _dialogBox->addChildAtZ(widget, 1);
}

void BaseLayer::onEnter()
{
    ZentriLayer::onEnter();
    registerListeners();
    addTouchListener();
    playBackgroundMusic("GameBGM.mp3", true);
    if (_gameStatus->getTutorialStatus() == 5) {
        changeScreen(1);
        startPlay();
        setTouchActive(true);
    } else {
        // An unfinished tutorial restarts from its first step.
        _gameStatus->setTutorialStatus(1);
        _gameLayer->setTouchActive(false);
    }
}

void BaseLayer::startPlay()
{
    if (_playing)
        return;
    _playing = true;
    schedule(static_cast<ScheduleSelector>(&BaseLayer::gameLoop), kFrameInterval);
}

void BaseLayer::registerListeners()
{
    _listeners.add(_eventDispatcher, "updateSize", [this] {
        if (_gameStatus->getOpenFacilityCount() == GameStatus::kFloorCount)
            _gameScroll->setContentOffsetInDuration(Vec2(0, 182), 2.0f);
    });
    _listeners.add(_eventDispatcher, "unlockFacility", [this] {
        if (_gameStatus->getOpenFacilityCount() == GameStatus::kFloorCount)
            closeDialog();
    });
    _listeners.add(_eventDispatcher, "startRestSound",
                   [this] { _sleepSoundId = replayEffectLoop("sleep.mp3", _sleepSoundId); });
    _listeners.add(_eventDispatcher, "endOpening", [this] {
        changeScreen(1);
        startPlay();
        setTouchActive(true);
    });
}

void BaseLayer::onExit()
{
    _listeners.removeAll();
    removeTouchListener();
    ZentriLayer::onExit();
}

void BaseLayer::changeScreen(int screen)
{
    leaveCurrentScreen();
    const bool tutorialDone = _gameStatus->getTutorialStatus() == 5;
    if (screen == 1) {
        _tabBarBack->setPosition(Vec2(160, 75));
        _tabBarBack->setVisible(true);
        _boardSprite->setVisible(true);
        if (tutorialDone) {
            showAdForScreen("game");
            showNativeAdGame();
        } else {
            showAdForScreen("opening");
        }
        _screenName = "游戏画面";
    }
    const bool onOffice = screen == 1;
    const bool enabled = !(onOffice && !tutorialDone);
    _boostButton->setVisible(onOffice);
    _boostButton->setEnabled(enabled && !(_gameStatus->getBoostTime() > 0.0f) && isMovieRewardReady());
    for (MenuItemSprite* tab : {_facilityTab, _troubleTab, _statusTab}) {
        tab->setVisible(onOffice);
        tab->setEnabled(enabled);
    }
    _backButton->setVisible(!onOffice);
    _backButton->setEnabled(enabled);
    _currentScreen = screen;
    sendAnalyticsScreenView(_screenName);
    sendAnalyticsEvent("画面迁移", _screenName, "");
}

void BaseLayer::leaveCurrentScreen()
{
    _gameScroll->setVisible(true);
    if (_gameStatus->getTutorialStatus() == 5)
        _gameLayer->setTouchActive(true);
}

void BaseLayer::closeDialog()
{
    switch (_dialogType) {
    case kGamblingDialog:
        playBackgroundMusic(_gameStatus->getBoostTime() > 0.0f ? "ShareBGM.mp3" : "GameBGM.mp3", true);
        break;
    case kGamblingSuccessDialog:
    case kGamblingFailureDialog:
        _gameStatus->resetGamblingCost();
        break;
    case kMovieBonusDialog:
        _gameStatus->clearMovieRewardBonus();
        break;
    case kBoostDialog:
        // Closed without watching: no boost may start from a later movie result.
        _gameStatus->clearMovieRewardBoost();
        break;
    case kTutorial1Dialog:
    case kTutorial1Dialog + 1:
    case kTutorial3Dialog:
        _keepOfficeInactive = true;
        break;
    default:
        break;
    }
    _dialogType = kNoDialog;
    const bool tutorialDone = _gameStatus->getTutorialStatus() == 5;
    if (_currentScreen == 3) {
        showNativeAdTrouble();
    } else if (_currentScreen == 1) {
        if (!_keepOfficeInactive)
            _gameLayer->setTouchActive(true);
        if (tutorialDone)
            showNativeAdGame();
    }
    _keepOfficeInactive = false;
    _dialogBox->setVisible(false);
}

void BaseLayer::closeCallback(Ref*)
{
    if (!_touchActive)
        return;
    closeDialog();
    playEffect("Tap.mp3");
}

void BaseLayer::facilityTabCallback(Ref*)
{
    if (!_touchActive)
        return;
    if (_dialogType != kNoDialog)
        closeCallback(nullptr);
    playEffect("Tap.mp3");
}

void BaseLayer::troubleTabCallback(Ref*)
{
    if (!_touchActive)
        return;
    if (_dialogType != kNoDialog)
        closeCallback(nullptr);
    playEffect("Tap.mp3");
}

void BaseLayer::statusTabCallback(Ref*)
{
    if (!_touchActive)
        return;
    if (_dialogType != kNoDialog)
        closeCallback(nullptr);
    playEffect("Tap.mp3");
}

void BaseLayer::backCallback(Ref*)
{
    if (!_touchActive)
        return;
    if (_dialogType != kNoDialog)
        closeCallback(nullptr);
    changeScreen(1);
    showBack2GameAd();
    playEffect("Tap.mp3");
}

void BaseLayer::gameLoop(float dt)
{
    const int smokedBefore = _gameStatus->getTotalTroubleCount();
    const int sleptBefore = _gameStatus->getTotalRestCount();
    _gameLayer->advance(dt);
    if (_gameStatus->getTotalTroubleCount() > smokedBefore)
        playEffect("tobacco.mp3");
    if (_gameStatus->getTotalRestCount() > sleptBefore)
        playEffect("sleep.mp3");
    updateHeader();
    updateCombo();
    updateIndicators();
    updateDialog();
    BridgeShell shell;
    _gameStatus->updateMovieRewardTime(dt, shell);
}

void BaseLayer::updateHeader()
{
    _moneyLabel->setString(formatString("%s円", formatMoney(true, _gameStatus->getGamePoint()).c_str()));
    _incomeLabel->setString(formatString(
        "%s円/秒", formatMoney(true, _gameLayer->getTotalCurrentIncome() * _gameStatus->getBoostRate()).c_str()));
    if (!(_gameStatus->getBoostTime() > 0.0f)) {
        _boostButton->setEnabled(_gameStatus->getTutorialStatus() == 5 && isMovieRewardReady());
        if (_bgmMode == 2) {
            playBackgroundMusic("GameBGM.mp3", true);
            _bgmMode = 1;
            _bubbles->stopSystem();
        }
        _incomeLabel->setColor(_gameStatus->hasTrouble() || _gameStatus->hasRest() ? Color3B::RED : Color3B::BLACK);
    } else {
        _boostButton->setEnabled(false);
        if (_bgmMode == 1) {
            _incomeLabel->setColor(Color3B(0, 128, 255));
            playBackgroundMusic("ShareBGM.mp3", true);
            _bgmMode = 2;
            _bubbles->resetSystem();
        }
    }
}

void BaseLayer::updateCombo()
{
    const int combo = _gameStatus->getTapCombo();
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
        startIndicator(_sleepIndicatorOn, nullptr, &_sleepSoundId, "sleep.mp3");
    } else {
        stopIndicator(_sleepIndicatorOn, nullptr, &_sleepSoundId);
    }
    if (_gameStatus->hasTrouble())
        startIndicator(_smokeIndicatorOn, _smokeBadge, nullptr, nullptr);
    else
        stopIndicator(_smokeIndicatorOn, _smokeBadge, nullptr);
    if (_gameStatus->canBuyAnyItem())
        startIndicator(_shopIndicatorOn, _shopBadge, nullptr, nullptr);
    else
        stopIndicator(_shopIndicatorOn, _shopBadge, nullptr);
}

void BaseLayer::startIndicator(bool& on, Node* badge, unsigned int* soundId, const char* sound)
{
    if (on)
        return;
    if (badge != nullptr) {
        badge->setVisible(true);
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

void BaseLayer::updateDialog()
{
    if (_dialogType == kHireDialog)
        updateHireDialog();
}

void BaseLayer::updateHireDialog()
{
    if (_dialogType != kHireDialog)
        return;
    const int floor = _gameStatus->getSelectedFloor();
    const double price = _gameStatus->getHirePrice(floor);
    _dialogLine2->setString(formatString("职工数:%s人", formatMoney(false, _gameStatus->getFacilityLevel(floor)).c_str()));
    _dialogLine2->setVisible(true);
    _dialogLine3->setString(formatString("契约金:%s円", formatMoney(false, price).c_str()));
    _dialogLine3->setVisible(true);
    _actionButton->setEnabled(_gameStatus->getGamePoint() >= price);
}
