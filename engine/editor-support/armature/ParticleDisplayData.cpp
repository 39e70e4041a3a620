/*
 * Creates autoreleased particle display records, already typed as particle displays.
 */
#include "editor-support/armature/ParticleDisplayData.h"

namespace kazestudio {

ParticleDisplayData* ParticleDisplayData::create()
{
    auto* record = new ParticleDisplayData();
    record->autorelease();
    return record;
}

} // namespace kazestudio
