/*
 * Creates autoreleased armature records and keeps their bones both in a name map and in an ordered
 * list, which addBoneData keeps in step.
 */
#include "editor-support/armature/ArmatureData.h"

namespace kazestudio {

ArmatureData* ArmatureData::create()
{
    auto* record = new ArmatureData();
    record->autorelease();
    return record;
}

void ArmatureData::addBoneData(BoneData* boneData)
{
    // A repeated name takes the old bone's list index, so the list holds one entry per name at its
    // first position.
    if (BoneData* old = boneDataDic.at(boneData->name)) {
        const ptrdiff_t index = _boneDataList.getIndex(old);
        _boneDataList.replace(index, boneData);
    } else {
        _boneDataList.pushBack(boneData);
    }
    boneDataDic.insert(boneData->name, boneData);
}

BoneData* ArmatureData::getBoneData(const std::string& boneName) const
{
    return boneDataDic.at(boneName);
}

} // namespace kazestudio
