/*
 * Builds one worker figure and switches it between four looks for the floor that owns it.
 * initWithFloor leaves it hidden and empty; after that only startWork, startAway, startSleep and
 * setEmpty change _state, and each first stops the actions of the other looks by tag, so no two
 * frame animations or a stray blink run together. The sleep look adds a bubble child held in
 * _zzSprite, which the other looks remove. startRestEndAnimation plays a short hop but leaves
 * _state asleep, so the owner must switch the figure to work afterwards.
 */
#include "sprites/Character.h"

#include "core/Random.h"
#include "core/SpriteSheets.h"
#include "model/FloorTable.h"
#include "model/GameStatus.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "2d/Animation.h"

using namespace kaze;

namespace {

// An animation that practically never ends: its loop count has every bit set.
constexpr uint32_t kEndlessLoops = 4294967295u;

// Names with no frame in the sprite sheets are skipped, so the animation may hold fewer frames
// than names; delayPerUnit is the seconds each frame is shown.
Animate* endlessAnimation(const std::vector<std::string>& frameNames, float delayPerUnit)
{
    Animation* animation = Animation::create();
    for (const std::string& name : frameNames) {
        if (SpriteFrame* frame = SpriteSheets::findFrame(name))
            animation->addSpriteFrame(frame);
    }
    animation->setDelayPerUnit(delayPerUnit);
    animation->setLoops(kEndlessLoops);
    return Animate::create(animation);
}

} // namespace

Character* Character::create(int floor)
{
    auto* worker = new Character();
    // A failed init deletes the object before autorelease, so the caller gets null and nothing is
    // left in the pool.
    if (!worker->initWithFloor(floor)) {
        delete worker;
        return nullptr;
    }
    worker->autorelease();
    return worker;
}

bool Character::initWithFloor(int floor)
{
    if (!ZentriSprite::init())
        return false;
    _gameStatus = GameStatus::getInstance();
    _floor = floor;
    _state = kEmpty;
    _zzSprite = nullptr;
    // The figure stays hidden until its floor gives it a state, which matches _state being kEmpty.
    setVisible(false);
    return true;
}

std::vector<std::string> Character::getFrameNames(int floor, int kind)
{
    if (floor < 1 || floor > FloorTable::kCount)
        return {};
    // The picture number comes from the floor's row, not from the floor itself. With art 5, the
    // working frames are "chara5_1.png" to "chara5_4.png" and the asleep ones "chara_5_1.png" and
    // "chara_5_2.png", told apart by the underscore after "chara".
    const std::string number = std::to_string(FloorTable::row(floor).workerArt);
    if (kind == kWorkingFrames) {
        return {"chara" + number + "_1.png", "chara" + number + "_2.png", "chara" + number + "_3.png",
                "chara" + number + "_4.png"};
    }
    if (kind == kAsleepFrames)
        return {"chara_" + number + "_1.png", "chara_" + number + "_2.png"};
    return {};
}

void Character::playFrames(const std::vector<std::string>& frameNames)
{
    // The old animation is stopped even when the new list is empty, so the figure then keeps
    // whatever frame it last showed.
    stopActionByTag(kAnimationTag);
    if (frameNames.empty())
        return;
    // Each call draws its own tempo, so figures started at the same moment need not step together.
    Animate* animate = endlessAnimation(frameNames, 0.2f + 0.3f * randomUnit());
    animate->setTag(kAnimationTag);
    runAction(animate);
}

void Character::startWork()
{
    _state = kWorking;
    stopActionByTag(kBlinkTag);
    playFrames(getFrameNames(_floor, kWorkingFrames));
    setVisible(true);
    // The blink of the away look may have left opacity anywhere between 24 and 96.
    setOpacity(255);
    removeZz();
}

void Character::startAway()
{
    _state = kAway;
    stopActionByTag(kAnimationTag);
    showFirstWorkingFrame();
    setVisible(true);
    setOpacity(96);
    // The fade starts at 96, the value just set, so the first second looks still, then it dims to
    // 24 over the next second and repeats.
    Action* blink = RepeatForever::create(Sequence::create(FadeTo::create(1.0f, 96), FadeTo::create(1.0f, 24), nullptr));
    blink->setTag(kBlinkTag);
    runAction(blink);
    removeZz();
}

void Character::startSleep()
{
    _state = kAsleep;
    stopActionByTag(kBlinkTag);
    playFrames(getFrameNames(_floor, kAsleepFrames));
    setVisible(true);
    setOpacity(255);
    showZz();
}

void Character::setEmpty()
{
    _state = kEmpty;
    stopActionByTag(kAnimationTag);
    stopActionByTag(kBlinkTag);
    setVisible(false);
    setOpacity(255);
    removeZz();
}

void Character::showZz()
{
    // Keeps a figure from getting a second bubble when it is put to sleep again.
    if (_zzSprite != nullptr)
        return;
    _zzSprite = ZentriSprite::create("zz.png");
    // Placed in the worker's own coordinates, so the bubble shrinks with the worker on the back
    // rows.
    _zzSprite->setPosition(Vec2(57.0f, 58.0f));
    addChild(_zzSprite);
    Animate* animate = endlessAnimation({"zz.png", "zzz.png"}, 0.2f + 0.3f * randomUnit());
    animate->setTag(kBubbleTag);
    _zzSprite->runAction(animate);
}

void Character::removeZz()
{
    if (_zzSprite == nullptr)
        return;
    _zzSprite->stopActionByTag(kBubbleTag);
    removeChild(_zzSprite, true);
    _zzSprite = nullptr;
}

void Character::showFirstWorkingFrame()
{
    setFrameByName(getFrameNames(_floor, kWorkingFrames).front().c_str());
}

float Character::startRestEndAnimation()
{
    // Only the bubble's animation is frozen here; the bubble itself stays until startWork removes
    // it.
    if (_zzSprite != nullptr)
        _zzSprite->stopActionByTag(kBubbleTag);
    const Vec2 start = getPosition();
    // The figure shakes 2 points right, then 4 left, takes its first working frame, and jumps 12
    // high back to the start. The JumpTo undoes the 2-point net shift to the left.
    Action* hop = Sequence::create(MoveBy::create(0.025f, Vec2(2.0f, 0.0f)), MoveBy::create(0.05f, Vec2(-4.0f, 0.0f)),
                                   CallFunc::create([this] { showFirstWorkingFrame(); }),
                                   JumpTo::create(0.05f, start, 12.0f, 1), nullptr);
    hop->setTag(kHopTag);
    runAction(hop);
    // This equals 0.025 + 0.05 + 0.05, the length of the hop above, and must change with it.
    return 0.125f;
}
