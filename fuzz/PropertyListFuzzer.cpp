// Three targets on the property lists. fuzz_plist reads the input as a document; whatever it
// reads must be written and read back equal, and be read the same when the keys that make no
// entry are asked for. fuzz_bplist does the same with the input as a
// binary property list (its magic put in front when the input does not start with it, so
// the fuzzer spends its work on what follows). fuzz_plist_write builds a dictionary of hostile
// keys and strings from the input; written, it must be a document of XML 1.0 characters only
// that reads back equal.
#include "support/XmlCharacters.h"
#include "FuzzSupport.h"

#include "base/ConvertUTF.h"
#include "platform/PropertyList.h"
#include "platform/internal/BinaryPropertyList.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace kaze;
using namespace kaze::fuzz;
using kaze::test::holdsOnlyXmlCharacters;

namespace {

constexpr bool kWrite = std::string_view(KAZE_FUZZ_KIND) == "plist_write";
constexpr bool kBinary = std::string_view(KAZE_FUZZ_KIND) == "bplist";

// XML has no 4-byte reals: a FLOAT read from a binary file comes back as a DOUBLE.
void checkRoundTrip(const ValueMap& dict)
{
    const std::string text = PropertyList::serialize(dict);
    FUZZ_CHECK(holdsOnlyXmlCharacters(text));
    ValueMap back;
    FUZZ_CHECK(PropertyList::parseValueMap(text.data(), text.size(), back));
    FUZZ_CHECK(sameValue(Value(back), Value(dict), FloatsRead::AsDoubles));
}

Value buildValue(FuzzedDataProvider& input, int depth)
{
    switch (input.ConsumeIntegralInRange(0, depth < 3 ? 5 : 3)) {
    case 0:
        return Value(input.ConsumeIntegral<int>());
    case 1:
        return Value(input.ConsumeFloatingPoint<double>());
    case 2:
        return Value(input.ConsumeBool());
    case 3:
        return Value(input.ConsumeRandomLengthString());
    case 4: {
        ValueVector list;
        for (int n = input.ConsumeIntegralInRange(0, 4); n > 0; --n)
            list.push_back(buildValue(input, depth + 1));
        return Value(list);
    }
    default: {
        ValueMap dict;
        for (int n = input.ConsumeIntegralInRange(0, 4); n > 0; --n)
            dict[input.ConsumeRandomLengthString()] = buildValue(input, depth + 1);
        return Value(std::move(dict));
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (kWrite) {
        FuzzedDataProvider input(data, size);
        ValueMap dict;
        while (input.remaining_bytes() > 0)
            dict[input.ConsumeRandomLengthString()] = buildValue(input, 0);
        checkRoundTrip(dict);
        return 0;
    }
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (kBinary && !isBinaryPropertyList(bytes.data(), bytes.size()))
        bytes.insert(0, "bplist00");
    const char* text = bytes.data();
    size = bytes.size();
    ValueMap dict;
    const bool read = PropertyList::parseValueMap(text, size, dict);
    if (read)
        checkRoundTrip(dict);
    // Asking for the root keys that make no entry changes nothing of what is read.
    ValueMap alsoRead;
    std::vector<PropertyList::UnreadEntry> unread;
    FUZZ_CHECK(PropertyList::parseValueMap(text, size, alsoRead, &unread) == read);
    if (read)
        FUZZ_CHECK(sameValue(Value(alsoRead), Value(dict)));
    for (const PropertyList::UnreadEntry& entry : unread)
        FUZZ_CHECK(read && (entry.kind == "date" || entry.kind == "data"));
    ValueVector list;
    if (PropertyList::parseValueVector(text, size, list)) {
        ValueMap holder;
        holder["list"] = Value(list);
        checkRoundTrip(holder);
    }
    return 0;
}
