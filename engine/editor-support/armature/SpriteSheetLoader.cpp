/*
 * Hands a sheet's plist and image path straight to the sprite-frame cache.
 */
#include "editor-support/armature/SpriteSheetLoader.h"

#include "2d/SpriteFrameCache.h"

namespace kazestudio {

SpriteSheetLoader* SpriteSheetLoader::getInstance()
{
    // A function-local static: created on the first call, never deleted.
    static SpriteSheetLoader* instance = new SpriteSheetLoader();
    return instance;
}

void SpriteSheetLoader::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath)
{
    kaze::SpriteFrameCache::getInstance()->addSpriteFramesWithTextureFile(plistPath, imagePath);
}

} // namespace kazestudio
