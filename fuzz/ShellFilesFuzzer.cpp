// The files a player writes for the app shell: its settings and the ad configuration document.
// Whatever they hold, reading them answers without crashing, and what is read stays within the
// limits the shell promises.
#include "shell/AdConfiguration.h"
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
    } else {
        const zentri::AdConfiguration configuration = zentri::parseAdConfiguration(text, zentri::adSpotKeys());
        for (const auto& entry : configuration.kinds) {
            FUZZ_CHECK(entry.second == 0 || entry.second == 1 || entry.second == 2 || entry.second == 4
                       || entry.second == 5);
        }
    }
    return 0;
}
