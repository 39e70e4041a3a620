/*
 * Puts the movie-reward character on her owner and sends her walking. create gives her the first
 * walk frame, which also sets her size, places her and hands her to the owner. setOff then covers
 * her with an invisible button, runs the crossing that ends in the arrived callback, and runs the
 * stepping animation. leave stops it all and takes her and her button away.
 */
#include "sprites/RewardCharacter.h"

#include "core/SpriteSheets.h"
#include "model/GameStatus.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "2d/Animation.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"

#include <utility>

using namespace kaze;

RewardCharacter* RewardCharacter::create(Node* owner, const Walk& walk, std::function<void()> tapped,
                                         std::function<void()> arrived)
{
    auto* character = new RewardCharacter();
    if (!character->init()) {
        delete character;
        return nullptr;
    }
    character->autorelease();
    // The frame must be set before setOff, which sizes the button from getContentSize.
    character->setFrameByName("reward1_1.png");
    character->setPosition(walk.start);
    owner->addChildAtZ(character, walk.z);
    character->setOff(walk, std::move(tapped), std::move(arrived));
    return character;
}

void RewardCharacter::setOff(const Walk& walk, std::function<void()> tapped, std::function<void()> arrived)
{
    // The button: two empty sprites as large as she is, drawn fully transparent.
    const Size size = getContentSize();
    auto invisible = [size] {
        ZentriSprite* image = ZentriSprite::createEmpty();
        image->setTextureRect(Rect(0, 0, size.width, size.height));
        image->setOpacity(0);
        return image;
    };
    _button = MenuItemSprite::create(invisible(), invisible(), [tapped = std::move(tapped)](Ref*) { tapped(); });
    _button->setPosition(Vec2(size.width / 2, size.height / 2));
    _menu = Menu::create(_button, nullptr);
    _menu->setPosition(Vec2::ZERO);
    addChild(_menu);

    const Vec2 end(walk.endX, walk.start.y);
    // The duration is the distance over kSpeed; the office floor's 290-point walk takes 58 s.
    Action* crossing = Sequence::create(MoveTo::create(walk.start.distance(end) / kSpeed, end),
                                        CallFunc::create(std::move(arrived)), nullptr);
    crossing->setTag(walk.walkTag);
    runAction(crossing);

    Animation* animation = Animation::create();
    for (const char* name : {"reward1_2.png", "reward1_1.png"}) {
        if (SpriteFrame* frame = SpriteSheets::findFrame(name))
            animation->addSpriteFrame(frame);
    }
    animation->setDelayPerUnit(kFrameSeconds);
    Action* steps = RepeatForever::create(Animate::create(animation));
    steps->setTag(walk.animationTag);
    runAction(steps);
}

void RewardCharacter::leave()
{
    stopAllActions();
    // The menu is removed first and the pointers cleared, so getButton answers null from here on.
    _menu->removeFromParentAndCleanup(true);
    _menu = nullptr;
    _button = nullptr;
    // The status is fetched before she is removed, since removal may free this object and no
    // member may be read after it.
    GameStatus* status = GameStatus::getInstance();
    removeFromParentAndCleanup(true);
    // The next movie offer is counted from now.
    status->resetMovieRewardTime();
}
