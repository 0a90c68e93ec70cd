// The MQTT transport against a real mosquitto broker on loopback, over TCP, TLS and WebSocket.
#include "MQTTTransportScript.h"

#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/transports/MQTTTransport.h>
#include <platform/IoRuntime.h>
#include <platform/ManualExecutor.h>
#include <platform/Process.h>
#include <tests/support/MosquittoPeer.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

// Listeners name only the options a case sets.
#pragma clang diagnostic ignored "-Wmissing-designated-field-initializers"

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <unistd.h>

using namespace TrevixKit;
using namespace TrevixKitTests;
using KelvorPlatform::Bytes;
using KtTest::MosquittoListener;
using KtTest::MosquittoPeer;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

namespace {

constexpr auto v5 = MQTT::Version::v5;
constexpr auto v311 = MQTT::Version::v311;

std::string versionName(MQTT::Version version)
{
    return version == v5 ? "MQTT 5" : "MQTT 3.1.1";
}

Bytes bytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

MQTTPublish message(std::string topic, std::string payload, int qos, bool retain = false)
{
    return MQTTPublish(std::move(topic), bytes(payload), qos, retain);
}

MQTTConnect connectParameters(MQTT::Version version, std::string clientID, std::vector<MQTTSubscription> subscriptions = {})
{
    MQTTConnect connect;
    connect.version = version;
    connect.clientID = std::move(clientID);
    connect.keepAlive = 60;
    connect.subscriptions = std::move(subscriptions);
    return connect;
}

// The url scheme picks the carrier (mqtt, mqtts, ws, wss) and the MQTT parameters travel beside it
// in `mqtt`. Cases that meet the broker's self-signed certificate must pass verifyTLS as false, or
// the connection fails before any MQTT is exchanged.
ResolvedConnection brokerConnection(std::string url, MQTTConnect connect, bool verifyTLS = true)
{
    ConnectionSettings settings;
    settings.verifyTLS = verifyTLS;
    ResolvedConnection resolved(Connection::Kind::mqtt, std::move(url), {}, settings);
    resolved.mqtt = std::move(connect);
    return resolved;
}

// `listener` is the index in the list the broker was built with, so 0 is its first or only
// listener.
std::string tcpURL(const MosquittoPeer& broker, std::size_t listener = 0)
{
    return "mqtt://127.0.0.1:" + std::to_string(broker.port(listener));
}

// Searching backwards from position 0 can match only at the start, so the rest of a long text is
// not scanned.
bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Without mosquitto the cases are skipped on a developer's machine but fail under CI, where a skip
// could pass unnoticed. Either way gtest does not run the test body.
class MQTTTransportPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (MosquittoPeer::available())
            return;
        if (KtTest::underCI())
            FAIL() << "mosquitto is not installed";
        GTEST_SKIP() << "mosquitto is not installed";
    }

    // Declared first, so destroyed last: the HTTP client and the executor go while the runtime
    // still exists. Every BrokerClient is a local of a test body and is gone before any of the
    // three.
    KelvorPlatform::IoRuntime runtime {2};
    HTTPClient client;
    KelvorPlatform::ManualExecutor owner;   // the session's side
};

// One connection to the broker as a session drives it; events arrive on the test's executor.
class BrokerClient {
public:
    // The sink's callback captures `this`, so a BrokerClient has to stay where it was built. Its
    // events pile up in `events` in order of arrival, and `m_read` marks how far the test has
    // read.
    BrokerClient(KelvorPlatform::IoRuntime& runtime, HTTPClient& client, KelvorPlatform::ManualExecutor& owner)
        : m_owner(owner), transport(std::make_shared<MQTTTransport>(runtime, client))
    {
        m_sink = TransportEventSink(owner, [this](TransportEvent event) { events.push_back(std::move(event)); });
    }
    // The sink is closed first, because closing the transport runs the executor again while this
    // object is already on its way out. A test that has called close() itself does not get a
    // second one.
    ~BrokerClient()
    {
        m_sink.close();
        if (!m_closed)
            close();
    }

    void open(ResolvedConnection connection) { transport->open(std::move(connection), m_sink); }

    // Waits for the next event not read yet and gives its line.
    std::string next(std::chrono::milliseconds limit = 10s)
    {
        // Running out of time gives a text that matches no expected line, so the comparison fails
        // readably instead of hanging. `m_read` moves only when an event was really there.
        if (!m_owner.runUntil([this] { return events.size() > m_read; }, limit))
            return "nothing within the time";
        return describeEvent(events[m_read++]);
    }
    // Valid only after next() has returned an event; before that the index wraps round and at()
    // throws. The reference points into `events`, so use it before the executor runs again, as a
    // new event may move the vector's storage.
    const TransportEvent& last() const { return events.at(m_read - 1); }
    // Lets the broker's and the transport's work run for a while, then tells whether any
    // event came that was not read yet.
    bool quietFor(std::chrono::milliseconds span)
    {
        // Ends early when an event arrives and does not consume it: a false result leaves that
        // event for the following next(). An event that was already waiting gives false at once.
        m_owner.runUntil([this] { return events.size() > m_read; }, span);
        return events.size() == m_read;
    }

    // Runs the executor until the publish has finished, so events that arrive meanwhile are stored
    // for later next() calls. A refused publish comes out as an exception, which deliverError()
    // relies on.
    Lines deliver(MQTTPublish publish)
    {
        return KelvorPlatform::runToCompletion(m_owner, transport->deliver(ConnectionPayload::publish(std::move(publish))));
    }
    // Starts a publish without waiting for it; the outcome arrives while the test waits.
    std::shared_ptr<std::optional<KelvorPlatform::Outcome<Lines>>> deliverLater(MQTTPublish publish)
    {
        // Shared between the caller and the completion callback, so it lives until both are done
        // with it. The optional stays empty while the publish is still waiting.
        auto outcome = std::make_shared<std::optional<KelvorPlatform::Outcome<Lines>>>();
        KelvorPlatform::spawn(m_owner, transport->deliver(ConnectionPayload::publish(std::move(publish))),
                              [outcome](KelvorPlatform::Outcome<Lines> result) { outcome->emplace(std::move(result)); });
        // Gets the publish under way before the caller goes on, so that a publish made right after
        // it finds this one already waiting.
        m_owner.runUntilIdle();
        return outcome;
    }
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) { return m_owner.runUntil(done, limit); }
    // Turns a refusal into its text for EXPECT_EQ. A publish that unexpectedly succeeds gives "no
    // error", and an exception of another type passes through and fails the test.
    std::string deliverError(MQTTPublish publish)
    {
        try {
            deliver(std::move(publish));
        } catch (const KelvorPlatform::Error& error) {
            return error.description();
        }
        return "no error";
    }
    void update(std::vector<MQTTSubscription> subscriptions)
    {
        KelvorPlatform::runToCompletion(m_owner, transport->updateSubscriptions(std::move(subscriptions)));
    }
    void close()
    {
        // Set before the wait, so the destructor does not close a second time even if this close
        // throws.
        m_closed = true;
        KelvorPlatform::runToCompletion(m_owner, transport->close());
    }

    std::vector<TransportEvent> events;

private:
    KelvorPlatform::ManualExecutor& m_owner;
    TransportEventSink m_sink;
    std::size_t m_read = 0;
    bool m_closed = false;

public:
    // Declared last, so this reference to the transport is dropped while the sink and `events`
    // still exist.
    std::shared_ptr<MQTTTransport> transport;
};

// Subscribes, publishes at every QoS with properties, unsubscribes: everything a tab does.
void exerciseTraffic(BrokerClient& mqtt, MQTT::Version version)
{
    // The caller must already have read the "opened" line and must have asked for kt/# at QoS 2. A
    // broker delivers at the lower of the published and the granted QoS, so with 2 granted each
    // message comes back at the QoS it was sent with.
    EXPECT_EQ(mqtt.next(), "event: Subscribed to kt/# (QoS 2)");

    for (int qos = 0; qos <= 2; ++qos) {
        SCOPED_TRACE("QoS " + std::to_string(qos));
        MQTTPublish publish = message("kt/" + std::to_string(qos), "payload " + std::to_string(qos), qos);
        if (version == v5) {
            publish.contentType = "text/plain";
            publish.responseTopic = "kt/reply";
            publish.correlationData = bytes("c-1");
            publish.messageExpiry = 600;
            // The same name twice with different values: user properties are an ordered list, and
            // a map on the way would lose one of them.
            publish.userProperties = {{"a", "1"}, {"a", "2"}};
        }
        const Lines lines = mqtt.deliver(publish);
        // QoS 0 is never acknowledged, so there is nothing to report. QoS 1 ends with PUBACK and
        // QoS 2 with PUBCOMP; a single line also means the broker did not add that nobody was
        // subscribed.
        if (qos == 0)
            EXPECT_TRUE(lines.empty());
        else
            EXPECT_TRUE(lines.size() == 1 && startsWith(lines[0], qos == 1 ? "PUBACK after " : "PUBCOMP after ")) << lines.size();

        // The client hears its own message through its kt/# subscription. The expected prefix
        // stops after the QoS digit, because other details may follow before the closing bracket.
        const std::string received = mqtt.next();
        ASSERT_TRUE(startsWith(received, "received kt/" + std::to_string(qos) + ": payload " + std::to_string(qos) + " [QoS "
                                             + std::to_string(qos)))
            << received;
        const auto& got = std::get<TransportEvent::Received>(mqtt.last().value).payload.publishValue();
        EXPECT_EQ(got.qos, qos);
        if (version == v5) {
            EXPECT_EQ(got.contentType, publish.contentType);
            EXPECT_EQ(got.responseTopic, publish.responseTopic);
            EXPECT_EQ(got.correlationData, publish.correlationData);
            EXPECT_EQ(got.userProperties, publish.userProperties);
            ASSERT_TRUE(got.messageExpiry);
            EXPECT_LE(*got.messageExpiry, 600u);   // the broker passes on what is left of it
            EXPECT_GE(*got.messageExpiry, 590u);
        } else {
            // MQTT 3.1.1 has no properties, so the whole message must equal one built afresh with
            // none set.
            EXPECT_EQ(got, message(publish.topic, "payload " + std::to_string(qos), qos));
        }
    }

    // The list replaces the whole set: kt/# is missing from it and is dropped, kt/other is new and
    // is added. The two events must come in that order.
    mqtt.update({{"kt/other", 1}});
    EXPECT_EQ(mqtt.next(), "event: Unsubscribed from kt/#");
    EXPECT_EQ(mqtt.next(), "event: Subscribed to kt/other (QoS 1)");
    // kt/1 matches the old kt/# but not kt/other. Had the unsubscribe not taken effect, this
    // message would turn up in the last next() below in place of "heard". Only MQTT 5 can say in
    // its PUBACK that nobody was subscribed, hence the check for one version.
    const Lines unheard = mqtt.deliver(message("kt/1", "nobody listens", 1));
    if (version == v5)
        EXPECT_EQ(unheard.size(), 2u);   // "no subscribers"
    mqtt.deliver(message("kt/other", "heard", 1));
    EXPECT_EQ(mqtt.next(), "received kt/other: heard [QoS 1]");
}

} // namespace

TEST_F(MQTTTransportPeerTest, TrafficOverWebSocket)
{
    // This mosquitto starts only with a plain listener beside its WebSocket ones.
    MosquittoPeer broker({MosquittoListener {}, MosquittoListener {.websockets = true}, MosquittoListener {.tls = true, .websockets = true}});
    const std::string addresses[] = {
        "ws://127.0.0.1:" + std::to_string(broker.port(1)),    // gets the path /mqtt
        "wss://127.0.0.1:" + std::to_string(broker.port(2)) + "/mqtt",
    };
    for (const auto& address : addresses) {
        for (auto version : {v311, v5}) {
            SCOPED_TRACE(address + " " + versionName(version));
            // All four rounds share one broker and one Client ID. The destructor closes each
            // client at the end of its round, so the next round does not take over a live session.
            BrokerClient mqtt(runtime, client, owner);
            auto connection = brokerConnection(address, connectParameters(version, "kt-ws", {{"kt/#", 2}}), false);
            connection.headers = {{"X-Dropped", "1"}};
            mqtt.open(connection);
            const std::string opened = mqtt.next();
            EXPECT_TRUE(startsWith(opened, "opened: ")) << opened;
            // Matching the end also shows that no detail follows the Client ID, such as a limit
            // set by the broker.
            EXPECT_TRUE(opened.ends_with(" | " + versionName(version) + " | clean start | keep alive 60 s | Client ID kt-ws")) << opened;
            // Over WebSocket the opened event carries the HTTP answer to the handshake, and 101 is
            // the status that switches protocols.
            const auto& response = std::get<TransportEvent::Opened>(mqtt.last().value).response;
            ASSERT_TRUE(response);
            EXPECT_EQ(response->status, 101);
            exerciseTraffic(mqtt, version);
        }
    }
}

TEST_F(MQTTTransportPeerTest, WrongListenerForTheCarrier)
{
    MosquittoPeer broker({MosquittoListener {}, MosquittoListener {.websockets = true}});
    // A WebSocket handshake at a plain MQTT port: the carrier's own failure, unchanged.
    BrokerClient overWebSocket(runtime, client, owner);
    overWebSocket.open(brokerConnection("ws://127.0.0.1:" + std::to_string(broker.port(0)), connectParameters(v5, "kt-wrong")));
    // "failed" without a colon accepts both "failed: " and "failed final: ", since this case
    // doesn't fix which of them the carrier reports.
    EXPECT_TRUE(startsWith(overWebSocket.next(), "failed")) << describeEvent(overWebSocket.last());
    // The failure must be the only event, with no "closed" or "lost" after it.
    EXPECT_TRUE(overWebSocket.quietFor(100ms));

    // Plain MQTT at the WebSocket port: its HTTP answer is no MQTT.
    BrokerClient plain(runtime, client, owner);
    plain.open(brokerConnection("mqtt://127.0.0.1:" + std::to_string(broker.port(1)), connectParameters(v5, "kt-wrong")));
    const std::string answer = plain.next();
    // The expected text ends at the colon because what follows depends on the bytes the broker
    // sent.
    EXPECT_TRUE(startsWith(answer, "failed final: The broker broke the MQTT protocol: The broker sent something that isn’t MQTT: "))
        << answer;
}

TEST_F(MQTTTransportPeerTest, TrafficAtEveryQoSOverTCP)
{
    MosquittoPeer broker;
    for (auto version : {v311, v5}) {
        SCOPED_TRACE(versionName(version));
        BrokerClient mqtt(runtime, client, owner);
        mqtt.open(brokerConnection(tcpURL(broker), connectParameters(version, "kt-tcp", {{"kt/#", 2}})));
        const std::string opened = mqtt.next();
        EXPECT_TRUE(startsWith(opened, "opened: ")) << opened;
        EXPECT_NE(opened.find(" | " + versionName(version) + " | clean start | keep alive 60 s | Client ID kt-tcp"), std::string::npos)
            << opened;
        exerciseTraffic(mqtt, version);
        mqtt.close();
        // A close the client asked for is not reported back as an event.
        EXPECT_TRUE(mqtt.quietFor(100ms));
    }
}

TEST_F(MQTTTransportPeerTest, TrafficOverTLS)
{
    MosquittoPeer broker({MosquittoListener {.tls = true}});
    const std::string url = "mqtts://127.0.0.1:" + std::to_string(broker.port());
    for (auto version : {v311, v5}) {
        SCOPED_TRACE(versionName(version));
        BrokerClient mqtt(runtime, client, owner);
        mqtt.open(brokerConnection(url, connectParameters(version, "kt-tls", {{"kt/#", 2}}), false));
        EXPECT_TRUE(startsWith(mqtt.next(), "opened: "));
        exerciseTraffic(mqtt, version);
    }

    // The broker's self-signed certificate is refused with verification on: the carrier's
    // own failure, before any MQTT.
    BrokerClient verifying(runtime, client, owner);
    verifying.open(brokerConnection(url, connectParameters(v5, "kt-verify")));
    EXPECT_TRUE(startsWith(verifying.next(), "failed")) << describeEvent(verifying.last());
}

TEST_F(MQTTTransportPeerTest, LimitsTheBrokerAnnouncesAreKept)
{
    // max_inflight_messages is also the receive maximum the broker announces.
    MosquittoPeer broker({MosquittoListener {.lines = {"max_qos 1"}}},
                         {"max_packet_size 1000", "max_keepalive 20", "retain_available false", "max_inflight_messages 2"});
    BrokerClient mqtt(runtime, client, owner);
    mqtt.open(brokerConnection(tcpURL(broker), connectParameters(v5, "kt-limits")));
    const std::string opened = mqtt.next();
    // The client asked for 60 s and the broker allows 20, so the broker's value must win and be
    // shown as its choice.
    EXPECT_TRUE(opened.ends_with(" | MQTT 5 | clean start | keep alive 20 s, set by the broker | Client ID kt-limits"
                                 " | largest message 1 KB | QoS 1 at most | no retained messages"))
        << opened;

    EXPECT_EQ(mqtt.deliverError(message("kt/a", "x", 2)), "This broker accepts QoS 1 at most.");
    EXPECT_EQ(mqtt.deliverError(message("kt/a", "x", 0, true)), "This broker doesn’t keep retained messages: turn off Retain.");
    // The limit is on the whole packet, not the payload. With 1000 bytes of payload the packet is
    // 1012: 3 for the fixed header, 6 for the topic, 2 for the packet ID and 1 for the empty
    // properties. The 900-byte message below makes 912 and fits.
    EXPECT_EQ(mqtt.deliverError(message("kt/a", std::string(1000, 'x'), 1)), "This message is larger than the broker accepts (1 KB).");
    // None of the refusals reached the broker, which would have dropped the connection.
    EXPECT_EQ(mqtt.deliver(message("kt/a", std::string(900, 'x'), 1)).size(), 2u);   // no subscribers

    // With the broker frozen, two publishes wait for their PUBACK and a third is refused.
    broker.pause();
    // deliver() would block here, since no PUBACK can come from a frozen broker.
    auto first = mqtt.deliverLater(message("kt/a", "1", 1));
    auto second = mqtt.deliverLater(message("kt/a", "2", 1));
    EXPECT_EQ(mqtt.deliverError(message("kt/a", "3", 1)),
              "The broker takes at most 2 messages waiting for an acknowledgement. Wait for them, then publish again.");
    // QoS 0 needs no acknowledgement, so it neither counts towards the limit of 2 nor waits for
    // the broker.
    EXPECT_TRUE(mqtt.deliver(message("kt/a", "4", 0)).empty());
    broker.resume();
    EXPECT_TRUE(mqtt.waitFor([&] { return first->has_value() && second->has_value(); }));
    EXPECT_TRUE((*first)->succeeded());
    EXPECT_TRUE((*second)->succeeded());
    EXPECT_TRUE(mqtt.quietFor(100ms));
}

TEST_F(MQTTTransportPeerTest, SubscriptionsGrantedAtALowerQoSAreNotAskedAgain)
{
    MosquittoPeer broker({MosquittoListener {.lines = {"max_qos 1"}}});
    for (auto version : {v311, v5}) {
        SCOPED_TRACE(versionName(version));
        BrokerClient mqtt(runtime, client, owner);
        mqtt.open(brokerConnection(tcpURL(broker), connectParameters(version, "kt-grant", {{"kt/a", 2}, {"kt/b", 0}})));
        EXPECT_TRUE(startsWith(mqtt.next(), "opened: "));
        // The broker grants kt/a only QoS 1 because of max_qos; the line names the asked QoS only
        // where it differs from the granted one.
        EXPECT_EQ(mqtt.next(), "event: Subscribed to kt/a (QoS 1, asked 2), kt/b (QoS 0)");
        mqtt.update({{"kt/b", 0}, {"kt/a", 2}});   // the same subscriptions in another order
        // Silence shows that the new list is compared with what was asked, not with what was
        // granted. Compared with the granted QoS 1, kt/a at 2 would look changed on every update.
        EXPECT_TRUE(mqtt.quietFor(200ms));
        mqtt.update({{"kt/a", 0}, {"kt/b", 0}});
        // Only kt/a is named: kt/b is unchanged and is not subscribed again, and a changed QoS
        // needs no unsubscribe first.
        EXPECT_EQ(mqtt.next(), "event: Subscribed to kt/a (QoS 0)");
    }
}

TEST_F(MQTTTransportPeerTest, KeepAlivePingsHoldAnIdleConnectionOpen)
{
    MosquittoPeer broker;
    BrokerClient mqtt(runtime, client, owner);
    auto connect = connectParameters(v311, "kt-idle");
    connect.keepAlive = 2;   // the broker drops a client silent for 3 s
    mqtt.open(brokerConnection(tcpURL(broker), connect));
    EXPECT_TRUE(startsWith(mqtt.next(), "opened: "));
    // 5 s of silence from the test is longer than the 3 s the broker tolerates, so the connection
    // survives only if the transport sends pings by itself.
    EXPECT_TRUE(mqtt.quietFor(5000ms));
    EXPECT_EQ(mqtt.deliver(message("kt/a", "still here", 1)).size(), 1u);
}

TEST_F(MQTTTransportPeerTest, WillIsPublishedWhenTheSessionIsTakenOver)
{
    MosquittoPeer broker;
    BrokerClient watcher(runtime, client, owner);
    watcher.open(brokerConnection(tcpURL(broker), connectParameters(v5, "kt-watcher", {{"kt/will", 1}})));
    EXPECT_TRUE(startsWith(watcher.next(), "opened: "));
    // The will is not retained, so the watcher's subscription has to be confirmed before anything
    // can trigger it.
    EXPECT_EQ(watcher.next(), "event: Subscribed to kt/will (QoS 1)");

    BrokerClient first(runtime, client, owner);
    auto connect = connectParameters(v5, "kt-same");
    connect.will = message("kt/will", "gone", 1);
    first.open(brokerConnection(tcpURL(broker), connect));
    EXPECT_TRUE(startsWith(first.next(), "opened: "));

    BrokerClient second(runtime, client, owner);
    // A broker allows one connection per Client ID, so this one pushes out `first`. As `first`
    // never sent a DISCONNECT, its will is due.
    second.open(brokerConnection(tcpURL(broker), connectParameters(v5, "kt-same")));
    EXPECT_TRUE(startsWith(second.next(), "opened: "));
    // This mosquitto drops the older connection without a DISCONNECT.
    const std::string takenOver = first.next();
    EXPECT_TRUE(startsWith(takenOver, "lost: ")) << takenOver;
    EXPECT_EQ(watcher.next(), "received kt/will: gone [QoS 1]");

    // A clean close sends DISCONNECT, so that will is not published.
    auto quiet = connectParameters(v311, "kt-quiet");
    quiet.will = message("kt/will", "should not come", 0);
    BrokerClient leaving(runtime, client, owner);
    leaving.open(brokerConnection(tcpURL(broker), quiet));
    EXPECT_TRUE(startsWith(leaving.next(), "opened: "));
    leaving.close();
    // The marker replaces waiting for something not to happen: a will published by the close above
    // would reach the watcher ahead of it, and the next line read would be "should not come".
    watcher.deliver(message("kt/will", "marker", 1));
    EXPECT_EQ(watcher.next(), "received kt/will: marker [QoS 1]");
}

TEST_F(MQTTTransportPeerTest, BadCredentialsAreRefused)
{
    // The process ID keeps test processes running at the same time out of each other's password
    // file.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kt-mqtt-passwords-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string passwords = (folder / "passwords").string();
    KelvorPlatform::Process::Options makePasswords;
    makePasswords.program = "mosquitto_passwd";
    // -c creates the file and -b takes the password from the command line, so the tool does not
    // stop to prompt for it.
    makePasswords.arguments = {"-b", "-c", passwords, "kt-user", "right"};
    makePasswords.timeLimit = 10s;
    const auto made = KelvorPlatform::Process::run(makePasswords);
    ASSERT_TRUE(made.succeeded()) << made.standardError;
    MosquittoPeer broker({MosquittoListener {.lines = {"allow_anonymous false", "password_file " + passwords}}});

    struct Row {
        MQTT::Version version;
        std::string password;
        std::string expected;
    };
    // The two versions number the same refusal differently, 0x87 in MQTT 5 and 5 in MQTT 3.1.1.
    // The row with the right password shows that the broker does accept this user, so the refusals
    // come from the password alone.
    const Row rows[] = {
        {v5, "wrong", "failed final: The broker refused the connection: " + MQTT::reasonText(0x87, v5, true) + " (0x87)"},
        {v311, "wrong", "failed final: The broker refused the connection: " + MQTT::reasonText(5, v311, true)},
        {v5, "right", "opened"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(versionName(row.version) + " " + row.password);
        BrokerClient mqtt(runtime, client, owner);
        auto connect = connectParameters(row.version, "kt-login");
        connect.username = "kt-user";
        connect.password = row.password;
        mqtt.open(brokerConnection(tcpURL(broker), connect));
        const std::string outcome = mqtt.next();
        EXPECT_TRUE(startsWith(outcome, row.expected)) << outcome;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(MQTTTransportPeerTest, StoppedBrokerEndsTheConnection)
{
    for (auto version : {v311, v5}) {
        SCOPED_TRACE(versionName(version));
        // Stopping ends the broker for good, so each version gets its own.
        MosquittoPeer broker;
        BrokerClient mqtt(runtime, client, owner);
        mqtt.open(brokerConnection(tcpURL(broker), connectParameters(version, "kt-lost")));
        EXPECT_TRUE(startsWith(mqtt.next(), "opened: "));
        broker.stop();
        const std::string ending = mqtt.next();
        EXPECT_TRUE(startsWith(ending, "lost: ")) << ending;
    }
}

TEST_F(MQTTTransportPeerTest, NothingListeningIsTheCarriersFailure)
{
    BrokerClient mqtt(runtime, client, owner);
    mqtt.open(brokerConnection("mqtt://127.0.0.1:" + std::to_string(KtTest::freeLoopbackPort()), connectParameters(v5, "kt-none")));
    const std::string outcome = mqtt.next();
    EXPECT_TRUE(startsWith(outcome, "failed")) << outcome;
    EXPECT_TRUE(mqtt.quietFor(100ms));
}

TEST_F(MQTTTransportPeerTest, HungBrokerEndsTheConnectionAfterAnUnansweredPing)
{
    MosquittoPeer broker;
    BrokerClient mqtt(runtime, client, owner);
    auto connect = connectParameters(v311, "kt-hung");
    // The shortest keep alive brings the ping soon, and the same 1 s shows up as the limit for its
    // answer.
    connect.keepAlive = 1;
    mqtt.open(brokerConnection(tcpURL(broker), connect));
    EXPECT_TRUE(startsWith(mqtt.next(), "opened: "));
    broker.pause();
    // A paused broker keeps its TCP connection open, so nothing but the missing ping answer can
    // reveal that it hangs.
    EXPECT_EQ(mqtt.next(), "lost: No answer to the ping within 1 s.");
    // The broker runs again before the client and then the broker itself are torn down at the end
    // of the scope.
    broker.resume();
}
