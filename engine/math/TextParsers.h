#pragma once

#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <string>
#include <vector>

namespace kaze {

// Parsers for brace-delimited values such as "{x,y}" and "{{x,y},{w,h}}", as sprite sheets
// write them. Text outside the braces is ignored; malformed text gives the type's zero value.

// Splits the text between the first '{' and the first '}' at every ','. True, with the two
// pieces in parts, only for exactly two non-empty pieces; parts is emptied otherwise.
bool splitBracedPair(const std::string& text, std::vector<std::string>& parts);

Vec2 pointFromString(const std::string& text);
Size sizeFromString(const std::string& text);
Rect rectFromString(const std::string& text);

namespace utils {

// The C library's atof on at most the first 255 characters of the text, with the fraction
// cut to 7 digits (an exponent after it is kept). 0 for a null text.
double atof(const char* text);

} // namespace utils

} // namespace kaze
