// JSON documents from outside, read through the accessor that every reader of editor JSON
// files uses. Built with rapidjson's assertions on: whatever the document, no getter reaches
// one. A text is a document only when it is an object or an array; every getter answers its
// default for a member of another kind, a missing one and an index out of range.
#include "editor-support/formats/JsonAccessor.h"

#include "FuzzSupport.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

using kazestudio::JsonAccessor;

namespace {

const char* const kDefault = "default";

// Every getter on `value` with `key`, and each answer against the kind of the member.
void readMember(const rapidjson::Value& value, const char* key)
{
    const JsonAccessor& json = *JsonAccessor::getInstance();
    const rapidjson::Value& member = json.getSubObject(value, key);
    const bool present = json.hasMember(value, key);
    FUZZ_CHECK(present || member.IsNull());
    FUZZ_CHECK(json.getIntValue(value, key, -7) == (member.IsInt() ? member.GetInt() : -7));
    const float number = json.getFloatValue(value, key, -7.5f);
    FUZZ_CHECK(number == (member.IsNumber() ? static_cast<float>(member.GetDouble()) : -7.5f));
    FUZZ_CHECK(json.getBoolValue(value, key, true) == (member.IsNull() || member.IsTrue()));
    const char* text = json.getStringValue(value, key, kDefault);
    FUZZ_CHECK(member.IsString() ? text == member.GetString() : text == kDefault);
    const int count = json.getArrayCount(value, key, -7);
    FUZZ_CHECK(member.IsArray() ? count == static_cast<int>(member.Size()) : count == -7);
    for (const int index : {-1, 0, 1, count - 1, count, count + 1}) {
        const rapidjson::Value& element = json.getArrayElement(value, key, index);
        FUZZ_CHECK(&element == &json.getElementAt(member, index));
        FUZZ_CHECK(json.hasElement(member, index) == (member.IsArray() && index >= 0 && index < count));
        const float elementNumber = json.getFloatFromArray(value, key, index, -7.5f);
        FUZZ_CHECK(elementNumber == (element.IsNumber() ? static_cast<float>(element.GetDouble()) : -7.5f));
        const char* elementText = json.getStringFromArray(value, key, index, kDefault);
        FUZZ_CHECK(element.IsString() ? elementText == element.GetString() : elementText == kDefault);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rapidjson::Document document;
    const bool read = kazestudio::parseJsonDocument(document, reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(read == (document.IsObject() || document.IsArray()));
    FUZZ_CHECK(read || document.IsNull());
    // Every value of the document, without a stack of calls: its members by their own keys
    // and by keys it lacks, and each value as an array.
    std::vector<const rapidjson::Value*> pending = {&document};
    while (!pending.empty()) {
        const rapidjson::Value& value = *pending.back();
        pending.pop_back();
        readMember(value, "");
        readMember(value, "classname");
        readMember(value, nullptr);
        if (value.IsObject()) {
            for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
                readMember(value, member->name.GetString());
                pending.push_back(&member->value);
            }
        } else if (value.IsArray()) {
            for (rapidjson::SizeType i = 0; i < value.Size(); ++i)
                pending.push_back(&value[i]);
        }
        FUZZ_CHECK(JsonAccessor::getInstance()->isValid(value) == !value.IsNull());
    }
    return 0;
}
