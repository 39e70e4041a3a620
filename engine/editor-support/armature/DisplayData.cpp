/*
 * Creates autoreleased display records and copies one record's display name and type into another.
 */
#include "editor-support/armature/DisplayData.h"

namespace kazestudio {

DisplayData* DisplayData::create()
{
    auto* record = new DisplayData();
    record->autorelease();
    return record;
}

void DisplayData::copy(const DisplayData* displayData)
{
    displayName = displayData->displayName;
    displayType = displayData->displayType;
}

} // namespace kazestudio
