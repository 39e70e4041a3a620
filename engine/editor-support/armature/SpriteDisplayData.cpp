/*
 * Builds sprite display records; a copy takes the base display fields, and the skin offset only
 * when the source is another sprite display.
 */
#include "editor-support/armature/SpriteDisplayData.h"

namespace kazestudio {

SpriteDisplayData* SpriteDisplayData::create()
{
    auto* record = new SpriteDisplayData();
    record->autorelease();
    return record;
}

void SpriteDisplayData::copy(const DisplayData* displayData)
{
    DisplayData::copy(displayData);
    if (const auto* sprite = dynamic_cast<const SpriteDisplayData*>(displayData))
        skinData.copy(&sprite->skinData);
}

} // namespace kazestudio
