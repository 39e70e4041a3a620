#pragma once

#include "base/Map.h"
#include "base/Ref.h"
#include "editor-support/armature/MovementData.h"

#include <string>
#include <vector>

namespace kazestudio {

// An armature's movements by name, and their names in the order added (playback indexes them).
class AnimationData : public kaze::Ref
{
public:
    static AnimationData* create();
    AnimationData() = default;

    // Stores the movement under its name (replacing one of that name) and appends the name,
    // also a repeated one.
    void addMovement(MovementData* movementData);
    // Null when there is none.
    MovementData* getMovement(const std::string& movementName) const;
    int getMovementCount() const { return static_cast<int>(movementDataDic.size()); }

    std::string name;
    kaze::Map<std::string, MovementData*> movementDataDic;
    std::vector<std::string> movementNames;
};

} // namespace kazestudio
