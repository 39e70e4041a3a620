/*
 * Checks JsonAccessor's getters and kazestudio::parseJsonDocument on rapidjson documents parsed
 * from fixed text. The getters take a value and a key or an index, and answer the caller's default
 * for what they cannot read, as each table sets out per getter. A failed lookup yields a null
 * value that can be passed into further lookups. parseJsonDocument accepts one top-level object or
 * array only, and leaves the document null otherwise.
 */
#include "editor-support/formats/JsonAccessor.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstring>
#include <string>

using kazestudio::JsonAccessor;

namespace {

// The key int appears twice, with 7 and 8; big is 2^32, beyond any 32-bit int; list holds a float,
// a text, a null, an int and an object at indexes 0 to 4.
const char* const kDocument = R"({
    "int": 7, "negative": -3, "big": 4294967296, "double": 2.5, "true": true, "false": false, "one": 1,
    "text": "hi", "null": null, "list": [1.5, "x", null, 4, {"k": 1}], "object": {"inner": {"deep": 9}},
    "int": 8
})";

class JsonAccessorTest : public testing::Test
{
protected:
    // An ASSERT in SetUp ends the test if the fixed text ever fails to parse.
    void SetUp() override { ASSERT_TRUE(kazestudio::parseJsonDocument(document, kDocument, std::strlen(kDocument))); }

    JsonAccessor& json = *JsonAccessor::getInstance();
    rapidjson::Document document;
};

// Every getter on every kind of member: the member's value only when it is of the kind asked
// for, the caller's default otherwise (and never one of rapidjson's assertions).
TEST_F(JsonAccessorTest, GettersAnswerTheirDefaultForEveryOtherKind)
{
    // Each row gives every getter's answer for one key, with defaults -1, -1.0f, true and
    // "default".
    struct Case
    {
        const char* key;
        int intValue;
        float floatValue;
        bool boolValue; // default true
        const char* text;
        int count;
    } const cases[] = {
        {"int", 7, 7.0f, false, "default", -1}, // the first of two members of one name
        {"negative", -3, -3.0f, false, "default", -1},
        {"big", -1, 4294967296.0f, false, "default", -1},
        {"double", -1, 2.5f, false, "default", -1},
        {"true", -1, -1.0f, true, "default", -1},
        {"false", -1, -1.0f, false, "default", -1},
        {"one", 1, 1.0f, false, "default", -1},
        {"text", -1, -1.0f, false, "hi", -1},
        {"null", -1, -1.0f, true, "default", -1},
        {"list", -1, -1.0f, false, "default", 5},
        {"object", -1, -1.0f, false, "default", -1},
        {"missing", -1, -1.0f, true, "default", -1},
        {nullptr, -1, -1.0f, true, "default", -1},
    };
    // int gives 7, the first of its two members; big gives the int default but reads as a float. A
    // bool read of any present non-null member other than true gives false, while null, missing
    // and the null key keep true.
    for (const Case& c : cases) {
        const std::string key = c.key != nullptr ? c.key : "(null key)";
        EXPECT_EQ(json.getIntValue(document, c.key, -1), c.intValue) << key;
        EXPECT_EQ(json.getFloatValue(document, c.key, -1.0f), c.floatValue) << key;
        EXPECT_EQ(json.getBoolValue(document, c.key, true), c.boolValue) << key;
        EXPECT_STREQ(json.getStringValue(document, c.key, "default"), c.text) << key;
        EXPECT_EQ(json.getArrayCount(document, c.key, -1), c.count) << key;
        // The null member still counts as present; only missing and the null key do not.
        EXPECT_EQ(json.hasMember(document, c.key), c.key != nullptr && key != "missing") << key;
    }
    // A nullptr default comes back unchanged for a null member.
    EXPECT_EQ(json.getStringValue(document, "null", nullptr), nullptr);
}

// Members asked of what is not an object: a null, a text, a number, an array.
TEST_F(JsonAccessorTest, ValuesThatAreNoObjectsHaveNoMembers)
{
    const rapidjson::Value* values[] = {&json.getSubObject(document, "missing"), &document["text"], &document["int"],
                                        &document["list"]};
    for (const rapidjson::Value* value : values) {
        const int kind = value->GetType();
        EXPECT_FALSE(json.isValid(json.getSubObject(*value, "k"))) << kind;
        EXPECT_FALSE(json.hasMember(*value, "k")) << kind;
        EXPECT_EQ(json.getIntValue(*value, "k", -1), -1) << kind;
        EXPECT_EQ(json.getFloatValue(*value, "k", -1.0f), -1.0f) << kind;
        EXPECT_TRUE(json.getBoolValue(*value, "k", true)) << kind;
        EXPECT_STREQ(json.getStringValue(*value, "k", "default"), "default") << kind;
        EXPECT_EQ(json.getArrayCount(*value, "k", -1), -1) << kind;
        EXPECT_FALSE(json.isValid(json.getArrayElement(*value, "k", 0))) << kind;
        EXPECT_EQ(json.getFloatFromArray(*value, "k", 0, -1.0f), -1.0f) << kind;
        EXPECT_STREQ(json.getStringFromArray(*value, "k", 0, "default"), "default") << kind;
    }
    // A missing object's null goes on giving null, and a chain of lookups reaches what is there.
    const rapidjson::Value& missing = json.getSubObject(document, "missing");
    // A lookup in the returned null gives back that same object, so chained lookups stay on it.
    EXPECT_EQ(&json.getSubObject(missing, "inner"), &missing);
    EXPECT_EQ(json.getIntValue(json.getSubObject(json.getSubObject(document, "object"), "inner"), "deep", 0), 9);
    EXPECT_TRUE(json.isValid(document));
}

// Elements by index, in range and out of it, through the member and through the array.
TEST_F(JsonAccessorTest, ElementsOutOfRangeOrOfAnotherKindGiveTheDefault)
{
    struct Case
    {
        int index;
        bool exists;
        float number;
        const char* text;
    } const cases[] = {
        {-1, false, -1.0f, "default"}, {0, true, 1.5f, "default"}, {1, true, -1.0f, "x"},
        {2, true, -1.0f, "default"},   {3, true, 4.0f, "default"}, {4, true, -1.0f, "default"},
        {5, false, -1.0f, "default"},  {1 << 30, false, -1.0f, "default"},
    };
    const rapidjson::Value& list = document["list"];
    for (const Case& c : cases) {
        // Index 2 is a JSON null: it exists as an element, yet isValid rejects it.
        EXPECT_EQ(json.hasElement(list, c.index), c.exists) << c.index;
        // The member route and the array route give the very same value, also for -1, 5 and 1 <<
        // 30.
        EXPECT_EQ(&json.getArrayElement(document, "list", c.index), &json.getElementAt(list, c.index)) << c.index;
        EXPECT_EQ(json.isValid(json.getElementAt(list, c.index)), c.exists && c.index != 2) << c.index;
        // Only numbers read as floats, the int 4 as 4.0f, and only index 1 reads as text.
        EXPECT_EQ(json.getFloatFromArray(document, "list", c.index, -1.0f), c.number) << c.index;
        EXPECT_STREQ(json.getStringFromArray(document, "list", c.index, "default"), c.text) << c.index;
    }
    EXPECT_EQ(json.getIntValue(json.getElementAt(list, 4), "k", 0), 1);
    // Only arrays have elements.
    for (const char* key : {"object", "text", "int", "null"}) {
        EXPECT_FALSE(json.hasElement(document[key], 0)) << key;
        EXPECT_FALSE(json.isValid(json.getElementAt(document[key], 0))) << key;
        EXPECT_FALSE(json.isValid(json.getArrayElement(document, key, 0))) << key;
    }
    EXPECT_FALSE(json.hasElement(document, 0));
}

// Only a text that is one object or one array is a document; anything else leaves it null, so
// that every getter on it answers its default.
TEST(JsonDocument, OnlyAnObjectOrAnArrayIsADocument)
{
    struct Case
    {
        std::string text;
        bool accepted;
    } const cases[] = {
        {"{}", true},
        {" [1, 2]\n", true},
        {"{\"a\": {\"b\": [true]}}", true},
        {"", false},
        {"  \n\t", false},
        {"3", false},
        {"\"text\"", false},
        {"true", false},
        {"null", false},
        {"{} {}", false},
        {"[1] x", false},
        {"{\"a\": ", false},
    };
    const JsonAccessor& json = *JsonAccessor::getInstance();
    for (const Case& c : cases) {
        rapidjson::Document document;
        // Starting from an object shows that a refused parse resets the document rather than
        // leaving it as it was.
        document.SetObject();
        EXPECT_EQ(kazestudio::parseJsonDocument(document, c.text.data(), c.text.size()), c.accepted) << c.text;
        EXPECT_EQ(json.isValid(document), c.accepted) << c.text;
        if (c.accepted)
            continue;
        // A refused document answers every getter with its default.
        EXPECT_EQ(json.getIntValue(document, "a", -1), -1) << c.text;
        EXPECT_TRUE(json.getBoolValue(document, "a", true)) << c.text;
        EXPECT_FALSE(json.hasMember(document, "a")) << c.text;
        EXPECT_FALSE(json.hasElement(document, 0)) << c.text;
    }
}

// Deep nesting is read without the stack: a hundred thousand arrays in one another.
TEST(JsonDocument, ReadsDeepNestingWithoutTheStack)
{
    const int depth = 100000;
    // depth opening brackets then as many closing ones: 100000 nested arrays, the innermost empty.
    const std::string text = std::string(depth, '[') + std::string(depth, ']');
    rapidjson::Document document;
    ASSERT_TRUE(kazestudio::parseJsonDocument(document, text.data(), text.size()));
    const rapidjson::Value* value = &document;
    int levels = 0;
    // The loop descends into element 0 until the empty innermost array, which takes depth - 1
    // steps.
    while (JsonAccessor::getInstance()->hasElement(*value, 0)) {
        value = &JsonAccessor::getInstance()->getElementAt(*value, 0);
        ++levels;
    }
    EXPECT_EQ(levels, depth - 1);
}

} // namespace
