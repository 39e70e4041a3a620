/*
 * Gives every screen shared services: init binds the layer to the status singleton and turns touch
 * handling on, the transition hooks report the layer's name to the shell once it has fully entered
 * and as it starts leaving, and the sound helpers check the status's sound flag before reaching
 * GameSound. The button builders and setSpriteFrame look frames up through SpriteSheets, which can
 * put a missing sheet in on the spot, so a frame can be asked for before its sheet is in.
 */
#include "core/ZentriLayer.h"

#include "core/GameShell.h"
#include "core/GameSound.h"
#include "core/SpriteSheets.h"
#include "model/ZentriStatus.h"

#include "2d/EventDispatcher.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/Log.h"
#include "director/Director.h"

using namespace kaze;

bool ZentriLayer::init()
{
    if (!Layer::init())
        return false;
    _zentriStatus = ZentriStatus::getInstance();
    // The window size is read once here; later changes are not seen by the screen.
    _winSize = Director::getInstance()->getWinSize();
    // A screen takes touches from init on; setTouchActive switches it off and on later.
    _touchActive = true;
    return true;
}

void ZentriLayer::onEnter()
{
    Layer::onEnter();
}

void ZentriLayer::onEnterTransitionDidFinish()
{
    Layer::onEnterTransitionDidFinish();
    // Reported only after the entering transition ends, so the shell hears of a screen once it is
    // fully shown.
    _shell.screenShown(_layerName);
}

void ZentriLayer::onExit()
{
    Layer::onExit();
}

void ZentriLayer::onExitTransitionDidStart()
{
    Layer::onExitTransitionDidStart();
    // Reported as soon as the leaving transition starts, before onExit.
    _shell.screenHidden(_layerName);
}

bool ZentriLayer::onTouchBegan(Touch*, Event*)
{
    // Claims each single touch so its later moves and ends come to this layer; the one-touch
    // handlers themselves do nothing.
    return true;
}

void ZentriLayer::onTouchMoved(Touch*, Event*) {}
void ZentriLayer::onTouchEnded(Touch*, Event*) {}
void ZentriLayer::onTouchCancelled(Touch*, Event*) {}
void ZentriLayer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void ZentriLayer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void ZentriLayer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void ZentriLayer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}

void ZentriLayer::addTouchListener()
{
    // A second registration would hand every touch to the screen twice.
    removeTouchListener();
    auto* listener = EventListenerTouchAllAtOnce::create();
    // Each lambda calls this layer's virtual handler, so a screen overrides the handlers rather
    // than touching the listener.
    listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event) { onTouchesBegan(touches, event); };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event) { onTouchesMoved(touches, event); };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) { onTouchesEnded(touches, event); };
    listener->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event) {
        onTouchesCancelled(touches, event);
    };
    _touchListener = listener;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void ZentriLayer::removeTouchListener()
{
    if (_touchListener == nullptr)
        return;
    // The dispatcher holds the listener's only reference: forget it with the removal.
    getEventDispatcher()->removeEventListener(_touchListener);
    _touchListener = nullptr;
}

unsigned int ZentriLayer::playEffect(const char* file)
{
    // With sound off GameSound is not reached at all.
    if (!isSoundOn())
        return GameSound::kNoEffect;
    return GameSound::current().playEffect(file, false);
}

unsigned int ZentriLayer::replayEffect(const char* file, unsigned int previousId)
{
    if (!isSoundOn())
        return GameSound::kNoEffect;
    // Stopping the earlier id first keeps a single instance of an effect that is replayed before
    // its last play ended.
    if (previousId != GameSound::kNoEffect)
        GameSound::current().stopEffect(previousId);
    return GameSound::current().playEffect(file, false);
}

unsigned int ZentriLayer::replayEffectLoop(const char* file, unsigned int previousId)
{
    if (!isSoundOn())
        return GameSound::kNoEffect;
    if (previousId != GameSound::kNoEffect)
        GameSound::current().stopEffect(previousId);
    // The looping play runs until stopped, so the id answered is what a later call must pass to
    // end it.
    return GameSound::current().playEffect(file, true);
}

void ZentriLayer::stopEffect(unsigned int id)
{
    if (isSoundOn())
        GameSound::current().stopEffect(id);
}

void ZentriLayer::stopAllEffects()
{
    if (isSoundOn())
        GameSound::current().stopAllEffects();
}

void ZentriLayer::playBackgroundMusic(const char* file, bool loop)
{
    if (isSoundOn())
        GameSound::current().playBackgroundMusic(file, loop);
}

void ZentriLayer::stopBackgroundMusic()
{
    if (isSoundOn())
        GameSound::current().stopBackgroundMusic();
}

bool ZentriLayer::isSoundOn() const
{
    // The flag lives in ZentriStatus, so every screen and sprite reads the same setting.
    return _zentriStatus->isSoundOn();
}

void ZentriLayer::setSoundOn(bool on)
{
    _zentriStatus->setSoundOn(on);
}

void ZentriLayer::setSoundOnWithoutSave(bool on)
{
    _zentriStatus->setSoundOnWithoutSave(on);
}

namespace {

// The three images of a MenuItemSprite's states; the selected and disabled ones are checked for
// null before tinting.
struct ButtonImages
{
    Sprite* normal;
    Sprite* selected;
    Sprite* disabled;
};

ButtonImages makeButtonImages(const char* normalFrame, const char* selectedFrame, bool tintSelected,
                              const char* disabledFrame, bool tintDisabled)
{
    // SpriteSheets is asked first so that a sheet not yet in is put in; the cache's own lookup is
    // the fallback only when no sheet holds the name.
    auto image = [](const char* frameName) -> Sprite* {
        if (SpriteFrame* frame = SpriteSheets::findFrame(frameName))
            return Sprite::createWithSpriteFrame(frame);
        return Sprite::createWithSpriteFrameName(frameName); // logs the missing name
    };
    // Each state gets its own sprite even when the three names match, since a node can have only
    // one parent.
    ButtonImages images{image(normalFrame), image(selectedFrame), image(disabledFrame)};
    if (tintSelected && images.selected != nullptr)
        images.selected->setColor(Color3B(128, 128, 128));
    if (tintDisabled && images.disabled != nullptr)
        images.disabled->setColor(Color3B(192, 192, 192));
    return images;
}

} // namespace

MenuItemSprite* ZentriLayer::createMenuItem(const char* normalFrame, const char* selectedFrame, bool tintSelected,
                                            const char* disabledFrame, bool tintDisabled,
                                            const MenuItem::Callback& callback, const Vec2& position)
{
    const ButtonImages images = makeButtonImages(normalFrame, selectedFrame, tintSelected, disabledFrame, tintDisabled);
    // A failed creation answers null without a position being set.
    MenuItemSprite* item = MenuItemSprite::create(images.normal, images.selected, images.disabled, callback);
    if (item != nullptr)
        item->setPosition(position);
    return item;
}

void ZentriLayer::setMenuItemImages(MenuItemSprite* item, const char* normalFrame, const char* selectedFrame,
                                    bool tintSelected, const char* disabledFrame, bool tintDisabled)
{
    const ButtonImages images = makeButtonImages(normalFrame, selectedFrame, tintSelected, disabledFrame, tintDisabled);
    // Each call builds three fresh sprites for the item.
    item->setNormalImage(images.normal);
    item->setSelectedImage(images.selected);
    item->setDisabledImage(images.disabled);
}

void ZentriLayer::loadSpriteSheet(const char* imageFile, const char* plistFile)
{
    // The cache takes the property list first and the image second, the reverse of this method's
    // order.
    SpriteFrameCache::getInstance()->addSpriteFramesWithTextureFile(plistFile, imageFile);
}

void ZentriLayer::unloadSpriteSheet(const char* plistFile)
{
    // Removes from the cache the frames that property list names.
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plistFile);
}

void ZentriLayer::setSpriteFrame(Sprite* sprite, const char* frameName)
{
    // Found through SpriteSheets, so a sheet not yet in is put in before the frame is shown.
    SpriteFrame* frame = SpriteSheets::findFrame(frameName);
    if (frame == nullptr) {
        log("no sprite frame named %s", frameName);
        return;
    }
    // Texture and rectangle are set before the frame itself, so a sprite with no texture yet, as
    // createEmpty makes, ends showing the frame's region.
    sprite->setTexture(frame->getTexture());
    sprite->setTextureRect(frame->getRect());
    sprite->setSpriteFrame(frame);
}
