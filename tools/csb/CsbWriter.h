#pragma once

// Writes binary editor files (".csb") for the engine's tests, benchmarks and fuzz seeds, since
// nobody here has the editor that makes them. A file is an 88-byte header (64 bytes of zeros,
// the body's size, the compressed size or 0, a zero word, and the body offsets of the attribute
// descriptors, the node records and the text pool), then the body, raw or as one zlib stream:
// the object kinds (12 bytes: a zero word, the name's text offset, the byte offset of the kind's
// first attribute descriptor), the attribute descriptors (8 bytes: the type letter 'N' + type,
// three zeros, the name's text offset), the 16-byte node records (object kind and attribute as
// signed 16-bit numbers, the child count or a plain value's type, three zeros, the value's text
// offset, the byte offset of the first child record or a plain value's name text offset) and
// one pool of NUL-terminated texts, each text stored once. All numbers little-endian.
//
// The root is the first record and the children of a record follow one another. An object's
// members are written as attributes of its kind (kinds with the same name and members are
// stored once); an element of an array is written by its own type: an object by its kind
// alone, an array by neither, anything else as a plain value with its type and name.

#include <string>
#include <vector>

namespace csb {

// Node types, as the reader answers them.
enum Type
{
    NULL_TYPE = 0,
    FALSE_TYPE = 1,
    TRUE_TYPE = 2,
    OBJECT_TYPE = 3,
    ARRAY_TYPE = 4,
    STRING_TYPE = 5,
    NUMBER_TYPE = 6,
};

// One node of the tree to write. Every field is written as it stands, so a test can write
// what the builders below would not (a boolean whose text is "0" with the type true, a type
// number out of range).
struct Node
{
    // The name under which the node stands in its parent: a member's attribute name, a plain
    // element's name text. Objects and arrays in arrays are named by their text instead.
    std::string key;
    // Any number from -78 to 177 as a member's type, 0 to 255 as a plain value's.
    int type = NULL_TYPE;
    // The value text; for an object or array in an array, its name text (an object with an
    // empty one is named after its kind).
    std::string text;
    // An object's kind name.
    std::string kind;
    // Members of an object, elements of anything else; at most 255. A plain value has none.
    std::vector<Node> children;
};

Node object(const std::string& key, const std::string& kind, std::vector<Node> members);
Node array(const std::string& key, std::vector<Node> elements);
Node text(const std::string& key, const std::string& value);
Node number(const std::string& key, const std::string& value);
// True as "1", false as "0".
Node flag(const std::string& key, bool value);
// The text "null".
Node null(const std::string& key);

// The file of the tree rooted at `root`, its body stored raw or zlib-compressed. Throws
// std::invalid_argument for a node with more than 255 children or a plain value with children.
std::vector<unsigned char> write(const Node& root, bool compressed = false);

// The same tree as JSON text, for the readers that take both forms: objects and arrays as such
// (kinds and array elements' names left out), strings quoted, numbers as their texts, flags by
// their type as true and false, anything else null.
std::string writeJson(const Node& root);

} // namespace csb
