// The font files: .fnt text and binary files (fuzz_fnt_text reads the input as it is,
// fuzz_fnt_binary behind a "BMF" header so that every input is a run of blocks) and the
// character-map plist (fuzz_charmap). Whatever the bytes, parsing ends without reading outside
// them, and what it accepts is consistent.
#include "FuzzSupport.h"

#include "2d/FontCharMap.h"
#include "2d/FontFNT.h"
#include "platform/PropertyList.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace kaze;
using namespace kaze::fuzz;

namespace {

const std::string kKind = KAZE_FUZZ_KIND;

void parseFnt(const unsigned char* data, size_t size)
{
    // An exact copy of the input, so that reading past it is caught.
    std::vector<unsigned char> bytes;
    if (kKind == "fnt_binary")
        bytes = {'B', 'M', 'F', 3};
    bytes.insert(bytes.end(), data, data + size);
    MallocBytes exact(static_cast<unsigned char*>(std::malloc(bytes.size() + 1)));
    if (!exact)
        return;
    if (!bytes.empty()) // an empty vector's data may be null, which memcpy may not take
        std::memcpy(exact.get(), bytes.data(), bytes.size());

    auto* config = new BMFontConfiguration();
    if (config->parse(exact.get(), bytes.size(), "fonts/a.fnt")) {
        // Every character has its definition, under its own id.
        FUZZ_CHECK(config->getCharacterSet().size() == config->getFontDefDictionary().size());
        // No file makes more than the caps allow.
        FUZZ_CHECK(config->getFontDefDictionary().size() <= size_t(BMFontConfiguration::kMaxCharacters));
        FUZZ_CHECK(config->getKerningCount() <= size_t(BMFontConfiguration::kMaxKerningPairs));
        // A font without a page image says why.
        FUZZ_CHECK(!config->getAtlasName().empty() || !config->getPageRefusal().empty());
        for (const auto& entry : config->getFontDefDictionary())
            FUZZ_CHECK(entry.first == entry.second.charID && config->getCharacterSet().count(entry.first) == 1);
    }
    config->release();
}

void readCharMap(const unsigned char* data, size_t size)
{
    ValueMap dict;
    if (!PropertyList::parseValueMap(reinterpret_cast<const char*>(data), size, dict))
        return;
    CharMapPlist plist;
    if (plist.read(dict))
        FUZZ_CHECK(plist.itemWidth > 0 && plist.itemHeight > 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (kKind == "charmap")
        readCharMap(data, size);
    else
        parseFnt(data, size);
    return 0;
}
