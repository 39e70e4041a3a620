/*
 * Keeps a CPU array of textured quads and a matching 16-bit index array, mirrored in two GL
 * buffers (vertices, then indices). initWithTexture allocates both arrays, fills the indices and
 * creates the buffers, recording the layout in a vertex array object when the GPU has them; it
 * must run before any edit or draw. The edit methods change only the CPU array and set _dirty.
 * drawNumberOfQuads then uploads the quads and hands the draw to drawIndexRanges, which splits it
 * into runs of quads that 16-bit indices can reach.
 */
#include "renderer/TextureAtlas.h"

#include "base/Formatter.h"
#include "renderer/internal/DirectorBridge.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace kaze {

namespace {

constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
// Six indices per quad: two triangles sharing one diagonal of its four vertices.
constexpr size_t kIndexBytesPerQuad = 6 * sizeof(GLushort);
// 16-bit indices address 65536 vertices: 16384 quads.
constexpr ssize_t kQuadsPerIndexRange = 65536 / 4;

} // namespace

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas()
{
    freeArrays();
    // Buffer names stay zero until initWithTexture creates them, so an atlas that was never set up
    // deletes nothing.
    if (_buffersVBO[0] != 0 || _buffersVBO[1] != 0)
        glDeleteBuffers(2, _buffersVBO);
    // Binding 0 through the state cache afterwards keeps the cache from holding the deleted name.
    if (_usesVAO) {
        glext::deleteVertexArrays(1, &_VAOname);
        glStateBindVAO(0);
    }
    safeRelease(_texture);
}

std::string TextureAtlas::getDescription() const
{
    return formatString("<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
}

void TextureAtlas::freeArrays()
{
    std::free(_quads);
    std::free(_indices);
    _quads = nullptr;
    _indices = nullptr;
}

bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    _totalQuads = 0;
    // A negative capacity is taken as 0.
    _capacity = std::max<ssize_t>(capacity, 0);
    safeAssign(_texture, texture);

    freeArrays();
    const size_t count = static_cast<size_t>(_capacity);
    _quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(count, kQuadBytes));
    _indices = static_cast<GLushort*>(std::calloc(count, kIndexBytesPerQuad));
    // calloc of zero elements may answer null, so null counts as failure only when the capacity is
    // above 0.
    if ((_quads == nullptr || _indices == nullptr) && _capacity > 0) {
        freeArrays();
        safeRelease(_texture);
        _capacity = 0;
        return false;
    }

    // The index buffer is uploaded once, as GL_STATIC_DRAW, from _indices, so the indices must be
    // filled before the buffers are made.
    setupIndices();
    // With a vertex array object the layout is recorded once here; without one, the draw sets it
    // again each time.
    _usesVAO = glext::supportsVertexArrays();
    if (_usesVAO) {
        setupVBOandVAO();
    } else {
        glGenBuffers(2, _buffersVBO);
        mapBuffers();
    }
    // Dirty, so that the first draw uploads the quads.
    _dirty = true;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture)
{
    safeAssign(_texture, texture);
}

V3F_C4B_T2F_Quad* TextureAtlas::getQuads()
{
    // The caller may write through the pointer, so the quads are uploaded again at the next draw.
    _dirty = true;
    return _quads;
}

void TextureAtlas::setupIndices()
{
    if (_indices == nullptr)
        return;
    // Quad 2 gets base 8 and indices 8, 9, 10, 11, 10, 9: triangles (8,9,10) and (11,10,9). Quad
    // 16384 gets base 65536, which wraps to 0.
    for (ssize_t i = 0; i < _capacity; ++i) {
        // Indices are 16-bit: past 16383 quads they start again from 0, and the draw points the
        // vertex arrays at each run of 16384 quads in turn.
        const auto base = static_cast<GLushort>(i * 4);
        GLushort* six = _indices + i * 6;
        six[0] = base;
        six[1] = static_cast<GLushort>(base + 1);
        six[2] = static_cast<GLushort>(base + 2);
        six[3] = static_cast<GLushort>(base + 3);
        six[4] = static_cast<GLushort>(base + 2);
        six[5] = static_cast<GLushort>(base + 1);
    }
}

void TextureAtlas::setupVBOandVAO()
{
    glext::genVertexArrays(1, &_VAOname);
    glStateBindVAO(_VAOname);

    // The vertex format is set while both the vertex array object and the vertex buffer are bound,
    // so the object keeps that layout.
    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * static_cast<size_t>(_capacity)), _quads,
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    Renderer::setVertexFormat();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(kIndexBytesPerQuad * static_cast<size_t>(_capacity)), _indices,
                 GL_STATIC_DRAW);

    // The object is unbound before the element buffer is, since in GL the element buffer binding
    // belongs to the bound vertex array object and unbinding it first would clear it there.
    glStateBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::mapBuffers()
{
    // Binding object 0 first keeps the element buffer binding below from changing a vertex array
    // object; resizeCapacity takes this path whichever way the atlas draws.
    glStateBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * static_cast<size_t>(_capacity)), _quads,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(kIndexBytesPerQuad * static_cast<size_t>(_capacity)), _indices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index)
{
    // Slots outside the arrays would be written past their end.
    if (quad == nullptr || index < 0 || index >= _capacity)
        return;
    // Quads in use 3, index 7: the count becomes 8, and slots 3 to 6 count as in use with whatever
    // they hold.
    _totalQuads = std::max(_totalQuads, index + 1);
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad* quad, ssize_t index)
{
    if (quad == nullptr || index < 0 || index >= _capacity || _totalQuads >= _capacity)
        return;
    _totalQuads += 1;
    // Quads in use 5, index 2: the count becomes 6, remaining is 3, and quads 2 to 4 move to 3 to
    // 5.
    const ssize_t remaining = (_totalQuads - 1) - index;
    if (remaining > 0)
        std::memmove(&_quads[index + 1], &_quads[index], kQuadBytes * static_cast<size_t>(remaining));
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::removeQuadAtIndex(ssize_t index)
{
    if (index < 0 || index >= _totalQuads)
        return;
    // Quads in use 5, index 1: remaining is 3, and quads 2 to 4 move to 1 to 3.
    const ssize_t remaining = (_totalQuads - 1) - index;
    if (remaining > 0)
        std::memmove(&_quads[index], &_quads[index + 1], kQuadBytes * static_cast<size_t>(remaining));
    _totalQuads -= 1;
    _dirty = true;
}

void TextureAtlas::removeAllQuads()
{
    // Only the count changes; the slots keep their data.
    _totalQuads = 0;
}

void TextureAtlas::increaseTotalQuadsWith(ssize_t amount)
{
    // The caller keeps the count at or below the capacity; drawing clamps to the capacity in any
    // case.
    _totalQuads += amount;
}

bool TextureAtlas::resizeCapacity(ssize_t newCapacity)
{
    if (newCapacity < 0)
        return false;
    // The same capacity returns at once, without uploading anything again.
    if (newCapacity == _capacity)
        return true;
    const ssize_t oldCapacity = _capacity;
    // Quads in use 10, new capacity 4: the count becomes 4.
    _totalQuads = std::min(_totalQuads, newCapacity);
    _capacity = newCapacity;

    const size_t count = static_cast<size_t>(newCapacity);
    // realloc of 0 bytes may free and answer null: keep one byte so that null means failure.
    auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(_quads, std::max<size_t>(count * kQuadBytes, 1)));
    // Each pointer is kept as soon as its realloc succeeds, so that freeArrays frees the live
    // block even when the other realloc fails.
    if (quads != nullptr)
        _quads = quads;
    auto* indices =
        static_cast<GLushort*>(std::realloc(_indices, std::max<size_t>(count * kIndexBytesPerQuad, 1)));
    if (indices != nullptr)
        _indices = indices;
    if (quads == nullptr || indices == nullptr) {
        freeArrays();
        _totalQuads = 0;
        _capacity = 0;
        return false;
    }
    // realloc leaves the new tail unset. The quads are zeroed here; setupIndices rewrites the
    // indices anyway.
    if (newCapacity > oldCapacity) {
        std::fill(&_quads[oldCapacity], &_quads[newCapacity], V3F_C4B_T2F_Quad());
        std::fill(&_indices[oldCapacity * 6], &_indices[newCapacity * 6], GLushort(0));
    }

    setupIndices();
    // Both buffers are specified again at the new size, in either drawing path.
    mapBuffers();
    _dirty = true;
    return true;
}

void TextureAtlas::drawQuads()
{
    drawNumberOfQuads(_totalQuads, 0);
}

void TextureAtlas::drawNumberOfQuads(ssize_t count, ssize_t start)
{
    // Never draw past the quads the arrays and buffers hold.
    if (start < 0 || start >= _capacity)
        return;
    // Capacity 100, start 90, count 20: count becomes 10.
    count = std::min(count, _capacity - start);
    if (count <= 0)
        return;

    // An atlas without a texture binds texture 0.
    glStateBindTexture2D(_texture ? _texture->getName() : 0);

    if (_usesVAO) {
        // Specifying the buffer with null data first lets GL drop the old storage rather than wait
        // for draws still reading it; the write-only map is used when available, else
        // glBufferSubData.
        if (_dirty) {
            // The buffer is specified again from its start, so it must take every quad up to
            // the last one drawn.
            const size_t bytes = kQuadBytes * static_cast<size_t>(start + count);
            glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
            void* buffer = glext::mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
            if (buffer != nullptr) {
                std::memcpy(buffer, _quads, bytes);
                glext::unmapBuffer(GL_ARRAY_BUFFER);
            } else {
                glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _quads);
            }
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            _dirty = false;
        }
        glStateBindVAO(_VAOname);
        drawIndexRanges(count, start);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (_dirty) {
            // Only the drawn range is uploaded, at its own offset in the buffer.
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(kQuadBytes * static_cast<size_t>(start)),
                            static_cast<GLsizeiptr>(kQuadBytes * static_cast<size_t>(count)), &_quads[start]);
            _dirty = false;
        }
        // Without a vertex array object, the attributes and their layout are set at each draw.
        glStateEnableVertexAttribs(VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        Renderer::setVertexFormat();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        drawIndexRanges(count, start);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

void TextureAtlas::drawIndexRanges(ssize_t count, ssize_t start)
{
    // One draw call per run of quads that the 16-bit indices can address, the vertex arrays
    // pointed at the run's first quad: the wrapped indices then reach the run's own vertices.
    // An atlas below 16384 quads draws in one call with the arrays as they were set up.
    Renderer* renderer = directorBridge::renderer();
    // Vertex arrays point at quad 0 until a run with another base is drawn.
    ssize_t boundBase = 0;
    const ssize_t end = start + count;
    for (ssize_t first = start; first < end;) {
        // Start 16000, count 1000: the first run is quads 16000 to 16383 with base 0. The second
        // is 16384 to 16999, with the arrays moved to quad 16384, whose indices wrap back to 0.
        const ssize_t base = first / kQuadsPerIndexRange * kQuadsPerIndexRange;
        const ssize_t last = std::min(end, base + kQuadsPerIndexRange);
        if (base != boundBase) {
            glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            Renderer::setVertexFormat(static_cast<uintptr_t>(base) * kQuadBytes);
            boundBase = base;
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((last - first) * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<GLvoid*>(static_cast<uintptr_t>(first) * kIndexBytesPerQuad));
        // Batch and vertex counts are only added when a renderer is there.
        if (renderer) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices((last - first) * 6);
        }
        first = last;
    }
    if (boundBase != 0) {
        // The vertex array object (or the plain arrays) start at quad 0 again for the next draw.
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        Renderer::setVertexFormat(0);
    }
}

} // namespace kaze
