/*
 * Collects triangles in a CPU-side vertex array and draws them with one GL call. Drawing methods
 * append vertices through ensureCapacity and mark the node dirty, and draw queues a command. At
 * render time, onDraw re-uploads the buffer when it is dirty and draws the first _bufferCount
 * vertices. init makes the VBO once, and a VAO too when the platform supports them. clear empties
 * the list without shrinking the memory.
 */
#include "2d/DrawNode.h"

#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace kaze {

namespace {

// setVertexFormat hands GL these byte offsets and this stride, so the struct must keep this exact
// layout.
static_assert(sizeof(V2F_C4B_T2F) == 20, "vertex layout is shared with GL");
static_assert(offsetof(V2F_C4B_T2F, colors) == 8, "vertex layout is shared with GL");
static_assert(offsetof(V2F_C4B_T2F, texCoords) == 12, "vertex layout is shared with GL");

constexpr GLsizei kVertexStride = sizeof(V2F_C4B_T2F);

// The texture coordinate of inner vertices: full colour in the disc shader.
const Vec2 kZeroTexCoord(0.0f, 0.0f);

Tex2F texCoordOf(const Vec2& v)
{
    return Tex2F{v.x, v.y};
}

// Rotates a quarter turn counter-clockwise: (1, 0) becomes (0, 1).
Vec2 perp(const Vec2& v)
{
    return Vec2(-v.y, v.x);
}

void setVertexFormat()
{
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<GLvoid*>(offsetof(V2F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                          reinterpret_cast<GLvoid*>(offsetof(V2F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<GLvoid*>(offsetof(V2F_C4B_T2F, texCoords)));
}

} // namespace

DrawNode* DrawNode::create()
{
    auto* node = new (std::nothrow) DrawNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

DrawNode::DrawNode() = default;

DrawNode::~DrawNode()
{
    std::free(_buffer);
    _buffer = nullptr;
    if (_vbo != 0) {
        glDeleteBuffers(1, &_vbo);
        _vbo = 0;
    }
    if (_usesVAO) {
        glext::deleteVertexArrays(1, &_vao);
        glStateBindVAO(0);
        _vao = 0;
    }
}

bool DrawNode::init()
{
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));

    if (!ensureCapacity(DEFAULT_CAPACITY))
        return false;

    // With a VAO, the attribute setup that follows is recorded in it, so onDraw only has to bind
    // it.
    _usesVAO = glext::supportsVertexArrays();
    if (_usesVAO) {
        glext::genVertexArrays(1, &_vao);
        glStateBindVAO(_vao);
    }
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F)) * _bufferCapacity, _buffer,
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    setVertexFormat();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (_usesVAO)
        glStateBindVAO(0);

    _dirty = true;
    return true;
}

bool DrawNode::ensureCapacity(int32_t count)
{
    if (count < 0 || count > INT32_MAX - _bufferCount)
        return false;
    if (_bufferCount + count <= _bufferCapacity)
        return true;
    // Growth at least doubles the capacity. With capacity 512, 500 used and 30 more wanted, the
    // result is 512 + max(512, 30) = 1024; a request larger than the capacity adds the request
    // instead.
    const int64_t grown = static_cast<int64_t>(_bufferCapacity) + std::max(_bufferCapacity, count);
    if (grown > INT32_MAX)
        return false;
    auto* buffer = static_cast<V2F_C4B_T2F*>(std::realloc(_buffer, sizeof(V2F_C4B_T2F) * static_cast<size_t>(grown)));
    // On failure, realloc leaves the old block, which _buffer still points to, so nothing drawn so
    // far is lost.
    if (buffer == nullptr)
        return false;
    _buffer = buffer;
    _bufferCapacity = static_cast<int32_t>(grown);
    return true;
}

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    _customCommand.init(getGlobalZOrder());
    // The transform is captured by value because the command runs after this call returns.
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    if (renderer)
        renderer->addCommand(&_customCommand);
}

void DrawNode::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    if (GLProgramState* state = getGLProgramState()) {
        GLProgram* program = state->getGLProgram();
        program->use();
        program->setUniformsForBuiltins(transform);
    }
    glStateBlendFunc(_blendFunc.src, _blendFunc.dst);

    // Data is uploaded only when dirty, and then at full capacity, unused slots included.
    if (_dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(V2F_C4B_T2F)) * _bufferCapacity, _buffer,
                     GL_STREAM_DRAW);
        _dirty = false;
    }
    if (_usesVAO) {
        glStateBindVAO(_vao);
    } else {
        // Without a VAO, the attributes and their format must be set up again on every draw.
        glStateEnableVertexAttribs(VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        glBindBuffer(GL_ARRAY_BUFFER, _vbo);
        setVertexFormat();
    }
    glDrawArrays(GL_TRIANGLES, 0, _bufferCount);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    if (Renderer* renderer = engineRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(_bufferCount);
    }
}

void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor)
{
    // Fewer than three points make no triangle (and the vertex count below would not match
    // what is written); so many that the count overflows cannot be held either.
    if (verts == nullptr || count < 3 || count > (INT32_MAX - 6) / 9)
        return;
    // The fan triangles take 3 * (count - 2) vertices and the edge strips 6 * count, so a square
    // needs 6 + 24 = 30.
    const int32_t vertexCount = 9 * count - 6;
    if (!ensureCapacity(vertexCount))
        return;

    struct Extrusion
    {
        Vec2 offset;
        Vec2 normal;
    };
    std::vector<Extrusion> extrusions(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Vec2& a = verts[(i - 1 + count) % count];
        const Vec2& b = verts[i];
        const Vec2& c = verts[(i + 1) % count];
        const Vec2 n1 = perp(b - a).getNormalized();
        const Vec2 n2 = perp(c - b).getNormalized();
        // Dividing n1 + n2 by 1 + n1·n2 gives the miter offset. On a straight run n1 = n2 and the
        // offset is the unit normal. At a right angle the dot is 0 and the offset is n1 + n2, with
        // length about 1.41.
        const double factor = 1.0 / (static_cast<double>(n1.dot(n2)) + 1.0);
        const Vec2 offset = (n1 + n2) * static_cast<float>(factor);
        extrusions[static_cast<size_t>(i)] = {offset, n2};
    }

    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    const Color4B fill(fillColor);
    const Color4B border(borderColor);
    V2F_C4B_T2F* out = _buffer + _bufferCount;
    auto put = [&out](const Vec2& position, const Color4B& color, const Vec2& texCoord) {
        *out++ = V2F_C4B_T2F{position, color, texCoordOf(texCoord)};
    };

    // Without an outline, the fill moves half a unit against the miter offsets, and 0.5-wide
    // strips in the fill colour span the edge. With an outline, the fill reaches the vertices and
    // the strips take the border width and colour.
    const float inset = outline ? 0.0f : 0.5f;
    // The fill is a fan from verts[0], so it matches the polygon only when the polygon is convex.
    for (int i = 0; i < count - 2; ++i) {
        const Vec2 v0 = verts[0] - extrusions[0].offset * inset;
        const Vec2 v1 = verts[i + 1] - extrusions[static_cast<size_t>(i + 1)].offset * inset;
        const Vec2 v2 = verts[i + 2] - extrusions[static_cast<size_t>(i + 2)].offset * inset;
        put(v0, fill, kZeroTexCoord);
        put(v1, fill, kZeroTexCoord);
        put(v2, fill, kZeroTexCoord);
    }

    const float width = outline ? borderWidth : 0.5f;
    const Color4B& edgeColor = outline ? border : fill;
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        const Vec2& v0 = verts[i];
        const Vec2& v1 = verts[j];
        const Vec2& n0 = extrusions[static_cast<size_t>(i)].normal;
        const Vec2& offset0 = extrusions[static_cast<size_t>(i)].offset;
        const Vec2& offset1 = extrusions[static_cast<size_t>(j)].offset;
        const Vec2 inner0 = v0 - offset0 * width;
        const Vec2 inner1 = v1 - offset1 * width;
        const Vec2 outer0 = v0 + offset0 * width;
        const Vec2 outer1 = v1 + offset1 * width;
        // The outline fades on both sides; the fringe only outwards.
        const Vec2 innerTex = outline ? -n0 : kZeroTexCoord;
        // Each edge becomes two triangles: inner0-inner1-outer1 and inner0-outer0-outer1.
        put(inner0, edgeColor, innerTex);
        put(inner1, edgeColor, innerTex);
        put(outer1, edgeColor, n0);
        put(inner0, edgeColor, innerTex);
        put(outer0, edgeColor, n0);
        put(outer1, edgeColor, n0);
    }

    // The count grows only after every vertex is written, and the number written matches 9 * count
    // - 6 exactly.
    _bufferCount += vertexCount;
    _dirty = true;
}

void DrawNode::clear()
{
    _bufferCount = 0;
    _dirty = true;
}

} // namespace kaze
