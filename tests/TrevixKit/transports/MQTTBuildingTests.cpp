/*
 * Checks how a connection's settings, authorization, will and topics become an MQTT CONNECT, and
 * how a composed message becomes a PUBLISH, with no broker or socket involved. Small makers supply
 * a minimal connection, message and variable context. A test then changes one part and either
 * compares the built fields or hands the call to failure(), which turns a ConnectionError into its
 * text. The expected strings are therefore the exact wording of the errors. The last test ties the
 * computed packet size to the bytes the encoder writes.
 */
#include <TrevixKit/connections/ConnectionBuilder.h>
#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/connections/MQTTBuilding.h>
#include <TrevixKit/transports/MQTTPacket.h>
#include <platform/ByteCount.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using Bytes = KelvorPlatform::Bytes;

namespace {

// Shared by the publish topic, the response topic and the will topic. The last two put their own
// prefix in front, so the sentence has to match to the letter, curly apostrophe included.
const std::string plusOrHash = "A topic to publish to can\u2019t contain + or #: those are only for subscribing.";

Auth basic(std::string username, std::string password)
{
    Auth auth("basic");
    auth.setValue(std::move(username), "username");
    auth.setValue(std::move(password), "password");
    return auth;
}

// No version setting means MQTT 5 and no cleanStart setting means a clean start, as the rows of
// the first test show. Cases that need 3.1.1 or a kept session must say so in the settings.
Connection mqtt(std::map<std::string, JSONValue> settings = {})
{
    return Connection(Connection::Kind::mqtt, "mqtt://broker.test", {}, std::nullopt, std::nullopt, {},
                      std::move(settings));
}

// The hex encoding has an effect only once a test switches the format to binary: as text, "hi" is
// sent as its own two characters.
ConnectionMessage message(std::string topic, std::string text = "hi")
{
    ConnectionMessage m("m", ConnectionMessage::Format::text, std::move(text), ConnectionMessage::Encoding::hex);
    m.event.reset();
    m.topic = std::move(topic);
    return m;
}

// Returns the text of the ConnectionError that build throws, after checking that it is an
// invalidMessage. A build that succeeds gives "no failure", which matches no expected error, so a
// missing refusal shows up as a plain text mismatch. Exceptions of other types pass through and
// fail the test.
std::string failure(const std::function<void()>& build)
{
    try {
        build();
    } catch (const ConnectionError& error) {
        EXPECT_EQ(error.kind(), ConnectionError::Kind::invalidMessage);
        return error.description();
    }
    return "no failure";
}

// Fills the environment scope alone. With no arguments a {{name}} has nothing to resolve to, so
// tests that use placeholders must pass their values.
VariableContext variables(std::vector<KeyValue> environment = {})
{
    VariableContext context;
    context.environment = std::move(environment);
    return context;
}

} // namespace

TEST(MQTTConnectBuilding, VersionRulesForClientIDAndPassword)
{
    struct Row {
        const char* name;
        std::map<std::string, JSONValue> settings;
        std::optional<Auth> auth;
        std::string expected;   // empty: builds
    };
    const std::string needsID
        = "MQTT 3.1.1 needs a Client ID to keep the session. Enter one in Settings, or turn on Clean start.";
    const std::string needsUser
        = "MQTT 3.1.1 sends a password only with a username. Enter the username in Authorization.";
    // The same input is paired across versions: an empty ID with a kept session, or a password
    // without a username, is refused under 3.1.1 and builds under 5. The two long IDs sit on
    // either side of 65,535, the largest length that fits the two-byte prefix MQTT puts before a
    // string.
    const Row rows[] = {
        {"3.1.1 empty id, keep session", {{"version", "3.1.1"}, {"clientId", ""}, {"cleanStart", false}}, {}, needsID},
        {"3.1.1 empty id, clean start", {{"version", "3.1.1"}, {"clientId", ""}}, {}, ""},
        {"5 empty id, keep session", {{"clientId", ""}, {"cleanStart", false}}, {}, ""},
        {"3.1.1 password alone", {{"version", "3.1.1"}}, basic("", "pw"), needsUser},
        {"5 password alone", {}, basic("", "pw"), ""},
        {"id too long", {{"clientId", std::string(65536, 'c')}}, {},
         "The Client ID is longer than 65,535 bytes, the most MQTT allows."},
        {"id at the limit", {{"clientId", std::string(65535, 'c')}}, {}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto connection = mqtt(row.settings);
        connection.auth = row.auth;
        if (row.expected.empty())
            EXPECT_NO_THROW(MQTT::connect(connection, variables()));
        else
            EXPECT_EQ(failure([&] { MQTT::connect(connection, variables()); }), row.expected);
    }
}

TEST(MQTTConnectBuilding, FieldsFromSettingsAuthorizationWillAndTopics)
{
    // The client ID is trimmed and its variable filled in, giving "dev-1". Fractions are cut off,
    // not rounded: 59.9 becomes 59 and 10.5 becomes 10.
    auto connection = mqtt({{"clientId", "  {{id}}  "}, {"keepAlive", 59.9}, {"sessionExpiry", 10.5}});
    connection.auth = basic("  ", "{{pw}}");
    connection.will = MQTTWill(" {{base}}/will ", "gone {{id}}", 1, true);
    // The entry whose last value is false is left out of the subscriptions, while the enabled one
    // with an empty topic is kept with its QoS 2. Building does not refuse an empty subscription
    // topic.
    connection.topics = {{"  {{base}}/temp ", 1, true}, {"off", 0, false}, {"", 2, true}};
    const auto context = variables({KeyValue("id", "dev-1"), KeyValue("pw", "s3cret"), KeyValue("base", "home")});

    const auto connect = MQTT::connect(connection, context);
    EXPECT_EQ(connect.clientID, "dev-1");
    EXPECT_EQ(connect.keepAlive, 59);
    EXPECT_EQ(connect.sessionExpiry, 10u);
    EXPECT_EQ(connect.username, "  ");   // user names are not trimmed
    EXPECT_EQ(connect.password, "s3cret");
    ASSERT_TRUE(connect.will);
    EXPECT_EQ(connect.will->topic, "home/will");
    EXPECT_EQ(connect.will->payload, Bytes({'g', 'o', 'n', 'e', ' ', 'd', 'e', 'v', '-', '1'}));
    EXPECT_EQ(connect.will->qos, 1);
    EXPECT_TRUE(connect.will->retain);
    EXPECT_EQ(connect.subscriptions, (std::vector<MQTTSubscription> {{"home/temp", 1}, {"", 2}}));

    // Only basic authorization feeds the two CONNECT fields. Another type leaves them unset, which
    // differs from the set but blank username above.
    connection.auth = Auth("bearer");
    EXPECT_FALSE(MQTT::connect(connection, context).username);
    EXPECT_FALSE(MQTT::connect(connection, context).password);
}

TEST(MQTTConnectBuilding, WillChecks)
{
    struct Row {
        const char* name;
        MQTTWill will;
        std::string expected;
    };
    // A will with nothing but the retain flag still counts as filled in, so its missing topic is
    // reported instead of the will being dropped. The topic errors are those of an ordinary
    // publish with "Last Will: " in front, but the length error has its own sentence.
    const Row rows[] = {
        {"retain alone", MQTTWill("", "", 0, true), "Last Will: Enter a topic to publish to."},
        {"wildcard", MQTTWill("a/+", "x", 0, false), "Last Will: " + plusOrHash},
        {"long message", MQTTWill("a", std::string(65536, 'm'), 0, false),
         "The Last Will message is longer than 65,535 bytes, the most MQTT allows."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto connection = mqtt();
        connection.will = row.will;
        EXPECT_EQ(failure([&] { MQTT::connect(connection, variables()); }), row.expected);
    }
}

TEST(MQTTPublishBuilding, TopicPayloadAndProperties)
{
    auto m = message(" a/b ", "{{greeting}}");
    m.qos = 1;
    m.retain = true;
    m.properties.contentType = "text/plain";
    m.properties.responseTopic = " a/b ";
    // The expiry travels as an unsigned 32-bit number, so 5,000,000,000 is held at 4,294,967,295
    // instead of wrapping round. The -1 further down is likewise raised to 0.
    m.properties.messageExpiry = 5000000000LL;
    // One property of the three survives: an empty name and a switched-off entry are both left out
    // without an error.
    m.properties.userProperties = {KeyValue("a", "1"), KeyValue("", "skipped"), KeyValue("off", "x", std::nullopt, false)};
    const auto publish = MQTT::publish(m, variables({KeyValue("greeting", "hello")}));
    EXPECT_EQ(publish.topic, "a/b");
    EXPECT_EQ(publish.payload, Bytes({'h', 'e', 'l', 'l', 'o'}));
    EXPECT_EQ(publish.responseTopic, " a/b ");   // response topics keep their spaces
    EXPECT_EQ(publish.messageExpiry, 4294967295u);
    EXPECT_EQ(publish.userProperties, (std::vector<MQTTUserProperty> {{"a", "1"}}));
    EXPECT_FALSE(publish.correlationData);

    m.properties.messageExpiry = -1;
    EXPECT_EQ(MQTT::publish(m, variables()).messageExpiry, 0u);

    // In binary format the text is read as hexadecimal pairs with the space ignored, so five
    // characters become two bytes.
    auto binary = message("t", "48 65");
    binary.format = ConnectionMessage::Format::binary;
    EXPECT_EQ(MQTT::publish(binary, variables()).payload, Bytes({0x48, 0x65}));
}

TEST(MQTTPublishBuilding, Refusals)
{
    // Starts from a message that would build and applies one change, so the refusal can only come
    // from that change. It returns the message by value because the table rows keep their own
    // copies.
    const auto withProperty = [](auto change) {
        auto m = message("t");
        change(m);
        return m;
    };
    struct Row {
        const char* name;
        ConnectionMessage message;
        std::string expected;
    };
    const Row rows[] = {
        {"empty topic", message("  "), "Enter a topic to publish to."},
        {"wildcard topic", message("a/#"), plusOrHash},
        {"wildcard response topic", withProperty([](auto& m) { m.properties.responseTopic = "a/#"; }),
         "Response topic: " + plusOrHash},
        {"long content type", withProperty([](auto& m) { m.properties.contentType = std::string(65536, 'x'); }),
         "The content type is longer than 65,535 bytes, the most MQTT allows."},
        {"long user property", withProperty([](auto& m) {
             // The value is what breaks the limit, but the error names the property. The
             // 50-character name is cut to its first 40 there, so a long name can't swamp the
             // sentence.
             m.properties.userProperties = {KeyValue(std::string(50, 'n'), std::string(70000, 'v'))};
         }),
         "The user property \u201C" + std::string(40, 'n')
             + "\u201D is longer than 65,535 bytes, the most MQTT allows."},
        {"bad hexadecimal", withProperty([](auto& m) {
             m.format = ConnectionMessage::Format::binary;
             // Two characters make a complete pair, so the refusal is about the g and not about an
             // odd count.
             m.text = "4g";
         }),
         "This isn\u2019t hexadecimal: use pairs of 0\u20139 and a\u2013f, such as 48 65 6c 6c 6f."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(failure([&] { MQTT::publish(row.message, variables()); }), row.expected);
    }
}

// composedPayload knows the connection and therefore the version, unlike MQTT::publish, which
// takes only the message and variables. That is why the dropping of properties is tested through
// it.
TEST(MQTTPublishBuilding, MQTT311DropsPropertiesOfTheComposedPayload)
{
    auto connection = mqtt({{"version", "3.1.1"}});
    connection.message = message("t");
    connection.message.properties.contentType = "text/plain";
    connection.message.properties.userProperties = {KeyValue("a", "1")};
    const auto v311 = composedPayload(connection, variables());
    ASSERT_EQ(v311.kind(), ConnectionPayload::Kind::publish);
    EXPECT_FALSE(v311.publishValue().contentType);
    EXPECT_TRUE(v311.publishValue().userProperties.empty());

    // The message itself was not changed by the 3.1.1 build: switching the version back brings the
    // content type out again.
    connection.setSetting(JSONValue("5"), "version");
    EXPECT_EQ(composedPayload(connection, variables()).publishValue().contentType, "text/plain");

    // The checks still run under 3.1.1.
    connection.setSetting(JSONValue("3.1.1"), "version");
    connection.message.properties.contentType = std::string(65536, 'x');
    EXPECT_NE(failure([&] { composedPayload(connection, variables()); }), "no failure");
}

// The details come in a fixed order: QoS, then the retained or sent-again flag, then the
// properties that are set. Unset ones leave no entry, and the topic is not among them.
TEST(MQTTPublishBuilding, LogDetails)
{
    MQTTPublish publish("t", {}, 1, true);
    publish.contentType = "text/plain";
    publish.messageExpiry = 60;
    publish.userProperties = {{"a", "1"}};
    EXPECT_EQ(MQTT::logDetails(publish),
              (std::vector<std::string> {"QoS 1", "retained", "Content type text/plain", "Expires after 60 s", "a = 1"}));

    MQTTPublish again("t", {}, 0, false);
    again.duplicate = true;
    again.responseTopic = "r";
    again.correlationData = Bytes {0xFF, 0x00};
    EXPECT_EQ(MQTT::logDetails(again), (std::vector<std::string> {"QoS 0", "sent again by the broker", "Response topic r",
                                                                  "Correlation data ff 00"}));
}

// The size is worked out without encoding, so it has to follow the encoder in both versions. Here
// the body is 5 bytes of topic, 2 of identifier and 300 of payload, plus 17 of properties under
// version 5. With the type byte and two length bytes that makes 327 bytes, or 310 under 3.1.1.
TEST(MQTTPublishBuilding, PacketSizeMatchesTheEncoderAndRefusesOversizedPublishes)
{
    MQTTPublish publish("a/b", Bytes(300, 'x'), 1, false);
    publish.contentType = "c";
    publish.messageExpiry = 9;
    publish.userProperties = {{"n", "v"}};
    for (auto version : {MQTT::Version::v5, MQTT::Version::v311}) {
        const auto encoded = MQTTPacket::publish(std::uint16_t(7), publish).encoded(version);
        EXPECT_EQ(MQTT::publishPacketSize(publish, version, true), static_cast<std::int64_t>(encoded.size()));
    }

    // A payload one byte past what a four-byte remaining length can announce.
    MQTTPublish huge("t", {}, 0, false);
    // The topic takes 3 bytes of the remaining length, so this payload brings it to the maximum
    // plus one. Removing one byte below lands exactly on the maximum, which is accepted. The
    // buffer really takes about 256 MB of memory while the test runs.
    huge.payload.resize(static_cast<std::size_t>(MQTT::maxRemainingLength) - 3 + 1);   // 2 + 1 bytes of topic
    EXPECT_EQ(failure([&] { MQTT::checkPublishSize(huge, MQTT::Version::v311, false, std::nullopt); }),
              "This message is too large for MQTT: a packet holds at most 256 MB. Send less.");
    huge.payload.pop_back();
    EXPECT_NO_THROW(MQTT::checkPublishSize(huge, MQTT::Version::v311, false, std::nullopt));

    // The broker's limit counts the whole packet, header included. This one is 106 bytes: 3 of
    // topic, 1 for the empty property block, 100 of payload and 2 of header. A limit of 106 lets
    // it through and 105 refuses it.
    const MQTTPublish small("t", Bytes(100, 'x'), 0, false);
    const auto size = MQTT::publishPacketSize(small, MQTT::Version::v5, false);
    EXPECT_NO_THROW(MQTT::checkPublishSize(small, MQTT::Version::v5, false, static_cast<std::uint32_t>(size)));
    EXPECT_EQ(failure([&] {
                  MQTT::checkPublishSize(small, MQTT::Version::v5, false, static_cast<std::uint32_t>(size - 1));
              }),
              "This message is larger than the broker accepts (at most " + KelvorPlatform::formatByteCount(size - 1)
                  + " per packet). Send less.");
}
