/*
 * Parses editor JSON text into a rapidjson document and reads its values through a stateless
 * singleton whose lookups never fail. Parsing keeps only an object or array root; any other
 * outcome leaves the document null. Three local helpers turn a key, an index, or a key then an
 * index into a pointer or null. Each public getter turns that null into the caller's default, or
 * into one shared static null value. References and texts handed out point into the document or
 * that static value, so they last only as long as the document does.
 */
#include "editor-support/formats/JsonAccessor.h"

#include <rapidjson/document.h>

namespace kazestudio {

namespace {

// A default-constructed Value has the null type. As a function-local static it is built on first
// call and never destroyed, so references to it outlive every document.
const rapidjson::Value& nullValue()
{
    static const rapidjson::Value null;
    return null;
}

// The member `key` of an object; null for anything else.
const rapidjson::Value* member(const rapidjson::Value& value, const char* key)
{
    // Anything but an object, including the shared null value, gives null before FindMember is
    // reached. This lets chained lookups on missing parts stay null instead of tripping
    // rapidjson's object assertion.
    if (key == nullptr || !value.IsObject())
        return nullptr;
    // FindMember walks the members in order and stops at the first match. If a key appears twice,
    // the first occurrence wins.
    const auto found = value.FindMember(key);
    return found != value.MemberEnd() ? &found->value : nullptr;
}

const rapidjson::Value* element(const rapidjson::Value& array, int index)
{
    // A negative index is rejected before the cast to the unsigned SizeType. Example: with three
    // elements, index -1 and index 3 both give null.
    if (!array.IsArray() || index < 0 || static_cast<rapidjson::SizeType>(index) >= array.Size())
        return nullptr;
    return &array[static_cast<rapidjson::SizeType>(index)];
}

const rapidjson::Value* elementOf(const rapidjson::Value& value, const char* key, int index)
{
    const rapidjson::Value* array = member(value, key);
    return array != nullptr ? element(*array, index) : nullptr;
}

} // namespace

bool parseJsonDocument(rapidjson::Document& document, const char* text, size_t length)
{
    // The iterative flag parses without recursion, so deep nesting cannot exhaust the stack. A
    // null text is parsed as zero bytes, which rapidjson reports as an empty-document error, so
    // the call returns false.
    document.Parse<rapidjson::kParseIterativeFlag>(text != nullptr ? text : "", text != nullptr ? length : 0);
    if (document.HasParseError() || !(document.IsObject() || document.IsArray())) {
        // Clearing the document means that after a failure every accessor call on it yields
        // defaults rather than a half-built tree.
        document.SetNull();
        return false;
    }
    return true;
}

JsonAccessor* JsonAccessor::getInstance()
{
    // Allocated on first call and never deleted, so it stays usable during static destruction.
    static JsonAccessor* instance = new JsonAccessor();
    return instance;
}

const rapidjson::Value& JsonAccessor::getSubObject(const rapidjson::Value& value, const char* key) const
{
    const rapidjson::Value* found = member(value, key);
    return found != nullptr ? *found : nullValue();
}

const rapidjson::Value& JsonAccessor::getArrayElement(const rapidjson::Value& value, const char* key, int index) const
{
    const rapidjson::Value* found = elementOf(value, key, index);
    return found != nullptr ? *found : nullValue();
}

const rapidjson::Value& JsonAccessor::getElementAt(const rapidjson::Value& array, int index) const
{
    const rapidjson::Value* found = element(array, index);
    return found != nullptr ? *found : nullValue();
}

int JsonAccessor::getIntValue(const rapidjson::Value& value, const char* key, int defaultValue) const
{
    const rapidjson::Value* found = member(value, key);
    // IsInt holds only for integers that fit an int. A file value of 3.0 is parsed as a double and
    // gives the default, and so does 3000000000.
    return found != nullptr && found->IsInt() ? found->GetInt() : defaultValue;
}

float JsonAccessor::getFloatValue(const rapidjson::Value& value, const char* key, float defaultValue) const
{
    const rapidjson::Value* found = member(value, key);
    // GetDouble also converts integer values, so 2 and 2.5 both come back as floats.
    return found != nullptr && found->IsNumber() ? static_cast<float>(found->GetDouble()) : defaultValue;
}

bool JsonAccessor::getBoolValue(const rapidjson::Value& value, const char* key, bool defaultValue) const
{
    const rapidjson::Value* found = member(value, key);
    // Any present, non-null member answers IsTrue. Example: with default true, "x": 0 gives false
    // and a missing "x" gives true.
    return found != nullptr && !found->IsNull() ? found->IsTrue() : defaultValue;
}

const char* JsonAccessor::getStringValue(const rapidjson::Value& value, const char* key, const char* defaultValue) const
{
    const rapidjson::Value* found = member(value, key);
    // The returned text is owned by the document and is invalid once the document is cleared or
    // destroyed.
    return found != nullptr && found->IsString() ? found->GetString() : defaultValue;
}

int JsonAccessor::getArrayCount(const rapidjson::Value& value, const char* key, int defaultValue) const
{
    const rapidjson::Value* found = member(value, key);
    return found != nullptr && found->IsArray() ? static_cast<int>(found->Size()) : defaultValue;
}

float JsonAccessor::getFloatFromArray(const rapidjson::Value& value, const char* key, int index,
                                      float defaultValue) const
{
    const rapidjson::Value* found = elementOf(value, key, index);
    return found != nullptr && found->IsNumber() ? static_cast<float>(found->GetDouble()) : defaultValue;
}

const char* JsonAccessor::getStringFromArray(const rapidjson::Value& value, const char* key, int index,
                                             const char* defaultValue) const
{
    const rapidjson::Value* found = elementOf(value, key, index);
    return found != nullptr && found->IsString() ? found->GetString() : defaultValue;
}

bool JsonAccessor::isValid(const rapidjson::Value& value) const
{
    // This is false both for a JSON null and for the shared null value that failed lookups return.
    return !value.IsNull();
}

bool JsonAccessor::hasMember(const rapidjson::Value& value, const char* key) const
{
    return member(value, key) != nullptr;
}

bool JsonAccessor::hasElement(const rapidjson::Value& value, int index) const
{
    return element(value, index) != nullptr;
}

} // namespace kazestudio
