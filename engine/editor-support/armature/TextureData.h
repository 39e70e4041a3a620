#pragma once

#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/armature/ContourData.h"

#include <string>

namespace kazestudio {

// An image's size, pivot (the anchor point of a skin showing it, 0 to 1 of its size) and
// collision contours; named by the image's name without its extension.
class TextureData : public kaze::Ref
{
public:
    static TextureData* create();
    TextureData() = default;

    virtual bool init() { return true; }
    void addContourData(ContourData* contourData);
    // Null when the index is outside the list.
    ContourData* getContourData(int index) const;

    float height = 0.0f;
    float width = 0.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::string name;
    kaze::Vector<ContourData*> contourDataList;
};

} // namespace kazestudio
