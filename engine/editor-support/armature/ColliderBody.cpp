/*
 * Ties one collision body to its contour, holding the contour for the body's life and sizing the
 * point list to its vertex count.
 */
#include "editor-support/armature/ColliderBody.h"

#include "editor-support/armature/ContourData.h"

namespace kazestudio {

ColliderBody::ColliderBody(ContourData* contourData)
    : _calculatedVertexList(contourData->vertexList.size())
    , _contourData(contourData)
{
    _contourData->retain();
}

ColliderBody::~ColliderBody()
{
    _contourData->release();
}

} // namespace kazestudio
