// The MQTT panes' decisions as tables: filter problems after substitution, received counts
// kept one entry at a time, adding topics, the log's filter options, authorization writes and
// the literal-password warning, the will's problem, and the message editor's small choices.
#include <KelvorTrevix/model/connection/MQTTTexts.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using TrevixKit::ConnectionMessage;
using TrevixKit::LogEntry;
using TrevixKit::MQTTTopic;

namespace {

// A context with the single collection variable {{base}}, enough to tell a filter as written from
// the same filter resolved.
TrevixKit::VariableContext withBase(const std::string& value)
{
    TrevixKit::VariableContext variables;
    variables.collection.push_back(TrevixKit::KeyValue("base", value));
    return variables;
}

// Appends a received entry labelled with the topic. The label is what the counts match against;
// the payload plays no part.
void receive(TrevixKit::ConnectionLog& log, const std::string& topic)
{
    log.append(LogEntry::Kind::received, "21.5", false, 4, {}, std::nullopt, TrevixKit::MessageLabel::topic(topic), {});
}

TEST(MQTTTextsTopics, FilterProblemsAfterSubstitutionAndTrimming)
{
    const auto variables = withBase("plant");
    struct Case {
        std::string filter;
        std::optional<std::string> problem;
    };
    // Both wildcard messages are pinned word for word, since the pane shows them to the user.
    const std::string hash = "# must be a whole level at the end, as in sensors/#.";
    const std::string plus = "+ must be a whole level, as in sensors/+/temperature.";
    // Empty levels, as in a//b, are allowed. The check runs on the resolved and trimmed filter:
    // {{base}}/x# becomes plant/x# and fails, and a filter of spaces counts as empty.
    for (const auto& c : std::vector<Case> {
             {"#", std::nullopt},
             {"sensors/#", std::nullopt},
             {"+/+/x", std::nullopt},
             {"a//b", std::nullopt},
             {"  {{base}}/+/temperature\t", std::nullopt},
             {"sensors/#/x", hash},
             {"sensors/x#", hash},
             {"{{base}}/x#", hash},
             {"sensors/+x", plus},
             {"   ", "Enter a topic filter."},
             {"", "Enter a topic filter."},
         }) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(mqttFilterProblem(c.filter, variables), c.problem);
    }
    // Both steps together: the outer spaces go and {{base}} becomes plant.
    EXPECT_EQ(mqttResolvedFilter(" {{base}}/# ", variables), "plant/#");
}

TEST(MQTTTextsTopics, CountsFollowTheLogIncrementally)
{
    const auto variables = withBase("plant");
    // The second topic is switched off and the third is invalid. A topic that is off still counts
    // its matches, while an invalid filter matches nothing and keeps a zero in its place, so the
    // results line up with this list.
    const std::vector<MQTTTopic> topics {{"plant/#", 0, true},
                                         {"{{base}}/+/temperature", 0, false},
                                         {"sensors/#/x", 0, true},
                                         {"#", 0, true}};
    TrevixKit::ConnectionLog log;
    receive(log, "plant/a/temperature");
    // A sent entry on a matching topic and, after it, a received entry without a label; neither
    // may count.
    log.append(LogEntry::Kind::sent, "x", false, 1, {}, std::nullopt, TrevixKit::MessageLabel::topic("plant/a/temperature"), {});
    log.append(LogEntry::Kind::received, "x", false, 1, {}, std::nullopt, std::nullopt, {});

    MQTTTopicCounts counts;
    // Counts the whole log anew and keeps the topics and variables, which is why follow() later
    // needs just the entries. A change to the topics therefore calls for another reset.
    counts.reset(topics, variables, log.entries);
    EXPECT_EQ(counts.counts(), (std::vector<int> {1, 1, 0, 1})) << "sent and unlabelled entries are not counted";

    // Matches plant/# and #, raising those two from 1 to 2. It has no third level, so the
    // temperature filter stays at 1.
    receive(log, "plant/b");
    receive(log, "$SYS/broker/load");
    counts.follow(log.entries);
    EXPECT_EQ(counts.counts(), (std::vector<int> {2, 1, 0, 2})) << "a $ topic does not match a leading wildcard";
    // Nothing was appended since the last call, so the counts must not move.
    counts.follow(log.entries);
    EXPECT_EQ(counts.counts(), (std::vector<int> {2, 1, 0, 2})) << "following twice counts nothing twice";

    log.clear();
    // An emptied log takes all counts back to zero without a reset.
    counts.follow(log.entries);
    EXPECT_EQ(counts.counts(), (std::vector<int> {0, 0, 0, 0}));
    // The new entry's id is higher than those before the clear, so it has to be recognised as new
    // although the log is short again.
    receive(log, "plant/c/temperature");
    counts.follow(log.entries);
    EXPECT_EQ(counts.counts(), (std::vector<int> {1, 1, 0, 1})) << "ids continue after a clear";
}

TEST(MQTTTextsTopics, CountsDropWhatTheLogTrims)
{
    const std::vector<MQTTTopic> topics {{"a/#", 0, true}};
    TrevixKit::ConnectionLog log;
    MQTTTopicCounts counts;
    counts.reset(topics, {}, log.entries);
    // Five entries more than the log keeps, with the odd indices matching a/#, so the oldest ones
    // are trimmed before the first follow.
    for (std::size_t index = 0; index < TrevixKit::ConnectionLog::maxEntries + 5; ++index)
        receive(log, index % 2 ? "a/x" : "b/x");
    counts.follow(log.entries);
    // A count made from scratch serves as the expected value, so the test needs no number that
    // depends on the log's limit.
    MQTTTopicCounts fresh;
    fresh.reset(topics, {}, log.entries);
    EXPECT_EQ(counts.counts(), fresh.counts());
    // The log is full, so each addition pushes an old entry out. The running count must add the
    // new matches and also subtract any matching entry that was trimmed.
    receive(log, "a/y");
    receive(log, "a/z");
    counts.follow(log.entries);
    fresh.reset(topics, {}, log.entries);
    EXPECT_EQ(counts.counts(), fresh.counts()) << "the oldest entries went as new ones came";
}

TEST(MQTTTextsTopics, AddingTrimsAndSkipsExactDuplicates)
{
    // The stored filter keeps a leading space on purpose: duplicates are compared with the text as
    // stored.
    std::vector<MQTTTopic> topics {{" sensors/#", 1, false}};
    struct Case {
        std::string typed;
        bool added;
    };
    // The first row is trimmed to sensors/#, which differs from the stored one with its space, so
    // it is added. The second row then equals that new topic and is refused.
    for (const auto& c : std::vector<Case> {{"  sensors/#  \n", true},
                                            {"sensors/#", false},
                                            {"   ", false},
                                            {"", false},
                                            {"sensors/#/x", true}}) {
        SCOPED_TRACE(c.typed);
        // A copy, because the call clears the text it is given, whether or not a topic is added.
        auto field = c.typed;
        const auto before = topics.size();
        EXPECT_EQ(mqttAddTopic(topics, field), c.added);
        EXPECT_EQ(field, "") << "the field always empties";
        EXPECT_EQ(topics.size(), before + (c.added ? 1 : 0));
    }
    // Index 0 is the topic the list started with, so the added ones follow at 1 and 2.
    EXPECT_EQ(topics[1], (MQTTTopic {"sensors/#", 0, true})) << "a new topic is switched on at QoS 0";
    EXPECT_EQ(topics[2].filter, "sensors/#/x") << "a filter with a problem is added all the same";
}

TEST(MQTTTextsFilterPicker, OptionsResolvedDistinctAndInScalarOrder)
{
    const auto variables = withBase("plant");
    const std::vector<MQTTTopic> topics {{"b/#", 0, true},     {"A/+", 0, false}, {"a/1", 0, true},
                                         {"{{base}}/#", 0, true}, {" plant/# ", 0, true}, {"  ", 0, true},
                                         {"\u00e9/x", 0, true}, {"e\u0301/x", 0, true}};
    // Scalar order puts capitals before small letters, hence A/+ ahead of a/1.
    EXPECT_EQ(mqttFilterOptions(topics, variables), (std::vector<std::string> {"A/+", "a/1", "b/#", "plant/#", "\u00e9/x"}));
    EXPECT_TRUE(mqttFilterOptions({}, variables).empty());
}

TEST(MQTTTextsAuthorization, WritesMakeABasicAuthAndEmptyOnesRemoveIt)
{
    std::optional<TrevixKit::Auth> auth;
    // Reading from a missing auth gives an empty text and does not create one.
    EXPECT_EQ(mqttAuthValue(auth, "username"), "");
    // The first value written creates the auth, with a single row for the value that was set.
    mqttSetAuthValue(auth, "username", "u");
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->type, "basic");
    ASSERT_EQ(auth->parameters["basic"].size(), 1u);
    EXPECT_EQ(auth->parameters["basic"][0].type, "string");
    mqttSetAuthValue(auth, "password", "p");
    // Emptying a value keeps its row for as long as the other one has text, so the auth still has
    // two rows.
    mqttSetAuthValue(auth, "password", "");
    ASSERT_TRUE(auth) << "the user name keeps the auth";
    EXPECT_EQ(auth->parameters["basic"].size(), 2u) << "an emptied row stays";
    // The password is already empty, so clearing the user name leaves no value and the whole auth
    // goes.
    mqttSetAuthValue(auth, "username", "");
    EXPECT_FALSE(auth) << "both empty: no auth";

    // An auth of another type reads as having no user name, and writing one switches the type to
    // basic.
    TrevixKit::Auth bearer("bearer");
    bearer.setValue("t", "token");
    auth = bearer;
    EXPECT_EQ(mqttAuthValue(auth, "username"), "");
    mqttSetAuthValue(auth, "username", "u");
    EXPECT_EQ(auth->type, "basic");
    // The bearer rows survive the switch, so going back to that type would find them again.
    EXPECT_EQ(auth->parameters["bearer"].size(), 1u) << "other types' rows stay";
}

TEST(MQTTTextsAuthorization, LiteralPasswordWarning)
{
    struct Case {
        std::string password;
        bool warns;
    };
    // No warning when the password is made of variables alone, spaces around them included. A
    // leading Bearer word is passed over, so what follows it decides: a variable is fine, a
    // literal such as abc warns. One literal letter after a variable is enough.
    for (const auto& c : std::vector<Case> {{"", false},
                                            {"{{mqtt_password}}", false},
                                            {" {{a}}{{b}} ", false},
                                            {"{{mqtt_password}}x", true},
                                            {"hunter2", true},
                                            {"Bearer {{token}}", false},
                                            {"bearer abc", true}}) {
        SCOPED_TRACE(c.password);
        std::optional<TrevixKit::Auth> auth;
        mqttSetAuthValue(auth, "username", "u");
        mqttSetAuthValue(auth, "password", c.password);
        EXPECT_EQ(mqttShowsPasswordWarning(auth), c.warns);
    }
    // With no auth there is no password to warn about.
    EXPECT_FALSE(mqttShowsPasswordWarning(std::nullopt));
    EXPECT_EQ(mqttPasswordWarning(), "Saved in the file as written. Use a secret variable, such as {{mqtt_password}}.");
}

TEST(MQTTTextsWill, ProblemOfTheWillTopic)
{
    struct Case {
        TrevixKit::MQTTWill will;
        std::optional<std::string> problem;
    };
    // An untouched will needs no topic. As soon as the text, the number or the flag differs from
    // its default, a topic is required. Wildcards are refused because a message goes to one exact
    // topic, while spaces around the topic are tolerated.
    for (const auto& c : std::vector<Case> {
             {{}, std::nullopt},
             {{"", "offline", 0, false}, "Enter a topic to publish to."},
             {{"", "", 1, false}, "Enter a topic to publish to."},
             {{"", "", 0, true}, "Enter a topic to publish to."},
             {{"a/+", "", 0, false}, "A topic to publish to can\u2019t contain + or #: those are only for subscribing."},
             {{"  client/status  ", "x", 0, false}, std::nullopt},
         }) {
        SCOPED_TRACE(c.will.topic + "|" + c.will.text);
        EXPECT_EQ(mqttWillProblem(c.will), c.problem);
    }
}

TEST(MQTTTextsSettings, SessionExpiryOnlyForMQTT5)
{
    using TrevixKit::JSONValue;
    struct Case {
        std::map<std::string, JSONValue> settings;
        bool shows;
    };
    // The string 3.1.1 is the one value here that hides the MQTT 5 settings. A missing version, a
    // different string or a number leaves them visible.
    for (const auto& c : std::vector<Case> {{{}, true},
                                            {{{"version", JSONValue("3.1.1")}}, false},
                                            {{{"version", JSONValue("5")}}, true},
                                            {{{"version", JSONValue("3.1")}}, true},
                                            {{{"version", JSONValue(5.0)}}, true}}) {
        EXPECT_EQ(mqttShowsSessionExpiry(c.settings), c.shows);
        EXPECT_EQ(mqttShowsProperties(c.settings, true), c.shows);
        // The second argument must be true as well; with false the properties stay hidden for
        // every version in the table.
        EXPECT_FALSE(mqttShowsProperties(c.settings, false));
    }
}

TEST(MQTTTextsMessage, EditorChoices)
{
    using F = ConnectionMessage::Format;
    using E = ConnectionMessage::Encoding;
    EXPECT_EQ(mqttEncodingTitle(E::hex, false), "Hexadecimal");
    EXPECT_EQ(mqttEncodingTitle(E::hex, true), "Hex");
    EXPECT_EQ(mqttEncodingTitle(E::base64, true), "Base64");
    // The encoding affects the placeholder for the binary format alone: text and XML share one
    // prompt and JSON has its own, whatever encoding is set.
    EXPECT_EQ(mqttPayloadPlaceholder(F::text, E::hex), "Write a message \u00B7 empty sends an empty payload");
    EXPECT_EQ(mqttPayloadPlaceholder(F::xml, E::base64), "Write a message \u00B7 empty sends an empty payload");
    EXPECT_EQ(mqttPayloadPlaceholder(F::json, E::hex), "{ \"command\": \"pause\" }");
    EXPECT_EQ(mqttPayloadPlaceholder(F::binary, E::base64), "SGVsbG8=");
    EXPECT_EQ(mqttPayloadPlaceholder(F::binary, E::hex), "48 65 6c 6c 6f");
    EXPECT_EQ(mqttPropertiesSwitchTitle(true, false), "Hide MQTT 5 Properties");
    EXPECT_EQ(mqttPropertiesSwitchTitle(false, false), "Show MQTT 5 Properties");
    // With the second argument true the title is fixed and no longer starts with Show.
    EXPECT_EQ(mqttPropertiesSwitchTitle(false, true), "Properties");
    EXPECT_EQ(mqttPropertiesSwitchHelp(false), "Show the MQTT 5 properties");
    EXPECT_EQ(mqttPublishHelp(true), "Publish the message (Ctrl+Return)");
    EXPECT_EQ(mqttPublishHelp(false), "Connect first (Ctrl+Return)");

    struct Case {
        bool cleared;
        std::optional<std::int64_t> parsed;
        std::optional<std::int64_t> current;
        std::optional<std::int64_t> stored;
    };
    // Clearing the field wins over the current 30 and stores nothing. A negative number is raised
    // to 0, a valid one is stored as it is, and input that gives no number keeps the current value
    // instead of erasing it.
    for (const auto& c : std::vector<Case> {{true, std::nullopt, 30, std::nullopt},
                                            {false, -5, std::nullopt, 0},
                                            {false, 60, std::nullopt, 60},
                                            {false, std::nullopt, 30, 30}}) {
        EXPECT_EQ(mqttExpiryToStore(c.cleared, c.parsed, c.current), c.stored);
    }
}

} // namespace
