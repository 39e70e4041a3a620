// Particle files: whatever the document holds, reading it either fails or gives a system within
// its bounds that steps without leaving them; the embedded image decodes or is refused.
#include "FuzzSupport.h"

#include "2d/ParticleSystem.h"
#include "platform/Image.h"
#include "platform/PropertyList.h"

#include <cstdint>

using namespace kaze;
using namespace kaze::fuzz;

namespace {

// A system that draws nothing, so that no GL context is needed.
class HeadlessSystem : public ParticleSystem
{
public:
    HeadlessSystem() = default;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ValueMap dict;
    if (!PropertyList::parseValueMap(reinterpret_cast<const char*>(data), size, dict))
        return 0;

    // Textures would need a texture cache and GL: the embedded image is decoded here instead.
    auto embedded = dict.find("textureImageData");
    if (embedded != dict.end()) {
        if (Image* image = ParticleSystem::decodeEmbeddedImage(embedded->second.asString())) {
            FUZZ_CHECK(image->getWidth() > 0 && image->getHeight() > 0);
            image->release();
        }
        dict.erase(embedded);
    }
    dict.erase("textureFileName");

    auto* system = new HeadlessSystem();
    if (system->initWithDictionary(dict, "")) {
        FUZZ_CHECK(system->getTotalParticles() >= 0 && system->getTotalParticles() <= ParticleSystem::MAX_PARTICLES);
        for (float dt : {0.0f, 1.0f / 60, 0.5f, 3.0f}) {
            system->update(dt);
            FUZZ_CHECK(system->getParticleCount() >= 0
                       && system->getParticleCount() <= system->getTotalParticles());
        }
        system->resetSystem();
        system->update(0.0f);
    }
    system->release();
    return 0;
}
