#pragma once

#include "base/Ref.h"
#include "math/Vec2.h"

#include <vector>

namespace kazestudio {

class ContourData;

// One collision outline of a shown display: its contour and the contour's points as they stand
// after the last update (all (0, 0) before the first).
class ColliderBody : public kaze::Ref
{
public:
    // Retains the contour.
    explicit ColliderBody(ContourData* contourData);
    ~ColliderBody() override;

    virtual const std::vector<kaze::Vec2>& getCalculatedVertexList() const { return _calculatedVertexList; }
    ContourData* getContourData() const { return _contourData; }

private:
    friend class ColliderDetector;

    std::vector<kaze::Vec2> _calculatedVertexList;
    ContourData* _contourData;
};

} // namespace kazestudio
