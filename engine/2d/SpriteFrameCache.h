#pragma once

#include "2d/SpriteFrame.h"
#include "base/Map.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <set>
#include <string>
#include <vector>

namespace kaze {

class Texture2D;

// One frame as a sprite-sheet plist describes it, all in pixels of the sheet's image.
struct SpriteSheetFrame
{
    std::string name;
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size untrimmedSize;
    std::vector<std::string> aliases;
};

// The frames of a sprite-sheet dictionary (formats 0 to 3). Entries that cannot be read (not
// a dictionary, aliases that are not a list of strings) are left out; a dictionary without
// "frames" or of an unknown format gives none. `error` (when given) says why something was
// left out.
std::vector<SpriteSheetFrame> readSpriteSheetFrames(const ValueMap& dictionary, std::string* error = nullptr);

// The frames of the loaded sprite sheets by name, with the aliases sheets of format 3 give
// them. A name keeps the first frame loaded under it. Main thread only.
class SpriteFrameCache : public Ref
{
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Adds the frames of the plist with the texture its metadata names (beside the plist,
    // pathInsideFolder), else the plist's name with ".png" in place of its extension. Once per
    // plist name; a texture name leading out of the plist's folder and a texture that cannot be
    // loaded add nothing, so a later call tries again.
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithTextureFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithTexture(const std::string& plist, Texture2D* texture);
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);

    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromDictionary(const ValueMap& dictionary);

    // The frame of that name, else the frame the alias names, else null.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    bool isPlistLoaded(const std::string& plist) const { return _loadedFileNames.count(plist) != 0; }

private:
    SpriteFrameCache();

    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::set<std::string> _loadedFileNames;
};

} // namespace kaze
