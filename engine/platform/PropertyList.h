#pragma once

#include "base/Value.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kaze {

class FileReading;

// Property lists to Value containers, and Value containers to XML property lists.
//
// Reading: <string> becomes STRING, <true/> and <false/> BOOLEAN, <real> DOUBLE, <integer>
// INTEGER (only the low 32 bits are kept), <dict> MAP and <array> VECTOR; <date> and <data>
// make no entry. A document that is not a well-formed property list (bad XML, an unknown
// element, a key without a value, a number that does not parse) is rejected as a whole.
// Binary property lists ("bplist00") are read too, into the same values (a 4-byte real, which
// XML cannot hold, becomes FLOAT), and rejected as a whole when damaged.
//
// Writing: FLOAT and DOUBLE become <real>, BOOLEAN <true/> or <false/>, INTEGER <integer>,
// STRING <string>, MAP <dict>, VECTOR <array>; NONE, BYTE and INT_KEY_MAP are left out.
//
// Every string and key reads back byte for byte, whatever it holds. Text that XML 1.0 can
// carry (valid UTF-8 without U+0000..U+001F other than tab, line feed and carriage return, and
// without U+FFFE/U+FFFF) is written as text, with character references where the parser would
// otherwise change it. Any other bytes (those control characters, U+FFFE/U+FFFF, NUL, invalid
// UTF-8) are written as the base64 of the bytes right after a comment "<!--base64-->":
// <string><!--base64-->CwE=</string> is "\v\x01". The reader decodes an element whose first
// node is that comment; other readers see the base64 text of a still valid property list.
class PropertyList
{
public:
    // A key of the root dictionary whose value no Value kind can hold, so it makes no entry.
    struct UnreadEntry
    {
        std::string key;
        std::string kind; // "date" or "data"
    };

    // The root dictionary of the document into out; false (out untouched) when the document
    // is not a property list whose root is a dictionary. With `unread`, the keys of the root
    // dictionary that make no entry are listed there, in document order.
    static bool parseValueMap(const char* xml, size_t length, ValueMap& out,
                              std::vector<UnreadEntry>* unread = nullptr);
    // The same for a document whose root is an array.
    static bool parseValueVector(const char* xml, size_t length, ValueVector& out);
    // The same for a reader of a file: a document refused goes into the reading with its reason
    // (not well-formed XML, an element that is no value, a key without a value, a number that
    // does not parse, a damaged binary list, nesting past the readers' depth, a root of the
    // other kind).
    static bool parseValueMap(const char* xml, size_t length, ValueMap& out, FileReading& reading);
    static bool parseValueVector(const char* xml, size_t length, ValueVector& out, FileReading& reading);

    // The document text for a dictionary.
    static std::string serialize(const ValueMap& dict);
};

} // namespace kaze
