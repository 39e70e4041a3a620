/*
 * Builds binary property-list files (bplist00) for tests. Each add call appends one object and
 * returns its index: the object's encoded marker and payload go in head, plus the indices of the
 * objects it refers to. Containers take indices at add time, and setReferences can replace them
 * later. finish lays the objects out in order after the magic, then writes the offset table and
 * the 32-byte trailer. The reference and offset widths default to the smallest that fit but can be
 * forced. add converts a Value recursively and keeps one object per distinct string.
 */
#include "support/BinaryPlistWriter.h"

#include "base/ConvertUTF.h"

#include <cstring>
#include <stdexcept>

namespace kaze::test {

namespace {

std::string bigEndian(uint64_t value, size_t width)
{
    std::string bytes(width, '\0');
    for (size_t i = 0; i < width; ++i)
        bytes[width - 1 - i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A marker with its count: in the low four bits, or an integer object after it.
std::string counted(unsigned kind, size_t count)
{
    // Counts 0 to 14 fit in the low nibble. From 15 up, the nibble is 0xF and an integer object of
    // width 1, 2, 4 or 8 follows. For example, a count of 300 gives width 2 and power 1, so the
    // marker is followed by 0x11 0x01 0x2C.
    if (count < 15)
        return std::string(1, static_cast<char>((kind << 4) | count));
    size_t width = 1;
    unsigned power = 0;
    while (width < 8 && count >> (8 * width) != 0) {
        width *= 2;
        ++power;
    }
    return std::string(1, static_cast<char>((kind << 4) | 0xF)) + static_cast<char>(0x10 | power)
        + bigEndian(count, width);
}

size_t widthFor(uint64_t largest)
{
    size_t width = 1;
    // Unlike counted, this allows any width from 1 to 8. For example, 300 needs width 2 and 70000
    // needs width 3.
    while (width < 8 && largest >> (8 * width) != 0)
        ++width;
    return width;
}

} // namespace

void putBigEndian(std::string& file, size_t at, size_t width, uint64_t value)
{
    // Overwrites width bytes starting at at, so a field in an already finished file can be
    // patched.
    file.replace(at, width, bigEndian(value, width));
}

size_t BinaryPlistWriter::push(std::string head, std::vector<size_t> references)
{
    _objects.push_back({std::move(head), std::move(references)});
    // The returned index is the object's position in _objects, which is also its number in the
    // offset table and the value other objects use to refer to it.
    return _objects.size() - 1;
}

size_t BinaryPlistWriter::addBool(bool value)
{
    return push(std::string(1, value ? '\x09' : '\x08'));
}

size_t BinaryPlistWriter::addInteger(int64_t value, size_t width)
{
    // A width of 0 picks the smallest of 1, 2, 4 or 8 that holds the value. A negative value gets
    // 8, stored as 8-byte two's complement.
    if (width == 0)
        width = value < 0 ? 8 : value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFFFF ? 4 : 8;
    unsigned power = 0;
    // power is log2 of width, rounded up, and goes into the marker's low nibble: width 4 gives
    // power 2 and marker 0x12.
    while ((size_t{1} << power) < width)
        ++power;
    const uint64_t bits = static_cast<uint64_t>(value);
    if (width == 16)
        return push(std::string(1, '\x14') + bigEndian(value < 0 ? ~uint64_t{0} : 0, 8) + bigEndian(bits, 8));
    return push(std::string(1, static_cast<char>(0x10 | power)) + bigEndian(bits, width));
}

size_t BinaryPlistWriter::addUnsigned(uint64_t value)
{
    // A 16-byte integer with a zero high half, so values above INT64_MAX still read as positive.
    return push(std::string(1, '\x14') + bigEndian(0, 8) + bigEndian(value, 8));
}

size_t BinaryPlistWriter::addDouble(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return push(std::string(1, '\x23') + bigEndian(bits, 8));
}

size_t BinaryPlistWriter::addFloat(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return push(std::string(1, '\x22') + bigEndian(bits, 4));
}

size_t BinaryPlistWriter::addDate(double secondsSince2001)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &secondsSince2001, sizeof bits);
    return push(std::string(1, '\x33') + bigEndian(bits, 8));
}

size_t BinaryPlistWriter::addData(const std::string& bytes)
{
    return push(counted(0x4, bytes.size()) + bytes);
}

size_t BinaryPlistWriter::addString(const std::string& utf8)
{
    bool ascii = true;
    for (const char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return push(counted(0x5, utf8.size()) + utf8);
    // Each UTF-8 byte yields at most one UTF-16 unit, so a buffer of utf8.size() units is large
    // enough; it is trimmed to the units written. Input that is not strict UTF-8 throws.
    std::u16string units(utf8.size(), u'\0');
    const UTF8* source = reinterpret_cast<const UTF8*>(utf8.data());
    UTF16* target = units.data();
    if (ConvertUTF8toUTF16(&source, source + utf8.size(), &target, target + units.size(), strictConversion)
        != conversionOK)
        throw std::invalid_argument("not UTF-8: " + utf8);
    units.resize(static_cast<size_t>(target - units.data()));
    return addUtf16(units);
}

size_t BinaryPlistWriter::addUtf16(const std::u16string& units)
{
    std::string head = counted(0x6, units.size());
    for (const char16_t unit : units)
        head += bigEndian(unit, 2);
    return push(std::move(head));
}

size_t BinaryPlistWriter::addArray(const std::vector<size_t>& elements)
{
    return push(counted(0xA, elements.size()), elements);
}

size_t BinaryPlistWriter::addDict(const std::vector<std::pair<size_t, size_t>>& keysAndValues)
{
    std::vector<size_t> references;
    // All keys come first and then all values, in matching order, while the marker counts pairs
    // rather than references.
    for (const auto& entry : keysAndValues)
        references.push_back(entry.first);
    for (const auto& entry : keysAndValues)
        references.push_back(entry.second);
    return push(counted(0xD, keysAndValues.size()), std::move(references));
}

size_t BinaryPlistWriter::addRaw(const std::string& bytes)
{
    return push(bytes);
}

size_t BinaryPlistWriter::add(const Value& value)
{
    switch (value.getType()) {
    case Value::Type::BOOLEAN:
        return addBool(value.asBool());
    case Value::Type::INTEGER:
        return addInteger(value.asInt());
    case Value::Type::FLOAT:
        return addFloat(value.asFloat());
    case Value::Type::DOUBLE:
        return addDouble(value.asDouble());
    case Value::Type::STRING: {
        // A linear search over the strings added so far, so equal strings, including map keys,
        // share one object.
        for (const auto& known : _strings) {
            if (known.first == value.asString())
                return known.second;
        }
        const size_t object = addString(value.asString());
        _strings.emplace_back(value.asString(), object);
        return object;
    }
    case Value::Type::VECTOR: {
        std::vector<size_t> elements;
        for (const Value& element : value.asValueVector())
            elements.push_back(add(element));
        return addArray(elements);
    }
    case Value::Type::MAP: {
        std::vector<std::pair<size_t, size_t>> entries;
        // For each entry, the key is added before its value, in the map's own iteration order.
        for (const auto& entry : value.asValueMap())
            entries.emplace_back(add(Value(entry.first)), add(entry.second));
        return addDict(entries);
    }
    default:
        throw std::invalid_argument("no property-list form");
    }
}

void BinaryPlistWriter::setReferences(size_t container, const std::vector<size_t>& references)
{
    Object& object = _objects.at(container);
    // The object kind is read from the high nibble of the marker. A dictionary's new count is half
    // its references, since keys and values are both listed.
    const unsigned kind = static_cast<unsigned char>(object.head.at(0)) >> 4;
    if (kind != 0xA && kind != 0xD)
        throw std::invalid_argument("not an array or dictionary");
    object.head = counted(kind, kind == 0xA ? references.size() : references.size() / 2);
    object.references = references;
}

std::string BinaryPlistWriter::finish(size_t top, size_t referenceWidth, size_t offsetWidth) const
{
    // By default, the reference width is just wide enough for the largest object index.
    if (referenceWidth == 0)
        referenceWidth = widthFor(_objects.empty() ? 0 : _objects.size() - 1);
    std::string file = "bplist00";
    std::vector<uint64_t> offsets;
    for (const Object& object : _objects) {
        // Each offset is recorded before the object's bytes are appended, so it points at the
        // object's marker.
        offsets.push_back(file.size());
        file += object.head;
        for (const size_t reference : object.references)
            file += bigEndian(reference, referenceWidth);
    }
    // table is where the offset table starts, and the trailer repeats it in its last 8 bytes.
    const uint64_t table = file.size();
    if (offsetWidth == 0)
        offsetWidth = widthFor(table);
    for (const uint64_t offset : offsets)
        file += bigEndian(offset, offsetWidth);
    // The trailer: 6 unused bytes, the two widths, then the object count, the top object's index
    // and the table offset, 8 bytes each.
    file += std::string(6, '\0');
    file += static_cast<char>(offsetWidth);
    file += static_cast<char>(referenceWidth);
    file += bigEndian(_objects.size(), 8) + bigEndian(top, 8) + bigEndian(table, 8);
    return file;
}

std::string BinaryPlistWriter::write(const Value& value)
{
    // A fresh writer per call, so string sharing covers only this one value.
    BinaryPlistWriter writer;
    const size_t top = writer.add(value);
    return writer.finish(top);
}

} // namespace kaze::test
