/*
 * Checks the Value container: how it converts between its kinds, deep copies and moves, assignment
 * from its own elements, reset and clear, reading containers from a value of another kind, and the
 * tab-indented description. Each test builds its values directly and reads them back through the
 * as* accessors and getType, so no state passes from one test to the next.
 */
#include "base/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace kaze;

namespace {

// One row of the conversion table: a Value and what each of its five accessors must return. name
// labels any failure through SCOPED_TRACE.
struct ConversionCase
{
    const char* name;
    Value value;
    int asInt;
    float asFloat;
    double asDouble;
    bool asBool;
    std::string asString;
};

ValueVector oneElementVector()
{
    return ValueVector{Value(1)};
}

} // namespace

TEST(Value, ConvertsBetweenKinds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Expected texts set the formats. A byte reads as the character it holds. A float prints seven
    // decimals, so 3.9f shows its rounding error as 3.9000001, and a double prints sixteen. Text
    // reads as a number only through its leading digits, so "12abc" gives 12, and it stops after
    // seven decimals, so "0.123456789" gives 0.1234567. Containers give zero, false and empty
    // text.
    const ConversionCase cases[] = {
        {"none", Value(), 0, 0.0f, 0.0, false, ""},
        {"byte", Value(static_cast<unsigned char>(65)), 65, 65.0f, 65.0, true, "A"},
        {"zero byte", Value(static_cast<unsigned char>(0)), 0, 0.0f, 0.0, false, std::string(1, '\0')},
        {"integer", Value(-42), -42, -42.0f, -42.0, true, "-42"},
        {"float truncates", Value(3.9f), 3, 3.9f, static_cast<double>(3.9f), true, "3.9000001"},
        {"float text", Value(1.5f), 1, 1.5f, 1.5, true, "1.5000000"},
        {"double truncates toward zero", Value(-3.9), -3, -3.9f, -3.9, true, "-3.8999999999999999"},
        {"double text", Value(2.5), 2, 2.5f, 2.5, true, "2.5000000000000000"},
        {"huge double saturates", Value(1e20), std::numeric_limits<int>::max(), 1e20f, 1e20, true,
         "100000000000000000000.0000000000000000"},
        {"true", Value(true), 1, 1.0f, 1.0, true, "true"},
        {"false", Value(false), 0, 0.0f, 0.0, false, "false"},
        {"numeric prefix", Value("12abc"), 12, 12.0f, 12.0, true, "12abc"},
        {"decimals cut", Value("0.123456789"), 0, 0.1234567f, 0.1234567, true, "0.123456789"},
        {"no number", Value(std::string("abc")), 0, 0.0f, 0.0, true, "abc"},
        {"null text", Value(static_cast<const char*>(nullptr)), 0, 0.0f, 0.0, true, ""},
        {"vector", Value(oneElementVector()), 0, 0.0f, 0.0, false, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), 0, 0.0f, 0.0, false, ""},
    };
    // SCOPED_TRACE names the row, so a failing accessor reports which case broke.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_FLOAT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
    // NaN must give 0 instead of a bound, while -1e20 saturates to the lowest int just as 1e20
    // saturates to the highest in the table.
    EXPECT_EQ(Value(nan).asInt(), 0);
    EXPECT_EQ(Value(-1e20).asInt(), std::numeric_limits<int>::min());
}

TEST(Value, OnlyZeroAndFalseTextsAreFalse)
{
    // Only the exact texts "0" and "false" are false. Upper case, a leading space, a doubled zero
    // and the empty string are all true.
    const std::pair<const char*, bool> cases[] = {
        {"0", false}, {"false", false}, {"", true}, {"FALSE", true}, {"no", true}, {" 0", true}, {"00", true}, {"1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Value(c.first).asBool(), c.second) << '"' << c.first << '"';
}

TEST(Value, CopiesAreDeep)
{
    ValueMap inner{{"name", Value("first")}};
    // The original holds a map nested inside a vector, so the copy must duplicate two levels for
    // the checks below to pass.
    Value original(ValueVector{Value(inner), Value(2)});
    Value copy(original);

    // The copy is changed at both levels: a nested map entry is replaced and an element is
    // appended. The original must keep two elements and the old entry.
    copy.asValueVector()[0].asValueMap()["name"] = Value("changed");
    copy.asValueVector().push_back(Value(true));

    ASSERT_EQ(original.asValueVector().size(), 2u);
    EXPECT_EQ(original.asValueVector()[0].asValueMap().at("name").asString(), "first");
    EXPECT_EQ(copy.asValueVector()[0].asValueMap().at("name").asString(), "changed");

    // Assignment across kinds: int to string, string to string, vector over string, and NONE over
    // vector. Each must take on the new kind.
    Value target(7);
    target = Value("text");
    EXPECT_EQ(target.getType(), Value::Type::STRING);
    target = Value("other");
    EXPECT_EQ(target.asString(), "other");
    target = original;
    EXPECT_EQ(target.getType(), Value::Type::VECTOR);
    target = Value();
    EXPECT_EQ(target.getType(), Value::Type::NONE);

    // An int-keyed map is reached through reset. A later write to the source must not show in the
    // copy made by assignment.
    Value intKeys;
    intKeys.reset(Value::Type::INT_KEY_MAP);
    intKeys.asIntKeyMap()[5] = Value("five");
    Value intKeysCopy;
    intKeysCopy = intKeys;
    intKeys.asIntKeyMap()[5] = Value("changed");
    EXPECT_EQ(intKeysCopy.asIntKeyMap().at(5).asString(), "five");
}

TEST(Value, MapCopiesKeepTheMaximumLoadFactor)
{
    ValueMap map{{"a", Value(1)}};
    map.max_load_factor(0.25f);
    // Both the Value built from the map and a copy of that Value must report the map's
    // max_load_factor of 0.25, not the default.
    Value fromMap(map);
    EXPECT_FLOAT_EQ(fromMap.asValueMap().max_load_factor(), 0.25f);
    Value copied(fromMap);
    EXPECT_FLOAT_EQ(copied.asValueMap().max_load_factor(), 0.25f);
}

TEST(Value, MovesLeaveTheSourceEmpty)
{
    Value source(ValueVector{Value("a"), Value("b")});
    // The address is kept to show that the moved-to value holds the same vector object, not a copy
    // of it.
    const ValueVector* container = &source.asValueVector();
    Value moved(std::move(source));
    // The moved-from value must be NONE, not a vector left empty.
    EXPECT_EQ(source.getType(), Value::Type::NONE);
    EXPECT_EQ(&moved.asValueVector(), container);

    Value assigned("old");
    assigned = std::move(moved);
    EXPECT_EQ(moved.getType(), Value::Type::NONE);
    EXPECT_EQ(&assigned.asValueVector(), container);

    ValueMap map{{"k", Value(1)}, {"l", Value(2)}};
    Value fromMap(std::move(map));
    // Building a Value from an rvalue map must empty the caller's map.
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(fromMap.asValueMap().size(), 2u);
}

// Assigning an element of a value's own container to that value must copy or detach the
// element before the container is freed.
TEST(Value, AssignsFromItsOwnElements)
{
    Value nested(ValueVector{Value(ValueVector{Value("deep")}), Value(5)});
    // The right side lives inside nested's own vector, which the assignment replaces. The inner
    // vector with "deep" must still arrive whole.
    nested = nested.asValueVector()[0];
    ASSERT_EQ(nested.getType(), Value::Type::VECTOR);
    EXPECT_EQ(nested.asValueVector()[0].asString(), "deep");

    // Moving out of an own element: the string must outlive the vector it was taken from.
    nested = std::move(nested.asValueVector()[0]);
    EXPECT_EQ(nested.asString(), "deep");

    Value scalar(ValueMap{{"n", Value(9)}});
    // The same case with a map element, whose value is a scalar.
    scalar = scalar.asValueMap()["n"];
    EXPECT_EQ(scalar.asInt(), 9);

    Value moveScalar(ValueVector{Value(3.5)});
    moveScalar = std::move(moveScalar.asValueVector()[0]);
    EXPECT_DOUBLE_EQ(moveScalar.asDouble(), 3.5);

    // Plain self-assignment through a const reference must leave the double as it was.
    const Value& self = moveScalar;
    moveScalar = self;
    EXPECT_DOUBLE_EQ(moveScalar.asDouble(), 3.5);
}

TEST(Value, ResetAndClearChangeTheKind)
{
    Value value("text");
    value.reset(Value::Type::STRING);
    EXPECT_EQ(value.asString(), "text") << "resetting to the same kind keeps the payload";

    // Resetting to another kind drops the payload: MAP starts empty, and DOUBLE starts at 0.0.
    value.reset(Value::Type::MAP);
    EXPECT_EQ(value.getType(), Value::Type::MAP);
    EXPECT_TRUE(value.asValueMap().empty());

    value.reset(Value::Type::DOUBLE);
    EXPECT_EQ(value.asDouble(), 0.0);

    value.reset(Value::Type::VECTOR);
    value.asValueVector().push_back(Value(1));
    // clear returns the value to NONE, whose asInt is 0, whatever container it held.
    value.clear();
    EXPECT_EQ(value.getType(), Value::Type::NONE);
    EXPECT_EQ(value.asInt(), 0);
}

// A missing or mistyped entry read as a container must not be dereferenced.
TEST(Value, ContainerAccessOnAnotherKindIsSafe)
{
    // const accessors on a non-container must return empty containers and leave the kind as
    // INTEGER.
    const Value constant(3);
    EXPECT_TRUE(constant.asValueVector().empty());
    EXPECT_TRUE(constant.asValueMap().empty());
    EXPECT_TRUE(constant.asIntKeyMap().empty());
    EXPECT_EQ(constant.getType(), Value::Type::INTEGER);

    ValueMap plist;
    // On a non-const NONE entry, asValueMap turns the entry into a MAP, so a nested path can be
    // built in one chained expression.
    plist["frames"].asValueMap()["a.png"] = Value(1);
    EXPECT_EQ(plist["frames"].getType(), Value::Type::MAP);
    EXPECT_EQ(plist["frames"].asValueMap().size(), 1u);
}

TEST(Value, DescribesNestedValuesWithTabs)
{
    // Each description starts and ends with a newline, and each level of nesting adds a tab.
    // Vector entries carry their index and map entries their key. A container child opens on the
    // line after its "key: ".
    const std::pair<Value, std::string> cases[] = {
        {Value(), "\n\n"},
        {Value(7), "\n7\n"},
        {Value(ValueVector{}), "\n[\n]\n"},
        {Value(ValueMap{{"b", Value(ValueVector{Value(true)})}}), "\n{\n\tb: \n\t[\n\t\t0: true\n\t]\n}\n"},
        {Value(ValueVector{Value("x"), Value(ValueMap{{"k", Value(1)}})}), "\n[\n\t0: x\n\t1: \n\t{\n\t\tk: 1\n\t}\n]\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.first.getDescription(), c.second);

    Value intKeys;
    intKeys.reset(Value::Type::INT_KEY_MAP);
    // Int keys print the same way as string keys.
    intKeys.asIntKeyMap()[12] = Value("tile");
    EXPECT_EQ(intKeys.getDescription(), "\n{\n\t12: tile\n}\n");
}
