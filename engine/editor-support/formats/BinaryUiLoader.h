#pragma once

#include "base/ZipUtils.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kazestudio {

class BinaryUiLoader;

// One 16-byte node record of a binary editor file (".csb"), read in place from the file's body:
// an object, an array or a keyed value of the file's tree. Every value is stored as text.
// Records only come from a loader that accepted its file, and are read through that loader.
struct BinaryUiNode
{
    // What getType answers.
    enum Type
    {
        TYPE_NULL = 0,
        TYPE_FALSE = 1,
        TYPE_TRUE = 2,
        TYPE_OBJECT = 3,
        TYPE_ARRAY = 4,
        TYPE_STRING = 5,
        TYPE_NUMBER = 6,
    };

    // The number of children (0 to 255); 0 for a plain value, which holds its type where
    // objects and arrays hold their child count.
    int getChildCount() const;
    // The first child record, the others following it; null when there are no children.
    const BinaryUiNode* getChildren(const BinaryUiLoader* loader) const;
    // The value text. A string whose text is "null" reads as the empty text.
    const char* getValue(const BinaryUiLoader* loader) const;
    // The key under which the node stands in its parent: a member's attribute name; an
    // object's value text, or its object kind's name when that text is empty; a plain value's
    // name text; an array's value text.
    const char* getName(const BinaryUiLoader* loader) const;
    // One of Type for the files the editor writes (a damaged type letter or byte gives another
    // number): object and array by the record's form, a member by its attribute's type letter,
    // a plain value by its type byte. A member or plain value of boolean type is true or false
    // by its text (trueUnlessLeadingZero, BinaryFlags.h).
    int getType(const BinaryUiLoader* loader) const;

private:
    unsigned char _bytes[16];
};

// Read access to the tree of a binary editor file. The file is an 88-byte header and a body
// (stored raw, or as a zlib stream), which holds the object kinds with their member lists, the
// node records and one pool of NUL-terminated texts. A raw body is read in the caller's buffer,
// which must outlive the loader; a compressed one is inflated into a buffer the loader owns.
class BinaryUiLoader
{
public:
    // No body inflates to more than this many bytes: the engine's limit for inflated data.
    static constexpr uint32_t MAX_BODY_SIZE = kaze::ZipUtils::MAX_INFLATED_LENGTH;
    // The most bytes a file holding such a body may have: its header and the body, stored raw or
    // as a zlib stream, which for a body that does not compress is a little longer than the body
    // (some 40 KiB on 128 MiB). A reader that takes a whole file refuses a longer one unread.
    static constexpr size_t MAX_FILE_SIZE = size_t(MAX_BODY_SIZE) + (size_t(1) << 20);

    BinaryUiLoader() = default;
    BinaryUiLoader(const BinaryUiLoader&) = delete;
    BinaryUiLoader& operator=(const BinaryUiLoader&) = delete;

    // Takes the file's bytes; once a file has been taken, later calls change nothing and answer
    // true. False, with nothing taken, for a damaged file: one shorter than its header or its
    // body, a body that does not inflate to exactly its announced size (or would exceed
    // MAX_BODY_SIZE), and any record, child range, kind, member or text that lies outside its
    // area (texts must end inside the text pool), or a record reached twice.
    bool readData(const unsigned char* bytes, size_t size);

    // The root record; null until a file has been taken.
    const BinaryUiNode* getRootNode() const { return _root; }

    // How many records stand from `record` to the last child of its parent, itself included (1
    // for the root): how far a reader handed one child record may read its siblings by
    // position. 0 for a record that is not one of this file's.
    int recordsFrom(const BinaryUiNode* record) const;

private:
    friend struct BinaryUiNode;

    // The records of one parent's children: the index of the first and one past the last.
    struct ChildRun
    {
        uint32_t first;
        uint32_t end;
    };

    // One area of the body: its first byte and its length.
    struct Area
    {
        const unsigned char* start = nullptr;
        size_t size = 0;
    };

    // Whether the file's areas and every record reachable from the root are sound; the child
    // runs of the records that have children go to `runs`.
    bool checkTree(std::vector<ChildRun>& runs) const;
    bool checkRecord(const unsigned char* record) const;
    bool isText(uint32_t offset) const { return offset < _texts.size; }

    // The text at `offset` of the text pool, and the descriptor of object kind `kind` and of
    // its attribute `index`: all checked when the file was taken.
    const char* text(uint32_t offset) const;
    const unsigned char* kind(int kind) const;
    const unsigned char* attribute(int kind, int index) const;

    std::unique_ptr<unsigned char[]> _inflated;
    Area _kinds;
    Area _attributes;
    Area _nodes;
    Area _texts;
    const BinaryUiNode* _root = nullptr;
    // Every parent's child run, by first record.
    std::vector<ChildRun> _childRuns;
};

} // namespace kazestudio
