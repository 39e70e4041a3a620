/*
 * Turns a Node tree into the binary file laid out in the header, and separately into JSON text. A
 * Writer walks the tree breadth first, giving each node a record index and the kind and attribute
 * numbers its parent names it by. It then fills the records, the kind and attribute tables and the
 * text pool, using maps that pool repeated texts and kinds within one call. The sections are
 * joined into one body, their offsets go into the header, and the body may be zlib-compressed;
 * writeJson recurses over the same tree on its own.
 */
#include "CsbWriter.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <stdexcept>
#include <utility>

namespace csb {

namespace {

constexpr size_t kHeaderSize = 88;

// Writes little-endian into bytes that already exist, so `out` must hold at least at + 4 bytes;
// 0x01020304 becomes 04 03 02 01.
void put32(std::vector<unsigned char>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Keeps only the low 16 bits, so -1, used for "no kind" or "no attribute", is stored as FF FF.
void put16(std::vector<unsigned char>& out, size_t at, int value)
{
    out[at] = static_cast<unsigned char>(value);
    out[at + 1] = static_cast<unsigned char>(static_cast<unsigned>(value) >> 8);
}

struct Attribute
{
    std::string name;
    unsigned char letter;
};

struct Kind
{
    std::string name;
    // Index in _attributes of this kind's first member; the file stores it as a byte offset, times
    // 8.
    size_t firstAttribute;
};

class Writer
{
public:
    std::vector<unsigned char> write(const Node& root, bool compressed);

private:
    // Where a node's record stands and how its parent names it.
    struct Pending
    {
        const Node* node;
        size_t record;
        // A member carries its parent's kind and its own index; an object element carries its own
        // kind and -1; an array element carries -1 and -1; a plain element carries -1 and 0.
        int kind;
        int attribute;
    };

    uint32_t textOffset(const std::string& text);
    int kindOf(const Node& object);
    Pending formOf(const Node& node, size_t record, int parentKind, int index, bool member);

    // Each text already pooled, mapped to its offset, so a repeat reuses the first copy.
    std::map<std::string, uint32_t> _textOffsets;
    std::string _texts;
    std::map<std::pair<std::string, std::string>, int> _kindIndex;
    std::vector<Kind> _kinds;
    std::vector<Attribute> _attributes;
    std::vector<unsigned char> _records;
};

// Texts are appended with a NUL, so "a" then "bc" get offsets 0 and 2.
uint32_t Writer::textOffset(const std::string& text)
{
    const auto found = _textOffsets.find(text);
    if (found != _textOffsets.end())
        return found->second;
    const uint32_t offset = static_cast<uint32_t>(_texts.size());
    _texts.append(text);
    _texts.push_back('\0');
    _textOffsets.emplace(text, offset);
    return offset;
}

// The kind of an object: its name and its members' names and type letters.
int Writer::kindOf(const Node& object)
{
    // The key joins each member's name, a NUL and its type letter in order, so the same kind name
    // with other members or another order makes a new kind.
    std::string members;
    for (const Node& member : object.children) {
        members += member.key;
        members.push_back('\0');
        members.push_back(static_cast<char>('N' + member.type));
    }
    const auto key = std::make_pair(object.kind, members);
    const auto found = _kindIndex.find(key);
    if (found != _kindIndex.end())
        return found->second;
    const int index = static_cast<int>(_kinds.size());
    // A kind's attributes are appended next to each other, so its first index plus a member's
    // index finds that member's descriptor.
    _kinds.push_back(Kind{object.kind, _attributes.size()});
    for (const Node& member : object.children)
        _attributes.push_back(Attribute{member.key, static_cast<unsigned char>('N' + member.type)});
    _kindIndex.emplace(key, index);
    return index;
}

// Decides the pair in Pending: a member takes the parent's kind and its index, and any other node
// takes its form from its own type.
Writer::Pending Writer::formOf(const Node& node, size_t record, int parentKind, int index, bool member)
{
    if (member)
        return Pending{&node, record, parentKind, index};
    if (node.type == OBJECT_TYPE)
        return Pending{&node, record, kindOf(node), -1};
    if (node.type == ARRAY_TYPE)
        return Pending{&node, record, -1, -1};
    return Pending{&node, record, -1, 0};
}

std::vector<unsigned char> Writer::write(const Node& root, bool compressed)
{
    // Breadth first, so that the children of each record follow one another.
    std::deque<Pending> pending = {formOf(root, 0, -1, 0, false)};
    // Counts the record indexes handed out so far. Children get consecutive indexes when their
    // parent is dequeued, and dequeue order matches index order, so placed[i].record equals i.
    size_t records = 1;
    std::vector<Pending> placed;
    while (!pending.empty()) {
        const Pending current = pending.front();
        pending.pop_front();
        placed.push_back(current);
        const Node& node = *current.node;
        const bool plain = current.kind < 0 && current.attribute >= 0;
        if (node.children.size() > 255 || (plain && !node.children.empty()))
            throw std::invalid_argument("csb: a node has more than 255 children, or a plain value has children");
        // Only a non-empty object names its children as members; an array's children each keep
        // their own form.
        const int kind = node.type == OBJECT_TYPE && !node.children.empty() ? kindOf(node) : -1;
        for (size_t i = 0; i < node.children.size(); ++i)
            pending.push_back(formOf(node.children[i], records + i, kind, static_cast<int>(i), kind >= 0));
        records += node.children.size();
    }

    // Zeroed, so bytes 5 to 7 of each record stay zero.
    _records.assign(records * 16, 0);
    // Because placed is in record order, a running total of children gives each record's first
    // child; it starts at 1 because the root is record 0. For a root with 2 children, they sit at
    // records 1 and 2 (byte offset 16), and the first of them, with 3 children, points to record 3
    // (byte 48).
    size_t nextChild = 1;
    for (const Pending& at : placed) {
        const Node& node = *at.node;
        const size_t base = at.record * 16;
        put16(_records, base, at.kind);
        put16(_records, base + 2, at.attribute);
        put32(_records, base + 8, textOffset(node.text));
        // A plain value keeps its type in byte 4 and its name offset at byte 12; any other node
        // keeps its child count there and the offset of its first child, or 0.
        if (at.kind < 0 && at.attribute >= 0) {
            _records[base + 4] = static_cast<unsigned char>(node.type);
            put32(_records, base + 12, textOffset(node.key));
        } else {
            _records[base + 4] = static_cast<unsigned char>(node.children.size());
            put32(_records, base + 12, node.children.empty() ? 0 : static_cast<uint32_t>(nextChild * 16));
            nextChild += node.children.size();
        }
    }

    // These calls still add kind and attribute names to the pool, so _texts is only complete once
    // both loops have run.
    std::vector<unsigned char> kinds(_kinds.size() * 12, 0);
    for (size_t i = 0; i < _kinds.size(); ++i) {
        put32(kinds, i * 12 + 4, textOffset(_kinds[i].name));
        put32(kinds, i * 12 + 8, static_cast<uint32_t>(_kinds[i].firstAttribute * 8));
    }
    std::vector<unsigned char> attributes(_attributes.size() * 8, 0);
    for (size_t i = 0; i < _attributes.size(); ++i) {
        attributes[i * 8] = _attributes[i].letter;
        put32(attributes, i * 8 + 4, textOffset(_attributes[i].name));
    }

    // The kinds come first at body offset 0, so the header holds offsets only for the three later
    // sections.
    std::vector<unsigned char> body(kinds);
    const uint32_t attributesAt = static_cast<uint32_t>(body.size());
    body.insert(body.end(), attributes.begin(), attributes.end());
    const uint32_t nodesAt = static_cast<uint32_t>(body.size());
    body.insert(body.end(), _records.begin(), _records.end());
    const uint32_t textsAt = static_cast<uint32_t>(body.size());
    body.insert(body.end(), _texts.begin(), _texts.end());

    std::vector<unsigned char> file(kHeaderSize, 0);
    // Holds the uncompressed size; the word at 68 stays zero unless the body is compressed.
    put32(file, 64, static_cast<uint32_t>(body.size()));
    put32(file, 76, attributesAt);
    put32(file, 80, nodesAt);
    put32(file, 84, textsAt);
    if (!compressed) {
        file.insert(file.end(), body.begin(), body.end());
        return file;
    }
    // compressBound gives the worst case, and compress2 cuts length down to the bytes actually
    // written, so only those are kept.
    uLongf length = compressBound(body.size());
    std::vector<unsigned char> stream(length);
    if (compress2(stream.data(), &length, body.data(), body.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("csb: zlib failed");
    put32(file, 68, static_cast<uint32_t>(length));
    file.insert(file.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length));
    return file;
}

Node leaf(const std::string& key, int type, const std::string& value)
{
    Node node;
    node.key = key;
    node.type = type;
    node.text = value;
    return node;
}

} // namespace

Node object(const std::string& key, const std::string& kind, std::vector<Node> members)
{
    Node node = leaf(key, OBJECT_TYPE, "");
    node.kind = kind;
    node.children = std::move(members);
    return node;
}

Node array(const std::string& key, std::vector<Node> elements)
{
    Node node = leaf(key, ARRAY_TYPE, "");
    node.children = std::move(elements);
    return node;
}

Node text(const std::string& key, const std::string& value)
{
    return leaf(key, STRING_TYPE, value);
}

Node number(const std::string& key, const std::string& value)
{
    return leaf(key, NUMBER_TYPE, value);
}

Node flag(const std::string& key, bool value)
{
    // Both the type and the text follow the flag.
    return leaf(key, value ? TRUE_TYPE : FALSE_TYPE, value ? "1" : "0");
}

Node null(const std::string& key)
{
    return leaf(key, NULL_TYPE, "null");
}

std::vector<unsigned char> write(const Node& root, bool compressed)
{
    // A fresh Writer for each call, so pools and kinds never carry over from one file to the next.
    return Writer().write(root, compressed);
}

namespace {

// A JSON string of the text, quotes, backslashes and control characters escaped.
void quote(const std::string& text, std::string& out)
{
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

void writeJsonValue(const Node& node, std::string& out)
{
    switch (node.type) {
    case csb::OBJECT_TYPE:
    case csb::ARRAY_TYPE: {
        const bool object = node.type == csb::OBJECT_TYPE;
        out += object ? '{' : '[';
        for (size_t i = 0; i < node.children.size(); ++i) {
            if (i)
                out += ',';
            if (object) {
                quote(node.children[i].key, out);
                out += ':';
            }
            writeJsonValue(node.children[i], out);
        }
        out += object ? '}' : ']';
        break;
    }
    case csb::STRING_TYPE: quote(node.text, out); break;
    // The text goes out raw, so it must already be a valid JSON number.
    case csb::NUMBER_TYPE: out += node.text; break;
    case csb::TRUE_TYPE: out += "true"; break;
    case csb::FALSE_TYPE: out += "false"; break;
    // Covers NULL_TYPE and any type number outside the enum.
    default: out += "null"; break;
    }
}

} // namespace

std::string writeJson(const Node& root)
{
    std::string out;
    writeJsonValue(root, out);
    return out;
}

} // namespace csb
