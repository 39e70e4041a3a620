#pragma once

#include "base/Map.h"
#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/armature/BoneData.h"

#include <string>

// The plain records of the skeletal armature runtime, as the data readers build them from editor
// files and the data manager keeps them by name: an armature (bones with their displays), an
// animation (movements with one keyframe track per bone) and a texture (pivot, size, collision
// contours). Records carry no behaviour beyond copying, differencing and their containers; they
// are reference counted, and their containers retain what they hold. Main thread only.
// This header brings them all, for the readers of every kind of them; each has its own.
#include "editor-support/armature/AnimationData.h"
#include "editor-support/armature/ArmatureDataVersions.h"
#include "editor-support/armature/ArmatureDisplayData.h"
#include "editor-support/armature/ParticleDisplayData.h"
#include "editor-support/armature/SpriteDisplayData.h"
#include "editor-support/armature/TextureData.h"

namespace kazestudio {

// An armature's bones by name, also kept in the order they were added (the file's order), so
// that every armature built from it creates, updates and draws its bones the same way each run.
class ArmatureData : public kaze::Ref
{
public:
    static ArmatureData* create();
    ArmatureData() = default;

    virtual bool init() { return true; }
    // Stores the bone under its name; a bone of that name is released and replaced in its place.
    void addBoneData(BoneData* boneData);
    // Null when there is none.
    BoneData* getBoneData(const std::string& boneName) const;
    // Every bone, in the order added.
    const kaze::Vector<BoneData*>& getBoneDataList() const { return _boneDataList; }

    std::string name;
    kaze::Map<std::string, BoneData*> boneDataDic;
    // The editor data version the records were written for.
    float dataVersion = 0.1f;

private:
    kaze::Vector<BoneData*> _boneDataList;
};

} // namespace kazestudio
