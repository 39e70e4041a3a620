/*
 * Builds collision bodies from contours and, while active, maps each contour's vertices through a
 * matrix into the bodies' point lists. create and init empty the list and may set the bone,
 * addContourData adds bodies, and updateTransform, which does nothing before setActive(true), is
 * the only step that changes points.
 */
#include "editor-support/armature/ColliderDetector.h"

#include "editor-support/armature/ArmatureData.h"
#include "math/AffineTransform.h"

namespace kazestudio {

ColliderDetector* ColliderDetector::create()
{
    auto* detector = new ColliderDetector();
    detector->init();
    detector->autorelease();
    return detector;
}

ColliderDetector* ColliderDetector::create(Bone* bone)
{
    auto* detector = new ColliderDetector();
    detector->init(bone);
    detector->autorelease();
    return detector;
}

bool ColliderDetector::init()
{
    _colliderBodyList.clear();
    return true;
}

bool ColliderDetector::init(Bone* bone)
{
    init();
    setBone(bone);
    return true;
}

void ColliderDetector::addContourData(ContourData* contourData)
{
    auto* body = new ColliderBody(contourData);
    _colliderBodyList.pushBack(body);
    // The list holds its own reference to the body, so dropping the one from new leaves the list
    // as sole owner.
    body->release();
}

void ColliderDetector::addContourDataList(const kaze::Vector<ContourData*>& contourDataList)
{
    for (ContourData* contour : contourDataList)
        addContourData(contour);
}

void ColliderDetector::updateTransform(const kaze::Mat4& transform)
{
    if (!_active)
        return;
    for (ColliderBody* body : _colliderBodyList) {
        const std::vector<kaze::Vec2>& vertices = body->_contourData->vertexList;
        // Stops at the shorter list, so a vertex added to the contour after its body was made gets
        // no point.
        for (size_t i = 0; i < vertices.size() && i < body->_calculatedVertexList.size(); ++i)
            body->_calculatedVertexList[i] = kaze::pointApplyTransform(vertices[i], transform);
    }
}

} // namespace kazestudio
