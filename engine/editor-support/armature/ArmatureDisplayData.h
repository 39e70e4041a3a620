#pragma once

#include "editor-support/armature/DisplayData.h"

namespace kazestudio {

// Another armature, by its name, shown as a bone's display.
class ArmatureDisplayData : public DisplayData
{
public:
    static ArmatureDisplayData* create();
    ArmatureDisplayData() { displayType = DISPLAY_ARMATURE; }
};

} // namespace kazestudio
