#pragma once

#include "base/Ref.h"
#include "base/Types.h"

#include <GLES2/gl2.h>

#include <string>
#include <sys/types.h>

namespace kaze {

class Texture2D;

// An array of textured quads over one texture, with its index array and GL buffers, drawn with
// one glDrawElements. Quads edited here reach the GPU at the next draw. The caller sets up the
// program and blending before drawing.
class TextureAtlas : public Ref
{
public:
    TextureAtlas();
    ~TextureAtlas() override;

    virtual std::string getDescription() const;

    // The texture is retained. False, with the texture let go, when the arrays cannot be
    // allocated.
    bool initWithTexture(Texture2D* texture, ssize_t capacity);

    ssize_t getTotalQuads() const { return _totalQuads; }
    ssize_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    // The quads for editing in place; they are uploaded again at the next draw.
    V3F_C4B_T2F_Quad* getQuads();
    const GLushort* getIndices() const { return _indices; }
    bool isDirty() const { return _dirty; }

    // Copies the quad into slot index (below the capacity); the quads in use grow to cover it.
    void updateQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index);
    // Moves the quads from index up by one and puts the quad at index. Needs a free slot.
    void insertQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index);
    // Moves the quads after index (one of the quads in use) down by one.
    void removeQuadAtIndex(ssize_t index);
    // Forgets every quad; the buffers are left as they are.
    void removeAllQuads();
    // For callers that filled quads through getQuads.
    void increaseTotalQuadsWith(ssize_t amount);
    // Grows or shrinks the arrays (new slots zeroed) and re-uploads both buffers. False, with
    // the atlas left empty, when memory runs out.
    bool resizeCapacity(ssize_t newCapacity);

    void drawQuads();
    // Draws count quads starting at quad start.
    void drawNumberOfQuads(ssize_t count, ssize_t start = 0);

private:
    void setupIndices();
    void setupVBOandVAO();
    void mapBuffers();
    void freeArrays();
    // The glDrawElements calls of drawNumberOfQuads, with the buffers bound.
    void drawIndexRanges(ssize_t count, ssize_t start);

    GLushort* _indices = nullptr;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    ssize_t _totalQuads = 0;
    ssize_t _capacity = 0;
    Texture2D* _texture = nullptr;
    V3F_C4B_T2F_Quad* _quads = nullptr;
    bool _usesVAO = false;
};

} // namespace kaze
