/*
 * Creates autoreleased armature-display records; the constructor sets their display type.
 */
#include "editor-support/armature/ArmatureDisplayData.h"

namespace kazestudio {

ArmatureDisplayData* ArmatureDisplayData::create()
{
    auto* record = new ArmatureDisplayData();
    record->autorelease();
    return record;
}

} // namespace kazestudio
