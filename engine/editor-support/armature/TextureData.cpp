/*
 * Creates autoreleased texture records and keeps their contours in the order they were added.
 */
#include "editor-support/armature/TextureData.h"

namespace kazestudio {

TextureData* TextureData::create()
{
    auto* record = new TextureData();
    record->autorelease();
    return record;
}

void TextureData::addContourData(ContourData* contourData)
{
    contourDataList.pushBack(contourData);
}

ContourData* TextureData::getContourData(int index) const
{
    // Checking the index here keeps at() from ever being handed one outside the list.
    return index >= 0 && index < contourDataList.size() ? contourDataList.at(index) : nullptr;
}

} // namespace kazestudio
