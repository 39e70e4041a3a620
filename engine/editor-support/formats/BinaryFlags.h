#pragma once

#include <cstdlib>

namespace kazestudio {

// Binary editor files store flags as texts, and their readers decide what is true by different
// rules: each rule is a function of its own, named by the texts it takes for true.

// Layout files' and their timelines' flags: true when the text's integer value (atoi) is 1, so
// "1" and "01" are true; "true", "0" and "2" are false.
inline bool trueWhenIntIsOne(const char* text)
{
    return std::atoi(text) == 1;
}

// The container's rule for the type of a boolean value: true unless the text starts with '0'
// ("0", "0.5" and "00" are false; "1", "true", "-1" and the empty text are true).
inline bool trueUnlessLeadingZero(const char* text)
{
    return text[0] != '0';
}

// Armature files' flags: true exactly for the text "1".
inline bool trueWhenTextIsOne(const char* text)
{
    return text[0] == '1' && text[1] == '\0';
}

// Component descriptions' flags: true when the text's integer value (atoi) is not 0.
inline bool trueWhenIntIsNonZero(const char* text)
{
    return std::atoi(text) != 0;
}

} // namespace kazestudio
