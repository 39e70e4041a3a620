#pragma once

#include "editor-support/armature/BaseData.h"
#include "editor-support/armature/DisplayData.h"

namespace kazestudio {

// An image shown by a skin; skinData is the skin's offset within its bone.
class SpriteDisplayData : public DisplayData
{
public:
    static SpriteDisplayData* create();
    SpriteDisplayData() { displayType = DISPLAY_SPRITE; }

    // Also copies the skin data when the source is a sprite display.
    void copy(const DisplayData* displayData) override;

    BaseData skinData;
};

} // namespace kazestudio
