#pragma once

#include "base/Types.h"

namespace kaze {

// Nodes that draw with a blend function of their own.
class BlendProtocol
{
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

} // namespace kaze
