#pragma once

#include <string>

namespace kazestudio {

// Loads a sprite sheet (a plist and its image) into the sprite-frame cache. Keeps no state.
class SpriteSheetLoader
{
public:
    static SpriteSheetLoader* getInstance();
    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath);

private:
    SpriteSheetLoader() = default;
};

} // namespace kazestudio
