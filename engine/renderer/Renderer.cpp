/*
 * Turns a frame's queued render commands into GL draws. Commands sit in RenderQueues, queue 0 for
 * the scene and one more per group. render sorts them by global order, walks queue 0, and descends
 * into other queues where their GroupCommand stands. Quad commands are transformed on the CPU into
 * _quads and recorded as runs of one material in _batchedQuadCommands; drawBatchedQuads uploads
 * them to a per-flush vertex buffer and issues one draw per run. Custom, batch and group commands
 * flush first, consecutive mesh commands of one material share set-up, and clean resets per-frame
 * state.
 */
#include "renderer/Renderer.h"

#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/internal/DirectorBridge.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/MeshCommand.h"
#include "renderer/QuadCommand.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace kaze {

namespace {

// Bytes between consecutive vertices in the batching buffer; each quad is four such vertices.
constexpr GLsizei kVertexStride = sizeof(V3F_C4B_T2F);
// How many commands ahead the renderer fetches the next command into the cache.
constexpr size_t kPrefetchDistance = 8;

// Orders by global order alone; ties keep queue order through the stable sort in
// RenderQueue::sort.
bool lessGlobalOrder(const RenderCommand* a, const RenderCommand* b)
{
    return a->getGlobalOrder() < b->getGlobalOrder();
}

// The rows of a matrix that place a point (x, y, z, 1), held in locals: stores into the
// batching buffer then cannot make the compiler read the matrix again.
struct PointTransform
{
    // Only the terms producing x, y and z are kept: w is taken as 1 and never written, so m3, m7,
    // m11 and m15 are not needed.
    explicit PointTransform(const Mat4& transform)
        : m0(transform.m[0]), m1(transform.m[1]), m2(transform.m[2]), m4(transform.m[4]), m5(transform.m[5]),
          m6(transform.m[6]), m8(transform.m[8]), m9(transform.m[9]), m10(transform.m[10]), m12(transform.m[12]),
          m13(transform.m[13]), m14(transform.m[14])
    {
    }

    // The vertex with its position transformed.
    void copy(const V3F_C4B_T2F& from, V3F_C4B_T2F& to) const
    {
        const float x = from.vertices.x;
        const float y = from.vertices.y;
        const float z = from.vertices.z;
        // Column-major: a translation by (10, 0, 0) has m12 = 10, and (1, 2, 0) becomes (11, 2,
        // 0).
        to.vertices.x = m0 * x + m4 * y + m8 * z + m12;
        to.vertices.y = m1 * x + m5 * y + m9 * z + m13;
        to.vertices.z = m2 * x + m6 * y + m10 * z + m14;
        to.colors = from.colors;
        to.texCoords = from.texCoords;
    }

    float m0, m1, m2, m4, m5, m6, m8, m9, m10, m12, m13, m14;
};

// Copies the quads with their positions transformed, in one pass.
void copyTransformedQuads(const V3F_C4B_T2F_Quad* source, V3F_C4B_T2F_Quad* destination, ssize_t count,
                          const Mat4& transform)
{
    const PointTransform place(transform);
    for (ssize_t i = 0; i < count; ++i) {
        place.copy(source[i].tl, destination[i].tl);
        place.copy(source[i].bl, destination[i].bl);
        place.copy(source[i].tr, destination[i].tr);
        place.copy(source[i].br, destination[i].br);
    }
}

} // namespace

// ---- RenderQueue ----------------------------------------------------------------------------

ssize_t RenderQueue::size() const
{
    return static_cast<ssize_t>(_queueNegZ.size() + _queue0.size() + _queuePosZ.size());
}

void RenderQueue::sort()
{
    // Stable, so that commands of one order are drawn in the order they were queued, frame
    // after frame.
    // Scenes queue in the same order frame after frame, mostly already sorted: checking is a
    // walk, sorting allocates a buffer.
    for (std::vector<RenderCommand*>* list : {&_queueNegZ, &_queuePosZ}) {
        // Only the negative and positive lists are sorted; _queue0 keeps queue order.
        if (!std::is_sorted(list->begin(), list->end(), lessGlobalOrder))
            std::stable_sort(list->begin(), list->end(), lessGlobalOrder);
    }
}

RenderCommand* RenderQueue::operator[](ssize_t index) const
{
    // Indexes the three lists as one run. With sizes 2, 3 and 1, index 4 is _queue0[2] and index 5
    // is _queuePosZ[0]. Index 6 or more, like any negative index, gives null.
    if (index < 0)
        return nullptr;
    size_t i = static_cast<size_t>(index);
    if (i < _queueNegZ.size())
        return _queueNegZ[i];
    i -= _queueNegZ.size();
    if (i < _queue0.size())
        return _queue0[i];
    i -= _queue0.size();
    if (i < _queuePosZ.size())
        return _queuePosZ[i];
    return nullptr;
}

void RenderQueue::clear()
{
    _queueNegZ.clear();
    _queue0.clear();
    _queuePosZ.clear();
}

// ---- Renderer -------------------------------------------------------------------------------

Renderer::Renderer()
    : _quads(new V3F_C4B_T2F_Quad[VBO_SIZE]())
    , _indices(new GLushort[INDEX_VBO_SIZE]())
{
    // Queue 0 is both the bottom of the group stack and the first render queue, so the first id
    // createRenderQueue returns is 1.
    _commandGroupStack.push(0);
    _renderGroups.emplace_back();
    _batchedQuadCommands.reserve(64);
    _groupCommandManager = new GroupCommandManager(this);
}

Renderer::~Renderer()
{
    _renderGroups.clear();
    _groupCommandManager->release();
    // GL objects exist only after initGLView; without it nothing is deleted.
    if (_glViewAssigned) {
        glDeleteBuffers(2, _buffersVBO);
        // Each later-flush buffer has a vertex array only when VAOs were in use when it was made.
        for (const auto& [buffer, vertexArray] : _laterFlushBuffers) {
            glDeleteBuffers(1, &buffer);
            if (_vaoInUse)
                glext::deleteVertexArrays(1, &vertexArray);
        }
        if (_vaoInUse) {
            glext::deleteVertexArrays(1, &_quadVAO);
            glStateBindVAO(0);
        }
    }
}

void Renderer::initGLView()
{
    setupIndices();
    setupBuffer();
    _glViewAssigned = true;
}

void Renderer::setupIndices()
{
    // Quad i uses vertices 4i to 4i+3 and two triangles, (4i, 4i+1, 4i+2) and (4i+3, 4i+2, 4i+1);
    // for i = 2 that is 8, 9, 10, 11, 10, 9. GLushort indices need 4 × VBO_SIZE − 1 ≤ 65535, and
    // _indices must hold 6 × VBO_SIZE.
    for (int i = 0; i < VBO_SIZE; ++i) {
        const GLushort first = static_cast<GLushort>(i * 4);
        GLushort* index = &_indices[static_cast<size_t>(i) * 6];
        index[0] = first;
        index[1] = first + 1;
        index[2] = first + 2;
        index[3] = first + 3;
        index[4] = first + 2;
        index[5] = first + 1;
    }
}

void Renderer::setupBuffer()
{
    // Decided once: every later buffer set-up and flush follows the path chosen here.
    _vaoInUse = glext::supportsVertexArrays();
    if (_vaoInUse) {
        setupVBOAndVAO();
    } else {
        glGenBuffers(2, _buffersVBO);
        setupVBO();
    }
}

void Renderer::setVertexFormat(uintptr_t firstByte)
{
    // Offsets are into the buffer bound to GL_ARRAY_BUFFER at the call, shifted by firstByte.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<GLvoid*>(firstByte + offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                          reinterpret_cast<GLvoid*>(firstByte + offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<GLvoid*>(firstByte + offsetof(V3F_C4B_T2F, texCoords)));
}

void Renderer::setupVBOAndVAO()
{
    glext::genVertexArrays(1, &_quadVAO);
    // With the VAO bound, the enabled arrays, the attribute pointers into _buffersVBO[0] and the
    // index buffer binding below are recorded in it.
    glStateBindVAO(_quadVAO);

    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F_Quad) * VBO_SIZE, _quads.get(), GL_DYNAMIC_DRAW);

    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    setVertexFormat();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, _indices.get(), GL_STATIC_DRAW);

    // Unbinding the VAO before the buffers keeps its recorded index buffer binding.
    glStateBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

std::pair<GLuint, GLuint> Renderer::makeLaterFlushBuffer()
{
    GLuint buffer = 0;
    GLuint vertexArray = 0;
    glGenBuffers(1, &buffer);
    if (_vaoInUse) {
        glext::genVertexArrays(1, &vertexArray);
        glStateBindVAO(vertexArray);
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Sized for the whole batching buffer but left without data; drawBatchedQuads fills it with
    // glBufferSubData.
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F_Quad) * VBO_SIZE, nullptr, GL_DYNAMIC_DRAW);
    if (_vaoInUse) {
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        setVertexFormat();
        // Shares the first flush's index buffer; every flush's quads start at vertex 0, so the
        // same indices fit.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glStateBindVAO(0);
    }
    // Without VAOs the vertex array id stays 0 and drawBatchedQuads sets the format at each flush.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return {buffer, vertexArray};
}

void Renderer::setupVBO()
{
    glStateBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(V3F_C4B_T2F_Quad) * VBO_SIZE, _quads.get(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * INDEX_VBO_SIZE, _indices.get(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::pushGroup(int renderQueueID)
{
    _commandGroupStack.push(renderQueueID);
}

void Renderer::popGroup()
{
    // The bottom entry (queue 0) stays whatever the callers do.
    if (_commandGroupStack.size() > 1)
        _commandGroupStack.pop();
}

int Renderer::createRenderQueue()
{
    _renderGroups.emplace_back();
    // The index of the new queue, which getGroupID hands on to group commands.
    return static_cast<int>(_renderGroups.size()) - 1;
}

void Renderer::render()
{
    _isRendering = true;
    // Without a GL view nothing is drawn, but clean still empties the queues so commands do not
    // pile up.
    if (_glViewAssigned) {
        _drawnBatches = 0;
        _drawnVertices = 0;
        for (RenderQueue& queue : _renderGroups)
            queue.sort();
        // Only queue 0 is visited directly; other queues are drawn where their group command
        // stands.
        visitRenderQueue(_renderGroups[0]);
        // Draws the quads still batched and closes an open mesh batch.
        flush();
    }
    clean();
    _isRendering = false;
}

void Renderer::visitRenderQueue(const RenderQueue& queue)
{
    // Negative orders first, then order 0, then positive.
    for (const std::vector<RenderCommand*>* list : {&queue._queueNegZ, &queue._queue0, &queue._queuePosZ})
        visitCommands(*list);
}

void Renderer::visitCommands(const std::vector<RenderCommand*>& commands)
{
    // The commands queued when the walk began, by index: a list that grows meanwhile may move.
    const size_t size = commands.size();
    for (size_t index = 0; index < size; ++index) {
        // The commands live in their nodes, scattered through memory: ask for one a few places
        // ahead, so that it is on its way while this one is batched; and, for the quad command
        // half as far ahead, already fetched, for its quads and model-view.
        if (index + 2 * kPrefetchDistance < size)
            __builtin_prefetch(commands[index + 2 * kPrefetchDistance]);
        // At index 0 the command at 16 is fetched, and command 8, if a quad command, has its quads
        // and model-view fetched; near the end both checks stop reading past the list.
        if (index + kPrefetchDistance < size) {
            const RenderCommand* ahead = commands[index + kPrefetchDistance];
            if (ahead->getType() == RenderCommand::Type::QUAD_COMMAND) {
                const auto* quads = static_cast<const QuadCommand*>(ahead);
                __builtin_prefetch(quads->getQuads());
                __builtin_prefetch(reinterpret_cast<const char*>(quads->getQuads()) + 64);
                __builtin_prefetch(&quads->getModelView());
                __builtin_prefetch(reinterpret_cast<const char*>(&quads->getModelView()) + 63);
            }
        }
        RenderCommand* command = commands[index];
        switch (command->getType()) {
        case RenderCommand::Type::QUAD_COMMAND:
            // An open mesh batch has its render state put back before quads are batched, since
            // quads use none of it.
            if (_lastBatchedMeshCommand) {
                _lastBatchedMeshCommand->postBatchDraw();
                _lastBatchedMeshCommand = nullptr;
            }
            batchQuads(static_cast<QuadCommand*>(command));
            break;
        case RenderCommand::Type::CUSTOM_COMMAND:
            // Quads batched so far must be drawn before the custom command's own GL calls.
            flush();
            static_cast<CustomCommand*>(command)->execute();
            break;
        case RenderCommand::Type::BATCH_COMMAND:
            flush();
            static_cast<BatchCommand*>(command)->execute();
            break;
        case RenderCommand::Type::GROUP_COMMAND: {
            // Flushed so the group's commands draw after everything queued before it.
            flush();
            const int queueID = static_cast<GroupCommand*>(command)->getRenderQueueID();
            // Queue 0 holds the group itself: drawing it again would never end.
            if (queueID > 0 && static_cast<size_t>(queueID) < _renderGroups.size())
                visitRenderQueue(_renderGroups[static_cast<size_t>(queueID)]);
            break;
        }
        case RenderCommand::Type::MESH_COMMAND: {
            auto* mesh = static_cast<MeshCommand*>(command);
            // Pending quads go first. The mesh then changes texture, blend and program, so
            // _lastMaterialID is reset to make the next quad run apply its material again.
            drawBatchedQuads();
            _lastMaterialID = 0;
            // Same material as the open mesh batch: its state is still set, so only uniforms and
            // the draw are needed.
            if (_lastBatchedMeshCommand && _lastBatchedMeshCommand->getMaterialID() == mesh->getMaterialID()) {
                mesh->batchDraw();
            } else {
                if (_lastBatchedMeshCommand)
                    _lastBatchedMeshCommand->postBatchDraw();
                mesh->preBatchDraw();
                mesh->batchDraw();
                _lastBatchedMeshCommand = mesh;
            }
            break;
        }
        default:
            break;
        }
    }
}

void Renderer::batchQuads(QuadCommand* command)
{
    // Negative counts are taken as 0. If VBO_SIZE were 100 with 30 quads pending, a 250-quad
    // command draws the 30 first. It then appends and draws two parts of 100, leaving the last 50
    // pending.
    const ssize_t count = std::max<ssize_t>(command->getQuadCount(), 0);
    if (_numQuads + count > VBO_SIZE)
        drawBatchedQuads();

    // A command larger than the whole buffer goes in buffer-sized parts, each drawn at once.
    ssize_t first = 0;
    while (count - first > VBO_SIZE - _numQuads) {
        const ssize_t part = VBO_SIZE - _numQuads;
        appendQuads(command, first, part);
        drawBatchedQuads();
        first += part;
    }
    appendQuads(command, first, count - first);
}

void Renderer::appendQuads(QuadCommand* command, ssize_t first, ssize_t count)
{
    const uint32_t materialID = command->getMaterialID();
    // A run of one material becomes a single entry; MATERIAL_ID_DO_NOT_BATCH never merges, and a
    // command with no quads still adds an entry.
    if (!_batchedQuadCommands.empty() && materialID != QuadCommand::MATERIAL_ID_DO_NOT_BATCH
        && _batchedQuadCommands.back().materialID == materialID)
        _batchedQuadCommands.back().count += std::max<ssize_t>(count, 0);
    else
        _batchedQuadCommands.push_back({command, materialID, count});
    if (count <= 0)
        return;
    // Quads are copied already placed by their model-view, so one draw can mix commands with
    // different matrices.
    copyTransformedQuads(command->getQuads() + first, &_quads[static_cast<size_t>(_numQuads)], count,
                         command->getModelView());
    _numQuads += static_cast<int>(count);
}

void Renderer::flush()
{
    drawBatchedQuads();
    // The next quad run applies its material again, as a custom, batch or group command may have
    // changed GL state.
    _lastMaterialID = 0;
    if (_lastBatchedMeshCommand) {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
}

void Renderer::drawBatchedQuads()
{
    // Nothing to draw: the list is emptied anyway, dropping entries of commands with no quads.
    if (_numQuads <= 0 || _batchedQuadCommands.empty()) {
        _batchedQuadCommands.clear();
        _numQuads = 0;
        return;
    }

    // Every flush of a frame writes over the start of a vertex buffer of its own, sized for the
    // whole batching buffer once and kept from frame to frame. Writing a later flush's quads
    // into the buffer an earlier flush of the same frame draws from would wait for the driver
    // to draw those first; storage made anew for it every flush (orphaning) left the heap ever
    // more fragmented, frame after frame.
    const int flush = _flushesThisFrame++;
    // Flush 0 uses _buffersVBO[0] and _quadVAO; flush k uses _laterFlushBuffers[k − 1], made the
    // first time a frame needs it. A third flush (k = 2) with one later buffer made so far adds a
    // second and uses it.
    GLuint vertexBuffer = _buffersVBO[0];
    GLuint vertexArray = _quadVAO;
    if (flush > 0) {
        if (static_cast<size_t>(flush) > _laterFlushBuffers.size())
            _laterFlushBuffers.push_back(makeLaterFlushBuffer());
        std::tie(vertexBuffer, vertexArray) = _laterFlushBuffers[static_cast<size_t>(flush) - 1];
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Only this flush's quads are uploaded, at the buffer's start.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad)) * _numQuads,
                    _quads.get());
    if (_vaoInUse) {
        // The VAO holds the attribute pointers; the array buffer binding is not part of it and is
        // cleared.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glStateBindVAO(vertexArray);
    } else {
        // Without VAOs the format is pointed at this flush's buffer each time.
        glStateEnableVertexAttribs(VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setVertexFormat();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    }

    ssize_t pending = 0;
    ssize_t start = 0;
    auto drawPending = [&]() {
        // Quad k's six indices start at 6k, and vertex 4k is its first corner, so the byte offset
        // start × 6 × 2 draws quads from start on.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(pending * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<GLvoid*>(start * 6 * sizeof(GLushort)));
        _drawnBatches += 1;
        // Counted as indices, six per quad.
        _drawnVertices += pending * 6;
        start += pending;
        pending = 0;
    };
    for (const BatchedQuads& batched : _batchedQuadCommands) {
        const uint32_t materialID = batched.materialID;
        // Example: entries A with 3 quads, B with 2 and a do-not-batch one with 1, after a flush
        // that left A applied. A is not applied again. B draws the 3 quads at offset 0 and applies
        // B. The last entry draws 2 from quad 3 (byte 36) and applies its material. The end draws
        // 1 from quad 5.
        if (materialID == QuadCommand::MATERIAL_ID_DO_NOT_BATCH || materialID != _lastMaterialID) {
            if (pending > 0)
                drawPending();
            batched.command->useMaterial();
            // _lastMaterialID outlives this call, so a run of the material last applied, even by
            // an earlier flush, skips useMaterial.
            _lastMaterialID = materialID;
        }
        pending += batched.count;
    }
    if (pending > 0)
        drawPending();

    if (_vaoInUse) {
        glStateBindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    _batchedQuadCommands.clear();
    _numQuads = 0;
}

void Renderer::clean()
{
    // The next frame's first flush uses _buffersVBO[0] again.
    _flushesThisFrame = 0;
    for (RenderQueue& queue : _renderGroups)
        queue.clear();
    _batchedQuadCommands.clear();
    _numQuads = 0;
    _lastMaterialID = 0;
    // Commands are not kept past the frame, so the open mesh pointer is dropped too.
    _lastBatchedMeshCommand = nullptr;
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size)
{
    // Tests the transformed box against the window in points, both measured from the window's
    // centre; z and perspective are ignored.
    const Size screen = directorBridge::winSizeInPoints();
    const float screenHalfW = screen.width / 2;
    const float screenHalfH = screen.height / 2;

    const float hx = size.width / 2;
    const float hy = size.height / 2;

    // The box's centre, (hx, hy, 0, 1), placed by the transform.
    const float* m = transform.m;
    const float worldX = hx * m[0] + hy * m[4] + m[12] - screenHalfW;
    const float worldY = hx * m[1] + hy * m[5] + m[13] - screenHalfH;

    // Half extents of the transformed box: the larger of its two half-diagonals along each axis.
    const float halfW = std::max(std::fabs(hx * m[0] + hy * m[4]), std::fabs(hx * m[0] - hy * m[4]));
    const float halfH = std::max(std::fabs(hx * m[1] + hy * m[5]), std::fabs(hx * m[1] - hy * m[5]));

    // Visible when the box's near edge is inside the window. For a 480 × 320 window and a 100 × 50
    // box under identity, worldX = −190 and halfW = 50, so 140 < 240 passes. With m12 = 800, 610 −
    // 50 = 560 fails.
    return std::fabs(worldX) - halfW < screenHalfW && std::fabs(worldY) - halfH < screenHalfH;
}

} // namespace kaze
