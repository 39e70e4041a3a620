#pragma once

#include "base/Ref.h"

namespace kaze::ui {

// Keeps an object alive for a scope. A widget holds itself this way while it calls its
// listeners: a listener may remove it from its parent, which may hold the last reference.
class RetainScope
{
public:
    explicit RetainScope(Ref* object) : _object(object) { _object->retain(); }
    ~RetainScope() { _object->release(); }
    RetainScope(const RetainScope&) = delete;
    RetainScope& operator=(const RetainScope&) = delete;

private:
    Ref* _object;
};

} // namespace kaze::ui
