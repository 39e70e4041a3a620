/*
 * Draws each particle as one textured, coloured square. The squares live in the system's own quad
 * array and GL buffers, or in a ParticleBatchNode's texture atlas while the system is batched.
 * Creation allocates zeroed quads and a fixed index pattern, uploads both to a vertex buffer and
 * an index buffer (recorded in a vertex array object where supported), and picks the
 * position-texture-colour shader. Per update, updateQuadWithParticle writes one quad per living
 * particle and postStep re-uploads the vertices; draw then queues a single quad command.
 * setTotalParticles and setBatchNode move the arrays and GL objects between the two storage modes,
 * and the destructor releases them only when unbatched.
 */
#include "2d/ParticleSystemQuad.h"

#include "2d/ParticleBatchNode.h"
#include "base/Formatter.h"
#include "base/Log.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kaze {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr GLsizei kParticleVertexStride = sizeof(V3F_C4B_T2F);

// Scales a 0..1 channel to a byte by truncation, e.g. 0.5 gives 127.
uint8_t toByte(float channel)
{
    return static_cast<uint8_t>(channel * 255.0f);
}

template <typename T>
T* allocZeroed(int32_t count)
{
    return static_cast<T*>(std::calloc(static_cast<size_t>(count > 0 ? count : 1), sizeof(T)));
}

} // namespace

ParticleSystemQuad* ParticleSystemQuad::create()
{
    return createWithTotalParticles(150);
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile)
{
    // Returns null when either the allocation or initWithFile fails; a failed system is deleted
    // rather than autoreleased.
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (system && system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int32_t count)
{
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (system && system->initWithTotalParticles(count)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad::~ParticleSystemQuad()
{
    // While batched, the quads live in the batch's atlas and setBatchNode has already freed the
    // own arrays and GL objects, so only an unbatched system releases them here.
    if (_batchNode == nullptr) {
        std::free(_quads);
        std::free(_indices);
        deleteBuffers();
    }
}

std::string ParticleSystemQuad::getDescription() const
{
    return formatString("<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag, static_cast<int>(_totalParticles));
}

bool ParticleSystemQuad::initWithTotalParticles(int32_t count)
{
    if (!ParticleSystem::initWithTotalParticles(count))
        return false;
    // Runs after the base init so that _totalParticles already holds the accepted count the arrays
    // are sized from.
    if (!allocMemory())
        return false;
    initIndices();
    setupBuffers();
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

bool ParticleSystemQuad::allocMemory()
{
    // Frees any previous arrays first, so calling this again replaces rather than leaks them.
    std::free(_quads);
    std::free(_indices);
    _quads = allocZeroed<V3F_C4B_T2F_Quad>(_totalParticles);
    _indices = allocZeroed<GLushort>(_totalParticles * 6);
    if (_quads == nullptr || _indices == nullptr) {
        log("ParticleSystemQuad: not enough memory for %d quads", static_cast<int>(_totalParticles));
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        return false;
    }
    return true;
}

void ParticleSystemQuad::initIndices()
{
    // Top-left, bottom-left, top-right, then bottom-right, top-right, bottom-left.
    for (int32_t i = 0; i < _totalParticles; ++i) {
        // Each particle owns four consecutive vertices and six indices: for i = 2, first is 8 and
        // the indices are 8, 9, 10, 11, 10, 9, two triangles sharing vertices 9 and 10.
        const auto first = static_cast<GLushort>(i * 4);
        GLushort* out = _indices + i * 6;
        out[0] = first;
        out[1] = static_cast<GLushort>(first + 1);
        out[2] = static_cast<GLushort>(first + 2);
        out[3] = static_cast<GLushort>(first + 3);
        out[4] = static_cast<GLushort>(first + 2);
        out[5] = static_cast<GLushort>(first + 1);
    }
}

void ParticleSystemQuad::deleteBuffers()
{
    // Both ids are deleted together because setupBuffers always generates them as a pair.
    if (_buffersVBO[0] != 0 || _buffersVBO[1] != 0)
        glDeleteBuffers(2, _buffersVBO);
    _buffersVBO[0] = _buffersVBO[1] = 0;
    if (_VAOname != 0) {
        glext::deleteVertexArrays(1, &_VAOname);
        glStateBindVAO(0);
        _VAOname = 0;
    }
}

void ParticleSystemQuad::setupBuffers()
{
    // Drops any earlier VAO and buffers so a resized system does not keep stale GL objects.
    deleteBuffers();
    const auto quadBytes = static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad)) * _totalParticles;
    const auto indexBytes = static_cast<GLsizeiptr>(sizeof(GLushort)) * 6 * _totalParticles;
    const bool useVAO = glext::supportsVertexArrays();
    if (useVAO) {
        glStateBindVAO(0);
        glext::genVertexArrays(1, &_VAOname);
        glStateBindVAO(_VAOname);
    }
    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, quadBytes, _quads, GL_DYNAMIC_DRAW);
    if (useVAO) {
        // With a VAO, the attribute layout is recorded once here. Position reads 2 floats, colour
        // 4 normalised bytes, and texture coordinates 2 floats, all strided by one whole vertex.
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kParticleVertexStride,
                              reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, vertices)));
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kParticleVertexStride,
                              reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, colors)));
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kParticleVertexStride,
                              reinterpret_cast<GLvoid*>(offsetof(V3F_C4B_T2F, texCoords)));
    } else {
        // Without a VAO, the array buffer is unbound right after upload, and the layout is set
        // elsewhere at draw time.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, _indices, GL_STATIC_DRAW);
    // The VAO is unbound before the element buffer: unbinding GL_ELEMENT_ARRAY_BUFFER while the
    // VAO is bound would erase the index binding the VAO just recorded.
    if (useVAO)
        glStateBindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect)
{
    // Only a texture with a different GL name goes through the base setter, so reusing the same
    // texture with a new rectangle just rewrites the coordinates.
    if (_texture == nullptr || texture->getName() != _texture->getName())
        ParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::setTexture(Texture2D* texture)
{
    const Size size = texture->getContentSize();
    setTextureWithRect(texture, Rect(0, 0, size.width, size.height));
}

void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect)
{
    // The rectangle is given in points and converted to pixels so it can be divided by the
    // texture's pixel size. For example, a 32-point rect at scale 2 on a 128-pixel texture spans 0
    // to 0.5.
    const float scale = engineContentScaleFactor();
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (_texture) {
        wide = static_cast<float>(_texture->getPixelsWide());
        high = static_cast<float>(_texture->getPixelsHigh());
    }
    const float left = rect.origin.x / wide;
    const float right = left + rect.size.width / wide;
    // Texture rows run downward: the rectangle's top edge is its lowest coordinate.
    const float top = rect.origin.y / high;
    const float bottom = (rect.origin.y + rect.size.height) / high;

    V3F_C4B_T2F_Quad* quads = _quads;
    // A batched system writes into its slice of the batch atlas, starting at _atlasIndex.
    if (_batchNode)
        quads = _batchNode->getTextureAtlas()->getQuads() + _atlasIndex;
    // Every allocated quad gets the same coordinates, not just the living ones, so particles
    // emitted later need no per-particle texture setup.
    for (int32_t i = 0; i < _totalParticles; ++i) {
        quads[i].bl.texCoords = Tex2F{left, bottom};
        quads[i].br.texCoords = Tex2F{right, bottom};
        quads[i].tl.texCoords = Tex2F{left, top};
        quads[i].tr.texCoords = Tex2F{right, top};
    }
}

void ParticleSystemQuad::updateQuadWithParticle(Particle* particle, const Vec2& newPosition)
{
    // A batched particle writes to its own fixed atlas slot. An unbatched one writes at
    // _particleIdx, the running count of particles handed over this update, so the living
    // particles pack at the front of _quads.
    V3F_C4B_T2F_Quad* quad = _batchNode
                                 ? _batchNode->getTextureAtlas()->getQuads() + _atlasIndex + particle->atlasIndex
                                 : _quads + _particleIdx;

    const Color4F& c = particle->color;
    // With opacityModifyRGB the colour is premultiplied by alpha: (1, 0.5, 0, 0.5) becomes bytes
    // (127, 63, 0, 127) instead of (255, 127, 0, 127).
    const Color4B color = _opacityModifyRGB ? Color4B(toByte(c.r * c.a), toByte(c.g * c.a), toByte(c.b * c.a), toByte(c.a))
                                            : Color4B(toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
    quad->bl.colors = color;
    quad->br.colors = color;
    quad->tl.colors = color;
    quad->tr.colors = color;

    // h is half the particle size, so a size-10 particle at (x, y) spans x-5 to x+5 and y-5 to y+5
    // when unrotated.
    const float h = particle->size * 0.5f;
    const float x = newPosition.x;
    const float y = newPosition.y;
    if (particle->rotation != 0.0f) {
        // The angle is negated before the standard rotation, so a positive rotation in degrees
        // turns the square clockwise about its centre.
        const float r = -particle->rotation * kRadiansPerDegree;
        const float cr = std::cos(r);
        const float sr = std::sin(r);
        const float x1 = -h;
        const float y1 = -h;
        const float x2 = h;
        const float y2 = h;
        quad->bl.vertices.x = x1 * cr - y1 * sr + x;
        quad->bl.vertices.y = x1 * sr + y1 * cr + y;
        quad->br.vertices.x = x2 * cr - y1 * sr + x;
        quad->br.vertices.y = x2 * sr + y1 * cr + y;
        quad->tr.vertices.x = x2 * cr - y2 * sr + x;
        quad->tr.vertices.y = x2 * sr + y2 * cr + y;
        quad->tl.vertices.x = x1 * cr - y2 * sr + x;
        quad->tl.vertices.y = x1 * sr + y2 * cr + y;
    } else {
        quad->bl.vertices.x = x - h;
        quad->bl.vertices.y = y - h;
        quad->br.vertices.x = x + h;
        quad->br.vertices.y = y - h;
        quad->tl.vertices.x = x - h;
        quad->tl.vertices.y = y + h;
        quad->tr.vertices.x = x + h;
        quad->tr.vertices.y = y + h;
    }
}

void ParticleSystemQuad::postStep()
{
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // The whole allocated quad array is uploaded, including quads beyond the living ones.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(V3F_C4B_T2F_Quad)) * _totalParticles, _quads);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/)
{
    // Skips drawing when no particle was written this update or the system has no own quads. The
    // latter is the case while batched, when the batch draws them instead.
    if (_particleIdx <= 0 || renderer == nullptr || _quads == nullptr)
        return;
    // Texture name 0 is used when the system has no texture.
    _quadCommand.init(_globalZOrder, _texture ? _texture->getName() : 0, getGLProgramState(), _blendFunc, _quads,
                      _particleIdx, transform);
    renderer->addCommand(&_quadCommand);
}

void ParticleSystemQuad::setTotalParticles(int32_t totalParticles)
{
    // Out-of-range counts are logged and ignored, leaving the system unchanged and not restarted.
    if (totalParticles < 0 || totalParticles > MAX_PARTICLES) {
        log("ParticleSystemQuad: %d particles refused (0 to %d)", static_cast<int>(totalParticles),
            static_cast<int>(MAX_PARTICLES));
        return;
    }
    if (totalParticles > _allocatedParticles) {
        const auto n = static_cast<size_t>(totalParticles);
        // Each realloc result is stored only when non-null, so on failure the old block stays
        // owned by the system.
        auto* particles = static_cast<Particle*>(std::realloc(_particles, n * sizeof(Particle)));
        if (particles)
            _particles = particles;
        // A batched system keeps its quads in the batch.
        V3F_C4B_T2F_Quad* quads = nullptr;
        GLushort* indices = nullptr;
        if (_batchNode == nullptr) {
            quads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(_quads, n * sizeof(V3F_C4B_T2F_Quad)));
            if (quads)
                _quads = quads;
            indices = static_cast<GLushort*>(std::realloc(_indices, n * 6 * sizeof(GLushort)));
            if (indices)
                _indices = indices;
        }
        if (particles == nullptr || (_batchNode == nullptr && (quads == nullptr || indices == nullptr))) {
            log("ParticleSystemQuad: not enough memory for %d particles", static_cast<int>(totalParticles));
            return;
        }
        // Growing wipes every particle record, so the freshly enlarged arrays start from zeroed
        // state.
        std::fill_n(_particles, n, Particle{});
        _allocatedParticles = totalParticles;
        _totalParticles = totalParticles;
        if (_batchNode) {
            // Batched particles take atlas slots 0 to n-1 in record order, relative to the
            // system's _atlasIndex.
            for (int32_t i = 0; i < _totalParticles; ++i)
                _particles[i].atlasIndex = static_cast<uint32_t>(i);
        } else {
            std::fill_n(_quads, n, V3F_C4B_T2F_Quad{});
            std::fill_n(_indices, n * 6, GLushort{0});
            initIndices();
            setupBuffers();
        }
        // The zeroed quads lost their texture coordinates, so the whole texture is mapped again.
        if (_texture) {
            const Size size = _texture->getContentSize();
            initTexCoordsWithRect(Rect(0, 0, size.width, size.height));
        }
    } else {
        // Shrinking keeps the larger allocation, so growing back up to _allocatedParticles later
        // needs no reallocation.
        _totalParticles = totalParticles;
    }
    // The living particles were wiped with the records: none of them is alive any more.
    _particleCount = std::min(_particleCount, _totalParticles);
    resetSystem();
}

void ParticleSystemQuad::setBatchNode(ParticleBatchNode* batchNode)
{
    // Setting the same batch again is a no-op; moving from one batch to another reaches neither
    // branch below and only updates the base state.
    if (_batchNode == batchNode)
        return;
    ParticleBatchNode* old = _batchNode;
    ParticleSystem::setBatchNode(batchNode);

    if (batchNode == nullptr) {
        // Leaving a batch rebuilds the system's own arrays and index pattern. It then re-applies
        // the batch's texture, which rewrites the texture coordinates into the new quads, and
        // finally recreates the GL buffers.
        allocMemory();
        initIndices();
        setTexture(old->getTexture());
        setupBuffers();
    } else if (old == nullptr) {
        // Joining a batch copies the current quads into the atlas at _atlasIndex before the own
        // arrays and GL objects are released.
        V3F_C4B_T2F_Quad* batchQuads = batchNode->getTextureAtlas()->getQuads() + _atlasIndex;
        std::memcpy(batchQuads, _quads, sizeof(V3F_C4B_T2F_Quad) * static_cast<size_t>(_totalParticles));
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        deleteBuffers();
    }
}

} // namespace kaze
