#pragma once

#include <rapidjson/fwd.h>

#include <cstddef>

namespace kazestudio {

// Parses editor-exported JSON text into `document`. True when the text is one JSON object or
// array (blanks around it allowed); otherwise, a parse error, trailing text or a root of any
// other kind, the document is left null and the answer is false. Nesting depth does not use
// the stack. Texts found through the accessor below point into the document.
bool parseJsonDocument(rapidjson::Document& document, const char* text, size_t length);

// Typed reads of the values of a parsed document that never fail: a null or missing value, a
// value of another kind than the one asked for and an index out of range all give the caller's
// default (or, for the lookups that return values, one shared null value that lives for the
// whole run). Lookups by key search the members of an object in file order, the first match
// winning; a null key matches nothing. The accessor keeps no state.
class JsonAccessor
{
public:
    // The one accessor, created on first use and never destroyed.
    static JsonAccessor* getInstance();

    // The member `key` of the object `value`; the null value when `value` is no object or has
    // no such member.
    const rapidjson::Value& getSubObject(const rapidjson::Value& value, const char* key) const;
    // Element `index` of the array member `key`; the null value when there is none.
    const rapidjson::Value& getArrayElement(const rapidjson::Value& value, const char* key, int index) const;
    // Element `index` of the array `array`; the null value when `array` is no array or the
    // index is out of range.
    const rapidjson::Value& getElementAt(const rapidjson::Value& array, int index) const;

    // The member's value when it is a number that fits an int, else `defaultValue`.
    int getIntValue(const rapidjson::Value& value, const char* key, int defaultValue) const;
    // The member's value, of any number kind, through double rounded to float; else `defaultValue`.
    float getFloatValue(const rapidjson::Value& value, const char* key, float defaultValue) const;
    // `defaultValue` when the member is missing or null; otherwise true only for the literal
    // true (false, a number such as 1 and a text all give false).
    bool getBoolValue(const rapidjson::Value& value, const char* key, bool defaultValue) const;
    // The member's text when it is a string, else `defaultValue` (which may be null).
    const char* getStringValue(const rapidjson::Value& value, const char* key, const char* defaultValue) const;
    // The element count of the member when it is an array, else `defaultValue`.
    int getArrayCount(const rapidjson::Value& value, const char* key, int defaultValue) const;
    // Element `index` of the array member `key`: as getFloatValue when it is a number, as
    // getStringValue when it is a string; else `defaultValue`.
    float getFloatFromArray(const rapidjson::Value& value, const char* key, int index, float defaultValue) const;
    const char* getStringFromArray(const rapidjson::Value& value, const char* key, int index,
                                   const char* defaultValue) const;

    // Whether the value is not null.
    bool isValid(const rapidjson::Value& value) const;
    // Whether `value` is an object with a member `key`, even one that holds null.
    bool hasMember(const rapidjson::Value& value, const char* key) const;
    // Whether `value` is an array and 0 <= index < its element count.
    bool hasElement(const rapidjson::Value& value, int index) const;

private:
    JsonAccessor() = default;
};

} // namespace kazestudio
