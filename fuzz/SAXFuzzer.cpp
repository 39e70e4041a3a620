// The SAX adapter: whatever the document, the events it reports must nest, name their element
// on both ends, and carry attribute lists of name-value pairs ended by a null entry.
#include "FuzzSupport.h"

#include "platform/SAXParser.h"

#include <cstdint>
#include <vector>

using namespace kaze;
using namespace kaze::fuzz;

namespace {

class CheckingDelegator : public SAXDelegator
{
public:
    void startElement(void*, const char* name, const char** atts) override
    {
        FUZZ_CHECK(name != nullptr && atts != nullptr);
        size_t count = 0;
        while (atts[count] != nullptr)
            touch(atts[count++]);
        FUZZ_CHECK(count % 2 == 0);
        _open.emplace_back(name);
    }

    void endElement(void*, const char* name) override
    {
        FUZZ_CHECK(!_open.empty() && _open.back() == name);
        _open.pop_back();
    }

    void textHandler(void*, const char* text, int length) override
    {
        FUZZ_CHECK(text != nullptr && length >= 0);
        FUZZ_CHECK(std::strlen(text) == static_cast<size_t>(length));
    }

    bool balanced() const { return _open.empty(); }

private:
    static void touch(const char* text) { FUZZ_CHECK(std::strlen(text) < SIZE_MAX); }

    std::vector<std::string> _open;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckingDelegator delegator;
    SAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(&delegator);
    if (parser.parse(reinterpret_cast<const char*>(data), size))
        FUZZ_CHECK(delegator.balanced());
    return 0;
}
