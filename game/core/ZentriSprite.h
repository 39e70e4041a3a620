#pragma once

#include "2d/Sprite.h"

#include <string>

class ZentriStatus;

// Base of every sprite of the game: a sprite shown from a sprite-frame name, which can swap
// its frame by name.
class ZentriSprite : public kaze::Sprite
{
public:
    // Null when the sprite cannot be made.
    static ZentriSprite* create(const std::string& frameName);
    // A sprite without texture: it draws nothing until a frame or a texture rectangle is set.
    static ZentriSprite* createEmpty();

    bool init() override;
    void setFrameByName(const char* frameName);

protected:
    ZentriSprite() = default;

    ZentriStatus* _zentriStatus = nullptr;
};
