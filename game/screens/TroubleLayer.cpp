/*
 * Runs the smoking room. Each frame, update() first matches every floor's figures to GameStatus's
 * trouble counts and adds any missing bonus items, then handles the touches queued since the last
 * frame. A figure is a sprite tagged with its floor number and listed in that floor's _smokers
 * entry, and it holds its shadow as its user object. Its walk and smoking pause are tagged action
 * chains whose callbacks call startWalk and startSmoking in turn. A touch on a figure or an item
 * changes GameStatus at once, so the next sync starts from the new state. The movie-reward
 * character is kept in _rewardCharacter while it walks.
 */
#include "screens/TroubleLayer.h"

#include "core/EventNames.h"
#include "core/GameShell.h"
#include "core/GameSound.h"
#include "core/Random.h"
#include "core/SpriteSheets.h"
#include "core/ZentriSprite.h"
#include "screens/TapInfo.h"
#include "sprites/RewardCharacter.h"

#include "model/GameStatus.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/EventDispatcher.h"
#include "2d/Label.h"
#include "base/Formatter.h"
#include "base/Touch.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

using namespace kaze;

namespace {

const char* const kFont = "mplus-1c-heavy.ttf";
// Practically endless: every bit of the loop count set.
constexpr uint32_t kEndlessLoops = 4294967295u;
// Distance per second a sent-back figure covers on its way to the door; for example, a figure 250
// away takes 0.5 seconds.
constexpr float kReturnSpeed = 500.0f;
// The x at which the reward character's walk ends; the start point comes from init's layout.
constexpr float kRewardEndX = 305.0f;
// Items and their texts sit above every figure, because syncSmokers keeps a figure's z near the
// area's height, and the reward character sits one above them.
constexpr int kItemZ = 300;
constexpr int kRewardZ = 301;

// A frame animation of the named frames, one delay unit each, looping practically for ever.
Action* frameAnimation(std::initializer_list<const char*> frames, float secondsPerFrame, int tag)
{
    // Each frame is shown for secondsPerFrame. The tag lets startWalk and startSmoking stop
    // whichever animation is running before they start theirs.
    Animation* animation = Animation::create();
    for (const char* name : frames)
        animation->addSpriteFrame(SpriteSheets::findFrame(name));
    animation->setDelayPerUnit(secondsPerFrame);
    animation->setLoops(kEndlessLoops);
    Action* action = Animate::create(animation);
    action->setTag(tag);
    return action;
}

// Tags an action so that stopActionByTag can find it later, and returns it so the call can be
// nested inside runAction.
Action* tagged(Action* action, int tag)
{
    action->setTag(tag);
    return action;
}

// A text at an item near the room's side would run past its edge: its anchor moves along it so
// that it lies across the room with a small margin, at the item's position all the same.
void keepAcrossTheRoom(Label* text, float roomWidth)
{
    constexpr float kMargin = 4.0f;
    const float width = text->getContentSize().width;
    // With no width yet, or with a text wider than the room minus both margins, the anchor stays
    // as it is.
    if (width <= 0.0f || width + 2.0f * kMargin > roomWidth)
        return;
    const float x = text->getPositionX();
    // Left edge clamped between the two margins. Example: room 320, text 100 wide at x 20:
    // max(-30, 4) is 4, min(4, 216) is 4, so the anchor x becomes 0.16 and the text spans 4 to
    // 104.
    const float left = std::min(std::max(x - width / 2.0f, kMargin), roomWidth - kMargin - width);
    text->setAnchorPoint(Vec2((x - left) / width, text->getAnchorPoint().y));
}

} // namespace

TroubleLayer* TroubleLayer::create(GameShell& shell)
{
    auto* layer = new TroubleLayer(shell);
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

TroubleLayer::~TroubleLayer() = default;

bool TroubleLayer::init()
{
    if (!ZentriLayer::init())
        return false;
    _gameStatus = GameStatus::getInstance();
    setLayerName("trouble");
    // Both ids start as "no effect", so the first replayEffect call has no earlier sound to stand
    // for.
    _returnSoundId = GameSound::kNoEffect;
    _itemSoundId = GameSound::kNoEffect;
    // Touches are queued only while this is on; see queueTouches.
    setTouchActive(true);

    // A window 568 high gets the taller layout and any other height gets the shorter one. _area is
    // the rectangle figures and items are placed in, and _door is where figures appear and where
    // they return.
    if (_winSize.height == 568.0f) {
        _backgroundCentre = Vec2(160.0f, 284.0f);
        _door = Vec2(155.0f, 414.0f);
        _area = Rect(20.0f, 176.0f, 280.0f, 210.0f);
        _rewardStart = Vec2(15.0f, 172.0f);
    } else {
        _backgroundCentre = Vec2(160.0f, 196.0f);
        _door = Vec2(155.0f, 326.0f);
        _area = Rect(20.0f, 140.0f, 280.0f, 158.0f);
        _rewardStart = Vec2(15.0f, 140.0f);
    }
    _background = ZentriSprite::create("smorkroom.png");
    _background->setPosition(_backgroundCentre);
    addChildAtZ(_background, 0);
    return true;
}

void TroubleLayer::onEnter()
{
    ZentriLayer::onEnter();
    // Listeners are added on entering and removed on exiting, so these events reach the room only
    // while it is on the stage.
    _listeners.add(getEventDispatcher(), events::kClearAllTrouble, [this]() { clearAllTrouble(); });
    _listeners.add(getEventDispatcher(), events::kStartMovieRewardTrouble, [this]() { startMovieReward(); });
    addTouchListener();
}

void TroubleLayer::onExit()
{
    _listeners.removeAll();
    removeTouchListener();
    ZentriLayer::onExit();
}

void TroubleLayer::queueTouches(int kind, const std::vector<Touch*>& touches)
{
    // Touches that arrive while touch is inactive are dropped, not kept for later.
    if (!isTouchActive())
        return;
    for (Touch* touch : touches)
        _taps.pushBack(TapInfo::create(kind, touch->getLocation()));
}

void TroubleLayer::onTouchesBegan(const std::vector<Touch*>& touches, Event* event)
{
    ZentriLayer::onTouchesBegan(touches, event);
    queueTouches(TapInfo::kBegan, touches);
}

void TroubleLayer::onTouchesMoved(const std::vector<Touch*>& touches, Event* event)
{
    ZentriLayer::onTouchesMoved(touches, event);
    queueTouches(TapInfo::kMoved, touches);
}

void TroubleLayer::onTouchesEnded(const std::vector<Touch*>& touches, Event* event)
{
    ZentriLayer::onTouchesEnded(touches, event);
    queueTouches(TapInfo::kEnded, touches);
}

void TroubleLayer::update(float)
{
    // Syncing comes before the taps, so each tap is tested against the figures and items that
    // match this frame's state.
    syncSmokers();
    syncBonusItems();
    while (!_taps.empty()) {
        // Kept alive while it is handled: removing it from the queue releases it.
        TapInfo* tap = _taps.front();
        tap->retain();
        _taps.erase(0);
        processTap(*tap);
        tap->release();
    }
}

void TroubleLayer::processTap(const TapInfo& tap)
{
    const Vec2& location = tap.getLocation();
    // A touch sends back every figure under it, so a finger dragged across the room sends back
    // every figure it passes.
    for (const Vector<Sprite*>& floorSmokers : _smokers) {
        // A copy, because sendBackSmoker erases the figure from the very list being walked.
        const Vector<Sprite*> figures = floorSmokers;
        for (Sprite* figure : figures) {
            if (!figure->getBoundingBox().containsPoint(location))
                continue;
            sendBackSmoker(figure);
            _gameStatus->resetTapComboTime();
            // Each figure sent back replays the return sound, and the id of the new effect
            // replaces the old one.
            _returnSoundId = replayEffect("modosu.mp3", _returnSoundId);
        }
    }
    // Copied for the same reason: removeGamblingBonusItem erases from _bonusItems.
    const Vector<Sprite*> items = _bonusItems;
    for (Sprite* item : items) {
        if (!item->getBoundingBox().containsPoint(location))
            continue;
        removeGamblingBonusItem(item);
        _gameStatus->resetTapComboTime();
    }
}

void TroubleLayer::syncSmokers()
{
    for (int floor = 1; floor <= kFloorCount; ++floor) {
        Vector<Sprite*>& figures = _smokers[floor - 1];
        // Capped at kMaxFiguresPerFloor; for example, 130 smokers recorded on a floor show as 100
        // figures.
        const ptrdiff_t wanted = std::min(_gameStatus->getTroubleNumber(floor), kMaxFiguresPerFloor);
        // Smokers can go back to work without a touch here (a boost sends everyone back): the
        // figures that no recorded smoker stands behind leave, the newest first, so none can be
        // sent back for a smoker who is not there.
        while (figures.size() > wanted)
            removeSmoker(figures.back());
        // New figures start at the door and appear after their own delay.
        while (figures.size() < wanted)
            spawnSmoker(_door, floor);
    }
    // Lower figures stand in front.
    for (const Vector<Sprite*>& figures : _smokers) {
        for (Sprite* figure : figures) {
            // Taller layout example (area from y 176, 210 high): a figure at y 386 gets z 2 and
            // one at y 176 gets z 212. Lower figures therefore draw over higher ones, and every
            // figure inside the area draws over the shadows at z 1.
            const int z = static_cast<int>(_area.getMinY() + _area.size.height - figure->getPositionY() + 2.0f);
            reorderChild(figure, z);
        }
    }
}

void TroubleLayer::removeSmoker(Sprite* figure)
{
    // Retained across the erase, so that dropping it from the list cannot free it before it is
    // taken off the screen.
    figure->retain();
    // The tag is the floor number set in spawnSmoker.
    _smokers[figure->getTag() - 1].eraseObject(figure);
    if (auto* shadow = static_cast<Node*>(figure->getUserObject()))
        shadow->removeFromParentAndCleanup(true);
    figure->removeFromParentAndCleanup(true);
    figure->release();
}

Vec2 TroubleLayer::shadowPosition(const Sprite* figure, const Sprite* shadow, const Vec2& position) const
{
    // Bottom edges line up. Example: a figure 40 high at y 200 and a shadow 10 high put the
    // shadow's centre at 200 - 20 + 5 = 185, so both bottoms lie at 180.
    return Vec2(position.x, position.y - figure->getContentSize().height / 2 + shadow->getContentSize().height / 2);
}

Vec2 TroubleLayer::randomAreaPoint() const
{
    // Each coordinate is the area's minimum plus its extent scaled by randomUnit().
    const float x = _area.getMinX() + _area.size.width * randomUnit();
    const float y = _area.getMinY() + _area.size.height * randomUnit();
    return Vec2(x, y);
}

void TroubleLayer::spawnSmoker(const Vec2& position, int floor)
{
    Sprite* figure = ZentriSprite::create("smork_1.png");
    figure->setPosition(position);
    // Hidden until its delay ends. The floor tag is what removeSmoker and sendBackSmoker use to
    // find its list.
    figure->setVisible(false);
    figure->setTag(floor);
    addChildAtZ(figure, 2);

    Sprite* shadow = ZentriSprite::create("kage.png");
    shadow->setPosition(shadowPosition(figure, shadow, position));
    shadow->setVisible(false);
    addChildAtZ(shadow, 1);
    // The shadow is reachable only through the figure's user object, which is how removeSmoker,
    // startWalk and sendBackSmoker find it.
    figure->setUserObject(shadow);
    _smokers[floor - 1].pushBack(figure);

    // Each figure comes through the door after a delay of its own.
    const float delay = 3.0f * randomUnit();
    figure->runAction(Sequence::create(DelayTime::create(delay), Show::create(),
                                       CallFunc::create([this, figure]() { startWalk(figure); }), nullptr));
    shadow->runAction(Sequence::create(DelayTime::create(delay), Show::create(), nullptr));
}

void TroubleLayer::startWalk(Sprite* figure)
{
    // The smoking timer and animation are stopped before anything new starts, so a pending smoke
    // timer cannot start a second walk partway through this one.
    figure->stopActionByTag(kSmokeTag);
    figure->stopActionByTag(kAnimationTag);
    figure->runAction(frameAnimation({"smork_1.png", "smork_2.png"}, 0.4f, kAnimationTag));

    const Vec2 target = randomAreaPoint();
    const Vec2 from = figure->getPosition();
    const float speed = 40.0f + 10.0f * randomUnit();
    // Example: a target 100 away at speed 40 is reached in 2.5 seconds.
    const float seconds = from.distance(target) / speed;

    // Facing the way he walks: right when flipped.
    figure->runAction(tagged(Sequence::create(FlipX::create(from.x < target.x), MoveTo::create(seconds, target),
                                              CallFunc::create([this, figure]() { startSmoking(figure); }), nullptr),
                             kWalkTag));
    auto* shadow = static_cast<Sprite*>(figure->getUserObject());
    // The shadow covers the same time to the spot under the target, so it keeps pace with the
    // figure.
    shadow->runAction(tagged(MoveTo::create(seconds, shadowPosition(figure, shadow, target)), kWalkTag));
}

void TroubleLayer::startSmoking(Sprite* figure)
{
    figure->stopActionByTag(kWalkTag);
    figure->stopActionByTag(kAnimationTag);
    figure->runAction(frameAnimation({"smork_3.png", "smork_4.png"}, 0.4f, kAnimationTag));
    // The pause lasts 3 seconds plus twice randomUnit(), then the figure walks again. Walking and
    // smoking alternate until the figure is sent back or removed.
    figure->runAction(tagged(Sequence::create(DelayTime::create(3.0f + 2.0f * randomUnit()),
                                              CallFunc::create([this, figure]() { startWalk(figure); }), nullptr),
                             kSmokeTag));
}

void TroubleLayer::sendBackSmoker(Sprite* figure)
{
    // The frame animation keeps running while the figure walks out.
    figure->stopActionByTag(kWalkTag);
    figure->stopActionByTag(kSmokeTag);
    // The shadow goes at once; the figure itself stays until it reaches the door.
    static_cast<Node*>(figure->getUserObject())->removeFromParentAndCleanup(true);

    const int floor = figure->getTag();
    figure->retain();
    // The figure leaves the floor's list before endTrouble, so the next syncSmokers neither counts
    // nor removes it. It stays a child of the layer until RemoveSelf runs at the door.
    _smokers[floor - 1].eraseObject(figure);
    _gameStatus->endTrouble(floor);

    // Example: a figure 250 from the door takes 0.5 seconds to get back.
    const float seconds = figure->getPosition().distance(_door) / kReturnSpeed;
    figure->runAction(tagged(Sequence::create(MoveTo::create(seconds, _door), RemoveSelf::create(true), nullptr), kReturnTag));
    figure->release();
}

void TroubleLayer::clearAllTrouble()
{
    for (Vector<Sprite*>& figures : _smokers) {
        // Taken from the back, so each removal leaves the rest of the list in place.
        while (!figures.empty())
            removeSmoker(figures.back());
    }
}

void TroubleLayer::syncBonusItems()
{
    // At most one item is added per frame until the list reaches GameStatus's count. A lower count
    // removes nothing here.
    if (_bonusItems.size() >= _gameStatus->getGamblingBonusItemNumber())
        return;
    Sprite* item = ZentriSprite::create("toushi_up_item.png");
    item->setPosition(randomAreaPoint());
    addChildAtZ(item, kItemZ);
    _bonusItems.pushBack(item);
}

void TroubleLayer::removeGamblingBonusItem(Sprite* item)
{
    // Erased before the count drops, so syncBonusItems compares the new count with a list that no
    // longer holds this item.
    _bonusItems.eraseObject(item);
    _gameStatus->useGamblingBonusItem();

    // The sound plays when the 0.75-second fade ends, just before the item removes itself.
    auto* sound = CallFunc::create([this]() { _itemSoundId = replayEffect("ItemBuy.mp3", _itemSoundId); });
    item->runAction(tagged(Sequence::create(FadeOut::create(0.75f), sound, RemoveSelf::create(true), nullptr), kBonusTag));

    // The value 3.0 is formatted with no decimals inside the fixed message.
    Label* text = Label::createWithTTF(formatString("投资几率%.0lf％UP", 3.0), kFont, 16.0f);
    text->setColor(Color3B::RED);
    text->setPosition(item->getPosition());
    keepAcrossTheRoom(text, _winSize.width);
    // Hidden while the item fades. It then appears, rises 50 and fades out over 1.5 seconds, and
    // removes itself.
    text->setVisible(false);
    addChildAtZ(text, kItemZ);
    text->runAction(tagged(Sequence::create(DelayTime::create(0.75f), Show::create(),
                                            Spawn::create(MoveBy::create(1.5f, Vec2(0.0f, 50.0f)), FadeOut::create(1.5f), nullptr),
                                            RemoveSelf::create(true), nullptr),
                           kBonusTag));
}

void TroubleLayer::startMovieReward()
{
    // Only one reward character walks at a time; a second request is ignored while one is kept.
    if (_rewardCharacter != nullptr)
        return;
    const RewardCharacter::Walk walk{_rewardStart, kRewardEndX, kRewardZ, kRewardTag, kRewardTag};
    // A tap on the character goes through onRewardTapped, and the end of its walk goes through
    // removeRewardCharacter.
    _rewardCharacter = RewardCharacter::create(
        this, walk, [this] { onRewardTapped(nullptr); }, [this] { removeRewardCharacter(); });
}

void TroubleLayer::onRewardTapped(Ref*)
{
    // The show-movie event is sent before the trouble panels close and the character leaves.
    getEventDispatcher()->dispatchCustomEvent(events::kShowMovieReward);
    _shell.closeNativeAdTrouble();
    removeRewardCharacter();
}

Sprite* TroubleLayer::getRewardCharacter() const
{
    return _rewardCharacter;
}

MenuItemSprite* TroubleLayer::getRewardButton() const
{
    return _rewardCharacter != nullptr ? _rewardCharacter->getButton() : nullptr;
}

void TroubleLayer::removeRewardCharacter()
{
    // The pointer is cleared before leave() runs, so any call back into removeRewardCharacter
    // during leave() finds nothing to remove.
    if (_rewardCharacter != nullptr)
        std::exchange(_rewardCharacter, nullptr)->leave();
}
