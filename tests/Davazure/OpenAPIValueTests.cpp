#include <Davazure/JSONReader.h>
#include <Davazure/JSONStrings.h>
#include <Davazure/OpenAPIValue.h>
#include <tests/Davazure/SchemaFixtures.h>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <random>
#include <unordered_set>

using namespace Davazure;
using DavazureTest::json;

namespace {

OpenAPIValue num(std::string text)
{
    return OpenAPIValue::number(std::move(text));
}

} // namespace

TEST(OrderedObject, RepeatedKeyKeepsFirstPlaceAndLaterValue)
{
    OrderedObject object({{"a", num("1")}, {"b", num("2")}, {"a", num("3")}});
    EXPECT_EQ(object.keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*object.value("a"), num("3"));
}

TEST(OrderedObject, SetAndRemoveKeepOrderAndIndex)
{
    // Enough members that lookups go through the key index, which removal must rebuild.
    OrderedObject object;
    for (int i = 0; i < 20; ++i)
        object.setValue(num(std::to_string(i)), "k" + std::to_string(i));
    object.setValue(OpenAPIValue::string("x"), "k3");
    EXPECT_EQ(object.keys()[3], "k3");
    EXPECT_EQ(*object.value("k3"), OpenAPIValue::string("x"));

    object.setValue(std::nullopt, "k10");
    object.setValue(std::nullopt, "missing");
    ASSERT_EQ(object.size(), 19u);
    EXPECT_EQ(object.value("k10"), nullptr);
    for (int i = 0; i < 20; ++i) {
        if (i == 3 || i == 10)
            continue;
        const auto* value = object.value("k" + std::to_string(i));
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, num(std::to_string(i)));
    }
    EXPECT_EQ(object.keys()[10], "k11");
}

TEST(OpenAPIValue, EqualityAndHashFollowOrderAndText)
{
    const auto ab = json(R"({"a":1,"b":2})");
    const auto ab2 = json(R"({"a":1,"b":2})");
    const auto ba = json(R"({"b":2,"a":1})");
    EXPECT_EQ(ab, ab2);
    EXPECT_EQ(ab.hash(), ab2.hash());
    EXPECT_NE(ab, ba);
    EXPECT_NE(num("1"), num("1.0"));
    EXPECT_NE(OpenAPIValue::string("1"), num("1"));
    EXPECT_NE(json("[]"), json("{}"));
    std::unordered_set<OpenAPIValue> set{ab, ab2, ba, num("1"), num("1.0")};
    EXPECT_EQ(set.size(), 4u);
}

TEST(OpenAPIValue, IntAndDoubleValues)
{
    struct Row { const char* text; std::optional<std::int64_t> integer; };
    const Row rows[] = {
        {"12", 12},
        {"-0", 0},
        {"1", 1},
        {"1.0", 1},                                   // whole double
        {"2.5e3", 2500},
        {"1.5", std::nullopt},
        {"1e16", std::nullopt},                       // past the 9e15 bound as a double
        {"9007199254740993", 9007199254740993},       // exact as an integer, not as a double
        {"9.1e15", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},        // past 64 bits
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(num(row.text).intValue(), row.integer);
    }
    EXPECT_EQ(num("1E+2").doubleValue(), 100.0);
    EXPECT_EQ(num("-0.50").doubleValue(), -0.5);
    EXPECT_FALSE(num("inf").doubleValue());
    EXPECT_FALSE(num("0x10").doubleValue());
    EXPECT_FALSE(num(" 1").doubleValue());
    EXPECT_FALSE(OpenAPIValue::string("1").intValue());
}

TEST(OpenAPIValue, DoubleValuesAreTheCorrectlyRoundedDecimals)
{
    // Short decimals take a quicker way than long ones: both must give the double nearest the text.
    std::mt19937_64 random(7);
    const auto digits = [&](std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text.push_back(static_cast<char>('0' + random() % 10));
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string text = random() % 2 ? "-" : "";
        text += digits(1 + random() % 17);
        if (random() % 3)
            text += "." + digits(1 + random() % 17);
        SCOPED_TRACE(text);
        double expected = 0;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(parsed.ec, std::errc());
        const auto value = num(text).doubleValue();
        ASSERT_TRUE(value);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*value), std::bit_cast<std::uint64_t>(expected));
    }
    EXPECT_TRUE(std::signbit(*num("-0").doubleValue()));
    EXPECT_EQ(num("0.1").doubleValue(), 0.1);
    EXPECT_EQ(num("999999999999999.9").doubleValue(), 999999999999999.9);
}

TEST(OpenAPIValue, PointerWalk)
{
    const auto value = json(R"({"":"empty","a/b":{"m~n":[10,20]},"~1":"tilde-one","arr":[1,2]})");
    struct Row { const char* pointer; const char* expected; };   // nullptr: nothing found
    const Row rows[] = {
        {"", nullptr},                 // checked apart: the whole value
        {"/", "\"empty\""},            // the member whose key is empty
        {"/a~1b/m~0n/1", "20"},
        {"/~01", "\"tilde-one\""},     // ~01 unescapes to ~1, not to /
        {"/arr/-0", "1"},
        {"/arr/+1", "2"},
        {"/arr/2", nullptr},           // index equal to the count
        {"/arr/", nullptr},            // empty token in an array
        {"arr", nullptr},              // no leading slash
        {"/missing", nullptr},
        {"/arr/0/x", nullptr},
    };
    EXPECT_EQ(value.valueAtPointer(""), &value);
    for (const auto& row : rows) {
        if (!*row.pointer)
            continue;
        SCOPED_TRACE(row.pointer);
        const auto* found = value.valueAtPointer(row.pointer);
        if (!row.expected) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->jsonText(false), row.expected);
        }
    }
}

TEST(OpenAPIValue, WritesJSON)
{
    EXPECT_EQ(json("{}").jsonText(true), "{}");
    EXPECT_EQ(json("[]").jsonText(true), "[]");
    EXPECT_EQ(json("[]").jsonText(false), "[]");
    EXPECT_EQ(json(R"({"a":[1,true]})").jsonText(true), "{\n  \"a\": [\n    1,\n    true\n  ]\n}");
    EXPECT_EQ(json(R"({"a" : [ 1E+2 , null, "x" ] })").jsonText(false), R"({"a":[1E+2,null,"x"]})");
    EXPECT_EQ(OpenAPIValue::string("\t\x01\"\\/\x7f\u00e9\n\b\f\r").jsonText(false),
              "\"\\t\\u0001\\\"\\\\/\x7f\u00e9\\n\\b\\f\\r\"");
}

TEST(OpenAPIValue, CopiesShareUntilChanged)
{
    auto original = json(R"({"a":{"b":[1,2]}})");
    auto copy = original;
    EXPECT_TRUE(copy.sharesStorageWith(original));
    copy.mutableObject().setValue(num("3"), "c");
    EXPECT_FALSE(copy.sharesStorageWith(original));
    EXPECT_EQ(original.value("c"), nullptr);
    // The untouched member is still shared between the two.
    EXPECT_TRUE(copy.value("a")->sharesStorageWith(*original.value("a")));
    EXPECT_EQ(copy.jsonText(false), R"({"a":{"b":[1,2]},"c":3})");
}

TEST(OpenAPIValue, TakesAValueFromInsideItself)
{
    // The member lives in the payload the assignment lets go of: it must be taken first.
    auto object = json(R"({"a":{"b":"a text longer than the short-string buffer"}})");
    object = *object.value("a");
    EXPECT_EQ(object.jsonText(false), R"({"b":"a text longer than the short-string buffer"})");

    auto array = json(R"([[1,"two"],3])");
    array = std::move(array.mutableArray()[0]);
    EXPECT_EQ(array.jsonText(false), R"([1,"two"])");

    // A payload still held by a copy stays whole.
    auto held = json(R"({"a":[1,2]})");
    const auto copy = held;
    held = *held.value("a");
    EXPECT_EQ(held.jsonText(false), "[1,2]");
    EXPECT_EQ(copy.jsonText(false), R"({"a":[1,2]})");
}

TEST(JSONReader, ValuesOutliveTheirRead)
{
    // A read's containers lie in its room: what is kept of them, changed, grown or moved out
    // must stay whole after the rest of the read is gone.
    auto kept = [] {
        const auto root = json(R"({"drop":{"x":[1]},"keep":{"a":"a text longer than the short-string buffer","b":[1,{"c":2}],"d":3}})");
        return *root.value("keep");
    }();
    auto grown = kept;
    auto& members = grown.mutableObject();
    for (int i = 0; i < 10; ++i)
        members.setValue(num(std::to_string(i)), "n" + std::to_string(i));   // past its room
    members.setValue(std::nullopt, "b");
    EXPECT_EQ(*grown.value("n9"), num("9"));
    EXPECT_EQ(grown.objectValue()->keys().front(), "a");

    auto taken = kept;
    OrderedObject moved = std::move(taken.mutableObject());   // the entries leave their node
    taken = OpenAPIValue();
    moved.setValue(std::nullopt, "a");
    EXPECT_EQ(OpenAPIValue::object(std::move(moved)).jsonText(false), R"({"b":[1,{"c":2}],"d":3})");

    auto array = *kept.value("b");
    kept = OpenAPIValue();
    array.mutableArray().push_back(num("4"));
    EXPECT_EQ(array.jsonText(false), R"([1,{"c":2},4])");
}

TEST(JSONReader, RepeatedKeyKeepsFirstPlaceInObjectsOfAnySize)
{
    // The reader finds repeats one way in small objects and another past them; a repeat may come
    // before or after that point, and keys that look alike (same length, same first, middle and
    // last characters) or are written with escapes must be told apart or matched by their text.
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> members;   // key as written in JSON, value
    };
    std::vector<Case> cases;
    for (const int size : {1, 2, 8, 9, 15, 16, 17, 20, 40}) {
        Case spread{"size " + std::to_string(size), {}};
        for (int i = 0; i < size; ++i) {
            spread.members.emplace_back("k" + std::to_string(i), std::to_string(i));
            if (i == size / 2)
                spread.members.emplace_back("k0", "\"early\"");   // repeat while the object is still small
        }
        for (const int again : {0, size / 2, size - 1})
            spread.members.emplace_back("k" + std::to_string(again), "\"late " + std::to_string(again) + "\"");
        cases.push_back(std::move(spread));
    }
    cases.push_back({"look-alike keys", {{"xa_y", "1"}, {"xb_y", "2"}, {"xc_y", "3"}, {"xb_y", "4"}, {"xa_y", "5"}, {"xd_y", "6"}}});
    cases.push_back({"escaped keys", {{"a", "1"}, {"\\u0061", "2"}, {"b\\n", "3"}, {"b\\u000a", "4"}, {"b", "5"}}});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "{";
        OrderedObject expected;
        for (const auto& [key, value] : c.members) {
            text += (text.size() > 1 ? ",\"" : "\"") + key + "\":" + value;
            expected.setMember(*JSONReader::parse("\"" + key + "\"").stringValue(), JSONReader::parse(value));
        }
        text += "}";
        const auto read = json(text);
        ASSERT_NE(read.objectValue(), nullptr);
        EXPECT_EQ(read.jsonText(false), OpenAPIValue::object(expected).jsonText(false));
        for (const auto& entry : expected)
            EXPECT_EQ(*read.value(entry.key), entry.value) << entry.key;
    }
}

TEST(JSONPointer, EscapesTokens)
{
    const std::vector<std::string> tokens{"a/b", "m~n", ""};
    EXPECT_EQ(jsonPointer(tokens), "/a~1b/m~0n/");
    EXPECT_EQ(jsonPointer({}), "");
    EXPECT_TRUE(needsPointerEscape("a~"));
    EXPECT_FALSE(needsPointerEscape(""));
}
