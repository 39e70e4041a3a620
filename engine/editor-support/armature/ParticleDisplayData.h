#pragma once

#include "editor-support/armature/DisplayData.h"

namespace kazestudio {

// A particle system; the name is the path of its plist.
class ParticleDisplayData : public DisplayData
{
public:
    static ParticleDisplayData* create();
    ParticleDisplayData() { displayType = DISPLAY_PARTICLE; }
};

} // namespace kazestudio
