// The brace parsers and utils::atof: no text makes them read outside it, a split gives two
// non-empty comma-free pieces or none, and utils::atof is the C library's atof on text whose
// fraction needs no cutting.
#include "FuzzSupport.h"

#include "math/TextParsers.h"

#include <cstdint>

using namespace kaze;
using namespace kaze::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> parts = {"stale"};
    if (splitBracedPair(text, parts)) {
        FUZZ_CHECK(parts.size() == 2);
        for (const std::string& part : parts)
            FUZZ_CHECK(!part.empty() && part.find_first_of(",{}") == std::string::npos);
    } else {
        FUZZ_CHECK(parts.empty());
        FUZZ_CHECK(pointFromString(text) == Vec2::ZERO);
    }
    sizeFromString(text);
    rectFromString(text);

    const std::string head = text.substr(0, std::min<size_t>(text.find('\0'), 255));
    const double value = utils::atof(text.c_str());
    if (head.find('.') == std::string::npos) {
        const double expected = std::atof(head.c_str());
        FUZZ_CHECK(value == expected || (value != value && expected != expected));
    }
    return 0;
}
