#pragma once

#include "2d/BlendProtocol.h"
#include "base/Types.h"

namespace kaze {

class Texture2D;

// A node drawn from one texture.
class TextureProtocol : public BlendProtocol
{
public:
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace kaze
