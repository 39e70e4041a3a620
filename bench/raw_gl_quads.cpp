// The limit of this machine for the renderer benchmark: the same N sprites (bench_renderer)
// drawn by a minimal GLES 2 program from one vertex buffer prepared once, with one draw call,
// the engine's vertex layout and the engine's shader. Nothing is copied or uploaded per frame.
// glibc's mmap and trim thresholds are raised as the engine's renderer raises them, so that both
// see the same driver.
//   BM_RawSubmit: the draw call alone (finished outside the timing).
//   BM_RawFrame: clear, draw and finish: the frame time the engine's BM_Frame is compared with.
#include "HeadlessGL.h"
#include "RawQuadProgram.h"

#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <malloc.h>
#include <vector>

namespace {

struct Vertex
{
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};
static_assert(sizeof(Vertex) == 24, "the engine's vertex layout");

// Everything prepared once: program, texture, the N sprites' vertices and 32-bit indices.
class RawQuads
{
public:
    explicit RawQuads(int count)
        : _count(count)
    {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);

        _program = benchgl::useRawQuadProgram();

        // The 2D projection: one unit per pixel, origin bottom-left.
        const float w = static_cast<float>(benchgl::kWidth);
        const float h = static_cast<float>(benchgl::kHeight);
        const float projection[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1.0f / 1024, 0, -1, -1, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(_program, "u_projection"), 1, GL_FALSE, projection);
        glUniform1i(glGetUniformLocation(_program, "u_texture"), 0);

        _texture = benchgl::makeSpriteTexture();
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

        const std::vector<float> corners = benchgl::spritePositions(count);
        const float s = benchgl::kSpriteSize;
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        vertices.reserve(static_cast<size_t>(count) * 4);
        indices.reserve(static_cast<size_t>(count) * 6);
        for (int i = 0; i < count; ++i) {
            const float x = corners[static_cast<size_t>(i) * 2];
            const float y = corners[static_cast<size_t>(i) * 2 + 1];
            vertices.push_back({x, y + s, 0, 255, 255, 255, 255, 0, 0});
            vertices.push_back({x, y, 0, 255, 255, 255, 255, 0, 1});
            vertices.push_back({x + s, y + s, 0, 255, 255, 255, 255, 1, 0});
            vertices.push_back({x + s, y, 0, 255, 255, 255, 255, 1, 1});
            const uint32_t first = static_cast<uint32_t>(i) * 4;
            for (uint32_t k : {0u, 1u, 2u, 3u, 2u, 1u})
                indices.push_back(first + k);
        }
        glGenBuffers(2, _buffers);
        glBindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);

        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    }

    ~RawQuads()
    {
        glDeleteBuffers(2, _buffers);
        glDeleteTextures(1, &_texture);
        glDeleteProgram(_program);
    }

    void draw() const { glDrawElements(GL_TRIANGLES, _count * 6, GL_UNSIGNED_INT, nullptr); }

private:
    int _count;
    GLuint _program = 0;
    GLuint _texture = 0;
    GLuint _buffers[2] = {0, 0};
};

void BM_RawSubmit(benchmark::State& state)
{
    if (!benchgl::requireContext(state))
        return;
    const int count = static_cast<int>(state.range(0));
    RawQuads quads(count);
    for (auto _ : state) {
        quads.draw();
        benchgl::finishUntimed(state);
    }
    benchgl::countQuads(state, count);
}

void BM_RawFrame(benchmark::State& state)
{
    if (!benchgl::requireContext(state))
        return;
    const int count = static_cast<int>(state.range(0));
    RawQuads quads(count);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        quads.draw();
        benchgl::finishFrame();
    }
    benchgl::countQuads(state, count);
}

} // namespace

BENCHMARK(BM_RawSubmit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
