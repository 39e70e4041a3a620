/*
 * Creates autoreleased contour records holding an outline's vertices.
 */
#include "editor-support/armature/ContourData.h"

namespace kazestudio {

ContourData* ContourData::create()
{
    auto* record = new ContourData();
    record->autorelease();
    return record;
}

} // namespace kazestudio
