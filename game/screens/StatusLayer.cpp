/*
 * Shows the company's statistics: ten rows, each a name and a value, plus a sound switch, a wall
 * button, a how-to button and ten history buttons, one per building stage. init lays out every
 * label and puts all thirteen buttons in one menu, then calls refresh. refresh rewrites the value
 * strings from GameStatus and enables each history button only for stages whose facility is open.
 * It has to be called again for the screen to show newer figures. Every callback returns early
 * while touches are inactive. Each one hands its work to the root layer through a custom event, or
 * to the shell.
 */
#include "screens/StatusLayer.h"

#include "core/EventNames.h"
#include "core/GameShell.h"
#include "core/ZentriSprite.h"
#include "model/GameStatus.h"
#include "model/MoneyFormat.h"

#include "2d/EventDispatcher.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "base/Formatter.h"

using namespace kaze;

namespace {

const char* const kFont = "mplus-1c-heavy.ttf";

// Indexed by row minus one, in the same order as statValue's switch.
const char* const kStatNames[StatusLayer::kStatCount] = {
    "投资成功次数", "投资失败次数", "点击总数",       "最大点击连击",   "点击生产额",
    "小时总额",     "新戈布族雇用数", "新戈布族退职数", "偷懒人数",       "瞌睡人数",
};

// The value text of statistic row 1 to 10.
std::string statValue(int row, GameStatus& status)
{
    // Any row outside 1 to 9 falls to the default and shows the rest count. Rows 5 and 6 pass true
    // to formatMoney and add the yen sign.
    switch (row) {
    case 1: return formatString("%d次", status.getTotalGamblingSuccessCount());
    case 2: return formatString("%d次", status.getTotalGamblingFailureCount());
    case 3: return formatMoney(false, status.getTotalTapCount());
    case 4: return formatMoney(false, status.getMaxTapCombo());
    case 5: return formatMoney(true, status.getTotalTapPoint()) + "円";
    case 6: return formatMoney(true, status.getTotalGamePoint()) + "円";
    case 7: return formatMoney(false, status.getTotalLevel()) + "人";
    case 8: return formatMoney(false, status.getTotalLevelDown()) + "人";
    case 9: return formatString("%d人", status.getTotalTroubleCount());
    default: return formatString("%d人", status.getTotalRestCount());
    }
}

// A grid four buttons wide, rows 80 points apart, with the last row holding only stages 9 and 10.
const Vec2 kHistoryPositions[StatusLayer::kHistoryCount] = {
    {44.0f, 288.0f}, {121.5f, 288.0f}, {198.5f, 288.0f}, {276.0f, 288.0f},
    {44.0f, 208.0f}, {121.5f, 208.0f}, {198.5f, 208.0f}, {276.0f, 208.0f},
    {44.0f, 128.0f}, {121.5f, 128.0f},
};

} // namespace

StatusLayer* StatusLayer::create(GameShell& shell)
{
    auto* layer = new StatusLayer(shell);
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

Label* StatusLayer::makeLabel(const std::string& text, float size, const Vec2& position, const Vec2& anchor)
{
    Label* label = Label::createWithTTF(text, kFont, size);
    label->setColor(Color3B::BLACK);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    // Labels lie at z 1, above the background at 0 and below the menu at 2.
    addChildAtZ(label, 1);
    return label;
}

MenuItemSprite* StatusLayer::makeButton(const char* frame, const Vec2& position, void (StatusLayer::*callback)(Ref*))
{
    // The member-function pointer is bound into the callback, so this one helper serves the sound,
    // wall and how-to buttons.
    return createMenuItem(frame, frame, true, frame, true, [this, callback](Ref* sender) { (this->*callback)(sender); },
                          position);
}

bool StatusLayer::init()
{
    if (!ZentriLayer::init())
        return false;
    _gameStatus = GameStatus::getInstance();
    setLayerName("status");
    setTouchActive(true);
    // The layer is taller than its window; the content size gives its scroll view the full height
    // to scroll.
    setContentSize(Size(320.0f, kHeight));

    _background = ZentriSprite::create("status_bg.png");
    _background->setPosition(Vec2(160.0f, 389.0f));
    addChildAtZ(_background, 0);

    const Vec2 centre(0.5f, 0.5f);
    _titleLabel = makeLabel("新戈布族股份有限公司-概要", 16.0f, Vec2(160.0f, 708.0f), centre);
    for (int row = 1; row <= kStatCount; ++row) {
        // Rows step down 20 points from 678, so row 10 sits at y 498.
        const float y = 678.0f - 20.0f * (row - 1);
        // Names end at x 140 and values begin at x 200, leaving a 60-point gap whatever the text
        // widths.
        _statLabels[row - 1] = makeLabel(kStatNames[row - 1], 14.0f, Vec2(140.0f, y), Vec2(1.0f, 0.5f));
        _statValues[row - 1] = makeLabel("", 14.0f, Vec2(200.0f, y), Vec2(0.0f, 0.5f));
    }
    _soundLabel = makeLabel("声音", 16.0f, Vec2(140.0f, 458.0f), centre);
    _historyLabel = makeLabel("公司成长履历", 16.0f, Vec2(160.0f, 343.0f), centre);

    Vector<MenuItem*> items;
    // The first image follows the current sound flag; soundCallback swaps it on each toggle.
    _soundButton = makeButton(isSoundOn() ? "sound_on.png" : "sound_off.png", Vec2(220.0f, 458.0f),
                              &StatusLayer::soundCallback);
    _wallButton = makeButton("status_wall.png", Vec2(80.0f, 408.0f), &StatusLayer::wallCallback);
    // The wall button stays hidden unless the shell's flag is set.
    _wallButton->setVisible(_shell.isReviewCompleted());
    _howToButton = makeButton("howto_b.png", Vec2(240.0f, 408.0f), &StatusLayer::howToCallback);
    items.pushBack(_soundButton);
    items.pushBack(_wallButton);
    items.pushBack(_howToButton);
    for (int stage = 1; stage <= kHistoryCount; ++stage) {
        // The frame name comes from the stage number: stage 3 uses dialog_buil_3s.png.
        const std::string frame = formatString("dialog_buil_%ds.png", stage);
        MenuItemSprite* button = createMenuItem(frame.c_str(), frame.c_str(), true, "hatena.png", false,
                                                [this, stage](Ref*) { historyCallback(stage); },
                                                kHistoryPositions[stage - 1]);
        _historyButtons[stage - 1] = button;
        items.pushBack(button);
    }
    _menu = Menu::createWithArray(items);
    _menu->setPosition(Vec2::ZERO);
    addChildAtZ(_menu, 2);

    refresh();
    return true;
}

void StatusLayer::onEnter()
{
    ZentriLayer::onEnter();
    addTouchListener();
}

void StatusLayer::onExit()
{
    removeTouchListener();
    ZentriLayer::onExit();
}

void StatusLayer::refresh()
{
    for (int row = 1; row <= kStatCount; ++row)
        _statValues[row - 1]->setString(statValue(row, *_gameStatus));
    // Buttons for stages not yet open stay disabled, so historyCallback is reached only for open
    // stages.
    for (int stage = 1; stage <= kHistoryCount; ++stage)
        _historyButtons[stage - 1]->setEnabled(_gameStatus->isFacilityOpen(stage));
}

void StatusLayer::soundCallback(Ref*)
{
    if (!isTouchActive())
        return;
    if (isSoundOn()) {
        setMenuItemImages(_soundButton, "sound_off.png", "sound_off.png", true, "sound_off.png", true);
        // Stopped while the flag is still on: the stop operations are silent once sound is off.
        stopBackgroundMusic();
        stopAllEffects();
        setSoundOn(false);
        return;
    }
    // Sound is switched on before playing, so the music and the tap effect below are heard.
    setMenuItemImages(_soundButton, "sound_on.png", "sound_on.png", true, "sound_on.png", true);
    setSoundOn(true);
    // The music follows the boost: ShareBGM while boost time remains, GameBGM otherwise.
    playBackgroundMusic(_gameStatus->getBoostTime() > 0.0f ? "ShareBGM.mp3" : "GameBGM.mp3", true);
    if (_gameStatus->hasRest())
        getEventDispatcher()->dispatchCustomEvent(events::kStartRestSound);
    playEffect("Tap.mp3");
}

void StatusLayer::howToCallback(Ref*)
{
    if (!isTouchActive())
        return;
    getEventDispatcher()->dispatchCustomEvent(events::kShowHowTo);
    // Touches stay off while the guide is open; this layer never turns them back on itself.
    setTouchActive(false);
    playEffect("Tap.mp3");
}

void StatusLayer::wallCallback(Ref*)
{
    if (!isTouchActive())
        return;
    _shell.showStatusReward();
    playEffect("Tap.mp3");
}

void StatusLayer::historyCallback(int stage)
{
    if (!isTouchActive())
        return;
    // The stage is stored before the event is sent, so whatever handles kShowAchievement can read
    // it.
    _gameStatus->setSelectedFloor(stage);
    getEventDispatcher()->dispatchCustomEvent(events::kShowAchievement);
}
