#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace kaze {

class Value;

typedef std::vector<Value> ValueVector;
typedef std::unordered_map<std::string, Value> ValueMap;
typedef std::unordered_map<int, Value> ValueMapIntKey;

// The engine's variant: a scalar, a string, a list or a dictionary of values. It owns its
// payload and copies it deeply; it is a plain value type, not reference counted. Property
// lists, the configuration and the descriptions of sprite sheets, particles and tile maps are
// held in it.
class Value
{
public:
    enum class Type : int
    {
        NONE = 0,
        BYTE,
        INTEGER,
        FLOAT,
        DOUBLE,
        BOOLEAN,
        STRING,
        VECTOR,
        MAP,
        INT_KEY_MAP
    };

    static const Value Null;
    static const ValueVector ValueVectorNull;
    static const ValueMap ValueMapNull;
    static const ValueMapIntKey ValueMapIntKeyNull;

    Value();
    Value(unsigned char v);
    Value(int v);
    Value(float v);
    Value(double v);
    Value(bool v);
    // A null text gives an empty string.
    Value(const char* v);
    Value(const std::string& v);
    Value(const ValueVector& v);
    Value(const ValueMap& v);
    // Takes over the map's entries; the source map is left empty.
    Value(ValueMap&& v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    // Both assignments are safe when the source lives inside this value's own container.
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    // Conversions never change the value; an unrelated kind gives 0, false or "".
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // The owned container. Callers test getType() first; on a value of another kind the
    // read-only forms give an empty container and the others turn the value into an empty
    // container of the asked kind, so a missing or mistyped entry is never dereferenced.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    Type getType() const { return _type; }

    // Frees the owned container; the value becomes NONE.
    void clear();
    // Makes the value an empty one of the given kind (nothing when it already is that kind).
    void reset(Type type);

    // A readable, indented dump of the value, one line per scalar.
    std::string getDescription() const;

private:
    union Field
    {
        unsigned char byteVal;
        int intVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    };

    static Field cloneField(const Value& other);

    Field _field;
    Type _type = Type::NONE;
};

} // namespace kaze
