/*
 * Creates autoreleased movements and files each bone's track under the track's own name, so
 * lookups by bone name expect tracks named after their bones.
 */
#include "editor-support/armature/MovementData.h"

namespace kazestudio {

MovementData* MovementData::create()
{
    auto* record = new MovementData();
    record->autorelease();
    return record;
}

void MovementData::addMovementBoneData(MovementBoneData* movementBoneData)
{
    movBoneDataDic.insert(movementBoneData->name, movementBoneData);
}

MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName) const
{
    return movBoneDataDic.at(boneName);
}

} // namespace kazestudio
