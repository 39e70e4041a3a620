#pragma once

#include "base/ConvertUTF.h"

#include <string>

namespace kaze::test {

// Whether text is a well-formed XML 1.0 document's worth of characters: valid UTF-8 without the
// characters the Char production leaves out. Written apart from the property-list writer so
// that it checks the writer rather than repeating it.
inline bool holdsOnlyXmlCharacters(const std::string& text)
{
    const auto* begin = reinterpret_cast<const UTF8*>(text.data());
    if (!isLegalUTF8String(&begin, begin + text.size()))
        return false;
    for (unsigned char c : text) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return text.find("\xef\xbf\xbe") == std::string::npos && text.find("\xef\xbf\xbf") == std::string::npos;
}

} // namespace kaze::test
