#pragma once

#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "renderer/RenderCommand.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <stack>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace kaze {

class GroupCommandManager;
class MeshCommand;
class QuadCommand;

// The commands of one render queue in three lists by global Z order: below 0, 0 and above 0.
// The zero list keeps the order of queueing (the scene graph's visiting order).
class RenderQueue
{
public:
    // Commands whose order is not below or above 0 (0 itself, and NaN) go to the zero list.
    // Inline, as is Renderer::addCommand: every drawn node queues through them every frame.
    void push_back(RenderCommand* command)
    {
        const float z = command->getGlobalOrder();
        if (z < 0)
            _queueNegZ.push_back(command);
        else if (z > 0)
            _queuePosZ.push_back(command);
        else
            _queue0.push_back(command);
    }
    ssize_t size() const;
    // Sorts the negative and positive lists by global order; commands of one order keep the
    // order they were queued in.
    void sort();
    // Walks the negative, zero and positive lists in turn; null past the end.
    RenderCommand* operator[](ssize_t index) const;
    void clear();

private:
    // The renderer walks the three lists directly, without the index arithmetic of operator[].
    friend class Renderer;

    std::vector<RenderCommand*> _queueNegZ;
    std::vector<RenderCommand*> _queue0;
    std::vector<RenderCommand*> _queuePosZ;
};

// The frame renderer. While the scene is visited, nodes queue commands instead of drawing;
// render() then orders them by global Z and executes them, drawing runs of quads that share a
// material with one draw call from one vertex buffer.
class Renderer
{
public:
    // Quads the batching buffer holds: as many as 16-bit indices can address (65536 vertices).
    static constexpr int VBO_SIZE = 16384;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6;

    Renderer();
    ~Renderer();

    // Makes the GL buffers; needs the GL context. Until it is called render() draws nothing.
    void initGLView();

    // Queues into the queue on top of the group stack. The command must stay alive until
    // render() has finished.
    void addCommand(RenderCommand* command)
    {
        const int queueID = _commandGroupStack.top();
        if (command == nullptr || queueID < 0 || static_cast<size_t>(queueID) >= _renderGroups.size())
            return;
        _renderGroups[static_cast<size_t>(queueID)].push_back(command);
    }
    void pushGroup(int renderQueueID);
    void popGroup();
    // A new, empty render queue, and its id.
    int createRenderQueue();

    // Executes every queued command and empties the queues.
    void render();

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }

    // Draw calls and vertices of the current frame.
    ssize_t getDrawnBatches() const { return _drawnBatches; }
    ssize_t getDrawnVertices() const { return _drawnVertices; }
    void addDrawnBatches(ssize_t number) { _drawnBatches += number; }
    void addDrawnVertices(ssize_t number) { _drawnVertices += number; }

    // Whether a box of the size, placed by the transform, may show in the window.
    bool checkVisibility(const Mat4& transform, const Size& size);

    bool isRendering() const { return _isRendering; }

    // Points the position, colour and texture-coordinate arrays at V3F_C4B_T2F vertices from
    // the start of the bound array buffer (or firstByte into it): the layout of every quad buffer.
    static void setVertexFormat(uintptr_t firstByte = 0);

private:
    // A run of quads in the batching buffer from consecutive commands of one batchable
    // material, with the first of those commands (whose material is applied for the run). A
    // command too large for the buffer is taken in several parts, each drawn by a flush of its
    // own. Runs are merged while batching, so drawing never goes back to the commands.
    struct BatchedQuads
    {
        QuadCommand* command;
        uint32_t materialID;
        ssize_t count;
    };

    void setupIndices();
    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();

    void visitRenderQueue(const RenderQueue& queue);
    void visitCommands(const std::vector<RenderCommand*>& commands);
    void batchQuads(QuadCommand* command);
    void appendQuads(QuadCommand* command, ssize_t first, ssize_t count);
    void flush();
    void drawBatchedQuads();
    // A vertex buffer of the batching buffer's size, and its vertex array when those are in
    // use (else 0), for a later flush of a frame.
    std::pair<GLuint, GLuint> makeLaterFlushBuffer();
    void clean();

    std::stack<int> _commandGroupStack;
    std::vector<RenderQueue> _renderGroups;

    uint32_t _lastMaterialID = 0;
    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<BatchedQuads> _batchedQuadCommands;

    std::unique_ptr<V3F_C4B_T2F_Quad[]> _quads;
    std::unique_ptr<GLushort[]> _indices;
    GLuint _quadVAO = 0;
    GLuint _buffersVBO[2] = {0, 0};
    // The vertex buffers of a frame's second and later flushes, each with its vertex array
    // when those are in use (else 0), made when a frame first needs them and kept.
    std::vector<std::pair<GLuint, GLuint>> _laterFlushBuffers;
    bool _vaoInUse = false;

    int _numQuads = 0;
    // Flushes of the batching buffer since the frame began: each has a vertex buffer of its own.
    int _flushesThisFrame = 0;
    bool _glViewAssigned = false;
    ssize_t _drawnBatches = 0;
    ssize_t _drawnVertices = 0;
    bool _isRendering = false;

    GroupCommandManager* _groupCommandManager = nullptr;
};

} // namespace kaze
