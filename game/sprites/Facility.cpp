/*
 * Builds and redraws one floor of the office. initWithFloor makes a stage, a room picture carrying
 * three labels, and 24 Character figures in four rows of six. After that, refresh reads the
 * worker, smoker and sleeper counts from GameStatus, gives each slot a look, rewrites the labels
 * and adds item figures that walk for ever. endRest wakes one sleeper with a hop and tells
 * GameStatus only when the hop ends; _waking marks that interval. The movie-reward character is
 * made by startMovieReward and removed by its own callbacks or by the success and failure events
 * that onEnter subscribes to.
 */
#include "sprites/Facility.h"

#include "core/EventNames.h"
#include "core/Random.h"
#include "core/SpriteSheets.h"
#include "model/FloorTable.h"
#include "model/GameStatus.h"
#include "model/MoneyFormat.h"
#include "sprites/Character.h"
#include "sprites/RewardCharacter.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/EventDispatcher.h"
#include "2d/Label.h"
#include "base/Formatter.h"

#include <algorithm>
#include <utility>

using namespace kaze;

namespace {

constexpr float kWidth = 320.0f;
constexpr float kHeight = 182.0f;
const char* const kFont = "mplus-1c-heavy.ttf";

// One row of slots: six x positions sharing a y, a scale and a z order, so slots 0 to 5 fill the
// front row.
struct SlotRow
{
    float xs[6];
    float y;
    float scale;
    int z;
};

// From the front row (largest, drawn on top) to the back row.
const SlotRow kSlotRows[4] = {
    {{54, 98, 142, 186, 230, 274}, 44, 1.0f, 7},
    {{49, 90, 131, 172, 213, 254}, 57, 0.88f, 5},
    {{60, 100, 140, 180, 222, 250}, 68, 0.76f, 3},
    {{70, 104, 138, 172, 206, 240}, 75, 0.64f, 2},
};

// Given relative to the floor's bottom-left corner; getTouchRect moves it into the parent's
// coordinates.
const Rect kTouchArea(15, 5, 290, 95);
// The movie-reward character walks across the floor from here to x 305.
const Vec2 kRewardStart(15, 38);
constexpr float kRewardEndX = 305;

Label* floorLabel(const Vec2& position, const Vec2& anchor, const Color3B& color)
{
    Label* label = Label::createWithTTF("", kFont, 10);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    label->setColor(color);
    return label;
}

// Two frames shown in turn for ever.
Action* twoFrameAnimation(const char* first, const char* second, float delay)
{
    Animation* animation = Animation::create();
    // Frames missing from the sprite sheets are skipped, as in the worker's animations.
    for (const char* name : {first, second}) {
        if (SpriteFrame* frame = SpriteSheets::findFrame(name))
            animation->addSpriteFrame(frame);
    }
    animation->setDelayPerUnit(delay);
    Action* action = RepeatForever::create(Animate::create(animation));
    action->setTag(Facility::kAnimationTag);
    return action;
}

} // namespace

Facility* Facility::create(int floor)
{
    auto* facility = new Facility();
    if (!facility->initWithFloor(floor)) {
        delete facility;
        return nullptr;
    }
    facility->autorelease();
    return facility;
}

bool Facility::initWithFloor(int floor)
{
    if (!ZentriSprite::init())
        return false;
    _gameStatus = GameStatus::getInstance();
    _floor = floor;
    _waking = false;

    setContentSize(Size(kWidth, kHeight));
    _stage = ZentriSprite::createEmpty();
    _stage->setPosition(Vec2(160, 70));
    // The stage and the room sit at z 1, below every worker row, whose z runs from 2 to 7.
    addChildAtZ(_stage, 1);
    _room = ZentriSprite::create("room_aida.png");
    _room->setPosition(Vec2(160, 161));
    addChildAtZ(_room, 1);
    _titleLabel = floorLabel(Vec2(6, 6), Vec2(0, 0.5f), Color3B::WHITE);
    _incomeLabel = floorLabel(Vec2(314, 6), Vec2(1, 0.5f), Color3B::WHITE);
    _idleLabel = floorLabel(Vec2(6, 22), Vec2(0, 0.5f), Color3B::RED);
    // The labels are children of the room at z 8, so their positions are in the room's
    // coordinates, not the floor's.
    for (Label* label : {_titleLabel, _incomeLabel, _idleLabel})
        _room->addChildAtZ(label, 8);

    for (int slot = 0; slot < kSlotCount; ++slot) {
        // slot / 6 picks the row and slot % 6 the column. For example, slot 13 lands on the third
        // row from the front, at x 140 and scale 0.76.
        const SlotRow& row = kSlotRows[slot / 6];
        Character* worker = Character::create(floor);
        worker->setPosition(Vec2(row.xs[slot % 6], row.y));
        worker->setScale(row.scale);
        addChildAtZ(worker, row.z);
        _workers[slot] = worker;
    }
    // Gives the stage its picture before the first refresh.
    updateLockState();
    return true;
}

void Facility::onEnter()
{
    ZentriSprite::onEnter();
    // A finished or failed movie clears a character still waiting on this floor.
    _listeners.add(getEventDispatcher(), events::kSuccessMovieReward, [this] { removeRewardCharacter(); });
    _listeners.add(getEventDispatcher(), events::kFailedMovieReward, [this] { removeRewardCharacter(); });
}

void Facility::onExit()
{
    _listeners.removeAll();
    ZentriSprite::onExit();
}

void Facility::updateLockState()
{
    const bool open = _gameStatus->isFacilityOpen(_floor);
    const FloorRow& row = FloorTable::row(_floor);
    // A basement floor always shows its room, even while closed; any other closed floor shows the
    // lock picture.
    _stage->setFrameByName(open || row.basement ? row.room : "stage_lock.png");
    _incomeLabel->setVisible(open);
    _idleLabel->setVisible(open);
}

void Facility::refresh()
{
    const int workers = _gameStatus->getFacilityLevel(_floor);
    const int smokers = _gameStatus->getTroubleNumber(_floor);
    const int sleepers = _gameStatus->getRestNumber(_floor);
    assignSlots(workers, smokers, sleepers);
    updateLabels(workers, smokers, sleepers);
    addItemFigures();
}

void Facility::assignSlots(int workers, int smokers, int sleepers)
{
    // Sleepers first, then those at work, then the smokers. With more than 24 workers the
    // sleepers and smokers keep their figures (they are the ones to tap back or fetch) and the
    // workers at work are the ones without.
    const int asleepEnd = std::min(sleepers, kSlotCount);
    // Example with 30 workers, 4 smokers and 3 sleepers: asleepEnd 3, away min(4, 21) = 4, working
    // min(23, 17) = 17. Slots 0 to 2 sleep, 3 to 19 work and 20 to 23 are away. With 30 sleepers
    // every slot sleeps and the other counts fall to 0.
    const int away = std::min(smokers, kSlotCount - asleepEnd);
    const int working = std::min(std::max(workers - smokers - sleepers, 0), kSlotCount - asleepEnd - away);
    const int workingEnd = asleepEnd + working;
    const int awayEnd = workingEnd + away;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        Character* worker = _workers[slot];
        if (slot < asleepEnd) {
            // A look is started only when the state changes. Since refresh runs every frame, this
            // keeps each animation and its random tempo running, and a hopping sleeper, still
            // kAsleep, is not restarted.
            if (worker->getState() != Character::kAsleep)
                worker->startSleep();
        } else if (slot < workingEnd) {
            if (worker->getState() != Character::kWorking)
                worker->startWork();
        } else if (slot < awayEnd) {
            if (worker->getState() != Character::kAway)
                worker->startAway();
        } else {
            // Unlike the other branches, this runs on every refresh whatever the figure's state.
            worker->setEmpty();
        }
    }
}

void Facility::updateLabels(int workers, int smokers, int sleepers)
{
    if (_gameStatus->isFacilityOpen(_floor))
        _titleLabel->setString(formatString("%s/ %d人", getFacilityName(_floor).c_str(), workers));
    else
        _titleLabel->setString(getLockedName(_floor));

    std::string idle;
    if (smokers > 0 && sleepers > 0)
        idle = formatString("%d人抽烟中 %d人睡眠中", smokers, sleepers);
    else if (smokers > 0)
        idle = formatString("%d人抽烟中", smokers);
    else if (sleepers > 0)
        idle = formatString("%d人睡眠中", sleepers);
    _idleLabel->setString(idle);
    // The idle label's visibility follows its text on every refresh, whatever updateLockState set.
    _idleLabel->setVisible(!idle.empty());

    _incomeLabel->setString(formatString("%s円/秒", formatMoney(true, getCurrentIncome()).c_str()));
}

void Facility::addItemFigures()
{
    // Each item figure is made only once; the null checks stop the every-frame refresh from adding
    // another.
    if (_gameStatus->hasTroubleItem(_floor) && _manager == nullptr) {
        // At z 6 the manager walks between the front row (z 7) and the second (z 5). The
        // secretary, at z 4, walks between the second and the third.
        _manager = createWalker("jama1_1.png", "jama1_2.png", 64, 6);
        walk(_manager, 50, 270, 20);
    }
    if (_gameStatus->hasRestItem(_floor) && _secretary == nullptr) {
        _secretary = createWalker("jama2_1.png", "jama2_2.png", 82, 4);
        walk(_secretary, 60, 260, 10);
    }
}

Sprite* Facility::createWalker(const char* firstFrame, const char* secondFrame, float y, int z)
{
    ZentriSprite* figure = ZentriSprite::create(firstFrame);
    // The start x is shifted by a random amount from the floor's centre, 160, so item figures
    // bought together do not start at one spot.
    figure->setPosition(Vec2(160 + (2 * randomUnit() - 1) * 60, y));
    addChildAtZ(figure, z);
    figure->runAction(twoFrameAnimation(firstFrame, secondFrame, 0.25f));
    return figure;
}

void Facility::walk(Sprite* figure, float left, float right, float speed)
{
    // The figure faces left unless flipped. It walks right from where it stands, then back and
    // forth between the ends of its line.
    auto leg = [figure, speed](float fromX, float toX) {
        // A leg lasts its distance over the speed: from x 100 to 270 at 20 points a second takes
        // 8.5 s.
        return MoveTo::create(std::abs(toX - fromX) / speed, Vec2(toX, figure->getPositionY()));
    };
    const float startX = figure->getPositionX();
    Action* walking = Sequence::create(
        FlipX::create(true), leg(startX, right),
        FlipX::create(false), leg(right, left),
        CallFunc::create([this, figure, left, right, speed] { walk(figure, left, right, speed); }), nullptr);
    walking->setTag(kWalkTag);
    figure->runAction(walking);
}

void Facility::hire()
{
    _gameStatus->addFacilityLevel(_floor);
    // Redraws at once, so the new worker shows without waiting for the next frame.
    refresh();
}

double Facility::getCurrentIncome() const
{
    return _gameStatus->getWorkingIncome(_floor);
}

double Facility::getHirePrice() const
{
    return _gameStatus->getHirePrice(_floor);
}

void Facility::endRest()
{
    const int sleepers = _gameStatus->getRestNumber(_floor);
    if (sleepers <= 0)
        return;
    _waking = true;
    // With more sleepers than slots, every figure is asleep and slot sleepers - 1 would lie past
    // the array, so the rest ends at once without a hop.
    if (sleepers > kSlotCount) {
        _gameStatus->endRest(_floor);
        _waking = false;
        return;
    }
    // The hop is played by the last sleeping slot, sleepers - 1, the boundary slot between asleep
    // and working in assignSlots.
    const float duration = _workers[sleepers - 1]->startRestEndAnimation();
    // The game state changes only after the hop has landed. The delay runs on the floor, not the
    // worker, so a later look change on the worker cannot cancel it.
    runAction(Sequence::create(DelayTime::create(duration), CallFunc::create([this] {
                                   _gameStatus->endRest(_floor);
                                   _waking = false;
                               }),
                               nullptr));
}

Rect Facility::getTouchRect() const
{
    // The origin is the position less half the size, the bottom-left corner for a centred anchor.
    // A floor at (160, 300) gives origin (0, 209) and a touch rect of (15, 214, 290, 95).
    const Vec2 origin = getPosition() - Vec2(getContentSize().width / 2, getContentSize().height / 2);
    return Rect(kTouchArea.origin.x + origin.x, kTouchArea.origin.y + origin.y, kTouchArea.size.width,
                kTouchArea.size.height);
}

void Facility::startMovieReward()
{
    // Only one reward character walks on a floor at a time.
    if (_rewardCharacter != nullptr)
        return;
    // She walks 290 points at 5 points a second, 58 s, at z 10, above every row and item figure.
    const RewardCharacter::Walk walk{kRewardStart, kRewardEndX, 10, kRewardWalkTag, kAnimationTag};
    _rewardCharacter = RewardCharacter::create(
        this, walk,
        [this] {
            // After a tap, the show event goes out and she leaves at once. A later success or
            // failure event then finds no character and does nothing.
            getEventDispatcher()->dispatchCustomEvent(events::kShowMovieReward);
            removeRewardCharacter();
        },
        [this] { removeRewardCharacter(); });
}

kaze::Sprite* Facility::getRewardCharacter() const
{
    return _rewardCharacter;
}

kaze::MenuItemSprite* Facility::getRewardButton() const
{
    return _rewardCharacter != nullptr ? _rewardCharacter->getButton() : nullptr;
}

void Facility::removeRewardCharacter()
{
    if (_rewardCharacter != nullptr)
        std::exchange(_rewardCharacter, nullptr)->leave();
}
