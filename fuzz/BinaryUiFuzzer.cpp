// Binary editor files (".csb") from outside. Whatever the bytes, the loader refuses them or
// gives a tree that a walk reads whole: each record once, every name and value a text that
// ends inside the buffers, every child counting its siblings to its parent's last child. A file read raw reads the same with its body compressed, and the
// other way round; a raw body cut short by one byte is refused.
#include "editor-support/formats/BinaryUiLoader.h"

#include "FuzzSupport.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using kazestudio::BinaryUiLoader;
using kazestudio::BinaryUiNode;

namespace {

using Bytes = std::vector<unsigned char>;

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The tree as text: "depth name|type|value" a line per node, in the order of a depth-first walk
// that takes no stack of its own; "refused" for a refused file.
std::string walk(const uint8_t* data, size_t size)
{
    BinaryUiLoader loader;
    if (!loader.readData(data, size)) {
        FUZZ_CHECK(loader.getRootNode() == nullptr);
        return "refused";
    }
    std::string out;
    std::vector<std::pair<const BinaryUiNode*, int>> pending = {{loader.getRootNode(), 0}};
    const uint32_t records = get32(data + 64) / 16;
    uint32_t nodes = 0;
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        FUZZ_CHECK(++nodes <= records);
        out += std::to_string(depth) + " " + node->getName(&loader) + "|" + std::to_string(node->getType(&loader))
               + "|" + node->getValue(&loader) + "\n";
        const BinaryUiNode* children = node->getChildren(&loader);
        FUZZ_CHECK((children == nullptr) == (node->getChildCount() == 0));
        if (depth == 0) {
            FUZZ_CHECK(loader.recordsFrom(node) == 1);
        }
        for (int i = node->getChildCount() - 1; i >= 0; --i) {
            // A child counts its siblings by position to the last of them, and no further.
            FUZZ_CHECK(loader.recordsFrom(&children[i]) == node->getChildCount() - i);
            pending.emplace_back(&children[i], depth + 1);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string tree = walk(data, size);
    if (tree == "refused")
        return 0;
    const uint32_t bodySize = get32(data + 64);
    const uint32_t compressedSize = get32(data + 68);
    Bytes other(data, data + 88);
    if (compressedSize == 0) {
        uLongf length = compressBound(bodySize);
        Bytes stream(length);
        FUZZ_CHECK(compress2(stream.data(), &length, data + 88, bodySize, 1) == Z_OK);
        put32(other, 68, static_cast<uint32_t>(length));
        other.insert(other.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length));
        FUZZ_CHECK(walk(data, 88 + bodySize - 1) == "refused");
    } else {
        other.resize(88 + bodySize);
        uLongf length = bodySize;
        FUZZ_CHECK(uncompress(other.data() + 88, &length, data + 88, compressedSize) == Z_OK && length == bodySize);
        put32(other, 68, 0);
    }
    FUZZ_CHECK(walk(other.data(), other.size()) == tree);
    return 0;
}
