#pragma once

#include "base/Ref.h"

namespace kaze {
class Node;
} // namespace kaze

namespace kazestudio {

class ColliderDetector;
class DisplayData;

// One display of a bone: its record, the node made from it (none when it could not be made)
// and the collision outlines of its texture.
class DecorativeDisplay : public kaze::Ref
{
public:
    static DecorativeDisplay* create();
    ~DecorativeDisplay() override;

    virtual bool init() { return true; }
    // Each setter retains the new object and releases the old one.
    virtual void setDisplay(kaze::Node* display);
    virtual kaze::Node* getDisplay() const { return _display; }
    virtual void setDisplayData(DisplayData* displayData);
    virtual DisplayData* getDisplayData() const { return _displayData; }
    virtual void setColliderDetector(ColliderDetector* detector);
    virtual ColliderDetector* getColliderDetector() const { return _colliderDetector; }

private:
    DecorativeDisplay() = default;

    kaze::Node* _display = nullptr;
    DisplayData* _displayData = nullptr;
    ColliderDetector* _colliderDetector = nullptr;
};

} // namespace kazestudio
