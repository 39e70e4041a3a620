#pragma once

#include <cstdlib>
#include <memory>

namespace kaze {

// Owns a buffer that the engine's decoders hand out with malloc (base64Decode,
// ZipUtils::inflateMemory and its kin) and frees it with free.
struct FreeBytes
{
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using MallocBytes = std::unique_ptr<unsigned char, FreeBytes>;

} // namespace kaze
