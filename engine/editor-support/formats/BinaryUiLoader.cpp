#include "editor-support/formats/BinaryUiLoader.h"

#include "editor-support/formats/BinaryFlags.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace kazestudio {

namespace {

// The header: 64 bytes the reader does not look at, then the body's size, the compressed
// size (0: stored raw), a word not looked at, and the offsets of the attribute descriptors,
// the node records and the text pool within the body. The object kinds start the body.
constexpr size_t kHeaderSize = 88;
constexpr size_t kBodySizeAt = 64;
constexpr size_t kCompressedSizeAt = 68;
constexpr size_t kAttributesAt = 76;
constexpr size_t kNodesAt = 80;
constexpr size_t kTextsAt = 84;
// zlib's bound on the stream of a body that does not compress (compressBound), with the header.
static_assert(kHeaderSize + size_t(BinaryUiLoader::MAX_BODY_SIZE) + (BinaryUiLoader::MAX_BODY_SIZE >> 12)
                      + (BinaryUiLoader::MAX_BODY_SIZE >> 14) + (BinaryUiLoader::MAX_BODY_SIZE >> 25) + 13
                  <= BinaryUiLoader::MAX_FILE_SIZE,
              "a file holds the largest body in either form");

// An object kind: a word not looked at, its name, the byte offset of its attribute table.
constexpr size_t kKindSize = 12;
// An attribute: its type letter, 3 bytes not looked at, its name.
constexpr size_t kAttributeSize = 8;
constexpr size_t kRecordSize = sizeof(BinaryUiNode);
static_assert(kRecordSize == 16, "node records are 16 bytes");

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int le16(const unsigned char* p)
{
    return static_cast<int16_t>(uint16_t(p[0] | p[1] << 8));
}

// A record's fields: its object kind and attribute (negative: none), child count or type,
// value text, first child or name text.
int kindOf(const unsigned char* record)
{
    return le16(record);
}

int attributeOf(const unsigned char* record)
{
    return le16(record + 2);
}

bool isPlainValue(const unsigned char* record)
{
    return kindOf(record) < 0 && attributeOf(record) >= 0;
}

uint32_t valueOf(const unsigned char* record)
{
    return le32(record + 8);
}

uint32_t linkOf(const unsigned char* record)
{
    return le32(record + 12);
}

} // namespace

bool BinaryUiLoader::readData(const unsigned char* bytes, size_t size)
{
    if (_root != nullptr)
        return true;
    if (bytes == nullptr || size < kHeaderSize)
        return false;
    const uint32_t bodySize = le32(bytes + kBodySizeAt);
    const uint32_t compressedSize = le32(bytes + kCompressedSizeAt);
    const size_t stored = size - kHeaderSize;
    const unsigned char* body = bytes + kHeaderSize;
    std::unique_ptr<unsigned char[]> inflated;
    if (compressedSize == 0) {
        if (bodySize > stored)
            return false;
    } else {
        if (compressedSize > stored || bodySize > MAX_BODY_SIZE)
            return false;
        inflated.reset(new (std::nothrow) unsigned char[bodySize > 0 ? bodySize : 1]);
        if (inflated == nullptr)
            return false;
        uLongf length = bodySize;
        if (uncompress(inflated.get(), &length, body, compressedSize) != Z_OK || length != bodySize)
            return false;
        body = inflated.get();
    }

    // Each area runs from its offset to the next area's, or to the end of the body.
    const uint32_t starts[] = {0, le32(bytes + kAttributesAt), le32(bytes + kNodesAt), le32(bytes + kTextsAt)};
    Area areas[4];
    for (int i = 0; i < 4; ++i) {
        if (starts[i] > bodySize)
            return false;
        uint32_t end = bodySize;
        for (const uint32_t start : starts)
            if (start > starts[i] && start < end)
                end = start;
        areas[i] = Area{body + starts[i], end - starts[i]};
    }
    _kinds = areas[0];
    _attributes = areas[1];
    _nodes = areas[2];
    _texts = areas[3];
    std::vector<ChildRun> runs;
    if (!checkTree(runs)) {
        _kinds = _attributes = _nodes = _texts = Area{};
        return false;
    }
    std::sort(runs.begin(), runs.end(), [](const ChildRun& a, const ChildRun& b) { return a.first < b.first; });
    _childRuns = std::move(runs);
    _inflated = std::move(inflated);
    _root = reinterpret_cast<const BinaryUiNode*>(_nodes.start);
    return true;
}

int BinaryUiLoader::recordsFrom(const BinaryUiNode* record) const
{
    // Compared as addresses: the record may come from anywhere.
    const uintptr_t at = reinterpret_cast<uintptr_t>(record);
    const uintptr_t start = reinterpret_cast<uintptr_t>(_nodes.start);
    if (_root == nullptr || at < start || at - start >= _nodes.size || (at - start) % kRecordSize != 0)
        return 0;
    const auto index = static_cast<uint32_t>((at - start) / kRecordSize);
    if (index == 0)
        return 1;
    // Runs never overlap: the one that holds the record is the last to start at or before it.
    auto run = std::upper_bound(_childRuns.begin(), _childRuns.end(), index,
                                [](uint32_t wanted, const ChildRun& r) { return wanted < r.first; });
    if (run == _childRuns.begin())
        return 0;
    --run;
    return index < run->end ? static_cast<int>(run->end - index) : 0;
}

bool BinaryUiLoader::checkTree(std::vector<ChildRun>& runs) const
{
    // A pool whose last byte ends a text holds no text that runs out of it.
    if (_texts.size == 0 || _texts.start[_texts.size - 1] != 0 || _nodes.size < kRecordSize)
        return false;
    // Every record reachable from the root is checked once: one reached a second time (a cycle,
    // or children shared by two parents) makes the tree unsound, so a walk of it ends and sees
    // each record once.
    const size_t records = _nodes.size / kRecordSize;
    std::vector<bool> reached(records, false);
    std::vector<uint32_t> pending = {0};
    reached[0] = true;
    while (!pending.empty()) {
        const unsigned char* record = _nodes.start + size_t(pending.back()) * kRecordSize;
        pending.pop_back();
        if (!checkRecord(record))
            return false;
        const int count = isPlainValue(record) ? 0 : record[4];
        if (count == 0)
            continue;
        const uint32_t first = linkOf(record);
        if (first % kRecordSize != 0 || first / kRecordSize + count > records)
            return false;
        runs.push_back(ChildRun{first / uint32_t(kRecordSize), first / uint32_t(kRecordSize) + uint32_t(count)});
        for (uint32_t child = first / kRecordSize; child < first / kRecordSize + count; ++child) {
            if (reached[child])
                return false;
            reached[child] = true;
            pending.push_back(child);
        }
    }
    return true;
}

bool BinaryUiLoader::checkRecord(const unsigned char* record) const
{
    if (!isText(valueOf(record)))
        return false;
    const int kindIndex = kindOf(record);
    const int attributeIndex = attributeOf(record);
    if (kindIndex < 0)
        return attributeIndex < 0 || isText(linkOf(record));
    if ((size_t(kindIndex) + 1) * kKindSize > _kinds.size || !isText(le32(kind(kindIndex) + 4)))
        return false;
    if (attributeIndex < 0)
        return true;
    const uint64_t at = le32(kind(kindIndex) + 8) + uint64_t(attributeIndex) * kAttributeSize;
    return at + kAttributeSize <= _attributes.size && isText(le32(_attributes.start + at + 4));
}

const char* BinaryUiLoader::text(uint32_t offset) const
{
    return reinterpret_cast<const char*>(_texts.start + offset);
}

const unsigned char* BinaryUiLoader::kind(int kindIndex) const
{
    return _kinds.start + size_t(kindIndex) * kKindSize;
}

const unsigned char* BinaryUiLoader::attribute(int kindIndex, int attributeIndex) const
{
    return _attributes.start + le32(kind(kindIndex) + 8) + size_t(attributeIndex) * kAttributeSize;
}

int BinaryUiNode::getChildCount() const
{
    return isPlainValue(_bytes) ? 0 : _bytes[4];
}

const BinaryUiNode* BinaryUiNode::getChildren(const BinaryUiLoader* loader) const
{
    if (getChildCount() == 0)
        return nullptr;
    return reinterpret_cast<const BinaryUiNode*>(loader->_nodes.start + linkOf(_bytes));
}

const char* BinaryUiNode::getValue(const BinaryUiLoader* loader) const
{
    const char* value = loader->text(valueOf(_bytes));
    // The editor writes a string it has no value for as "null".
    if (std::strcmp(value, "null") == 0 && getType(loader) == TYPE_STRING)
        return "";
    return value;
}

const char* BinaryUiNode::getName(const BinaryUiLoader* loader) const
{
    const int kindIndex = kindOf(_bytes);
    const int attributeIndex = attributeOf(_bytes);
    if (kindIndex >= 0 && attributeIndex >= 0)
        return loader->text(le32(loader->attribute(kindIndex, attributeIndex) + 4));
    if (attributeIndex >= 0)
        return loader->text(linkOf(_bytes));
    const char* value = loader->text(valueOf(_bytes));
    if (kindIndex >= 0 && value[0] == '\0')
        return loader->text(le32(loader->kind(kindIndex) + 4));
    return value;
}

int BinaryUiNode::getType(const BinaryUiLoader* loader) const
{
    const int kindIndex = kindOf(_bytes);
    const int attributeIndex = attributeOf(_bytes);
    if (attributeIndex < 0)
        return kindIndex >= 0 ? TYPE_OBJECT : TYPE_ARRAY;
    const int type = kindIndex >= 0 ? loader->attribute(kindIndex, attributeIndex)[0] - 'N' : _bytes[4];
    if (type == TYPE_FALSE || type == TYPE_TRUE)
        return trueUnlessLeadingZero(loader->text(valueOf(_bytes))) ? TYPE_TRUE : TYPE_FALSE;
    return type;
}

} // namespace kazestudio
