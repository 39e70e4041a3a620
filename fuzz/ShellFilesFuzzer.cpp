// The files a player writes for the app shell: its settings, the ad configuration document and
// the input script. Whatever they hold, reading them answers without crashing, and what is
// read stays within the limits the shell promises.
#include "shell/AdConfiguration.h"
#include "shell/InputScript.h"
#include "shell/ShellSettings.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string kind = KAZE_FUZZ_KIND;
    if (kind == "shell_settings") {
        zentri::ShellSettings settings;
        std::vector<std::string> problems;
        zentri::applyShellSettingsText(&settings, text, &problems);
    } else if (kind == "ad_config") {
        const zentri::AdConfiguration configuration = zentri::parseAdConfiguration(text, zentri::adSpotKeys());
        for (const auto& entry : configuration.kinds) {
            FUZZ_CHECK(entry.second == 0 || entry.second == 1 || entry.second == 2 || entry.second == 4
                       || entry.second == 5);
        }
    } else {
        std::vector<zentri::ScriptAction> actions;
        std::string error;
        if (zentri::parseInputScript(text, &actions, &error)) {
            FUZZ_CHECK(actions.size() <= 2000000);
            for (size_t i = 1; i < actions.size(); ++i)
                FUZZ_CHECK(actions[i - 1].frame <= actions[i].frame);
        } else {
            FUZZ_CHECK(!error.empty());
        }
    }
    return 0;
}
