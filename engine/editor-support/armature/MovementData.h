#pragma once

#include "base/Map.h"
#include "base/Ref.h"
#include "editor-support/armature/MovementBoneData.h"

#include <string>

namespace kazestudio {

// One movement (clip): its timing and a track per bone name.
class MovementData : public kaze::Ref
{
public:
    static MovementData* create();
    MovementData() = default;

    // Stores the track under its name, replacing one of that name.
    void addMovementBoneData(MovementBoneData* movementBoneData);
    // Null when there is none.
    MovementBoneData* getMovementBoneData(const std::string& boneName) const;

    std::string name;
    // Frames of one pass.
    int duration = 0;
    // Speed factor.
    float scale = 1.0f;
    // Frames spent blending from the current pose into the first keyframe.
    int durationTo = 0;
    // Frames of one pass for the blend arithmetic; 0 means duration.
    int durationTween = 0;
    bool loop = true;
    // The curve of spans whose own curve is linear.
    int tweenEasing = 0;
    kaze::Map<std::string, MovementBoneData*> movBoneDataDic;
};

} // namespace kazestudio
