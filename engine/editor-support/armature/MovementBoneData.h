#pragma once

#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/armature/FrameData.h"

#include <string>

namespace kazestudio {

// One bone's keyframe track in one movement.
class MovementBoneData : public kaze::Ref
{
public:
    static MovementBoneData* create();
    MovementBoneData() = default;

    virtual bool init() { return true; }
    // Appends the keyframe (retained).
    void addFrameData(FrameData* frameData);
    // Null when the index is outside the track.
    FrameData* getFrameData(int index) const;

    // Phase offset of a looping track, as a fraction of a pass.
    float delay = 0.0f;
    // Factor on the movement's pass length for this track.
    float scale = 1.0f;
    // Length of the track in frames.
    float duration = 0.0f;
    std::string name;
    kaze::Vector<FrameData*> frameList;
};

} // namespace kazestudio
