#pragma once

#include "base/Ref.h"
#include "base/Vector.h"
#include "editor-support/armature/ColliderBody.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

#include <vector>

namespace kazestudio {

class Bone;
class ContourData;

// The collision outlines of one display of a bone. While the display is shown the detector is
// active, and each update carries every outline through the display's transform into the space
// of the armature's parent. There is no physics behind it: the result is a list of points per body.
class ColliderDetector : public kaze::Ref
{
public:
    static ColliderDetector* create();
    static ColliderDetector* create(Bone* bone);

    // Empty the body list; true.
    virtual bool init();
    virtual bool init(Bone* bone);
    virtual void setBone(Bone* bone) { _bone = bone; }
    virtual Bone* getBone() const { return _bone; }

    // Appends a body for the contour, with one point (0, 0) per vertex.
    void addContourData(ContourData* contourData);
    void addContourDataList(const kaze::Vector<ContourData*>& contourDataList);
    void setActive(bool active) { _active = active; }
    bool getActive() const { return _active; }
    const kaze::Vector<ColliderBody*>& getColliderBodyList() const { return _colliderBodyList; }
    // When active: every body's points become its contour's vertices through `transform`.
    void updateTransform(const kaze::Mat4& transform);

private:
    ColliderDetector() = default;

    kaze::Vector<ColliderBody*> _colliderBodyList;
    Bone* _bone = nullptr; // not retained
    bool _active = false;
};

} // namespace kazestudio
