/*
 * One reusable box serves every dialog: initWithRoot builds its parts once, and each dialog fills
 * the title, picture, text, three lines and two buttons, then records its kind in _dialogType.
 * While the box is on the scene, custom events open purchases, investment, tweets, achievements,
 * reviews and movie rewards. The kind picks a kKinds row that the action button, updateDialog and
 * closeDialog consult for what to do, refresh or clean up, and closing restores the screen below
 * from its PlayScreens row. Movie offers mute the game before the shell plays the movie and
 * restore sound once the outcome is known.
 */
#include "dialogs/GameDialog.h"

#include "core/EventNames.h"
#include "core/GameShell.h"
#include "core/TutorialArrow.h"
#include "core/ZentriLayer.h"
#include "dialogs/PurchaseTable.h"
#include "model/FacilityRules.h"
#include "model/GameStatus.h"
#include "model/MoneyFormat.h"
#include "screens/PlayScreens.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/EventDispatcher.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "base/Formatter.h"
#include "base/Log.h"
#include "director/Director.h"

#include <cmath>
#include <stdexcept>
#include <string>

using namespace kaze;

namespace {

const char* const kFont = "mplus-1c-heavy.ttf";

// Layout inside the 234 x 315 box.
// The box is centred across the window at this height.
constexpr float kBoxY = 260.0f;
// Positions are in the box's own coordinates from its bottom-left corner; the close button sits 2
// points in from the top and right edges.
const Vec2 kTitlePosition(117.0f, 287.0f);
const Vec2 kImagePosition(117.0f, 215.0f);
const Vec2 kTextPosition(117.0f, 96.0f);
const Size kTextDimensions(210.0f, 108.0f);
const Vec2 kLinePositions[3] = {Vec2(117.0f, 80.0f), Vec2(117.0f, 64.0f), Vec2(117.0f, 48.0f)};
const Vec2 kClosePosition(232.0f, 313.0f);
const Vec2 kActionPosition(117.0f, 24.0f);
// A fifth of the box's width from the left and half its height: the start of the left-anchored
// result text.
const Vec2 kResultPosition(46.8f, 157.5f);

// The chance a tweet or a movie adds to the next investment, in points and as a fraction.
constexpr float kChanceBonusPoints = 10.0f;
// The same bonus as kChanceBonusPoints in the form the model adds to its chance; the points are
// used only in the texts.
constexpr float kChanceBonus = 0.1f;
constexpr float kTutorialGift = 100.0f;
// One dot a second, so the result comes five seconds after the investment starts.
constexpr int kResultDots = 5;
const char* const kMovieFailedText = "观看动画失败了。\n请过一段时间在信号好的地方再次尝试。";

Label* makeLabel(float size)
{
    Label* label = Label::createWithTTF("", kFont, size);
    label->setColor(Color3B::BLACK);
    return label;
}

// Whether the window is the short one (480 points), where the office's web ad would lie
// under the dialog.
bool isShortWindow()
{
    // Exact comparison: only a window exactly 480 high counts.
    return Director::getInstance()->getWinSize().height == 480.0f;
}

} // namespace

GameDialog* GameDialog::create(ZentriLayer* root, DialogHost* host, GameShell& shell)
{
    auto* dialog = new GameDialog(shell);
    // Fails when the root screen or the host is null, or when the sprite cannot be made.
    if (!dialog->initWithRoot(root, host)) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool GameDialog::initWithRoot(ZentriLayer* root, DialogHost* host)
{
    if (root == nullptr || host == nullptr || !ZentriSprite::init())
        return false;
    // The box picture; every other part is a child added at z 1 above it.
    setFrameByName("dialog_box.png");
    _root = root;
    _host = host;
    _gameStatus = GameStatus::getInstance();
    // Starts from the current flag so restoreSound has a value even before any movie muted the
    // game.
    _savedSoundOn = root->isSoundOn();

    setPositionXY(Director::getInstance()->getWinSize().width / 2, kBoxY);
    // Hidden until a dialog is opened.
    setVisible(false);

    _title = makeLabel(15.0f);
    _title->setPosition(kTitlePosition);
    addChildAtZ(_title, 1);

    _image = ZentriSprite::createEmpty();
    _image->setPosition(kImagePosition);
    addChildAtZ(_image, 1);

    _text = makeLabel(13.0f);
    // The body text wraps within 210 by 108 points.
    _text->setDimensions(unsigned(kTextDimensions.width), unsigned(kTextDimensions.height));
    _text->setPosition(kTextPosition);
    addChildAtZ(_text, 1);

    for (int i = 0; i < 3; ++i) {
        _lines[i] = makeLabel(11.0f);
        _lines[i]->setPosition(kLinePositions[i]);
        addChildAtZ(_lines[i], 1);
    }

    // Both buttons start with fixed pictures that later dialogs replace through skinActionButton.
    _closeButton = ZentriLayer::createMenuItem("batu.png", "batu.png", true, "batu.png", true,
                                               [this](Ref*) { closeCallback(); }, kClosePosition);
    _actionButton = ZentriLayer::createMenuItem("saiyou.png", "saiyou.png", true, "saiyou.png", true,
                                                [this](Ref*) { menuCallback(); }, kActionPosition);
    _lockSprite = ZentriSprite::create("lock.png");
    // The lock is a child of the action button, centred on it at z 2, so it moves and hides with
    // the button.
    _lockSprite->setVisible(false);
    const Size buttonSize = _actionButton->getContentSize();
    _lockSprite->setPositionXY(buttonSize.width / 2, buttonSize.height / 2);
    _actionButton->addChildAtZ(_lockSprite, 2);

    Menu* menu = Menu::create(_closeButton, _actionButton, nullptr);
    // At the origin, so the items' positions are box coordinates.
    menu->setPosition(Vec2::ZERO);
    addChildAtZ(menu, 1);

    _resultLabel = makeLabel(20.0f);
    // Anchored at its left edge so the text grows rightwards as the dots are added.
    _resultLabel->setAnchorPoint(Vec2(0.0f, 0.5f));
    _resultLabel->setVisible(false);
    _resultLabel->setPosition(kResultPosition);
    addChildAtZ(_resultLabel, 1);
    return true;
}

void GameDialog::onEnter()
{
    ZentriSprite::onEnter();
    EventDispatcher* dispatcher = getEventDispatcher();
    _listeners.add(dispatcher, events::kSendTweet, [this] { onTweetSent(); });
    for (const PurchaseRow& purchase : PurchaseTable::kRows)
        _listeners.add(dispatcher, purchase.event, [this, &purchase] { openPurchase(purchase); });
    _listeners.add(dispatcher, events::kShowGambling, [this] { showGamblingDialog(); });
    _listeners.add(dispatcher, events::kTweetPreGambling, [this] { showTweetPreGamblingDialog(); });
    _listeners.add(dispatcher, events::kShowAchievement, [this] { showAchievementDialog(); });
    _listeners.add(dispatcher, events::kShowReview, [this] { showReviewDialog(); });
    _listeners.add(dispatcher, events::kShowMovieReward, [this] { showMovieBonusDialog(); });
    _listeners.add(dispatcher, events::kSuccessMovieReward, [this] { onMovieSucceeded(); });
    _listeners.add(dispatcher, events::kFailedMovieReward, [this] { onMovieFailed(); });
}

void GameDialog::onExit()
{
    // Removing every listener on leaving pairs with onEnter's additions, so re-entering does not
    // register them twice.
    _listeners.removeAll();
    ZentriSprite::onExit();
}

// ---- The frame shared by every dialog ------------------------------------------------------

void GameDialog::setContent(const std::string& title, const std::string& image, const std::string& text)
{
    _title->setString(title);
    _title->setVisible(true);
    _image->setVisible(true);
    // A picture name with no frame is logged and leaves the previous dialog's picture in place.
    ZentriLayer::setSpriteFrame(_image, image.c_str());
    _text->setString(text);
    _text->setVisible(true);
}

void GameDialog::hideLines()
{
    for (Label* line : _lines)
        line->setVisible(false);
}

void GameDialog::setLine(int line, const std::string& text)
{
    _lines[line - 1]->setString(text);
    _lines[line - 1]->setVisible(true);
}

void GameDialog::skinActionButton(const char* image)
{
    skinActionButton(image, image);
}

void GameDialog::skinActionButton(const char* image, const char* disabledImage)
{
    // A disabled picture of its own ("fusoku_b.png") is shown as drawn, not greyed.
    const bool tintDisabled = std::string(image) == disabledImage;
    ZentriLayer::setMenuItemImages(_actionButton, image, image, true, disabledImage, tintDisabled);
}

void GameDialog::showActionButton(bool shown, bool enabled)
{
    _actionButton->setVisible(shown);
    _actionButton->setEnabled(enabled);
}

void GameDialog::closeNativeAdOnShortWindow()
{
    if (isShortWindow())
        _shell.closeNativeAdGame();
}

void GameDialog::sendAnalytics(const char* category, const char* action, const std::string& label)
{
    // The host's screen name goes out as a screen view before each event.
    _shell.sendAnalyticsScreenView(_host->getScreenName());
    _shell.sendAnalyticsEvent(category, action, label.c_str());
}

void GameDialog::playGameMusic()
{
    // ShareBGM.mp3 while the boost still has time left, GameBGM.mp3 otherwise.
    _root->playBackgroundMusic(_gameStatus->getBoostTime() > 0.0f ? "ShareBGM.mp3" : "GameBGM.mp3", true);
}

void GameDialog::closeDialog()
{
    const Kind& kind = kindOf(_dialogType);
    // The clean-up runs while _dialogType still names the closing kind, e.g. a closed investment
    // offer brings back the game music.
    if (kind.cleanUp != nullptr)
        (this->*kind.cleanUp)();
    _dialogType = None;

    // The screen now below the box decides what comes back: its native ads and its touches.
    const int number = _host->getCurrentScreen();
    const PlayScreenRow* screen = PlayScreens::find(number);
    if (screen != nullptr) {
        if (screen->roomAdsAfterDialog)
            _shell.showNativeAdTrouble();
        // E.g. Tutorial1 over a screen whose tutorial holds touches leaves that screen's touches
        // off; tutorialStepAction turns the office back on itself.
        if (screen->dialogSwitchesTouches && !(kind.keepsOfficeInactive && screen->tutorialHoldsTouches))
            _host->setScreenTouchActive(screen->number, true);
        if (screen->boardAd && _gameStatus->getTutorialStatus() == TutorialStep::Done)
            _shell.showNativeAdGame();
    } else if (number != PlayScreens::kNone) {
        // kNone means no play screen is below, which needs nothing back; any other unknown number
        // is logged.
        kaze::log("a dialog closed over play screen %d, which does not exist (the screens are 1 to %d): no screen's "
                  "touches or ads came back",
                  number, PlayScreens::kCount);
    }
    setVisible(false);
}

void GameDialog::updateDialog()
{
    const Kind& kind = kindOf(_dialogType);
    // With nothing open the type is None, whose row has no refresher, so the call does nothing.
    if (kind.refresh != nullptr)
        (this->*kind.refresh)();
}

void GameDialog::closeCallback()
{
    // Ignored while the root screen's touches are switched off.
    if (!_root->isTouchActive())
        return;
    closeDialog();
    _root->playEffect("Tap.mp3");
}

// ---- Purchases -------------------------------------------------------------------------------

// How a dialog over a screen opens: the screen below stops taking touches and the dialog shows
// its title, picture and text, its lines cleared for the caller's figures.
void GameDialog::startDialog(Type type, int screen, const std::string& title, const std::string& image,
                             const std::string& text)
{
    closeNativeAdOnShortWindow();
    _dialogType = type;
    // The screen's touches stay off until closeDialog gives them back under its screen's row.
    _host->setScreenTouchActive(screen, false);
    setContent(title, image, text);
    hideLines();
}

// A dialog over the shop that needs no figures: its content, its action button with the picture
// given (none: hidden) and the close button; no lock.
void GameDialog::openOverShop(Type type, const std::string& title, const std::string& image, const std::string& text,
                              const char* button)
{
    // Shop dialogs all sit over PlayScreens::kEquipment, whose touches they switch off.
    startDialog(type, PlayScreens::kEquipment, title, image, text);
    if (button != nullptr) {
        skinActionButton(button);
        showActionButton(true, true);
    } else {
        // With no picture the button is only hidden; its enabled state stays as the previous
        // dialog set it.
        _actionButton->setVisible(false);
    }
    _closeButton->setVisible(true);
    _lockSprite->setVisible(false);
    openBox();
}

// A message over whatever screen is shown, answered with OK; the close button only when it may
// be dismissed without an answer.
void GameDialog::openMessage(Type type, const std::string& title, const std::string& image, const std::string& text,
                             bool closable)
{
    // Unlike startDialog, a message leaves the screen below and the web ad as they are.
    _dialogType = type;
    setContent(title, image, text);
    hideLines();
    skinActionButton("ok_b.png");
    showActionButton(true, true);
    _closeButton->setVisible(closable);
    _lockSprite->setVisible(false);
    openBox();
}

// A tutorial step over the office: answered only with OK, whose button keeps the visibility the
// tutorial gave it.
void GameDialog::openTutorialStep(Type type, const std::string& title, const std::string& image,
                                  const std::string& text)
{
    _dialogType = type;
    setContent(title, image, text);
    hideLines();
    skinActionButton("ok_b.png");
    // Only enabled: the button's visibility stays as earlier code left it, which startTutorial3
    // sets visible.
    _actionButton->setEnabled(true);
    _closeButton->setVisible(false);
    _lockSprite->setVisible(false);
    openBox();
}

// The buy button (its picture greyed to "fusoku_b.png" while the money falls short) and the
// close button; no lock.
void GameDialog::showPurchaseButtons(const char* buyImage)
{
    // When disabled, the buy button shows fusoku_b.png as drawn instead of a greyed buy picture.
    skinActionButton(buyImage, "fusoku_b.png");
    showActionButton(true, true);
    _closeButton->setVisible(true);
    _lockSprite->setVisible(false);
}

void GameDialog::showOfferLines(const PurchaseOffer& offer)
{
    // Empty lines are left as hideLines or an earlier offer set them.
    if (!offer.line2.empty())
        setLine(2, offer.line2);
    if (!offer.line3.empty())
        setLine(3, offer.line3);
}

void GameDialog::openPurchase(const PurchaseRow& purchase)
{
    const PurchaseOffer offer = purchase.offer(*_gameStatus);
    startDialog(static_cast<Type>(purchase.type), purchase.screen, offer.title, offer.image, offer.text);
    showOfferLines(offer);
    showPurchaseButtons(purchase.buyImage);
    refreshPurchase();
    openBox();
    // Only a hire row during the tutorial's Hire step gets the pointer.
    if (purchase.tutorialHire && _gameStatus->getTutorialStatus() == TutorialStep::Hire)
        pointAtActionButton();
}

void GameDialog::pointAtActionButton()
{
    const Vec2 button = _actionButton->getPosition();
    // Twenty points above the button's top edge: e.g. a button at y 24 and 40 high gives 24 + 20 +
    // 20 = 64.
    const float top = button.y + _actionButton->getContentSize().height / 2 + 20.0f;
    Sprite* arrow = TutorialArrow::get();
    arrow->setPosition(Vec2(button.x, top));
    addChildAtZ(arrow, 1);
    TutorialArrow::runBobbing();
    // Turned last: asking for the pointer turns it back up.
    arrow->setRotation(180.0f);
}

void GameDialog::refreshPurchase()
{
    // A hire that opened a floor may have given way to the growth dialog, or closed the box.
    const PurchaseRow* purchase = PurchaseTable::find(_dialogType);
    // Any kind without a purchase row ends here, so the refresher leaves other kinds untouched.
    if (purchase == nullptr)
        return;
    const PurchaseOffer offer = purchase->offer(*_gameStatus);
    if (purchase->linesFollowModel)
        showOfferLines(offer);
    if (offer.bought) {
        showActionButton(false, false);
        _lockSprite->setVisible(false);
        _lines[0]->setVisible(false);
    } else if (!offer.condition.empty()) {
        showActionButton(true, false);
        _lockSprite->setVisible(true);
        setLine(1, offer.condition);
    } else {
        // E.g. a price of 500 with 499 points leaves it disabled; at 500 it is enabled.
        showActionButton(true, _gameStatus->getGamePoint() >= offer.price);
        _lockSprite->setVisible(false);
        _lines[0]->setVisible(false);
    }
}

void GameDialog::buyAction()
{
    const PurchaseRow* purchase = PurchaseTable::find(_dialogType);
    // The row's buy acts on the model and the host; refreshing afterwards shows the offer as the
    // purchase left it.
    purchase->buy(*_host, *_gameStatus);
    refreshPurchase();
    // The tutorial's first hire closes the box and moves the tutorial on to its third step.
    if (purchase->tutorialHire && _gameStatus->getTutorialStatus() == TutorialStep::Hire) {
        closeDialog();
        startTutorial3();
    }
    _root->playEffect("ItemBuy.mp3");
    // The analytics action names the selected floor, read after buying.
    sendAnalytics(purchase->analyticsCategory, formatString("区域%d", _gameStatus->getSelectedFloor()).c_str(),
                  purchase->analyticsLabel(*_gameStatus));
}

// ---- Investment ----------------------------------------------------------------------------

void GameDialog::showGamblingDialog()
{
    startDialog(Gambling, PlayScreens::kEquipment, "这是赌上社运的事业投资!", "toushi.png",
                formatString("投资成功后投资金额会变成%.0f倍。失败后因事业缩小动机较低的新戈布族会离开。",
                             GameStatus::getGamblingRewardRate()));
    _lines[0]->setVisible(false);
    // A review status of 1 makes the stake free and shows the chance as a fixed 90% without
    // reading the model's chance.
    if (_gameStatus->getReviewStatus() == 1) {
        setLine(2, "成功率:90%");
        setLine(3, "投资金额:评价奖励免费!!");
    } else {
        // E.g. a chance of 0.35 reads 35%.
        setLine(2, formatString("成功率:%.0f%%", _gameStatus->getInvestChance() * 100.0f));
        setLine(3, formatString("投资金额:%s円", formatMoney(false, _gameStatus->getGamblingCost()).c_str()));
    }
    skinActionButton("toushi_button.png", "fusoku_b.png");
    _actionButton->setVisible(true);
    _closeButton->setVisible(true);
    _lockSprite->setVisible(false);
    // Sets the button's enabled state before the box shows.
    updateGamblingDialog();
    openBox();
    _root->playBackgroundMusic("InvestBGM.mp3", true);
}

void GameDialog::updateGamblingDialog()
{
    const bool free = _gameStatus->getReviewStatus() == 1;
    // Free, or the points cover the cost; otherwise the button is disabled and shows fusoku_b.png.
    _actionButton->setEnabled(free || _gameStatus->getGamePoint() >= _gameStatus->getGamblingCost());
}

void GameDialog::showTweetPreGamblingDialog()
{
    closeNativeAdOnShortWindow();
    _dialogType = TweetPreGambling;
    _host->setScreenTouchActive(PlayScreens::kEquipment, false);
    setContent("事业投资几率UP!!", "toushi.png",
               formatString("分享后事业投资几率提升%.0f%%。\n每3小时可以使用一次。", kChanceBonusPoints));
    const float chance = _gameStatus->getInvestChance() * 100.0f;
    _lines[0]->setVisible(false);
    // E.g. a chance of 0.3 reads 30%→40%.
    setLine(2, formatString("现在成功率:%.0f%%→%.0f%%", chance, chance + kChanceBonusPoints));
    _lines[2]->setVisible(false);
    skinActionButton("dialog_shea_b.png");
    _actionButton->setVisible(true);
    _closeButton->setVisible(true);
    _lockSprite->setVisible(false);
    updateTweetCooldown();
    openBox();
}

void GameDialog::updateTweetCooldown()
{
    const long wait = _gameStatus->getTweetWaitTime();
    if (wait > 0) {
        // Seconds split into hours, minutes and seconds: e.g. 3725 reads 01:02:05.
        setLine(3, formatString("下次推特分享还有 %02ld:%02ld:%02ld", wait / 3600, wait % 3600 / 60, wait % 60));
        // While the wait lasts the share button is hidden and disabled.
        showActionButton(false, false);
    } else {
        _lines[2]->setVisible(false);
        showActionButton(true, true);
    }
}

void GameDialog::startGamblingFrame()
{
    // Only the dots show while the result is awaited; the chance and the stake come back with
    // the box's other parts at the end.
    _title->setVisible(false);
    _image->setVisible(false);
    _text->setVisible(false);
    hideLines();
    _actionButton->setVisible(false);
    _closeButton->setVisible(false);
    // The back button and the music also stop for the wait; endGamblingFrame brings the back
    // button back.
    _host->setBackButtonVisible(false);
    _root->stopBackgroundMusic();

    _resultLabel->setString("结果是");
    _resultLabel->setVisible(true);
    Vector<FiniteTimeAction*> steps;
    std::string dots;
    for (int i = 0; i < kResultDots; ++i) {
        dots += "・";
        const std::string text = "结果是" + dots;
        // Each step captures its own text by value, so the label grows by one dot each second.
        steps.pushBack(CallFunc::create([this, text] { _resultLabel->setString(text); }));
        steps.pushBack(DelayTime::create(1.0f));
    }
    steps.pushBack(CallFunc::create([this] { endGamblingFrame(); }));
    // Run on the result label, the sequence reaches endGamblingFrame after five seconds.
    _resultLabel->runAction(Sequence::createWithVector(steps));
}

void GameDialog::endGamblingFrame()
{
    _title->setVisible(true);
    _image->setVisible(true);
    _text->setVisible(true);
    _lines[0]->setVisible(false);
    _lines[1]->setVisible(true);
    _lines[2]->setVisible(true);
    showActionButton(true, true);
    _closeButton->setVisible(true);
    _host->setBackButtonVisible(true);
    _resultLabel->setVisible(false);

    // The model answers false both for a failure and for a stake the money no longer covers;
    // only the first is a failed investment. The second changed nothing: the offer comes back,
    // its button following the money.
    const bool covered = _gameStatus->getReviewStatus() == 1 ||
                         _gameStatus->getGamePoint() >= _gameStatus->getGamblingCost();
    if (!covered) {
        showGamblingDialog();
        return;
    }
    // invest answers true for a success; the result dialog replaces the offer in the same open
    // box.
    if (_gameStatus->invest(*_host))
        showGamblingSuccess();
    else
        showGamblingFailure();
}

void GameDialog::showGamblingSuccess()
{
    // The kind changes without reopening, since the box is still shown; closing it will forget the
    // gambling cost.
    _dialogType = GamblingSuccess;
    _root->playEffect("InvestOk.mp3");
    setContent("投资大成功!", "toushi_win.png",
               formatString("赌上社运的事业收买大成功！ %s円增收!",
                                   formatMoney(false, _gameStatus->getGamblingReward()).c_str()));
    hideLines();
    _actionButton->setVisible(false);
    _closeButton->setVisible(true);
    playGameMusic();
}

void GameDialog::showGamblingFailure()
{
    _dialogType = GamblingFailure;
    _root->playEffect("InvestNg.mp3");
    setContent("投资失败…", "toushi_lose.png",
               formatString("投资失败事业缩小…\n%d人新戈布族退职了…\n但是经验值提高收益率也提高了。",
                                   _gameStatus->getLostWorkerCount()));
    hideLines();
    // The failure's action button offers the insurance, which insuranceOfferAction opens.
    skinActionButton("dialog_insurance_b.png");
    showActionButton(true, true);
    _closeButton->setVisible(true);
    playGameMusic();
}

void GameDialog::showInsuranceDialog()
{
    // Eighty percent of the lost workers, rounded down: e.g. 7 lost gives 5.
    const int back = int(_gameStatus->getLostWorkerCount() * 0.8);
    openOverShop(Insurance, "新戈布族保险", "toushi_lose.png", formatString("分享后能叫回约%d人的新戈布族。", back),
                 "dialog_shea_b.png");
}

void GameDialog::showInsuranceResult()
{
    // useInsurance answers how many came back; the result has no action button, only close.
    const int back = _gameStatus->useInsurance();
    openOverShop(Insurance, "新戈布族保险", "toushi_lose.png", formatString("%d人新戈布族回到了公司。", back), nullptr);
}

void GameDialog::onTweetSent()
{
    // The tweet event counts only for the two kinds that asked for a tweet; with any other kind
    // open it is ignored.
    if (_dialogType == TweetPreGambling) {
        _gameStatus->setTweetTime();
        _gameStatus->addGamblingAdd(kChanceBonus);
        // The tweet time and the chance are stored before the box closes and the chance notice
        // shows.
        closeDialog();
        _host->showChanceNotice();
    } else if (_dialogType == Insurance) {
        showInsuranceResult();
    }
}

// ---- Movie rewards and the boost ----------------------------------------------------------

void GameDialog::showMovieBonusDialog()
{
    // The request is made in the model before the offer shows; closing the offer without watching
    // clears it through endBonusRequest.
    _gameStatus->requestMovieRewardBonus();
    openMessage(MovieBonus, "动画广告", "dialog_reward.png",
                formatString("如果能把扫地大妈拿来的动画广告看到最后事业投资几率会提升%.0f%%。", kChanceBonusPoints),
                true);
}

void GameDialog::showBoostDialog()
{
    _gameStatus->requestMovieRewardBoost();
    // The two minutes and 1.5 times are written into the text only; the boost itself is started by
    // the model.
    openMessage(Boost, "生意兴隆模式!", "toushi_win.png",
                formatString("看完动画广告后%.0f分内进入销售额成为%.1f倍的生意兴隆模式！多让新戈布族工作提高销售额吧！",
                             2.0f, 1.5f),
                true);
}

void GameDialog::onMovieSucceeded()
{
    // A pending bonus request comes first: the boost is settled only when the bonus is not 1.
    if (_gameStatus->getMovieRewardBonus() == 1) {
        showMovieBonusSuccess();
    } else if (_gameStatus->getMovieRewardBoost() == 1) {
        sendAnalytics("动画奖金", "观看提升成功", "");
        startBoostAfterMovie();
    }
}

void GameDialog::onMovieFailed()
{
    const int bonus = _gameStatus->getMovieRewardBonus();
    const int boost = _gameStatus->getMovieRewardBoost();
    // Only requests that are neither 0 nor 2 count as failed; the bonus is checked first, as on
    // success.
    if (bonus != 0 && bonus != 2)
        showMovieBonusFailure();
    else if (boost != 0 && boost != 2)
        showBoostFailure();
}

void GameDialog::showMovieBonusSuccess()
{
    // No bonus request pending: nothing to grant.
    if (_gameStatus->getMovieRewardBonus() == 0)
        return;
    _gameStatus->earnMovieRewardBonus();
    _gameStatus->resetMovieRewardTime();
    // Sound comes back before the message, with the game music for the current boost.
    restoreSound();
    openMessage(MovieBonusSuccess, "动画广告", "dialog_reward.png",
                formatString("作为观看了动画的谢礼扫地大妈告诉了投资的诀窍。\v\n事业投资的几率上升了%.0f%%。",
                             kChanceBonusPoints),
                false);
}

void GameDialog::startBoostAfterMovie()
{
    _gameStatus->startBoost();
    // Closing first runs the open kind's clean-up; the boost request is then cleared whichever
    // kind was open.
    closeDialog();
    _gameStatus->clearMovieRewardBoost();
    _gameStatus->resetMovieRewardTime();
    restoreSound();
}

void GameDialog::showMovieBonusFailure()
{
    if (_gameStatus->getMovieRewardBonus() == 0)
        return;
    _gameStatus->resetMovieRewardTime();
    restoreSound();
    openMessage(MovieBonusFailure, "动画广告", "dialog_reward.png", kMovieFailedText, false);
}

void GameDialog::showBoostFailure()
{
    if (_gameStatus->getMovieRewardBoost() == 0)
        return;
    _gameStatus->resetMovieRewardTime();
    restoreSound();
    openMessage(BoostFailure, "生意兴隆模式!", "toushi_win.png", kMovieFailedText, false);
}

void GameDialog::playMovie(const char* analyticsAction)
{
    // Muted before the movie is asked for, so both outcomes can restore the saved flag.
    muteForMovie();
    // A movie that cannot play may never be answered by the shell, which would leave the game
    // muted and the request pending: its failure is settled here at once instead.
    if (_shell.isReviewCompleted() && _shell.isMovieRewardReady())
        _shell.showMovieReward();
    else
        onMovieFailed();
    sendAnalytics("动画奖金", analyticsAction, "");
}

void GameDialog::muteForMovie()
{
    // Saves the flag as it is now; setSoundOnWithoutSave mutes without storing, so the stored
    // setting survives for restoreSound.
    _savedSoundOn = _root->isSoundOn();
    _root->stopBackgroundMusic();
    _root->stopAllEffects();
    _root->setSoundOnWithoutSave(false);
}

void GameDialog::restoreSound()
{
    // Writes the saved flag back, stored this time, then restarts the music; the rest sound
    // restarts by event when the model has a rest.
    _root->setSoundOn(_savedSoundOn);
    playGameMusic();
    if (_gameStatus->hasRest())
        getEventDispatcher()->dispatchCustomEvent(events::kStartRestSound);
}

void GameDialog::settlePendingRewards()
{
    // Only state 2 is settled here; when both are 2 the bonus is settled and the boost waits for a
    // later call.
    if (_gameStatus->getMovieRewardBonus() == 2)
        showMovieBonusSuccess();
    else if (_gameStatus->getMovieRewardBoost() == 2)
        startBoostAfterMovie();
}

// ---- The company building ------------------------------------------------------------------

void GameDialog::showAchievementDialog()
{
    // The selected floor picks the building's name, picture and text.
    const int stage = _gameStatus->getSelectedFloor();
    openOverShop(Achievement, GameStatus::getBuildingName(stage), GameStatus::getBuildingImage(stage),
                 GameStatus::getBuildingText(stage), nullptr);
}

void GameDialog::showGrowthDialog()
{
    const int floors = _gameStatus->getSelectedFloor();
    openOverShop(Growth, "社屋成长了!", GameStatus::getBuildingImage(floors),
                 GameStatus::getBuildingName(floors) + "\n" + GameStatus::getBuildingText(floors), nullptr);
}

void GameDialog::showReviewDialog()
{
    // The review button calls reviewAction, which asks the shell for a review.
    openOverShop(Review, "拜托分享m(_ _)m", "dialog_review.png",
                 "感谢玩新戈布族股票有限公司。\n如果可以的话欢迎评价。\n新戈布族们也会高兴的。", "dialog_review_b.png");
}

// ---- Tutorials -----------------------------------------------------------------------------

void GameDialog::runTutorialSteps(bool& started, std::initializer_list<std::pair<float, std::function<void()>>> steps)
{
    // The flag makes each tutorial start at most once for this box, however often it is asked for.
    if (started)
        return;
    started = true;
    // The office stops taking touches from the moment the tutorial is asked for, through the
    // delay.
    _host->setScreenTouchActive(PlayScreens::kOffice, false);
    Vector<FiniteTimeAction*> actions;
    for (const auto& step : steps) {
        // Each step waits its delay after the previous one, so the delays add up.
        actions.pushBack(DelayTime::create(step.first));
        actions.pushBack(CallFunc::create(step.second));
    }
    _root->runAction(Sequence::createWithVector(actions));
}

void GameDialog::startTutorial1()
{
    runTutorialSteps(_tutorial1Started, {{2.0f, [this] { showTutorial1Dialog(); }}});
}

void GameDialog::startTutorial2()
{
    runTutorialSteps(_tutorial2Started, {{1.0f, [this] { showTutorial2Dialog(); }}});
}

void GameDialog::startTutorial3()
{
    // Checked here as well, because the button and pointer changes below must happen only on the
    // first call.
    if (_tutorial3Started)
        return;
    _actionButton->setVisible(true);
    TutorialArrow::remove();
    // Two seconds to the forced rest, two more to the dialog: four seconds in all.
    runTutorialSteps(_tutorial3Started, {{2.0f, [this] { _gameStatus->forceRestAll(); }},
                                         {2.0f, [this] { showTutorial3Dialog(); }}});
}

void GameDialog::endTutorial()
{
    if (_tutorialEndStarted)
        return;
    TutorialArrow::remove();
    runTutorialSteps(_tutorialEndStarted, {{1.0f, [this] { showTutorialEndDialog(); }}});
}

void GameDialog::showTutorial1Dialog()
{
    _gameStatus->setTutorialStatus(TutorialStep::TapBuilding);
    openTutorialStep(Tutorial1, "存钱吧!", "tutorial1.png", "首先点击新戈布族的公司10次存钱吧!");
}

void GameDialog::showTutorial2Dialog()
{
    _gameStatus->setTutorialStatus(TutorialStep::Hire);
    TutorialArrow::remove();
    openTutorialStep(Tutorial2, "录取新戈布族吧!", "tutorial2.png", "点击＋键录取新戈布族吧!\n录取后会自动增加钱。");
}

void GameDialog::showTutorial3Dialog()
{
    _gameStatus->setTutorialStatus(TutorialStep::WakeSleepers);
    openTutorialStep(Tutorial3, "新戈布族在偷懒。", "tutorial3.png",
                     "新戈布族工作一会后会打瞌睡或者去抽烟室偷懒。\n点击让他们工作吧!");
}

void GameDialog::showTutorialEndDialog()
{
    _gameStatus->setTutorialStatus(TutorialStep::Done);
    openTutorialStep(TutorialEnd, "教程结束", "dialog_review.png",
                     formatString("教程结束! 赠送%.0f円。\n在设备准备了很多特别的道具。多多购入使游戏继续发展吧！",
                                  kTutorialGift));
    // The gift is added once the closing dialog is shown, with the buy sound.
    _gameStatus->addGamePoint(kTutorialGift);
    _root->playEffect("ItemBuy.mp3");
}

// ---- The action button ---------------------------------------------------------------------

void GameDialog::menuCallback()
{
    if (!_root->isTouchActive())
        return;
    const Kind& kind = kindOf(_dialogType);
    // The open kind's row decides; kinds without an action, such as None, do nothing.
    if (kind.act != nullptr)
        (this->*kind.act)();
}

void GameDialog::investAction()
{
    // Nothing is staked here: endGamblingFrame invests once the dots have run.
    startGamblingFrame();
    _root->playEffect("ItemBuy.mp3");
    sendAnalytics("投资", "开始投资", "");
}

void GameDialog::insuranceOfferAction()
{
    // Reset here, since the type moves to Insurance and GamblingFailure's clean-up will no longer
    // run on close.
    _gameStatus->resetGamblingCost();
    showInsuranceDialog();
    _root->playEffect("Tap.mp3");
    sendAnalytics("投资", "投资失败", "");
}

void GameDialog::chanceTweetAction()
{
    // When the kSendTweet event arrives, onTweetSent grants the bonus while this kind is still
    // open.
    _gameStatus->sendTweet(_shell);
    _root->playEffect("Tap.mp3");
    sendAnalytics("推特", "通过推特投资几率UP", "");
}

void GameDialog::insuranceTweetAction()
{
    _gameStatus->sendTweet(_shell);
    _root->playEffect("Tap.mp3");
    sendAnalytics("推特", "通过推特挽回投资失败", "");
}

void GameDialog::reviewAction()
{
    _shell.requestReview();
    _root->playEffect("Tap.mp3");
}

void GameDialog::tutorialStepAction()
{
    // Touches come back here explicitly, since the Tutorial1 to Tutorial3 rows keep the office off
    // on close.
    _host->setScreenTouchActive(PlayScreens::kOffice, true);
    closeDialog();
    _root->playEffect("Tap.mp3");
}

void GameDialog::tutorialEndAction()
{
    _host->setScreenTouchActive(PlayScreens::kOffice, true);
    closeDialog();
    // After the last step the tab bar opens and the ad for the game screen shows.
    _host->openTabBar();
    _shell.showAdForScreen("game");
    _root->playEffect("Tap.mp3");
}

void GameDialog::bonusMovieAction()
{
    playMovie("投资几率UP开始观看");
}

void GameDialog::boostMovieAction()
{
    playMovie("提升开始观看");
}

void GameDialog::bonusMovieSuccessAction()
{
    // The chance rises only when the success message is answered.
    _gameStatus->addGamblingAdd(kChanceBonus);
    endMovieRequest(&GameStatus::clearMovieRewardBonus, "投资几率UP观看成功");
}

void GameDialog::bonusMovieFailureAction()
{
    endMovieRequest(&GameStatus::clearMovieRewardBonus, "投资几率UP观看失敗");
}

void GameDialog::boostFailureAction()
{
    endMovieRequest(&GameStatus::clearMovieRewardBoost, "提升观看失败");
}

void GameDialog::endMovieRequest(void (GameStatus::*clearRequest)(), const char* analyticsAction)
{
    // Shared ending of each movie message: the reward time is reset and the chosen request cleared
    // before the box closes.
    _gameStatus->resetMovieRewardTime();
    (_gameStatus->*clearRequest)();
    closeDialog();
    _root->playEffect("Tap.mp3");
    sendAnalytics("动画奖金", analyticsAction, "");
}

// ---- The kinds of dialog -------------------------------------------------------------------

void GameDialog::forgetGamblingCost()
{
    // Clean-up of both result kinds: the stake is forgotten whichever way the investment went.
    _gameStatus->resetGamblingCost();
}

void GameDialog::endBonusRequest()
{
    // Closing the offer without watching ends the request.
    _gameStatus->clearMovieRewardBonus();
}

void GameDialog::endBoostRequest()
{
    // Closed without watching: the request is over too, as the bonus offer's is.
    _gameStatus->clearMovieRewardBoost();
}

// Every kind of dialog: what its action button does, what keeps it up to date while it is open,
// what closing it cleans up, and whether closing it leaves the office's touches off (the
// tutorial decides when the office takes taps again). A new kind is a row here.
const GameDialog::Kind GameDialog::kKinds[] = {
    // kind             action button                         refresher                              clean-up                         office off
    {None,              nullptr,                              nullptr,                               nullptr,                         false},
    {Hire,              &GameDialog::buyAction,               &GameDialog::refreshPurchase,          nullptr,                         false},
    {FacilityItem,      &GameDialog::buyAction,               &GameDialog::refreshPurchase,          nullptr,                         false},
    {TroubleItem,       &GameDialog::buyAction,               &GameDialog::refreshPurchase,          nullptr,                         false},
    {RestItem,          &GameDialog::buyAction,               &GameDialog::refreshPurchase,          nullptr,                         false},
    {TapPowerItem,      &GameDialog::buyAction,               &GameDialog::refreshPurchase,          nullptr,                         false},
    {Gambling,          &GameDialog::investAction,            &GameDialog::updateGamblingDialog,     &GameDialog::playGameMusic,      false},
    {GamblingSuccess,   nullptr,                              nullptr,                               &GameDialog::forgetGamblingCost, false},
    {GamblingFailure,   &GameDialog::insuranceOfferAction,    nullptr,                               &GameDialog::forgetGamblingCost, false},
    {Achievement,       nullptr,                              nullptr,                               nullptr,                         false},
    {TweetPreGambling,  &GameDialog::chanceTweetAction,       &GameDialog::updateTweetCooldown,      nullptr,                         false},
    {Insurance,         &GameDialog::insuranceTweetAction,    nullptr,                               nullptr,                         false},
    {Growth,            nullptr,                              nullptr,                               nullptr,                         false},
    {Review,            &GameDialog::reviewAction,            nullptr,                               nullptr,                         false},
    {Tutorial1,         &GameDialog::tutorialStepAction,      nullptr,                               nullptr,                         true},
    {Tutorial2,         &GameDialog::tutorialStepAction,      nullptr,                               nullptr,                         true},
    {Tutorial3,         &GameDialog::tutorialStepAction,      nullptr,                               nullptr,                         true},
    {TutorialEnd,       &GameDialog::tutorialEndAction,       nullptr,                               nullptr,                         false},
    {MovieBonus,        &GameDialog::bonusMovieAction,        nullptr,                               &GameDialog::endBonusRequest,    false},
    {MovieBonusSuccess, &GameDialog::bonusMovieSuccessAction, nullptr,                               nullptr,                         false},
    {MovieBonusFailure, &GameDialog::bonusMovieFailureAction, nullptr,                               nullptr,                         false},
    {Boost,             &GameDialog::boostMovieAction,        nullptr,                               &GameDialog::endBoostRequest,    false},
    {BoostFailure,      &GameDialog::boostFailureAction,      nullptr,                               nullptr,                         false},
};

const GameDialog::Kind& GameDialog::kindOf(int type)
{
    // Linear search of kKinds; the row order does not matter, only each type's presence.
    for (const Kind& kind : kKinds)
        if (kind.type == type)
            return kind;
    // A type without a row throws, e.g. a value cast from a purchase row whose type has no entry
    // here.
    throw std::logic_error("no kind of dialog " + std::to_string(type));
}
