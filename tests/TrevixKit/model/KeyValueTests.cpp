/*
 * Checks rows of key, value and an on/off switch: how they are read from loose JSON and written
 * back compactly, compared, looked up and edited as lists. Reading settles the variants into one
 * form, so writing needs few fields and the later list functions only look at the settled row.
 * Keys may repeat, and the tests fix which duplicate counts: the last one that is switched on. The
 * final test covers the text and description readers on their own.
 */
#include "ModelTestSupport.h"

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/KeyValue.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using namespace ModelTesting;

namespace {
// Reduces rows to key and value, so comparisons ignore the switch and other fields. Order and
// duplicates stay visible, which a map would hide.
std::vector<std::pair<std::string, std::string>> pairs(const std::vector<KeyValue>& rows)
{
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& r : rows)
        result.emplace_back(r.key, r.value);
    return result;
}
} // namespace

TEST(KeyValue, ReadsLeniently)
{
    struct Case {
        const char* name;
        const char* object;
        std::string key, value;
        bool enabled;
        std::optional<std::string> description, type, src;
    };
    // Two switches may be present. A boolean disabled wins, so disabled false with enabled false
    // reads as on; if disabled isn't a boolean, enabled decides. Keys and values that aren't text
    // become their JSON text, with the slash in "a/b" escaped. A type that isn't text is dropped
    // rather than converted.
    const Case cases[] = {
        {"number value is text", R"({"key":"a","value":5})", "a", "5", true, {}, {}, {}},
        {"missing key and value", R"({})", "", "", true, {}, {}, {}},
        {"null value", R"({"key":"k","value":null})", "k", "", true, {}, {}, {}},
        {"enabled false", R"({"key":"k","enabled":false})", "k", "", false, {}, {}, {}},
        {"disabled decides over enabled", R"({"key":"k","disabled":false,"enabled":false})", "k", "", true, {}, {}, {}},
        {"disabled not a bool: enabled decides", R"({"key":"k","disabled":"yes","enabled":false})", "k", "", false, {}, {}, {}},
        {"description object content", R"({"key":"k","description":{"content":"c","type":"text/plain"}})", "k", "", true, "c", {}, {}},
        {"description object without content", R"({"key":"k","description":{"type":"x"}})", "k", "", true, {}, {}, {}},
        {"empty description", R"({"key":"k","description":""})", "k", "", true, {}, {}, {}},
        {"src array takes first", R"({"key":"f","type":"file","src":["/a","/b"]})", "f", "", true, {}, "file", "/a"},
        {"src empty array", R"({"key":"f","src":[]})", "f", "", true, {}, {}, {}},
        {"type a number", R"({"key":"k","type":3})", "k", "", true, {}, {}, {}},
        {"boolean key", R"({"key":true,"value":[1,"a/b"]})", "true", "[1,\"a\\/b\"]", true, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = KeyValue::decode(json(c.object), plain);
        EXPECT_EQ(r.key, c.key);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.isEnabled, c.enabled);
        EXPECT_EQ(r.description, c.description);
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.src, c.src);
    }
    // Leniency ends at the row itself, which must be an object. A single row that isn't one makes
    // the whole list fail instead of being skipped.
    EXPECT_THROW(KeyValue::decode(json(R"("a")"), plain), DecodingError);
    EXPECT_THROW(decodeRows(json(R"([{"key":"a"},3])"), plain), DecodingError);
}

TEST(KeyValue, WritesMinimally)
{
    struct Case {
        const char* name;
        const char* in;
        const char* out;
    };
    // Each row is read and written again, so the output shows the settled form: enabled turns into
    // disabled, a list of sources into its first entry, and unknown members such as other vanish.
    const Case cases[] = {
        {"number value written as string", R"({"key":"a","value":5})", R"({"key":"a","value":"5"})"},
        {"switched off writes disabled only", R"({"key":"a","value":"","enabled":false})", R"({"key":"a","value":"","disabled":true})"},
        {"description object becomes string", R"({"key":"a","value":"","description":{"content":"c","type":"t"}})",
         R"({"key":"a","value":"","description":"c"})"},
        {"empty description dropped", R"({"key":"a","value":"","description":""})", R"({"key":"a","value":""})"},
        {"file row keeps type, src, content type", R"({"key":"f","value":"","type":"file","src":["/x"],"contentType":"image/png","other":1})",
         R"({"key":"f","value":"","type":"file","src":"/x","contentType":"image/png"})"},
        {"numeric type not written", R"({"key":"a","value":"v","type":7})", R"({"key":"a","value":"v"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyValue::decode(json(c.in), plain).encode(plain), json(c.out));
    }
}

TEST(KeyValue, EqualityIgnoresIdAndHashAgrees)
{
    auto object = json(R"({"key":"k","value":"v","type":"secret"})");
    auto a = KeyValue::decode(object, plain);
    auto b = KeyValue::decode(object, plain);
    // Two reads of the same object get different ids, so equality and hash must both leave the id
    // out; otherwise equal rows would hash differently.
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<KeyValue> {}(a), std::hash<KeyValue> {}(b));
    EXPECT_TRUE(a.isSecret());
    b.description = "d";
    EXPECT_NE(a, b);
    EXPECT_EQ(row("caf\u00e9", "1"), row("cafe\u0301", "1"));   // canonically equal keys
    // Keys that are equal in two Unicode spellings must also hash alike, or a hashed container
    // would treat them as separate entries.
    EXPECT_EQ(std::hash<KeyValue> {}(row("caf\u00e9", "1")), std::hash<KeyValue> {}(row("cafe\u0301", "1")));
}

TEST(KeyValue, Blank)
{
    KeyValue blank;
    // A type and the switch alone don't make a row count as filled, but a src does as soon as it
    // is set at all.
    blank.type = "text";
    blank.isEnabled = false;
    EXPECT_TRUE(blank.isBlank());
    blank.src = "";
    EXPECT_FALSE(blank.isBlank());
}

TEST(KeyValue, ValueOfTakesLastSwitchedOnMatch)
{
    std::vector<KeyValue> rows {row("a", "A"), row("a", "B"), row("a", "C", false)};
    // Searching from the end, C is passed over because it is off, and B wins over the earlier A.
    EXPECT_EQ(KeyValue::valueOf("a", rows), "B");
    EXPECT_EQ(KeyValue::valueOf("A", rows), std::nullopt);   // case counts
    EXPECT_EQ(KeyValue::valueOf("a", {row("a", "off", false)}), std::nullopt);
}

TEST(KeyValue, EnabledAndDictionary)
{
    std::vector<KeyValue> rows {row("", "x"), row("a", "1"), row("b", "2", false), row("a", "3")};
    // The first row and the switched-off b are left out. The list keeps both rows for a, while the
    // dictionary can hold one and takes the later value, 3, in line with valueOf.
    EXPECT_EQ(pairs(KeyValue::enabled(rows)), (std::vector<std::pair<std::string, std::string>> {{"a", "1"}, {"a", "3"}}));
    EXPECT_EQ(KeyValue::dictionary(rows), (std::map<std::string, std::string> {{"a", "3"}}));
}

TEST(KeyValue, SetValueAndRemoveAll)
{
    std::vector<KeyValue> rows {row("a", "1", false), row("a", "2", false)};
    rows[1].description = "kept";
    // With both rows off, the last one is switched on and takes the value, which is also the row
    // valueOf would then find. It is edited in place, so its description survives.
    KeyValue::setValue("9", "a", rows);
    EXPECT_FALSE(rows[0].isEnabled);
    EXPECT_EQ(rows[0].value, "1");
    EXPECT_TRUE(rows[1].isEnabled);
    EXPECT_EQ(rows[1].value, "9");
    EXPECT_EQ(rows[1].description, "kept");

    std::vector<KeyValue> empty;
    // With no row for the key, one is appended and switched on.
    KeyValue::setValue("v", "n", empty);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].isEnabled);

    std::vector<KeyValue> mixed {row("a", "1"), row("b", "2"), row("a", "3"), row("c", "4")};
    KeyValue::removeAll("a", mixed);
    EXPECT_EQ(pairs(mixed), (std::vector<std::pair<std::string, std::string>> {{"b", "2"}, {"c", "4"}}));
}

TEST(KeyValue, ApplyChangesCarriesOnlyWhatChanged)
{
    std::vector<KeyValue> before {row("x", "1"), row("y", "2")};
    std::vector<KeyValue> after {row("x", "1"), row("y", "5"), row("z", "9")};
    std::vector<KeyValue> target {row("x", "7"), row("y", "2")};
    // Compares before with after and carries just the differences into target. x is the same in
    // both, so the target's own 7 stays; y went from 2 to 5 and is updated; z is new and is
    // appended.
    EXPECT_EQ(pairs(KeyValue::applyChanges(before, after, target)),
              (std::vector<std::pair<std::string, std::string>> {{"x", "7"}, {"y", "5"}, {"z", "9"}}));

    // y is gone from the second list, so every row with that key leaves the target, whatever its
    // value, while x keeps 7.
    std::vector<KeyValue> twoY {row("y", "a"), row("x", "7"), row("y", "b")};
    EXPECT_EQ(pairs(KeyValue::applyChanges(before, {row("x", "1")}, twoY)),
              (std::vector<std::pair<std::string, std::string>> {{"x", "7"}}));

    // Switched off during the run counts as removed; new keys arrive in ascending order.
    EXPECT_EQ(pairs(KeyValue::applyChanges({row("x", "1")}, {row("x", "1", false), row("q", "2"), row("b", "3")}, {row("x", "1")})),
              (std::vector<std::pair<std::string, std::string>> {{"b", "3"}, {"q", "2"}}));
}

TEST(Coding, DecodeTextAndDescription)
{
    auto object = json(R"({"n":42,"f":0.5,"b":false,"s":"","a":["x"],"z":null,"d":{"content":""},"o":{"type":"x"},"e":7})");
    // Any value except null can be read as text, with arrays becoming JSON text. Null and a
    // missing key both give no value, so callers can't tell them apart.
    EXPECT_EQ(Coding::decodeText(object, "n"), "42");
    EXPECT_EQ(Coding::decodeText(object, "f"), "0.5");
    EXPECT_EQ(Coding::decodeText(object, "b"), "false");
    EXPECT_EQ(Coding::decodeText(object, "s"), "");
    EXPECT_EQ(Coding::decodeText(object, "a"), "[\"x\"]");
    EXPECT_EQ(Coding::decodeText(object, "z"), std::nullopt);
    EXPECT_EQ(Coding::decodeText(object, "missing"), std::nullopt);
    // The same member that reads as text above gives no description. Inside an object, though,
    // content is taken as it stands, and numbers, arrays and objects without content give none.
    EXPECT_EQ(Coding::decodeDescription(object, "s"), std::nullopt);
    EXPECT_EQ(Coding::decodeDescription(object, "d"), "");   // content present, even empty
    EXPECT_EQ(Coding::decodeDescription(object, "o"), std::nullopt);
    EXPECT_EQ(Coding::decodeDescription(object, "e"), std::nullopt);
    EXPECT_EQ(Coding::decodeDescription(object, "a"), std::nullopt);
}
