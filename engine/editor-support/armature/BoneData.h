#pragma once

#include "base/Vector.h"
#include "editor-support/armature/BaseData.h"
#include "editor-support/armature/DisplayData.h"

#include <string>

namespace kazestudio {

// A bone's rest transform and colour, its name, its parent's name ("" for none) and its
// displays in file order.
class BoneData : public BaseData
{
public:
    static BoneData* create();
    BoneData() = default;

    virtual bool init() { return true; }
    // Appends the display (retained).
    void addDisplayData(DisplayData* displayData);
    // Null when the index is outside the list.
    DisplayData* getDisplayData(int index) const;

    std::string name;
    std::string parentName;
    kaze::Vector<DisplayData*> displayDataList;
};

} // namespace kazestudio
