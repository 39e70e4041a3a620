#pragma once

#include "base/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kaze::test {

// Writes binary property lists ("bplist00") object by object, so that tests can make sound
// files, files the engine's own writer never makes (4-byte reals, 16-byte integers, UTF-16
// text, shared objects) and broken ones (a container holding itself, a reference past the
// objects). Objects are numbered in the order they are added.
class BinaryPlistWriter
{
public:
    size_t addBool(bool value);
    // The shortest of 1, 2, 4 or 8 bytes (negative numbers take 8), or `width` bytes (1, 2, 4,
    // 8 or 16; 16 sign-extends).
    size_t addInteger(int64_t value, size_t width = 0);
    // An unsigned integer above the signed range, in 16 bytes.
    size_t addUnsigned(uint64_t value);
    size_t addDouble(double value);
    size_t addFloat(float value);
    size_t addDate(double secondsSince2001);
    size_t addData(const std::string& bytes);
    // ASCII text as it is, anything else as UTF-16 (the text must be valid UTF-8).
    size_t addString(const std::string& utf8);
    // UTF-16 units as they are, well formed or not.
    size_t addUtf16(const std::u16string& units);
    size_t addArray(const std::vector<size_t>& elements);
    size_t addDict(const std::vector<std::pair<size_t, size_t>>& keysAndValues);
    // Any bytes as one object.
    size_t addRaw(const std::string& bytes);
    // A value tree; equal strings share one object, as writers of the format do.
    size_t add(const Value& value);

    // The references of an array or dictionary added before, replaced (to make cycles).
    void setReferences(size_t container, const std::vector<size_t>& references);

    // The file with `top` as its top object; reference and offset widths are the smallest that
    // fit unless given.
    std::string finish(size_t top, size_t referenceWidth = 0, size_t offsetWidth = 0) const;

    // A whole file of a value tree.
    static std::string write(const Value& value);

private:
    struct Object
    {
        std::string head;               // marker, count and content
        std::vector<size_t> references; // of an array or dictionary, written after the head
    };
    size_t push(std::string head, std::vector<size_t> references = {});
    std::vector<Object> _objects;
    std::vector<std::pair<std::string, size_t>> _strings;
};

// Stores `width` bytes of `value`, big-endian, at `at` of the file.
void putBigEndian(std::string& file, size_t at, size_t width, uint64_t value);

// Where the trailer's fields sit, counted from the file's end.
namespace bplist {
constexpr size_t kOffsetWidth = 26;
constexpr size_t kReferenceWidth = 25;
constexpr size_t kObjectCount = 24;
constexpr size_t kTopObject = 16;
constexpr size_t kTableOffset = 8;
} // namespace bplist

} // namespace kaze::test
