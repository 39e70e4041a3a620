/*
 * Creates autoreleased bone records and keeps their displays in an indexed list.
 */
#include "editor-support/armature/BoneData.h"

namespace kazestudio {

BoneData* BoneData::create()
{
    auto* record = new BoneData();
    record->autorelease();
    return record;
}

void BoneData::addDisplayData(DisplayData* displayData)
{
    displayDataList.pushBack(displayData);
}

DisplayData* BoneData::getDisplayData(int index) const
{
    // An index of -1, or one equal to size(), gives nullptr.
    return index >= 0 && index < displayDataList.size() ? displayDataList.at(index) : nullptr;
}

} // namespace kazestudio
