#pragma once

#include "base/Value.h"
#include "platform/PropertyList.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kaze {

// Whether the bytes begin as a binary property list does: "bplist00".
bool isBinaryPropertyList(const char* bytes, size_t length);

// Reads the top object of a binary property list into out, kind for kind as the XML reader
// reads the same document: ASCII and UTF-16 strings become STRING (UTF-8), true and false
// BOOLEAN, integers of 1 to 16 bytes INTEGER (only the low 32 bits are kept), 8-byte reals
// DOUBLE and 4-byte reals FLOAT, dictionaries MAP and arrays VECTOR; dates and data make no
// entry. Answers false (out untouched) for anything else: an offset, count or reference outside
// the file, an object of a kind XML has no element for (null, fill, UID, set), a key that is not
// a string, text that is not what its kind says, a container that holds itself, containers
// nested deeper than XML allows, or a file whose shared objects would make the values far
// larger than the file (the work done is bounded by the file's size).
// With `unread`, the keys of a top dictionary whose values make no entry (dates, data) are
// listed there. `why`, when given, says why the file was refused.
bool readBinaryPropertyList(const char* bytes, size_t length, Value& out,
                            std::vector<PropertyList::UnreadEntry>* unread = nullptr, std::string* why = nullptr);

} // namespace kaze
