#include "editor-support/layouts/internal/LayoutSupport.h"

#include "base/Log.h"
#include "base/StringUtils.h"
#include "editor-support/formats/JsonAccessor.h"
#include "editor-support/layouts/GUIReader.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kazestudio {

bool hasBothKeys(const rapidjson::Value& options, const char* first, const char* second)
{
    const JsonAccessor& json = *JsonAccessor::getInstance();
    return json.hasMember(options, first) && json.hasMember(options, second);
}

int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

std::string layoutText(std::string_view text)
{
    GUIReader* gui = GUIReader::getInstance();
    const int64_t room = std::max<int64_t>(0, kMaxFileTextLength - gui->_textLength);
    size_t length = std::min({text.size(), kMaxTextLength, static_cast<size_t>(room)});
    if (length < text.size()) {
        // Back to the start of the character the cut falls in (continuation bytes are 10xxxxxx).
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
        if (!gui->_textCutSaid) {
            gui->_textCutSaid = true;
            kaze::log("%s: texts longer than %zu bytes, or past %lld bytes in all, are cut",
                      kaze::StringUtils::escapeForMessage(gui->getFileName()).c_str(), kMaxTextLength,
                      static_cast<long long>(kMaxFileTextLength));
        }
    }
    gui->_textLength += static_cast<int64_t>(length);
    return std::string(text.substr(0, length));
}

bool TimelineBudget::take()
{
    if (_made < kMaxTimelineEntries) {
        ++_made;
        return true;
    }
    if (!_said) {
        _said = true;
        kaze::log("%s: more than %lld timelines, tracks and key frames: the rest are left out",
                  kaze::StringUtils::escapeForMessage(_fileName).c_str(), static_cast<long long>(kMaxTimelineEntries));
    }
    return false;
}

} // namespace kazestudio
