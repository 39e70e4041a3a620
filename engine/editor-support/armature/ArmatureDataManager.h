#pragma once

#include "base/Map.h"
#include "base/Ref.h"
#include "editor-support/armature/ArmatureData.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace kazestudio {

// The process-wide registry of armature data: the armature, animation and texture records read
// from data files, by name (an armature's animation has the armature's name, a texture record
// the image's name without extension), and, per data file, the names and sprite sheets it
// brought, so that the whole file can be unloaded again. Main thread only.
class ArmatureDataManager : public kaze::Ref
{
public:
    // What one data file brought, each list in the order added (names may repeat).
    struct ConfigFileRecord
    {
        std::vector<std::string> plistFiles;
        std::vector<std::string> armatures;
        std::vector<std::string> animations;
        std::vector<std::string> textures;
    };

    // Created (and initialised) on first use; lives for the rest of the run.
    static ArmatureDataManager* getInstance();

    // Empties the three record maps; true.
    virtual bool init();
    // Unloads what the file brought: its names leave the maps (a name registered again by
    // another file goes too), its sprite sheets leave the sprite-frame cache, and the file may
    // be read again.
    virtual void removeArmatureFileInfo(const std::string& configFilePath);

    // Each stores the record under the name (an older record of that name is released) and
    // lists the name under the file.
    void addArmatureData(const std::string& name, ArmatureData* data, const std::string& configFilePath = "");
    void addAnimationData(const std::string& name, AnimationData* data, const std::string& configFilePath = "");
    void addTextureData(const std::string& name, TextureData* data, const std::string& configFilePath = "");
    // Null when there is none.
    ArmatureData* getArmatureData(const std::string& name) const;
    AnimationData* getAnimationData(const std::string& name) const;
    TextureData* getTextureData(const std::string& name) const;

    // Reads a data file (".xml", ".json", ".exportjson" or ".csb", any case) once and
    // registers its records under its path; from the first call on, the sprite sheets that
    // JSON and binary files name are loaded too. A file that cannot be read is refused with one
    // log line naming it and the reason, which kaze::lastFileRefusal() then gives; so is what
    // a file leaves out (past a cap, a file name leading out of its folder), and a call from a
    // thread other than the main one, which reads nothing.
    void addArmatureFileInfo(const std::string& configFilePath);
    // Makes sure the file has a record.
    void addRelativeData(const std::string& configFilePath);
    // Loads a sprite sheet into the sprite-frame cache and lists its plist under the file.
    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                const std::string& configFilePath = "");
    bool isAutoLoadSpriteFile() const { return _autoLoadSpriteFile; }

    // The file's record; null for a path without one.
    const ConfigFileRecord* getRelativeData(const std::string& configFilePath) const;

private:
    ArmatureDataManager() = default;

    kaze::Map<std::string, ArmatureData*> _armatureDatas;
    kaze::Map<std::string, AnimationData*> _animationDatas;
    kaze::Map<std::string, TextureData*> _textureDatas;
    bool _autoLoadSpriteFile = false;
    std::unordered_map<std::string, ConfigFileRecord> _relativeDatas;
};

} // namespace kazestudio
