/*
 * Creates one autoreleased touch record holding the given kind and location, or returns null if
 * init fails.
 */
#include "screens/TapInfo.h"

TapInfo* TapInfo::create(int kind, const kaze::Vec2& location)
{
    auto* tap = new TapInfo();
    if (!tap->init()) {
        delete tap;
        return nullptr;
    }
    tap->_kind = kind;
    tap->_location = location;
    tap->autorelease();
    return tap;
}
