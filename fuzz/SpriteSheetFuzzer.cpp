// The sprite-sheet reader: the input read as a property list, then its frames. Every frame must
// come from an entry of "frames", and only sheets of format 3 give aliases.
#include "FuzzSupport.h"

#include "2d/SpriteFrameCache.h"
#include "platform/PropertyList.h"

#include <cstdint>
#include <string>

using namespace kaze;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ValueMap dict;
    if (!PropertyList::parseValueMap(reinterpret_cast<const char*>(data), size, dict))
        return 0;
    std::string error;
    const std::vector<SpriteSheetFrame> frames = readSpriteSheetFrames(dict, &error);
    if (frames.empty())
        return 0;
    const ValueMap& entries = dict.at("frames").asValueMap();
    FUZZ_CHECK(frames.size() <= entries.size());
    int format = 0;
    auto metadata = dict.find("metadata");
    if (metadata != dict.end() && metadata->second.getType() == Value::Type::MAP) {
        auto found = metadata->second.asValueMap().find("format");
        if (found != metadata->second.asValueMap().end())
            format = found->second.asInt();
    }
    for (const SpriteSheetFrame& frame : frames) {
        FUZZ_CHECK(entries.count(frame.name) == 1);
        FUZZ_CHECK(format == 3 || frame.aliases.empty());
        FUZZ_CHECK(format != 1 || !frame.rotated);
    }
    return 0;
}
