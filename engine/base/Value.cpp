/*
 * Implements Value as a tagged union in which _type says which member of _field is live. Scalars
 * sit inline, while strings and containers are heap objects owned through the pointer members.
 * Every constructor delegates to the default one before it sets the payload and the tag. clear
 * frees by tag and returns the value to NONE, and reset, both assignments and the destructor go
 * through it. Copies go through cloneField, which deep-copies the heap payload and keeps each
 * map's max load factor, and getDescription walks nested containers through describe and
 * describeContainer.
 */
#include "base/Value.h"

#include "math/TextParsers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kaze {

// The const container accessors return these by reference on a kind mismatch, so they have static
// lifetime.
const Value Value::Null;
const ValueVector Value::ValueVectorNull;
const ValueMap Value::ValueMapNull;
const ValueMapIntKey Value::ValueMapIntKeyNull;

namespace {

// Truncates toward zero; NaN gives 0 and values beyond the int range saturate, since the
// plain conversion of those is undefined.
int truncateToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // Reached only inside the int range; −2.7 gives −2.
    return static_cast<int>(v);
}

std::string fixedPoint(double v, int decimals)
{
    // Measuring pass: with a null buffer and size 0, snprintf writes nothing and returns the
    // length without the terminator; a negative result is an error.
    int length = std::snprintf(nullptr, 0, "%.*f", decimals, v);
    if (length <= 0)
        return std::string();
    // One extra byte for the terminator snprintf always writes, which is then resized away; 1.5
    // with 7 decimals is "1.5000000", length 9, buffer 10.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%.*f", decimals, v);
    text.resize(static_cast<size_t>(length));
    return text;
}

// These overloads let describeContainer read vector elements and map entries alike.
const Value& valueOf(const Value& element)
{
    return element;
}

template <typename Key>
const Value& valueOf(const std::pair<const Key, Value>& entry)
{
    return entry.second;
}

// Declared ahead because describe and describeContainer call each other.
void describe(const Value& value, int depth, std::string& out);

// Writes a container as an opening line, one "key: value" line per entry and a closing line;
// below the top level it starts on a line of its own.
template <typename Entries, typename KeyText>
void describeContainer(const Entries& entries, KeyText keyText, const char* open, const char* close, int depth,
                       std::string& out)
{
    const std::string tabs(static_cast<size_t>(depth), '\t');
    // A nested container starts on a new line after "key: ". A map {"a": [1]} gives "{", "\ta: ",
    // "\t[", "\t\t0: 1", "\t]" and "}" as lines.
    if (depth > 0)
        out += "\n";
    out += tabs + open + "\n";
    for (const auto& entry : entries) {
        out += tabs + "\t" + keyText(entry) + ": ";
        describe(valueOf(entry), depth + 1, out);
    }
    out += tabs + close + "\n";
}

void describe(const Value& value, int depth, std::string& out)
{
    switch (value.getType()) {
    case Value::Type::VECTOR: {
        // Captured by reference and incremented once per keyText call, which the loop makes once
        // per element in order.
        int index = 0;
        describeContainer(value.asValueVector(), [&index](const Value&) { return std::to_string(index++); }, "[", "]",
                          depth, out);
        break;
    }
    case Value::Type::MAP:
        // Entries come in the unordered map's iteration order, neither sorted nor in insertion
        // order.
        describeContainer(value.asValueMap(), [](const ValueMap::value_type& e) { return e.first; }, "{", "}", depth,
                          out);
        break;
    case Value::Type::INT_KEY_MAP:
        describeContainer(value.asIntKeyMap(),
                          [](const ValueMapIntKey::value_type& e) { return std::to_string(e.first); }, "{", "}",
                          depth, out);
        break;
    default:
        // Every scalar ends its line; NONE gives an empty line.
        out += value.asString() + "\n";
        break;
    }
}

} // namespace

Value::Value()
{
    // Every other constructor delegates here, so the field is defined before the tag changes.
    _field.doubleVal = 0;
}

Value::Value(unsigned char v)
    : Value()
{
    _field.byteVal = v;
    _type = Type::BYTE;
}

Value::Value(int v)
    : Value()
{
    _field.intVal = v;
    _type = Type::INTEGER;
}

Value::Value(float v)
    : Value()
{
    _field.floatVal = v;
    _type = Type::FLOAT;
}

Value::Value(double v)
    : Value()
{
    _field.doubleVal = v;
    _type = Type::DOUBLE;
}

Value::Value(bool v)
    : Value()
{
    _field.boolVal = v;
    _type = Type::BOOLEAN;
}

Value::Value(const char* v)
    : Value()
{
    _field.strVal = new std::string(v ? v : "");
    _type = Type::STRING;
}

Value::Value(const std::string& v)
    : Value()
{
    _field.strVal = new std::string(v);
    _type = Type::STRING;
}

Value::Value(const ValueVector& v)
    : Value()
{
    _field.vectorVal = new ValueVector(v);
    _type = Type::VECTOR;
}

Value::Value(const ValueMap& v)
    : Value()
{
    _field.mapVal = new ValueMap(v);
    _field.mapVal->max_load_factor(v.max_load_factor());
    _type = Type::MAP;
}

Value::Value(ValueMap&& v)
    : Value()
{
    _field.mapVal = new ValueMap(std::move(v));
    // A moved-from map is only valid but unspecified, so clear makes it empty, as the header
    // promises.
    v.clear();
    _type = Type::MAP;
}

// Starting from NONE means the clear inside the assignment frees nothing.
Value::Value(const Value& other)
    : Value()
{
    *this = other;
}

Value::Value(Value&& other) noexcept
    : Value()
{
    *this = std::move(other);
}

Value::~Value()
{
    clear();
}

Value::Field Value::cloneField(const Value& other)
{
    // The bitwise copy is enough for scalars; for heap kinds the pointer is replaced below by a
    // fresh copy, so the two values never share a payload.
    Field field = other._field;
    switch (other._type) {
    case Type::STRING:
        field.strVal = new std::string(*other._field.strVal);
        break;
    case Type::VECTOR:
        field.vectorVal = new ValueVector(*other._field.vectorVal);
        break;
    case Type::MAP:
        field.mapVal = new ValueMap(*other._field.mapVal);
        field.mapVal->max_load_factor(other._field.mapVal->max_load_factor());
        break;
    case Type::INT_KEY_MAP:
        field.intKeyMapVal = new ValueMapIntKey(*other._field.intKeyMapVal);
        field.intKeyMapVal->max_load_factor(other._field.intKeyMapVal->max_load_factor());
        break;
    default:
        break;
    }
    return field;
}

Value& Value::operator=(const Value& other)
{
    if (this == &other)
        return *this;
    // When both values are strings, the existing string object is assigned to and no new string is
    // allocated.
    if (_type == Type::STRING && other._type == Type::STRING) {
        // A string never holds a Value, so the source cannot live inside this one.
        *_field.strVal = *other._field.strVal;
        return *this;
    }
    // Copy first, free after: the source may be an element of this value's own container.
    const Type type = other._type;
    // If cloning throws, clear has not run yet and this value is left as it was.
    const Field field = cloneField(other);
    clear();
    _field = field;
    _type = type;
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other)
        return *this;
    // Detach the source before freeing: it may be an element of this value's own container.
    const Type type = other._type;
    const Field field = other._field;
    // The source becomes NONE, so its destructor frees nothing, and the payload now belongs to
    // this value.
    other._field.doubleVal = 0;
    other._type = Type::NONE;
    clear();
    _field = field;
    _type = type;
    return *this;
}

void Value::clear()
{
    switch (_type) {
    case Type::STRING:
        delete _field.strVal;
        break;
    case Type::VECTOR:
        delete _field.vectorVal;
        break;
    case Type::MAP:
        delete _field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        delete _field.intKeyMapVal;
        break;
    default:
        break;
    }
    // Zeroed after the delete so that no freed pointer remains in the field.
    _field.doubleVal = 0;
    _type = Type::NONE;
}

void Value::reset(Type type)
{
    // When the value already has that kind it returns early, so a mutable accessor on a value of
    // the same kind keeps the existing contents.
    if (_type == type)
        return;
    clear();
    switch (type) {
    case Type::STRING:
        _field.strVal = new std::string();
        break;
    case Type::VECTOR:
        _field.vectorVal = new ValueVector();
        break;
    case Type::MAP:
        _field.mapVal = new ValueMap();
        break;
    case Type::INT_KEY_MAP:
        _field.intKeyMapVal = new ValueMapIntKey();
        break;
    default:
        break;
    }
    _type = type;
}

int Value::asInt() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    case Type::FLOAT:
        return truncateToInt(_field.floatVal);
    case Type::DOUBLE:
        return truncateToInt(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1 : 0;
    case Type::STRING:
        // atoi reads the leading digits: "12abc" gives 12 and "abc" gives 0.
        return std::atoi(_field.strVal->c_str());
    default:
        return 0;
    }
}

float Value::asFloat() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return static_cast<float>(_field.intVal);
    case Type::FLOAT:
        return _field.floatVal;
    case Type::DOUBLE:
        return static_cast<float>(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1.0f : 0.0f;
    case Type::STRING:
        return static_cast<float>(utils::atof(_field.strVal->c_str()));
    default:
        return 0.0f;
    }
}

double Value::asDouble() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    case Type::FLOAT:
        return _field.floatVal;
    case Type::DOUBLE:
        return _field.doubleVal;
    case Type::BOOLEAN:
        return _field.boolVal ? 1.0 : 0.0;
    case Type::STRING:
        return utils::atof(_field.strVal->c_str());
    default:
        return 0.0;
    }
}

bool Value::asBool() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal != 0;
    case Type::INTEGER:
        return _field.intVal != 0;
    case Type::FLOAT:
        return _field.floatVal != 0.0f;
    case Type::DOUBLE:
        return _field.doubleVal != 0.0;
    case Type::BOOLEAN:
        return _field.boolVal;
    case Type::STRING:
        // Only the exact texts "0" and "false" are false; "", "FALSE" and "no" are true.
        return *_field.strVal != "0" && *_field.strVal != "false";
    default:
        return false;
    }
}

std::string Value::asString() const
{
    switch (_type) {
    case Type::BYTE:
        // The byte becomes a single character, so 65 gives "A", not "65".
        return std::string(1, static_cast<char>(_field.byteVal));
    case Type::INTEGER:
        return std::to_string(_field.intVal);
    case Type::FLOAT:
        // Fixed notation with 7 decimals for float (0.5f gives "0.5000000") and 16 for double.
        return fixedPoint(_field.floatVal, 7);
    case Type::DOUBLE:
        return fixedPoint(_field.doubleVal, 16);
    case Type::BOOLEAN:
        return _field.boolVal ? "true" : "false";
    case Type::STRING:
        return *_field.strVal;
    default:
        return std::string();
    }
}

ValueVector& Value::asValueVector()
{
    // On a value of another kind this discards the old payload first.
    reset(Type::VECTOR);
    return *_field.vectorVal;
}

const ValueVector& Value::asValueVector() const
{
    // The read-only form never changes the value, unlike the mutable one above.
    return _type == Type::VECTOR ? *_field.vectorVal : ValueVectorNull;
}

ValueMap& Value::asValueMap()
{
    reset(Type::MAP);
    return *_field.mapVal;
}

const ValueMap& Value::asValueMap() const
{
    return _type == Type::MAP ? *_field.mapVal : ValueMapNull;
}

ValueMapIntKey& Value::asIntKeyMap()
{
    reset(Type::INT_KEY_MAP);
    return *_field.intKeyMapVal;
}

const ValueMapIntKey& Value::asIntKeyMap() const
{
    return _type == Type::INT_KEY_MAP ? *_field.intKeyMapVal : ValueMapIntKeyNull;
}

std::string Value::getDescription() const
{
    // The leading newline makes the dump start on a line of its own inside a message.
    std::string out = "\n";
    describe(*this, 0, out);
    return out;
}

} // namespace kaze
