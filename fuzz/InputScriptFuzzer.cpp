// The input script of a scripted run, text from outside. Whatever it holds, reading it answers
// without crashing: either the actions, within the promised count and in frame order, or a
// mistake that says what it is.
#include "platform/InputScript.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<kaze::ScriptAction> actions;
    std::string error;
    if (kaze::parseInputScript(text, &actions, &error)) {
        FUZZ_CHECK(actions.size() <= 2000000);
        for (size_t i = 1; i < actions.size(); ++i)
            FUZZ_CHECK(actions[i - 1].frame <= actions[i].frame);
    } else {
        FUZZ_CHECK(!error.empty());
    }
    return 0;
}
