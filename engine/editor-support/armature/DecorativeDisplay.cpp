/*
 * Holds one bone display's record, node and collision detector as retained references. Each can be
 * replaced through its setter, and the destructor releases all three. create returns an
 * autoreleased, initialised instance.
 */
#include "editor-support/armature/DecorativeDisplay.h"

#include "2d/Node.h"
#include "editor-support/armature/ColliderDetector.h"
#include "editor-support/armature/DisplayData.h"

namespace kazestudio {

DecorativeDisplay* DecorativeDisplay::create()
{
    auto* display = new DecorativeDisplay();
    display->init();
    display->autorelease();
    return display;
}

DecorativeDisplay::~DecorativeDisplay()
{
    kaze::safeRelease(_display);
    kaze::safeRelease(_displayData);
    kaze::safeRelease(_colliderDetector);
}

void DecorativeDisplay::setDisplay(kaze::Node* display)
{
    // Assigning the object already held changes nothing.
    if (display != _display)
        kaze::safeAssign(_display, display);
}

void DecorativeDisplay::setDisplayData(DisplayData* displayData)
{
    if (displayData != _displayData)
        kaze::safeAssign(_displayData, displayData);
}

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector)
{
    if (detector != _colliderDetector)
        kaze::safeAssign(_colliderDetector, detector);
}

} // namespace kazestudio
