#pragma once

#include <cstdint>

namespace kaze {

class MatrixStacks;

// One layer of the stencil buffer, as the nodes that clip their content to a shape use it: each
// open layer owns one bit; the shape's drawing sets the bit, and the content draws where the bit
// and every enclosing layer's bit are set. Each step runs at render time, from a render command.
class StencilLayer
{
public:
    // Saves the stencil state and the depth write mask, turns the test on with writes to `mask`
    // alone and depth writes off, and clears that bit over the whole window (sets it, inverted)
    // through identity matrices pushed on `stacks` (no clearing without them). What draws next
    // sets the bit (clears it, inverted) and shows nothing.
    void open(uint32_t mask, bool inverted, MatrixStacks* stacks);
    // What draws next shows where every bit of `layerBits` is set; depth writes as saved.
    void drawInside(uint32_t layerBits) const;
    // Gives back the stencil state saved by open.
    void close() const;

private:
    bool _enabled = false;
    uint32_t _writeMask = ~0u;
    uint32_t _func = 0x0207; // GL_ALWAYS
    int32_t _ref = 0;
    uint32_t _valueMask = ~0u;
    uint32_t _fail = 0x1E00; // GL_KEEP
    uint32_t _passDepthFail = 0x1E00;
    uint32_t _passDepthPass = 0x1E00;
    bool _depthWriteMask = true;
};

} // namespace kaze
