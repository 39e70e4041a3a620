/*
 * Creates autoreleased keyframe tracks, appends keyframes in call order and reads one by index,
 * giving null for a negative or too large index.
 */
#include "editor-support/armature/MovementBoneData.h"

namespace kazestudio {

MovementBoneData* MovementBoneData::create()
{
    auto* record = new MovementBoneData();
    record->autorelease();
    return record;
}

void MovementBoneData::addFrameData(FrameData* frameData)
{
    frameList.pushBack(frameData);
}

FrameData* MovementBoneData::getFrameData(int index) const
{
    return index >= 0 && index < frameList.size() ? frameList.at(index) : nullptr;
}

} // namespace kazestudio
