/*
 * Checks how LocalValues keeps one user's values apart from the shared rows of an owner. Overlay
 * lays the stored values and switches over the rows for display, and split goes the other way,
 * comparing edited rows with the shared ones and storing the differences. Both work per owner key,
 * and an owner left with nothing to store loses its entry. Forgetting and coding are checked on
 * the same two maps.
 */
#include "ModelTestSupport.h"

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/LocalValues.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using namespace ModelTesting;

namespace {
// Joins rows into one line so that order, values and switches are compared at once: a switched-off
// row a=1 reads "a=1(off);".
std::string text(const std::vector<KeyValue>& rows)
{
    std::string result;
    for (const auto& r : rows)
        result += r.key + "=" + r.value + (r.isEnabled ? "" : "(off)") + ";";
    return result;
}
} // namespace

TEST(LocalValues, Overlay)
{
    // With nothing stored, the rows come back with their ids, not as newly made rows.
    LocalValues none;
    std::vector<KeyValue> rows {row("a", "0")};
    auto same = none.overlay(rows, "o", false);
    EXPECT_EQ(same[0].id, rows[0].id);

    struct Case {
        const char* name;
        LocalValues local;
        std::vector<KeyValue> rows;
        bool keepingSecrets;
        std::string result;
    };
    // Stored names without a row are appended by name, so z and b come out as b, z. The
    // switched-on name x has no row either, but a switch alone adds none.
    const Case cases[] = {
        {"secret row keeps its value", {{{"o", {{"a", "1"}}}}, {}}, {row("a", "0", true, true)}, false, "a=0;"},
        {"secrets kept as local values", {{{"o", {{"a", "1"}}}}, {}}, {row("a", "0", true, true)}, true, "a=1;"},
        {"new names appended in order", {{{"o", {{"z", "9"}, {"b", "2"}}}}, {}}, {row("a", "")}, false, "a=;b=2;z=9;"},
        {"switched on here", {{}, {{"o", {"a", "x"}}}}, {row("a", "s", false)}, false, "a=s;"},
        {"duplicates both take the value", {{{"o", {{"a", "1"}}}}, {}}, {row("a", "x"), row("a", "y")}, false, "a=1;a=1;"},
        {"other owner", {{{"p", {{"a", "1"}}}}, {}}, {row("a", "x")}, false, "a=x;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(c.local.overlay(c.rows, "o", c.keepingSecrets)), c.result);
    }
}

TEST(LocalValues, Split)
{
    LocalValues local;
    std::vector<KeyValue> shared {row("a", "1")};
    local.split({row("a", "2")}, shared, "o", false);
    EXPECT_EQ(local.valuesFor("o"), (LocalValues::Values {{"a", "2"}}));
    // Equal to the shared value again, so the difference stored by the previous call has to go.
    local.split({row("a", "1")}, shared, "o", false);
    EXPECT_TRUE(local.values.empty());   // the owner's entry disappears

    local.split({row("a", "1"), row("made", "x")}, shared, "o", false);
    EXPECT_EQ(local.valuesFor("o"), (LocalValues::Values {{"made", "x"}}));
    local.split({row("a", "1")}, shared, "o", false);   // removed from the rows: dropped
    EXPECT_TRUE(local.values.empty());

    // A secret row takes the edited value into the shared row itself, unless secrets are kept
    // local; then the shared value stays empty.
    std::vector<KeyValue> secret {row("s", "", true, true)};
    local.split({row("s", "x")}, secret, "o", false);
    EXPECT_EQ(secret[0].value, "x");
    EXPECT_TRUE(local.values.empty());
    std::vector<KeyValue> kept {row("s", "", true, true)};
    local.split({row("s", "x")}, kept, "o", true);
    EXPECT_EQ(kept[0].value, "");
    EXPECT_EQ(local.valuesFor("o"), (LocalValues::Values {{"s", "x"}}));

    LocalValues switched;
    std::vector<KeyValue> off {row("b", "", false), row("a", "", false), row("c", "")};
    // Only a and b are off in the shared rows, so c needs no switch. The names are stored sorted,
    // not in row order.
    switched.split({row("b", ""), row("a", ""), row("c", "")}, off, "o", false);
    EXPECT_EQ(switched.switchedOn["o"], (std::vector<std::string> {"a", "b"}));
    std::vector<KeyValue> on {row("a", "")};
    switched.split({row("a", "")}, on, "o", false);
    EXPECT_FALSE(switched.switchedOn.contains("o"));

    LocalValues firstCounts;
    std::vector<KeyValue> twoShared {row("a", "1"), row("a", "2")};
    // The edited 2 is compared with the first shared row, 1. Compared with the second it would
    // look unchanged and nothing would be stored.
    firstCounts.split({row("a", "2")}, twoShared, "o", false);
    EXPECT_EQ(firstCounts.valuesFor("o"), (LocalValues::Values {{"a", "2"}}));
}

TEST(LocalValues, ForgetAndCoding)
{
    LocalValues local({{"o", {{"a", "1"}, {"b", "2"}}}}, {{"o", {"a"}}});
    // Forgetting under an unknown owner must not create an empty entry for it.
    local.forget("zzz", "p");
    EXPECT_FALSE(local.values.contains("p"));
    local.forget("a", "o");
    EXPECT_EQ(local.valuesFor("o"), (LocalValues::Values {{"b", "2"}}));
    EXPECT_FALSE(local.switchedOn.contains("o"));
    EXPECT_EQ(LocalValues::collectionOwner("c1"), "collection:c1");

    EXPECT_EQ(LocalValues::decode(json("{}"), plain), LocalValues());
    EXPECT_EQ(LocalValues().encode(plain), json(R"({"values":{},"switchedOn":{}})"));
    auto read = LocalValues::decode(json(R"({"values":{"o":{"a":"1"}},"other":3})"), plain);
    EXPECT_TRUE(read.switchedOn.empty());
    EXPECT_EQ(LocalValues::decode(local.encode(plain), plain), local);
    // A member may be missing, but one of the wrong shape throws instead of being skipped.
    EXPECT_THROW(LocalValues::decode(json(R"({"values":{"o":{"a":1}}})"), plain), DecodingError);
    EXPECT_THROW(LocalValues::decode(json(R"({"switchedOn":{"o":"a"}})"), plain), DecodingError);
}
