#pragma once

#include "base/Ref.h"
#include "math/Vec2.h"

#include <vector>

namespace kazestudio {

// One collision outline of a texture.
class ContourData : public kaze::Ref
{
public:
    static ContourData* create();
    ContourData() = default;

    virtual bool init() { return true; }
    virtual void addVertex(const kaze::Vec2& vertex) { vertexList.push_back(vertex); }

    std::vector<kaze::Vec2> vertexList;
};

} // namespace kazestudio
