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

class FileReading;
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
    // plist name: a sheet is loaded when its frames are in. A plist that cannot be read, one
    // without frames or of an unknown format, a texture name leading out of the plist's folder
    // and a texture that cannot be loaded add nothing, and a later call tries again; entries
    // that cannot be read are left out. Either is said in one log line naming the plist and why
    // (the reading "SpriteFrameCache", lastFileRefusal); a texture that cannot be loaded says
    // its own refusal too.
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithTextureFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithTexture(const std::string& plist, Texture2D* texture);
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);

    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromDictionary(const ValueMap& dictionary);

    // The frame of that name, else the frame the alias names, else null.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    // Whether the plist's frames are in (see addSpriteFramesWithFile).
    bool isPlistLoaded(const std::string& plist) const { return _loadedFileNames.count(plist) != 0; }

private:
    SpriteFrameCache();
    // The dictionary of a plist to load; empty, with the reading refused, when it cannot be read.
    static ValueMap readSheet(const std::string& fullPath, FileReading& reading);
    // Adds the frames, saying what is left out through the reading; false when the sheet is
    // refused whole (no frames, an unknown format).
    bool addFrames(const ValueMap& dictionary, Texture2D* texture, FileReading& reading);

    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::set<std::string> _loadedFileNames;
};

} // namespace kaze
