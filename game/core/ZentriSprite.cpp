/*
 * Creates autoreleased sprites tied to the status singleton; create shows a named frame through
 * ZentriLayer::setSpriteFrame, which finds it via SpriteSheets, and a missing frame still yields a
 * sprite, without that frame.
 */
#include "core/ZentriSprite.h"

#include "core/ZentriLayer.h"
#include "model/ZentriStatus.h"

ZentriSprite* ZentriSprite::create(const std::string& frameName)
{
    auto* sprite = new ZentriSprite();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->setFrameByName(frameName.c_str());
    sprite->autorelease();
    return sprite;
}

ZentriSprite* ZentriSprite::createEmpty()
{
    auto* sprite = new ZentriSprite();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool ZentriSprite::init()
{
    if (!kaze::Sprite::init())
        return false;
    _zentriStatus = ZentriStatus::getInstance();
    return true;
}

void ZentriSprite::setFrameByName(const char* frameName)
{
    ZentriLayer::setSpriteFrame(this, frameName);
}
