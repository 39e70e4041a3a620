#pragma once

#include "2d/Node.h"
#include "base/Types.h"
#include "math/Vec2.h"
#include "renderer/CustomCommand.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace kaze {

// One vertex of a draw node's triangles as GL reads it: position at byte 0, colour at 8,
// texture coordinates at 12, 20 bytes in all.
struct V2F_C4B_T2F
{
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// A node that keeps a growing list of coloured triangles and draws them all with one call.
// Filled polygons get either an outline or a half-unit antialiased fringe.
class DrawNode : public Node
{
public:
    // Vertices the buffer holds at first.
    static constexpr int32_t DEFAULT_CAPACITY = 512;

    static DrawNode* create();

    DrawNode();
    ~DrawNode() override;

    bool init() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Draws the triangles with the node's program; run by the renderer at the command's turn.
    void onDraw(const Mat4& transform, uint32_t flags);

    // Adds a filled convex polygon of at least 3 points; with a border width above 0 and a
    // visible border colour it gets an outline of that width, otherwise an antialiased edge.
    // Nothing is added for fewer points, or when there is no memory for the triangles.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // Forgets every triangle.
    void clear();

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

    int32_t getVertexCount() const { return _bufferCount; }
    int32_t getVertexCapacity() const { return _bufferCapacity; }
    const V2F_C4B_T2F* getVertices() const { return _buffer; }

protected:
    // Makes room for count more vertices; false (the buffer unchanged) when memory runs out.
    bool ensureCapacity(int32_t count);

    GLuint _vao = 0;
    GLuint _vbo = 0;
    int32_t _bufferCapacity = 0;
    int32_t _bufferCount = 0;
    V2F_C4B_T2F* _buffer = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand _customCommand;
    bool _dirty = false;
    bool _usesVAO = false;
};

} // namespace kaze
