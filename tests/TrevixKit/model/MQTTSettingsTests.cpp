/*
 * Checks the MQTT model: connection settings read from a loose dictionary, the rules for topics
 * and filters, the matching of a topic against a filter, and the JSON form of topic rows, wills
 * and message properties. The settings forgive bad input by falling back or clamping, while the
 * JSON readers throw on a wrong type. Checking a filter and matching with it are separate steps,
 * so a caller who needs a valid filter has to ask for its problem first.
 */
#include "ModelTestSupport.h"

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/MQTTSettings.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using namespace ModelTesting;

namespace {
// The messages that several cases share; the tests compare the full text, so a change of wording
// has to be made here too.
const std::string plusOrHash = "A topic to publish to can\u2019t contain + or #: those are only for subscribing.";
const std::string hashLevel = "# must be a whole level at the end, as in sensors/#.";
const std::string plusLevel = "+ must be a whole level, as in sensors/+/temperature.";
} // namespace

// An empty dictionary must equal the default-constructed settings, so the defaults cannot drift
// apart between the two ways of making them.
TEST(MQTTSettings, ReadsTheSettingsDictionary)
{
    MQTTSettings defaults(std::map<std::string, JSONValue> {});
    EXPECT_EQ(defaults, MQTTSettings());
    EXPECT_EQ(defaults.version, MQTT::Version::v5);
    EXPECT_EQ(defaults.clientID, "trevix-{{$randomUUID}}");
    EXPECT_TRUE(defaults.cleanStart);
    EXPECT_EQ(defaults.sessionExpiry, 0);
    EXPECT_EQ(defaults.keepAlive, 60);

    struct Case {
        const char* name;
        std::map<std::string, JSONValue> settings;
        MQTT::Version version;
        std::string clientID;
        double sessionExpiry, keepAlive;
    };
    // A value of the wrong type counts as missing: keep-alive "30" gives 60. A number out of range
    // is clamped instead: -5 becomes 0, 100000 becomes 65535 and an expiry of 1e12 becomes
    // 4294967295. A fraction such as 1.5 is kept, and an empty client id is a value of its own,
    // not a missing one.
    const Case cases[] = {
        {"3.1.1", {{"version", "3.1.1"}}, MQTT::Version::v311, "trevix-{{$randomUUID}}", 0, 60},
        {"version 4 text", {{"version", "4"}}, MQTT::Version::v5, "trevix-{{$randomUUID}}", 0, 60},
        {"version number", {{"version", 4}, {"clientId", 3}}, MQTT::Version::v5, "trevix-{{$randomUUID}}", 0, 60},
        {"empty client id stays", {{"clientId", ""}}, MQTT::Version::v5, "", 0, 60},
        {"negative keep-alive", {{"keepAlive", -5}}, MQTT::Version::v5, "trevix-{{$randomUUID}}", 0, 0},
        {"keep-alive too large", {{"keepAlive", 100000}, {"sessionExpiry", 1e12}}, MQTT::Version::v5, "trevix-{{$randomUUID}}", 4294967295.0, 65535},
        {"keep-alive as text", {{"keepAlive", "30"}, {"sessionExpiry", 1.5}}, MQTT::Version::v5, "trevix-{{$randomUUID}}", 1.5, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MQTTSettings settings(c.settings);
        EXPECT_EQ(settings.version, c.version);
        EXPECT_EQ(settings.clientID, c.clientID);
        EXPECT_EQ(settings.sessionExpiry, c.sessionExpiry);
        EXPECT_EQ(settings.keepAlive, c.keepAlive);
    }
    // An unknown version text gives no value here; it is the settings reader that turns this into
    // v5.
    EXPECT_EQ(MQTT::version("3.1"), std::nullopt);
    EXPECT_EQ(MQTT::rawValue(MQTT::Version::v311), "3.1.1");
}

TEST(MQTTTopic, TopicAndFilterChecks)
{
    // No problem text means that the string is accepted for that use.
    struct Case {
        std::string text;
        std::optional<std::string> topicProblem;
        std::optional<std::string> filterProblem;
    };
    // The null character case passes its length, because a plain literal would end at the null and
    // test only "a". Empty levels, as in a//b, are allowed in both uses. A wildcard is never
    // accepted for publishing, wherever it stands; in a filter its place decides.
    const Case cases[] = {
        {"", "Enter a topic to publish to.", "Enter a topic filter."},
        {"a/+/b", plusOrHash, std::nullopt},
        {"a#b", plusOrHash, hashLevel},
        {std::string("a\0b", 3), "A topic can\u2019t contain a null character.", "A topic filter can\u2019t contain a null character."},
        {"$SYS/x", std::nullopt, std::nullopt},
        {"sensors/#", plusOrHash, std::nullopt},
        {"+/x/+", plusOrHash, std::nullopt},
        {"#", plusOrHash, std::nullopt},
        {"a//b", std::nullopt, std::nullopt},
        {"sensors/#/x", plusOrHash, hashLevel},
        {"#/", plusOrHash, hashLevel},
        {"sensors#", plusOrHash, hashLevel},
        {"a+/b", plusOrHash, plusLevel},
        {"+#", plusOrHash, hashLevel},   // the "#" rule is tried first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MQTTTopic::topicProblem(c.text), c.topicProblem);
        EXPECT_EQ(MQTTTopic::filterProblem(c.text), c.filterProblem);
    }
    // 65535 is the longest string that MQTT's two-byte length can describe, so one character more
    // has to be refused.
    EXPECT_EQ(MQTTTopic::topicProblem(std::string(65535, 'a')), std::nullopt);
    EXPECT_EQ(MQTTTopic::topicProblem(std::string(65536, 'a')), "This topic is too long.");
    EXPECT_EQ(MQTTTopic::filterProblem(std::string(65536, 'a')), "This topic filter is too long.");
}

TEST(MQTTTopic, Matches)
{
    struct Case {
        const char* filter;
        const char* topic;
        bool matches;
    };
    // A final # also covers its parent level, so sensors/# takes sensors. A leading wildcard does
    // not reach topics that begin with $, but a filter that spells out $SYS does. A + stands for
    // exactly one level, which may be empty: a/+ takes "a/" but not a/b/c. Case counts, while the
    // composed and decomposed forms of é are equal.
    const Case cases[] = {
        {"sensors/#", "sensors", true},
        {"sensors/#", "sensors/a/b", true},
        {"#", "$SYS/x", false},
        {"+/x", "$SYS/x", false},
        {"$SYS/+", "$SYS/x", true},
        {"a/+", "a/b/c", false},
        {"a/+", "a/", true},
        {"a/+/c", "a/b", false},
        {"a/b", "a/b/", false},
        {"+", "", true},
        {"a/#/c", "a/b/x", true},   // matching does not validate the filter
        {"A/b", "a/b", false},
        {"caf\u00e9", "cafe\u0301", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " ~ " + c.topic);
        EXPECT_EQ(MQTTTopic::matches(c.filter, c.topic), c.matches);
    }
}

TEST(MQTTTopic, RowsWillAndPropertiesCoding)
{
    auto empty = MQTTTopic::decode(json("{}"), plain);
    // The defaults, QoS 0 and switched on, are left out when writing, but the filter is written
    // even when empty.
    EXPECT_EQ(empty, (MQTTTopic {"", 0, true}));
    EXPECT_EQ(empty.encode(plain), json(R"({"filter":""})"));
    // QoS is clamped to 0 to 2, so 7 reads as 2 and -1 as 0. A null switch is accepted, unlike a
    // text one below.
    EXPECT_EQ(MQTTTopic::decode(json(R"({"filter":"a","qos":7})"), plain).qos, 2);
    EXPECT_EQ(MQTTTopic::decode(json(R"({"filter":"a","qos":-1,"disabled":null})"), plain).qos, 0);
    auto off = MQTTTopic::decode(json(R"({"filter":"a","qos":1,"disabled":true})"), plain);
    EXPECT_EQ(off.encode(plain), json(R"({"filter":"a","qos":1,"disabled":true})"));
    for (const char* bad : {R"({"qos":"1"})", R"({"filter":3})", R"({"disabled":"yes"})", "[]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(MQTTTopic::decode(json(bad), plain), DecodingError);
    }

    auto will = MQTTWill::decode(json("{}"), plain);
    EXPECT_TRUE(will.isEmpty());
    EXPECT_EQ(will.encode(plain), json(R"({"topic":"","text":""})"));
    // The retain flag alone makes a will worth keeping, even with no topic or text.
    MQTTWill retained("", "", 0, true);
    EXPECT_FALSE(retained.isEmpty());
    EXPECT_EQ(MQTTWill::decode(retained.encode(plain), plain), retained);
    EXPECT_THROW(MQTTWill::decode(json(R"({"retain":1})"), plain), DecodingError);

    auto properties = MQTTMessageProperties::decode(json("{}"), plain);
    EXPECT_TRUE(properties.isEmpty());
    EXPECT_EQ(properties.encode(plain), json("{}"));
    // A switched-off user property still counts as content; if it did not, saving could lose a row
    // that the user only turned off.
    auto switchedOff = MQTTMessageProperties::decode(json(R"({"userProperties":[{"key":"a","value":"1","disabled":true}]})"), plain);
    EXPECT_FALSE(switchedOff.isEmpty());
    EXPECT_EQ(switchedOff.encode(plain), json(R"({"userProperties":[{"key":"a","value":"1","disabled":true}]})"));
    auto full = json(R"({"contentType":"c","responseTopic":"r","correlationData":"d","messageExpiry":30})");
    // The expiry stays a number both ways; given as text it throws.
    EXPECT_EQ(MQTTMessageProperties::decode(full, plain).encode(plain), full);
    EXPECT_THROW(MQTTMessageProperties::decode(json(R"({"messageExpiry":"30"})"), plain), DecodingError);
}
