#pragma once

#include "base/Ref.h"

#include <string>

namespace kazestudio {

// What a display record shows.
enum DisplayType
{
    DISPLAY_SPRITE = 0,
    DISPLAY_ARMATURE = 1,
    DISPLAY_PARTICLE = 2,
    DISPLAY_NONE = 3,
};

// One display of a bone: a sprite, a child armature or a particle system, by name.
class DisplayData : public kaze::Ref
{
public:
    static DisplayData* create();
    DisplayData() = default;

    // Copies the name and the type.
    virtual void copy(const DisplayData* displayData);

    int displayType = DISPLAY_NONE;
    std::string displayName;
};

} // namespace kazestudio
