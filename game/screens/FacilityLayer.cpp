/*
 * Builds and runs the shop screen: a top panel of special buttons, a row of tap-power items, and a
 * stack of per-floor panels with four floor items plus two extra item buttons each. init creates
 * every widget once. refreshItems then reads GameStatus to set each stamp's visibility and each
 * button's enabled state, and updateLayout sizes the layer to the floors currently shown. A button
 * only stores the selection in GameStatus and dispatches a custom event. The buy methods are
 * called from elsewhere to pay, record the item and refresh the screen. update re-runs
 * refreshItems every frame, so state changed outside this screen shows up here.
 */
#include "screens/FacilityLayer.h"

#include "core/EventNames.h"
#include "core/GameShell.h"
#include "core/ZentriSprite.h"
#include "model/FloorTable.h"
#include "model/GameStatus.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/EventDispatcher.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "base/Formatter.h"

using namespace kaze;

namespace {

const char* const kFont = "mplus-1c-heavy.ttf";

// Heights of the parts above and below the floor panels: the two top panels, the bottom strip
// and the room left for the tab bar.
constexpr float kTopHeight = 337.0f;
constexpr float kStripHeight = 21.0f;
constexpr float kTabBarRoom = 50.0f;

// Centres of the four tap-power buttons in the management panel's coordinates, indexed by item -
// 1, on one row 76 apart.
const Vec2 kTapPowerPositions[FacilityLayer::kItemCount] = {{46.0f, 60.0f}, {122.0f, 60.0f}, {198.0f, 60.0f}, {274.0f, 60.0f}};

} // namespace

// Two-phase creation: if init fails, the object is deleted and null returned; otherwise it is
// handed out autoreleased.
FacilityLayer* FacilityLayer::create(GameShell& shell)
{
    auto* layer = new FacilityLayer(shell);
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Out-of-range arguments return an empty name. Otherwise the name is "item", then the floor row's
// itemArt, then "_<item>s.png"; for floor 3, item 2 the name ends in "_2s.png".
std::string FacilityLayer::getFloorItemImage(int floor, int item)
{
    if (floor < 1 || floor > kFloorCount || item < 1 || item > kItemCount)
        return std::string();
    return formatString("item%s_%ds.png", FloorTable::row(floor).itemArt, item);
}

bool FacilityLayer::init()
{
    if (!ZentriLayer::init())
        return false;
    // GameStatus is cached once; every refresh, layout and purchase below reads or writes it.
    _gameStatus = GameStatus::getInstance();
    setLayerName("facility");
    // Touch starts active here; each button's callback checks this flag before running its action.
    setTouchActive(true);

    // The backdrop gets its size and position only in updateLayout, once the height is known.
    _background = ZentriSprite::createEmpty();
    _background->setColor(Color3B(216, 216, 216));
    addChildAtZ(_background, 0);
    buildSpecialPanel();
    buildManagementPanel();
    _bottomStrip = ZentriSprite::create("item_bg_b.png");
    // The bottom strip stays at a fixed y from the layer's bottom, so it does not move when
    // updateLayout changes the height.
    _bottomStrip->setPosition(Vec2(160.0f, 60.5f));
    addChildAtZ(_bottomStrip, 1);
    // Floor panels are created from the last floor down to floor 1, all at z 1 with the strip.
    for (int floor = kFloorCount; floor >= 1; --floor)
        buildFloorPanel(floor);

    // refreshItems needs every button and stamp created above, and updateLayout needs every panel,
    // so both run last.
    refreshItems();
    updateLayout();
    return true;
}

void FacilityLayer::onEnter()
{
    ZentriLayer::onEnter();
    addTouchListener();
}

void FacilityLayer::onExit()
{
    // The touch listener added in onEnter is removed before the base class's exit runs.
    removeTouchListener();
    ZentriLayer::onExit();
}

Label* FacilityLayer::makeTitle(const std::string& text)
{
    Label* label = Label::createWithTTF(text, kFont, 15.0f);
    label->setColor(Color3B::BLACK);
    return label;
}

MenuItemSprite* FacilityLayer::makeButton(const std::string& frame, const char* disabledFrame, bool tintDisabled,
                                          const Vec2& position, std::function<void()> action, Sprite** stamp)
{
    // The same frame serves the normal and selected images. The wrapper drops taps while touch is
    // inactive, so a passed action never runs in that state.
    MenuItemSprite* button = createMenuItem(frame.c_str(), frame.c_str(), true, disabledFrame, tintDisabled,
                                            [this, action](Ref*) {
                                                if (isTouchActive())
                                                    action();
                                            },
                                            position);
    // The stamp is a child of the button, centred in its content size and hidden, so it moves with
    // the button and shows only when refreshItems says the item is owned.
    if (stamp) {
        *stamp = ZentriSprite::create("zumi.png");
        const Size size = button->getContentSize();
        (*stamp)->setPosition(Vec2(size.width / 2, size.height / 2));
        (*stamp)->setVisible(false);
        button->addChild(*stamp);
    }
    return button;
}

void FacilityLayer::buildSpecialPanel()
{
    _specialPanel = ZentriSprite::create("item_bg_2.png");
    addChildAtZ(_specialPanel, 2);
    Label* title = makeTitle("特别道具");
    title->setPosition(Vec2(160.0f, 160.0f));
    _specialPanel->addChild(title);

    _investButton = makeButton("toushi_b.png", "toushi_b.png", true, Vec2(160.0f, 120.0f), [this]() {
        send(events::kShowGambling);
        playEffect("Tap.mp3");
    }, nullptr);
    _shareButton = makeButton("shea_b.png", "shea_b.png", true, Vec2(100.0f, 50.0f), [this]() {
        send(events::kTweetPreGambling);
        playEffect("Tap.mp3");
    }, nullptr);
    _wallButton = makeButton("wall_b.png", "wall_b.png", true, Vec2(220.0f, 50.0f), [this]() {
        // Unlike the other two special buttons, the wall button calls the shell directly instead
        // of dispatching an event.
        _shell.showFacilityReward();
        playEffect("Tap.mp3");
    }, nullptr);
    Menu* menu = Menu::create(_investButton, _shareButton, _wallButton, nullptr);
    menu->setPosition(Vec2::ZERO);
    _specialPanel->addChild(menu);
}

void FacilityLayer::buildManagementPanel()
{
    _managementPanel = ZentriSprite::create("item_bg_1.png");
    addChildAtZ(_managementPanel, 2);
    Label* title = makeTitle("经营技能道具");
    title->setPosition(Vec2(160.0f, 108.0f));
    _managementPanel->addChild(title);

    Vector<MenuItem*> items;
    for (int item = 1; item <= kItemCount; ++item) {
        // The tap-power button stores the item number before sending the event, so the receiver
        // can read the selection. Its purchase sound plays later in buyTapPowerItem.
        _tapPowerButtons[item - 1] = makeButton(formatString("item0_%ds.png", item), formatString("item0_%ds.png", item).c_str(),
                                                true, kTapPowerPositions[item - 1], [this, item]() {
                                                    _gameStatus->setSelectedTapPowerItem(item);
                                                    send(events::kBuyTapPowerItem);
                                                }, &_tapPowerStamps[item - 1]);
        items.pushBack(_tapPowerButtons[item - 1]);
    }
    Menu* menu = Menu::createWithArray(items);
    menu->setPosition(Vec2::ZERO);
    _managementPanel->addChild(menu);
}

void FacilityLayer::buildFloorPanel(int floor)
{
    const int i = floor - 1;
    Sprite* panel = ZentriSprite::createEmpty();
    // Each floor panel is a transparent container of one panel's size; its children carry the
    // visuals.
    panel->setTextureRect(Rect(0.0f, 0.0f, 320.0f, kFloorPanelHeight));
    panel->setOpacity(0);
    addChildAtZ(panel, 1);
    _floorPanels[i] = panel;

    _floorBackgrounds[i] = ZentriSprite::create("item_bg_0.png");
    _floorBackgrounds[i]->setPosition(Vec2(160.0f, 85.5f));
    panel->addChildAtZ(_floorBackgrounds[i], 2);
    _floorTitles[i] = makeTitle("");
    _floorTitles[i]->setPosition(Vec2(160.0f, 161.0f));
    panel->addChildAtZ(_floorTitles[i], 3);

    Vector<MenuItem*> items;
    for (int item = 1; item <= kItemCount; ++item) {
        // A floor item that cannot be bought yet shows a question mark of its own, untinted.
        MenuItemSprite* button = makeButton(getFloorItemImage(floor, item), "hatena.png", false,
                                            Vec2(47.5f + 75.0f * (item - 1), 110.0f), [this, floor, item]() {
                                                _gameStatus->setSelectedFloor(floor);
                                                _gameStatus->setSelectedItem(item);
                                                send(events::kBuyFacilityItem);
                                            }, &_floorItemStamps[i][item - 1]);
        _floorItemButtons[i][item - 1] = button;
        items.pushBack(button);
    }
    _troubleItemButtons[i] = makeButton("kanri_b.png", "kanri_b.png", true, Vec2(80.0f, 40.0f), [this, floor]() {
        _gameStatus->setSelectedFloor(floor);
        send(events::kBuyTroubleItem);
    }, &_troubleItemStamps[i]);
    _restItemButtons[i] = makeButton("hisho_b.png", "hisho_b.png", true, Vec2(240.0f, 40.0f), [this, floor]() {
        _gameStatus->setSelectedFloor(floor);
        send(events::kBuyRestItem);
    }, &_restItemStamps[i]);
    items.pushBack(_troubleItemButtons[i]);
    items.pushBack(_restItemButtons[i]);
    Menu* menu = Menu::createWithArray(items);
    menu->setPosition(Vec2::ZERO);
    panel->addChildAtZ(menu, 3);
}

void FacilityLayer::updateLayout()
{
    // The basement's panel shows once every floor is open.
    const bool allOpen = _gameStatus->getOpenFacilityCount() == kFloorCount;
    // Every floor counts, except the basement-flagged one while some floor is still closed.
    _shownFloors = 0;
    for (int floor = 1; floor <= kFloorCount; ++floor)
        _shownFloors += allOpen || !FloorTable::row(floor).basement ? 1 : 0;
    // With 10 floors shown, the height is 179 × 10 + 337 + 21 + 50 = 2198.
    _height = kFloorPanelHeight * _shownFloors + kTopHeight + kStripHeight + kTabBarRoom;
    setContentSize(Size(320.0f, _height));

    _background->setTextureRect(Rect(0.0f, 0.0f, 320.0f, _height));
    _background->setPosition(Vec2(160.0f, _height / 2));
    // The two top panels are placed from the top edge, so a taller layer adds its room below them.
    _specialPanel->setPosition(Vec2(160.0f, _height - 115.5f));
    _managementPanel->setPosition(Vec2(160.0f, _height - 284.0f));
    for (int i = 0; i < kFloorCount; ++i) {
        // Floor 1's panel is topmost and each later floor sits one panel height lower. A hidden
        // panel keeps its slot.
        _floorPanels[i]->setPosition(Vec2(160.0f, _height - 426.5f - kFloorPanelHeight * i));
        _floorPanels[i]->setVisible(allOpen || !FloorTable::row(i + 1).basement);
    }
}

void FacilityLayer::refreshItems()
{
    for (int floor = 1; floor <= kFloorCount; ++floor) {
        const int i = floor - 1;
        const bool open = _gameStatus->isFacilityOpen(floor);
        // A floor counts as staffed only when it is open and its level is above zero; that decides
        // every floor-item button below.
        const bool staffed = open && _gameStatus->getFacilityLevel(floor) > 0;
        // Open floors show their facility name; closed ones show the locked name.
        _floorTitles[i]->setString(open ? FacilityRules::getFacilityName(floor) : FacilityRules::getLockedName(floor));

        for (int item = 1; item <= kItemCount; ++item) {
            // An unstaffed floor keeps its stamps as they were and shows question marks.
            if (staffed)
                _floorItemStamps[i][item - 1]->setVisible(_gameStatus->hasFacilityItem(floor, item));
            _floorItemButtons[i][item - 1]->setEnabled(staffed);
        }
        const bool troubleItem = _gameStatus->hasTroubleItem(floor);
        _troubleItemStamps[i]->setVisible(troubleItem);
        // A trouble or rest item already owned keeps its button enabled even on an unstaffed
        // floor.
        _troubleItemButtons[i]->setEnabled(troubleItem || staffed);
        const bool restItem = _gameStatus->hasRestItem(floor);
        _restItemStamps[i]->setVisible(restItem);
        _restItemButtons[i]->setEnabled(restItem || staffed);
    }
    // Tap-power stamps follow GameStatus alone; no floor state is involved.
    for (int item = 1; item <= kItemCount; ++item)
        _tapPowerStamps[item - 1]->setVisible(_gameStatus->hasTapPowerItem(item));
}

void FacilityLayer::update(float)
{
    // Refreshing every frame shows changes made elsewhere, such as purchases made through dialogs.
    refreshItems();
}

bool FacilityLayer::pay(double price)
{
    // Only a price strictly above the points fails, so a price of 500 with exactly 500 points is
    // paid and leaves 0.
    if (price > _gameStatus->getGamePoint())
        return false;
    _gameStatus->useGamePoint(price);
    return true;
}

void FacilityLayer::buyFacilityItem(int floor, int item)
{
    // When payment fails, nothing changes: no record, no refresh and no reset of the tap combo
    // time.
    if (!pay(GameStatus::getFacilityItemPrice(floor, item)))
        return;
    // Order: record the purchase, show it, then reset the tap combo time.
    _gameStatus->buyFacilityItem(floor, item);
    refreshItems();
    _gameStatus->resetTapComboTime();
}

void FacilityLayer::buyTroubleItem(int floor)
{
    if (!pay(GameStatus::getTroubleItemPrice(floor)))
        return;
    _gameStatus->buyTroubleItem(floor);
    refreshItems();
    _gameStatus->resetTapComboTime();
}

void FacilityLayer::buyRestItem(int floor)
{
    if (!pay(GameStatus::getRestItemPrice(floor)))
        return;
    _gameStatus->buyRestItem(floor);
    refreshItems();
    _gameStatus->resetTapComboTime();
}

void FacilityLayer::buyTapPowerItem(int item)
{
    if (!pay(GameStatus::getTapPowerItemPrice(item)))
        return;
    _gameStatus->buyTapPowerItem(item);
    // Of the four buy methods, only this one plays the purchase sound itself.
    playEffect("ItemBuy.mp3");
    refreshItems();
    _gameStatus->resetTapComboTime();
}

void FacilityLayer::showChanceUp()
{
    // The text starts at the share button's centre, (100, 50) in the special panel.
    Label* label = Label::createWithTTF("投资几率10％UP", kFont, 16.0f);
    label->setColor(Color3B::RED);
    label->setPosition(Vec2(100.0f, 50.0f));
    _specialPanel->addChildAtZ(label, 3);
    // The text rises 70 while fading out over 2.5 s, then removes itself. The tag lets the action
    // be found by kChanceUpTag.
    Action* rise = Sequence::create(Spawn::create(MoveBy::create(2.5f, Vec2(0.0f, 70.0f)), FadeOut::create(2.5f), nullptr),
                                    RemoveSelf::create(true), nullptr);
    rise->setTag(kChanceUpTag);
    label->runAction(rise);
    playEffect("ItemBuy.mp3");
}

void FacilityLayer::send(const char* event)
{
    // The event is dispatched with no user data.
    getEventDispatcher()->dispatchCustomEvent(event);
}
