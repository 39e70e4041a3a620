#include "platform/internal/BinaryPropertyList.h"

#include "base/ConvertUTF.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace kaze {

namespace {

// The file: the magic, the objects, the offset table (the offset of every object, by object
// number), and a 32-byte trailer: six bytes not read here, the width of an offset, the width
// of an object reference, the object count, the top object's number and the table's offset.
// Numbers are big-endian.
constexpr char kMagic[] = "bplist00";
constexpr size_t kHeaderSize = 8;
constexpr size_t kTrailerSize = 32;

// The XML reader takes at most 97 containers nested inside <plist> (its parser's limit on
// nested elements): binary files nested deeper are refused the same.
constexpr int kMaxDepth = 97;

// Every object read costs four units, every byte of text one more. Shared objects (a string
// that a thousand dictionaries use as a key) make the values larger than the file, but only so
// far: a file may spend a fixed allowance and this many units per byte of its own.
constexpr uint64_t kUnitsPerObject = 4;
constexpr uint64_t kUnitsPerByte = 32;
constexpr uint64_t kBaseUnits = 1 << 20;

enum class ObjectOutcome { Read, Skipped, Invalid };

class Reader
{
public:
    Reader(const unsigned char* bytes, size_t length, std::vector<PropertyList::UnreadEntry>* unread)
        : _bytes(bytes)
        , _length(length)
        , _budget(kBaseUnits + kUnitsPerByte * length)
        , _unread(unread)
    {
    }

    // Why the file was refused, once readTop answered false.
    const std::string& why() const { return _why; }

    bool readTop(Value& out)
    {
        if (_length < kHeaderSize + kTrailerSize)
            return fail("it is shorter than a binary property list's header and trailer");
        const size_t trailer = _length - kTrailerSize;
        _offsetSize = _bytes[trailer + 6];
        _refSize = _bytes[trailer + 7];
        _objectCount = number(trailer + 8, 8);
        const uint64_t top = number(trailer + 16, 8);
        const uint64_t table = number(trailer + 24, 8);
        if (_offsetSize < 1 || _offsetSize > 8 || _refSize < 1 || _refSize > 8)
            return fail("its trailer gives offsets or references of no width from 1 to 8 bytes");
        // At least one object lies between the magic and the table, and the table ends
        // before the trailer.
        if (table <= kHeaderSize || table > trailer || _objectCount == 0 || top >= _objectCount
            || _objectCount > (trailer - table) / _offsetSize)
            return fail("its trailer puts the objects, the offset table or the top object outside the file");
        _table = static_cast<size_t>(table);
        _open.assign(static_cast<size_t>(_objectCount), false);
        return readObject(top, 0, out) == ObjectOutcome::Read;
    }

private:
    // The big-endian number of `width` (1 to 8) bytes at `at`; the caller checked the bounds.
    uint64_t number(size_t at, size_t width) const
    {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value = (value << 8) | _bytes[at + i];
        return value;
    }

    // Keeps the first reason the file is refused for; answers false.
    bool fail(const char* reason)
    {
        if (_why.empty())
            _why = reason;
        return false;
    }

    ObjectOutcome invalid(const char* reason)
    {
        fail(reason);
        return ObjectOutcome::Invalid;
    }

    bool charge(uint64_t units)
    {
        if (units > _budget)
            return fail("its shared objects would make values far larger than the file");
        _budget -= units;
        return true;
    }

    // Bytes left for an object's content from `at`: objects end where the offset table begins.
    size_t room(size_t at) const { return at < _table ? _table - at : 0; }

    // Where object `ref` begins; false for a reference or offset outside the objects.
    bool objectStart(uint64_t ref, size_t& at)
    {
        if (ref >= _objectCount)
            return fail("an object reference lies outside the objects");
        const uint64_t offset = number(_table + static_cast<size_t>(ref) * _offsetSize, _offsetSize);
        if (offset < kHeaderSize || offset >= _table)
            return fail("an object's offset lies outside the objects");
        at = static_cast<size_t>(offset);
        return true;
    }

    // The count of a string, data, array or dictionary: the marker's low four bits, or, when
    // they are all set, the integer object that follows the marker. `at` is just past the
    // marker and moves past that integer.
    bool count(unsigned low, size_t& at, uint64_t& out)
    {
        if (low != 0xF) {
            out = low;
            return true;
        }
        if (room(at) < 1 || (_bytes[at] & 0xF0) != 0x10 || (_bytes[at] & 0x0F) > 3)
            return fail("an object's count is not an integer of 1 to 8 bytes");
        const size_t width = size_t{1} << (_bytes[at] & 0x0F);
        if (room(at + 1) < width)
            return fail("an object's count runs past the objects");
        out = number(at + 1, width);
        at += 1 + width;
        return width < 8 || out <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                   || fail("an object's count is out of range");
    }

    // The reference at position `index` of a container's list that starts at `at`.
    uint64_t reference(size_t at, uint64_t index) const
    {
        return number(at + static_cast<size_t>(index) * _refSize, _refSize);
    }

    ObjectOutcome readObject(uint64_t ref, int depth, Value& out)
    {
        size_t at = 0;
        if (!charge(kUnitsPerObject) || !objectStart(ref, at))
            return ObjectOutcome::Invalid;
        const unsigned marker = _bytes[at++];
        const unsigned low = marker & 0x0F;
        switch (marker >> 4) {
        case 0x0:
            // false and true; null and fill have no XML element.
            if (low != 0x8 && low != 0x9)
                return invalid("it holds a null or fill object, which XML has no element for");
            out = Value(low == 0x9);
            return ObjectOutcome::Read;
        case 0x1:
            return readInteger(low, at, out);
        case 0x2:
            return readReal(low, at, out);
        case 0x3:
            // A date: a real of eight bytes, with no Value kind to hold it.
            return low == 0x3 && room(at) >= 8 ? ObjectOutcome::Skipped : invalid("a date is damaged");
        case 0x4: {
            uint64_t length = 0;
            if (!count(low, at, length))
                return ObjectOutcome::Invalid;
            return length <= room(at) ? ObjectOutcome::Skipped : invalid("a data object runs past the objects");
        }
        case 0x5:
        case 0x6: {
            std::string text;
            if (!readText(marker, at, text))
                return ObjectOutcome::Invalid;
            out = Value(std::move(text));
            return ObjectOutcome::Read;
        }
        case 0xA:
            return readArray(ref, low, at, depth, out);
        case 0xD:
            return readDict(ref, low, at, depth, out);
        default:
            // UIDs, sets and the unassigned markers.
            return invalid("it holds an object of a kind XML has no element for (a UID, a set or an unknown marker)");
        }
    }

    ObjectOutcome readInteger(unsigned low, size_t at, Value& out)
    {
        if (low > 4)
            return invalid("an integer is wider than 16 bytes");
        const size_t width = size_t{1} << low;
        if (room(at) < width)
            return invalid("an integer runs past the objects");
        uint64_t bits = 0;
        if (width == 16) {
            // Sixteen bytes hold the unsigned integers above the signed 64-bit range, and the
            // negative ones sign-extended; anything wider is out of range, as in XML.
            const uint64_t high = number(at, 8);
            bits = number(at + 8, 8);
            const bool negative = high == std::numeric_limits<uint64_t>::max() && (bits >> 63) != 0;
            if (high != 0 && !negative)
                return invalid("an integer is out of range");
        } else {
            // One to four bytes are unsigned, eight are two's complement: either way the low
            // 32 bits are kept, as the XML reader does.
            bits = number(at, width);
        }
        out = Value(static_cast<int32_t>(static_cast<uint32_t>(bits)));
        return ObjectOutcome::Read;
    }

    ObjectOutcome readReal(unsigned low, size_t at, Value& out)
    {
        if (low == 0x2 && room(at) >= 4) {
            const uint32_t bits = static_cast<uint32_t>(number(at, 4));
            float value = 0;
            std::memcpy(&value, &bits, sizeof value);
            out = Value(value);
            return ObjectOutcome::Read;
        }
        if (low == 0x3 && room(at) >= 8) {
            const uint64_t bits = number(at, 8);
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            out = Value(value);
            return ObjectOutcome::Read;
        }
        return invalid("a real is damaged");
    }

    // An ASCII (0x5) or UTF-16 big-endian (0x6) string as UTF-8; false for bytes outside
    // ASCII, ill-formed UTF-16, or a length past the objects.
    bool readText(unsigned marker, size_t at, std::string& out)
    {
        uint64_t length = 0;
        if (!count(marker & 0x0F, at, length))
            return false;
        if ((marker >> 4) == 0x5) {
            if (length > room(at))
                return fail("a string runs past the objects");
            if (!charge(length))
                return false;
            const unsigned char* text = _bytes + at;
            for (uint64_t i = 0; i < length; ++i) {
                if (text[i] >= 0x80)
                    return fail("an ASCII string holds a byte outside ASCII");
            }
            out.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
            return true;
        }
        if (length > room(at) / 2)
            return fail("a string runs past the objects");
        if (!charge(length * 3))
            return false;
        std::u16string units(static_cast<size_t>(length), u'\0');
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(number(at + 2 * i, 2));
        // At most three bytes of UTF-8 for every unit (a pair of units makes four).
        std::string text(units.size() * 3, '\0');
        const UTF16* source = reinterpret_cast<const UTF16*>(units.data());
        UTF8* target = reinterpret_cast<UTF8*>(text.data());
        if (ConvertUTF16toUTF8(&source, source + units.size(), &target, target + text.size(), strictConversion)
            != conversionOK)
            return fail("a UTF-16 string is ill-formed");
        text.resize(static_cast<size_t>(target - reinterpret_cast<UTF8*>(text.data())));
        out = std::move(text);
        return true;
    }

    // Marks a container as being read, refusing one that is already: it would hold itself.
    bool open(uint64_t ref, int depth)
    {
        if (depth >= kMaxDepth)
            return fail("its containers nest deeper than 97 levels");
        if (_open[static_cast<size_t>(ref)])
            return fail("a container holds itself");
        _open[static_cast<size_t>(ref)] = true;
        return true;
    }

    ObjectOutcome readArray(uint64_t ref, unsigned low, size_t at, int depth, Value& out)
    {
        uint64_t length = 0;
        if (!count(low, at, length))
            return ObjectOutcome::Invalid;
        if (length > room(at) / _refSize)
            return invalid("an array runs past the objects");
        if (!open(ref, depth))
            return ObjectOutcome::Invalid;
        out.reset(Value::Type::VECTOR);
        ValueVector& list = out.asValueVector();
        for (uint64_t i = 0; i < length; ++i) {
            Value element;
            const ObjectOutcome outcome = readObject(reference(at, i), depth + 1, element);
            if (outcome == ObjectOutcome::Invalid)
                return ObjectOutcome::Invalid;
            if (outcome == ObjectOutcome::Read)
                list.push_back(std::move(element));
        }
        _open[static_cast<size_t>(ref)] = false;
        return ObjectOutcome::Read;
    }

    // Keys first, then values, in two lists of references of the same length.
    ObjectOutcome readDict(uint64_t ref, unsigned low, size_t at, int depth, Value& out)
    {
        uint64_t length = 0;
        if (!count(low, at, length))
            return ObjectOutcome::Invalid;
        if (length > room(at) / _refSize / 2)
            return invalid("a dictionary runs past the objects");
        if (!open(ref, depth))
            return ObjectOutcome::Invalid;
        out.reset(Value::Type::MAP);
        ValueMap& dict = out.asValueMap();
        for (uint64_t i = 0; i < length; ++i) {
            size_t keyAt = 0;
            if (!charge(kUnitsPerObject) || !objectStart(reference(at, i), keyAt))
                return ObjectOutcome::Invalid;
            const unsigned keyMarker = _bytes[keyAt];
            std::string key;
            if ((keyMarker >> 4) != 0x5 && (keyMarker >> 4) != 0x6)
                return invalid("a dictionary's key is not a string");
            if (!readText(keyMarker, keyAt + 1, key))
                return ObjectOutcome::Invalid;
            Value value;
            const ObjectOutcome outcome = readObject(reference(at, length + i), depth + 1, value);
            if (outcome == ObjectOutcome::Invalid)
                return ObjectOutcome::Invalid;
            // A repeated key keeps its last value, as in XML.
            if (outcome == ObjectOutcome::Read)
                dict[std::move(key)] = std::move(value);
            else if (depth == 0 && _unread != nullptr)
                _unread->push_back({std::move(key), skippedKind(reference(at, length + i))});
        }
        _open[static_cast<size_t>(ref)] = false;
        return ObjectOutcome::Read;
    }

    // What a skipped object is: it was read, so it starts inside the objects.
    std::string skippedKind(uint64_t ref)
    {
        size_t at = 0;
        return objectStart(ref, at) && (_bytes[at] >> 4) == 0x3 ? "date" : "data";
    }

    const unsigned char* _bytes;
    size_t _length;
    uint64_t _budget;
    std::vector<PropertyList::UnreadEntry>* _unread;
    size_t _offsetSize = 0;
    size_t _refSize = 0;
    uint64_t _objectCount = 0;
    size_t _table = 0;
    // The containers being read, from the top object down to the current one.
    std::vector<bool> _open;
    std::string _why;
};

} // namespace

bool isBinaryPropertyList(const char* bytes, size_t length)
{
    return bytes != nullptr && length >= kHeaderSize && std::memcmp(bytes, kMagic, kHeaderSize) == 0;
}

bool readBinaryPropertyList(const char* bytes, size_t length, Value& out,
                            std::vector<PropertyList::UnreadEntry>* unread, std::string* why)
{
    if (!isBinaryPropertyList(bytes, length)) {
        if (why != nullptr)
            *why = "it is not a binary property list";
        return false;
    }
    Value top;
    Reader reader(reinterpret_cast<const unsigned char*>(bytes), length, unread);
    if (!reader.readTop(top)) {
        if (why != nullptr)
            *why = reader.why().empty() ? std::string("it is damaged") : reader.why();
        return false;
    }
    out = std::move(top);
    return true;
}

} // namespace kaze
