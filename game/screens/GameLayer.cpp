/*
 * Runs the main play screen: a building to tap, one Facility node per floor with its own hire
 * button, a boost label and tutorial arrows. Touch handlers only queue taps; advance, the
 * per-frame step, spends them. In each frame it updates the boost, adds income from all floors,
 * turns building taps into points and other taps into wake-ups, and ticks the trouble, rest and
 * combo timers. Positions come from updateLayout, which lifts everything by kBasementHeight once
 * every floor is open. hireWorker pays for a hire and, when that opens a new floor, rebuilds the
 * building image, relayouts through updateSize and dispatches kUnlockFacility.
 */
#include "screens/GameLayer.h"

#include "core/EventNames.h"
#include "core/GameSound.h"
#include "core/Random.h"
#include "core/TutorialArrow.h"
#include "core/ZentriSprite.h"
#include "model/FloorTable.h"
#include "model/GameStatus.h"
#include "model/MoneyFormat.h"
#include "sprites/Facility.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ClippingNode.h"
#include "2d/EventDispatcher.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "base/Formatter.h"
#include "base/Touch.h"

#include <algorithm>

using namespace kaze;

namespace {

const char* const kFont = "mplus-1c-heavy.ttf";
// How far everything above B1F moves up once it opens.
constexpr float kBasementHeight = 182.0f;

} // namespace

GameLayer* GameLayer::create(GameShell& shell)
{
    auto* layer = new GameLayer(shell);
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GameLayer::init()
{
    if (!ZentriLayer::init())
        return false;
    _gameStatus = GameStatus::getInstance();
    // No wake sound has played yet; replayEffect receives this id the first time.
    _wakeSoundId = GameSound::kNoEffect;
    setLayerName("game");
    // The root layer turns touch on when play begins.
    setTouchActive(false);
    // These flags make the hire and wake tutorial arrows place only once per layer.
    _hireArrowShown = false;
    _floorArrowShown = false;
    // The offset between touch locations and this layer's coordinates; both processTaps and
    // wakeSleeperAt subtract or add it.
    _screenOrigin = Vec2(0, 54);
    _hireButtonPoint = Vec2(292, 114);
    // updateLayout fills _headerPoint, _buildingPoint, _boostLabelPoint and _floorPoints, so it
    // must run before the sprites below are positioned.
    updateLayout();

    _background = ZentriSprite::createEmpty();
    _background->setTextureRect(Rect(0, 0, 320, 528528));
    _background->setColor(Color3B::GRAY);
    // The backdrop is centred on half its own height, so its bottom edge sits at y 0.
    _background->setPosition(Vec2(160, 528528 / 2));
    addChildAtZ(_background, 0);

    _header = ZentriSprite::create("stage_header.png");
    _header->setPosition(_headerPoint);
    addChildAtZ(_header, 1);
    _building = ZentriSprite::createEmpty();
    _building->setPosition(_buildingPoint);
    // updateBuilding sets the building frame and also attaches the glow that pulses with the tap
    // combo.
    updateBuilding();
    addChildAtZ(_building, 2);
    _buildingBack = ZentriSprite::createEmpty();
    _buildingBack->setPosition(_buildingPoint);
    updateBuildingBack();
    addChildAtZ(_buildingBack, 1);

    _boostLabel = Label::createWithTTF("生意兴隆!!", kFont, 24);
    _boostLabel->setPosition(_boostLabelPoint);
    _boostLabel->setColor(Color3B::RED);
    _boostLabel->setVisible(false);
    addChildAtZ(_boostLabel, 3);

    // Each floor gets its own menu holding one hire button at the same local point, at z 10 above
    // the floor's contents.
    for (int i = 0; i < kFloorCount; ++i) {
        Facility* floor = Facility::create(i + 1);
        floor->setPosition(_floorPoints[i]);
        addChildAtZ(floor, 1);
        _floors[i] = floor;
        MenuItemSprite* button = createMenuItem("plus_btn.png", "plus_btn.png", true, "plus_btn.png", true,
                                                [this](Ref* sender) { onHireButton(sender); }, _hireButtonPoint);
        // The tag holds the zero-based floor index; onHireButton still finds the floor by
        // comparing pointers.
        button->setTag(i);
        _hireButtons[i] = button;
        Vector<MenuItem*> items;
        items.pushBack(button);
        Menu* menu = Menu::createWithArray(items);
        menu->setPosition(Vec2::ZERO);
        floor->addChildAtZ(menu, 10);
        _hireMenus[i] = menu;
    }
    showBasementWhenOpen();
    return true;
}

void GameLayer::showBasementWhenOpen()
{
    // Closed, the basement lies under the building with only its top on screen, between the tab
    // buttons: it is shown once it opens and the building moves up over it.
    _floors[kFloorCount - 1]->setVisible(_gameStatus->getOpenFacilityCount() == kFloorCount);
}

void GameLayer::onEnter()
{
    ZentriLayer::onEnter();
    _listeners.add(getEventDispatcher(), events::kStartMovieRewardFacility, [this] {
        const int staffed = _gameStatus->getStaffedFloorCount();
        // One staffed floor is picked at random: with 3 staffed floors and randomUnit() 0.7, 2.1
        // truncates to index 2. The min keeps the index inside the array.
        const int index = static_cast<int>(randomUnit() * static_cast<float>(staffed));
        _floors[std::min(index, kFloorCount - 1)]->startMovieReward();
    });
    addTouchListener();
}

void GameLayer::onExit()
{
    // Listeners added in onEnter are removed on exit, so the reward callback cannot reach a layer
    // that has left the scene.
    _listeners.removeAll();
    removeTouchListener();
    ZentriLayer::onExit();
}

void GameLayer::updateLayout()
{
    // Once every floor is open, the content height and every point rise by 182 to make room for
    // the basement below.
    const float lift = _gameStatus->getOpenFacilityCount() == kFloorCount ? kBasementHeight : 0.0f;
    setContentSize(Size(320, 2257 + lift));
    _headerPoint = Vec2(160, 2170.5f + lift);
    _buildingPoint = Vec2(160, 164 + lift);
    _boostLabelPoint = Vec2(160, 234 + lift);
    for (int floor = 1; floor <= kFloorCount; ++floor)
        _floorPoints[floor - 1] = Vec2(160, FloorTable::row(floor).officeY + lift);
}

void GameLayer::updateBuilding()
{
    const int count = _gameStatus->getOpenFacilityCount();
    // An open count outside 1 to kFloorCount leaves the current frame, and no glow is made or
    // restarted.
    if (count < 1 || count > kFloorCount)
        return;
    const std::string frame = std::string(FloorTable::row(count).officeBuilding) + ".png";
    _building->setFrameByName(frame.c_str());
    // The previous glow is removed first, so repeated calls leave a single glow on the building.
    if (_buildingGlow != nullptr) {
        _buildingGlow->removeFromParentAndCleanup(true);
        _buildingGlow = nullptr;
    }
    const Size size = _building->getContentSize();
    // A yellow rectangle the size of the building starts fully transparent; only the pulse raises
    // its opacity.
    ZentriSprite* yellow = ZentriSprite::createEmpty();
    yellow->setTextureRect(Rect(0, 0, size.width, size.height));
    yellow->setColor(Color3B::YELLOW);
    yellow->setOpacity(0);
    // A stencil of the same frame with a 0.01 alpha threshold limits the yellow to the building's
    // visible pixels.
    _buildingGlow = ClippingNode::create();
    _buildingGlow->setStencil(ZentriSprite::create(frame));
    _buildingGlow->setAlphaThreshold(0.01f);
    _buildingGlow->addChild(yellow);
    _buildingGlow->setPosition(Vec2(size.width / 2, size.height / 2));
    _building->addChild(_buildingGlow);
    pulseBuildingGlow();
}

void GameLayer::updateBuildingBack()
{
    const int count = _gameStatus->getOpenFacilityCount();
    if (count < 1 || count > kFloorCount)
        return;
    _buildingBack->setFrameByName((std::string(FloorTable::row(count).officeBuilding) + "bg.png").c_str());
}

void GameLayer::pulseBuildingGlow()
{
    // Opacity is combo × combo rest / 5, capped at 153; a combo of 100 with 3 rest gives 60.
    const float strength = static_cast<float>(_gameStatus->getTapCombo()) * _gameStatus->getTapComboRest() / 5.0f;
    const auto opacity = static_cast<uint8_t>(std::min(strength, 153.0f));
    // The yellow rectangle is the glow's only added child.
    Node* yellow = _buildingGlow->getChildren().at(0);
    // Each pulse fades in over 1 s, fades out over 1 s, then calls this method again, so every
    // cycle uses the combo's current strength.
    Action* pulse = Sequence::create(FadeTo::create(1.0f, opacity), FadeOut::create(1.0f),
                                     CallFunc::create([this] { pulseBuildingGlow(); }), nullptr);
    pulse->setTag(kGlowTag);
    yellow->runAction(pulse);
}

void GameLayer::onTouchesBegan(const std::vector<Touch*>& touches, Event* event)
{
    ZentriLayer::onTouchesBegan(touches, event);
    // Touch handlers only queue taps; they are consumed in advance through processTaps.
    queueTaps(TapInfo::kBegan, touches);
}

void GameLayer::onTouchesMoved(const std::vector<Touch*>& touches, Event* event)
{
    ZentriLayer::onTouchesMoved(touches, event);
    queueTaps(TapInfo::kMoved, touches);
}

void GameLayer::onTouchesEnded(const std::vector<Touch*>& touches, Event* event)
{
    ZentriLayer::onTouchesEnded(touches, event);
    queueTaps(TapInfo::kEnded, touches);
}

void GameLayer::queueTaps(int kind, const std::vector<Touch*>& touches)
{
    // Touches arriving while touch is inactive are dropped, not queued.
    if (!_touchActive)
        return;
    for (Touch* touch : touches)
        _taps.pushBack(TapInfo::create(kind, touch->getLocation()));
}

double GameLayer::getTotalCurrentIncome() const
{
    double total = 0.0;
    for (const Facility* floor : _floors)
        total += floor->getCurrentIncome();
    return total;
}

void GameLayer::advance(float dt)
{
    // The boost timer is updated before its rate is applied to this frame's income.
    _gameStatus->updateBoostTime(dt);
    _boostLabel->setVisible(_gameStatus->getBoostTime() > 0.0f);

    // Income scales with frame time: dt 0.016, total income 1000 and boost rate 2 add 32 points.
    const double income = static_cast<double>(dt) * getTotalCurrentIncome() * _gameStatus->getBoostRate();
    if (income > 0.0)
        _gameStatus->addGamePoint(income);

    processTaps(dt);

    // Hire buttons are enabled only on open floors.
    for (int floor = 1; floor <= kFloorCount; ++floor)
        _hireButtons[floor - 1]->setEnabled(_gameStatus->isFacilityOpen(floor));

    _gameStatus->updateAllTroubleTime(dt);
    _gameStatus->updateAllRestTime(dt);
    for (Facility* floor : _floors)
        floor->refresh();

    placeTutorialArrows();
    _gameStatus->addGamblingBonusItemTime(dt);
}

void GameLayer::processTaps(float dt)
{
    if (!_taps.empty()) {
        // One value for the whole frame, though the combo grows with each tap.
        const float value = _gameStatus->getTapPoint() * _gameStatus->getBoostRate();
        double sum = 0.0;
        // The building's box is in layer coordinates, so the layer position and screen origin are
        // added to compare it with raw touch locations.
        const Vec2 offset = getPosition() + _screenOrigin;
        Rect buildingArea = _building->getBoundingBox();
        buildingArea.origin += offset;
        while (!_taps.empty()) {
            TapInfo* tap = _taps.front();
            const Vec2 location = tap->getLocation();
            // Only a began touch inside the building scores. Moves, ends and touches elsewhere are
            // checked against the floors for sleepers.
            if (tap->getKind() == TapInfo::kBegan && buildingArea.containsPoint(location)) {
                _gameStatus->addTap(value);
                playTapEffect(value);
                playEffect("Coin.mp3");
                sum += value;
            } else {
                const Vec2 point = location - _screenOrigin;
                const bool allOpen = _gameStatus->getOpenFacilityCount() == kFloorCount;
                // The first shown floor whose area contains the point ends the search.
                for (int floor = 1; floor <= kFloorCount; ++floor) {
                    if ((allOpen || !FloorTable::row(floor).basement) && wakeSleeperAt(floor, point))
                        break;
                }
            }
            // Taps are consumed front first, in arrival order, until the queue is empty.
            _taps.erase(0);
        }
        // Points from all of this frame's building taps are added in one call.
        if (sum > 0.0)
            _gameStatus->addGamePoint(sum);
    }
    // The combo timer advances every frame, with or without taps.
    _gameStatus->addTapComboTime(dt);
}

bool GameLayer::wakeSleeperAt(int floor, const Vec2& point)
{
    Facility* facility = _floors[floor - 1];
    Rect area = facility->getTouchRect();
    // The floor's rect is moved by the layer position, while the caller has already subtracted the
    // screen origin from the point.
    area.origin += getPosition();
    if (!area.containsPoint(point))
        return false;
    // A sleeper is woken only when the floor's rest number is above zero and isResting() is false.
    if (_gameStatus->getRestNumber(floor) > 0 && !facility->isResting()) {
        facility->endRest();
        _gameStatus->resetTapComboTime();
        // The previous wake sound's id is passed in and the returned id kept for the next wake.
        _wakeSoundId = replayEffect("okosu.mp3", _wakeSoundId);
    }
    // A hit returns true even when nobody woke, so the caller stops checking other floors.
    return true;
}

void GameLayer::playTapEffect(float value)
{
    const Size size = _building->getContentSize();
    // The coin count is staffed floors plus 2 × randomUnit(), truncated: 3 staffed and 0.6 give
    // 4.2, so 4 coins.
    const int coins = static_cast<int>(static_cast<float>(_gameStatus->getStaffedFloorCount()) + 2.0f * randomUnit());
    for (int i = 0; i < coins; ++i) {
        ZentriSprite* coin = ZentriSprite::create("coin.png");
        coin->setPosition(Vec2(size.width / 2, size.height / 2 - 70.0f * randomUnit()));
        coin->setVisible(false);
        _building->addChildAtZ(coin, 4);

        const float delay = 0.15f * randomUnit();
        // With r from randomUnit(), the scale is 0.4r + 0.6 and the flight time 0.45r + 0.4.
        coin->setScale(0.39999998f * randomUnit() + 0.6f);
        const float flight = 0.45000002f * randomUnit() + 0.4f;
        const float tenth = (delay + flight) / 10.0f;
        coin->setRotation(30.0f * (2.0f * randomUnit() - 1.0f));
        const float sideways = (20.0f + 90.0f * randomUnit()) * (i % 2 == 0 ? -1.0f : 1.0f);
        const float rise = 150.0f * randomUnit() - 80.0f;
        const float height = 60.0f + 40.0f * randomUnit();
        // The fade starts 6/10 of delay plus flight into the jump and lasts 3/10: delay 0.1 and
        // flight 0.6 give a fade from 0.42 to 0.63 s.
        Action* fly = Sequence::create(
            DelayTime::create(delay), Show::create(),
            Spawn::create(JumpBy::create(flight, Vec2(sideways, rise), height, 1),
                          Sequence::create(DelayTime::create(6 * tenth), FadeOut::create(3 * tenth), nullptr), nullptr),
            RemoveSelf::create(true), nullptr);
        fly->setTag(kCoinTag);
        coin->runAction(fly);
    }

    showTapPoint(value);

    // Any running shake is stopped and the building reset to its point, so rapid taps do not pile
    // up offsets.
    _building->stopActionByTag(kShakeTag);
    _building->setPosition(_buildingPoint);
    Action* shake = Sequence::create(MoveBy::create(0.025f, Vec2(4, 0)), MoveBy::create(0.05f, Vec2(-8, 0)),
                                     MoveBy::create(0.05f, Vec2(8, 0)), MoveBy::create(0.05f, Vec2(-8, 0)),
                                     MoveTo::create(0.025f, _buildingPoint), nullptr);
    shake->setTag(kShakeTag);
    _building->runAction(shake);
}

void GameLayer::showTapPoint(float value)
{
    const Size size = _building->getContentSize();
    // The label shows the tap value, formatted as money, between "+" and "円". It rises 166 over
    // 0.8 s, fades in the last 0.1 s, then removes itself.
    Label* figure = Label::createWithTTF(formatString("+%s円", formatMoney(true, value).c_str()), kFont, 22);
    figure->setPosition(Vec2(size.width / 2, size.height / 2 - 70));
    _building->addChildAtZ(figure, 5);
    Action* rise = Sequence::create(Spawn::create(MoveBy::create(0.8f, Vec2(0, 166)),
                                                  Sequence::create(DelayTime::create(0.7f), FadeOut::create(0.1f), nullptr),
                                                  nullptr),
                                    RemoveSelf::create(true), nullptr);
    rise->setTag(kFigureTag);
    figure->runAction(rise);
}

void GameLayer::onHireButton(Ref* sender)
{
    const TutorialStep tutorial = _gameStatus->getTutorialStatus();
    // During the Hire tutorial step the arrow is removed and the tap handled; any other unfinished
    // step ignores the tap.
    if (tutorial == TutorialStep::Hire)
        TutorialArrow::remove();
    else if (tutorial != TutorialStep::Done)
        return;
    if (!_touchActive)
        return;
    for (int i = 0; i < kFloorCount; ++i) {
        if (_hireButtons[i] == sender) {
            _gameStatus->setSelectedFloor(i + 1);
            getEventDispatcher()->dispatchCustomEvent(events::kFacilityLevelUp);
            playEffect("Tap.mp3");
            return;
        }
    }
}

void GameLayer::hireWorker(int floor)
{
    // Comparing the open count before and after the hire tells whether this hire opened a new
    // floor.
    const int openBefore = _gameStatus->getOpenFacilityCount();
    Facility* facility = _floors[floor - 1];
    const double price = facility->getHirePrice();
    // Points below the price end the hire unpaid; equal points pay.
    if (_gameStatus->getGamePoint() < price)
        return;
    _gameStatus->useGamePoint(price);
    facility->hire();
    const int openAfter = _gameStatus->getOpenFacilityCount();
    if (openAfter != openBefore) {
        for (Facility* each : _floors)
            each->updateLockState();
        updateBuilding();
        updateBuildingBack();
        updateSize();
        // The newly reached open count becomes the selected floor before kUnlockFacility is sent.
        _gameStatus->setSelectedFloor(openAfter);
        getEventDispatcher()->dispatchCustomEvent(events::kUnlockFacility);
        playEffect("OpenFloor.mp3");
    }
    // The combo time resets after every paid hire, whether or not a floor opened.
    _gameStatus->resetTapComboTime();
}

void GameLayer::updateSize()
{
    updateLayout();
    _header->setPosition(_headerPoint);
    // A running shake ends with a move back to the old point, so it is stopped before the building
    // takes its new point.
    _building->stopActionByTag(kShakeTag);
    _building->setPosition(_buildingPoint);
    _buildingBack->setPosition(_buildingPoint);
    _boostLabel->setPosition(_boostLabelPoint);
    for (int i = 0; i < kFloorCount; ++i)
        _floors[i]->setPosition(_floorPoints[i]);
    showBasementWhenOpen();
    // Other layers learn of the new content size through kUpdateSize.
    getEventDispatcher()->dispatchCustomEvent(events::kUpdateSize);
}

void GameLayer::placeTutorialArrows()
{
    // Nothing is placed while an arrow is already shown.
    if (TutorialArrow::isShown())
        return;
    switch (_gameStatus->getTutorialStatus()) {
    // This step has no once-only flag, so the arrow is placed again whenever none is shown.
    case TutorialStep::TapBuilding: {
        Sprite* arrow = TutorialArrow::get();
        arrow->setPosition(Vec2(_building->getPositionX(),
                                _building->getPositionY() - _building->getContentSize().height / 2));
        addChildAtZ(arrow, 2);
        TutorialArrow::runBobbing();
        break;
    }
    case TutorialStep::Hire:
        if (!_hireArrowShown) {
            _hireArrowShown = true;
            MenuItemSprite* button = _hireButtons[0];
            Sprite* arrow = TutorialArrow::get();
            arrow->setPosition(Vec2(button->getPositionX(),
                                    button->getPositionY() - button->getContentSize().height / 2 - 30));
            // The hire arrow is placed in floor 1's local coordinates, 30 below the button's
            // bottom edge, and added to that floor node.
            _floors[0]->addChildAtZ(arrow, 10);
            TutorialArrow::runBobbing();
        }
        break;
    case TutorialStep::WakeSleepers:
        if (!_floorArrowShown) {
            _floorArrowShown = true;
            Facility* floor = _floors[0];
            Sprite* arrow = TutorialArrow::get();
            arrow->setPosition(Vec2(floor->getPositionX() - 100,
                                    floor->getPositionY() - floor->getContentSize().height / 2 - 20));
            addChildAtZ(arrow, 2);
            TutorialArrow::runBobbing();
        }
        break;
    default:
        break;
    }
}
