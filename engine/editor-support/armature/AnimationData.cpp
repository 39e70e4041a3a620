/*
 * Makes autoreleased movement records and files each movement both by name and in arrival order.
 */
#include "editor-support/armature/AnimationData.h"

namespace kazestudio {

AnimationData* AnimationData::create()
{
    auto* record = new AnimationData();
    record->autorelease();
    return record;
}

void AnimationData::addMovement(MovementData* movementData)
{
    movementDataDic.insert(movementData->name, movementData);
    // A repeated name makes movementNames longer than getMovementCount, which counts the map.
    movementNames.push_back(movementData->name);
}

MovementData* AnimationData::getMovement(const std::string& movementName) const
{
    return movementDataDic.at(movementName);
}

} // namespace kazestudio
