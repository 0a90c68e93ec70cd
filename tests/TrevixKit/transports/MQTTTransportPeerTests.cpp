// The MQTT transport against a real mosquitto broker on loopback, over TCP, TLS and WebSocket.
#include "MQTTTransportScript.h"

#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/transports/MQTTTransport.h>
#include <TrevixKit/transports/WebSocketTransport.h>
#include <platform/IoRuntime.h>
#include <platform/ManualExecutor.h>
#include <platform/Process.h>
#include <platform/StrandExecutor.h>
#include <tests/support/MosquittoPeer.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

// Listeners name only the options a case sets.
#pragma clang diagnostic ignored "-Wmissing-designated-field-initializers"

#include <cstdlib>
#include <filesystem>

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

ResolvedConnection brokerConnection(std::string url, MQTTConnect connect, bool verifyTLS = true)
{
    ConnectionSettings settings;
    settings.verifyTLS = verifyTLS;
    ResolvedConnection resolved(Connection::Kind::mqtt, std::move(url), {}, settings);
    resolved.mqtt = std::move(connect);
    return resolved;
}

bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.rfind(prefix, 0) == 0;
}

class MQTTTransportPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (MosquittoPeer::available())
            return;
        if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
            FAIL() << "mosquitto is not installed";
        GTEST_SKIP() << "mosquitto is not installed";
    }

    KelvorPlatform::IoRuntime runtime {2};
    HTTPClient client;
    KelvorPlatform::ManualExecutor owner;   // the session's side
};

// One connection to the broker as a session drives it; events arrive on the test's executor.
class BrokerClient {
public:
    BrokerClient(KelvorPlatform::IoRuntime& runtime, HTTPClient& client, KelvorPlatform::ManualExecutor& owner)
        : m_owner(owner)
        , m_strand(boost::asio::make_strand(runtime.context()))
        , transport(std::make_shared<MQTTTransport>(m_strand, [&runtime, &client](MQTTTransport::CarrierKind kind) {
            return kind == MQTTTransport::CarrierKind::webSocket ? std::make_shared<WebSocketTransport>(runtime, client) : nullptr;
        }))
    {
        m_sink = TransportEventSink(owner, [this](TransportEvent event) { events.push_back(std::move(event)); });
    }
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
        if (!m_owner.runUntil([this] { return events.size() > m_read; }, limit))
            return "nothing within the time";
        return describeEvent(events[m_read++]);
    }
    const TransportEvent& last() const { return events.at(m_read - 1); }
    // Lets the broker's and the transport's work run for a while, then tells whether any
    // event came that was not read yet.
    bool quietFor(std::chrono::milliseconds span)
    {
        m_owner.runUntil([this] { return events.size() > m_read; }, span);
        return events.size() == m_read;
    }

    Lines deliver(MQTTPublish publish)
    {
        return KelvorPlatform::runToCompletion(m_owner, transport->deliver(ConnectionPayload::publish(std::move(publish))));
    }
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
        m_closed = true;
        KelvorPlatform::runToCompletion(m_owner, transport->close());
    }

    std::vector<TransportEvent> events;

private:
    KelvorPlatform::ManualExecutor& m_owner;
    KelvorPlatform::StrandExecutor m_strand;
    TransportEventSink m_sink;
    std::size_t m_read = 0;
    bool m_closed = false;

public:
    std::shared_ptr<MQTTTransport> transport;
};

// Subscribes, publishes at every QoS with properties, unsubscribes: everything a tab does.
void exerciseTraffic(BrokerClient& mqtt, MQTT::Version version)
{
    EXPECT_EQ(mqtt.next(), "event: Subscribed to kt/# (QoS 2)");

    for (int qos = 0; qos <= 2; ++qos) {
        SCOPED_TRACE("QoS " + std::to_string(qos));
        MQTTPublish publish = message("kt/" + std::to_string(qos), "payload " + std::to_string(qos), qos);
        if (version == v5) {
            publish.contentType = "text/plain";
            publish.responseTopic = "kt/reply";
            publish.correlationData = bytes("c-1");
            publish.messageExpiry = 600;
            publish.userProperties = {{"a", "1"}, {"a", "2"}};
        }
        const Lines lines = mqtt.deliver(publish);
        if (qos == 0)
            EXPECT_TRUE(lines.empty());
        else
            EXPECT_TRUE(lines.size() == 1 && startsWith(lines[0], qos == 1 ? "PUBACK after " : "PUBCOMP after ")) << lines.size();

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
            EXPECT_EQ(got, message(publish.topic, "payload " + std::to_string(qos), qos));
        }
    }

    mqtt.update({{"kt/other", 1}});
    EXPECT_EQ(mqtt.next(), "event: Unsubscribed from kt/#");
    EXPECT_EQ(mqtt.next(), "event: Subscribed to kt/other (QoS 1)");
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
            BrokerClient mqtt(runtime, client, owner);
            auto connection = brokerConnection(address, connectParameters(version, "kt-ws", {{"kt/#", 2}}), false);
            connection.headers = {{"X-Dropped", "1"}};
            mqtt.open(connection);
            const std::string opened = mqtt.next();
            EXPECT_TRUE(startsWith(opened, "opened: ")) << opened;
            EXPECT_TRUE(opened.ends_with(" | " + versionName(version) + " | clean start | keep alive 60 s | Client ID kt-ws")) << opened;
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
    EXPECT_TRUE(startsWith(overWebSocket.next(), "failed")) << describeEvent(overWebSocket.last());
    EXPECT_TRUE(overWebSocket.quietFor(100ms));
}

TEST_F(MQTTTransportPeerTest, HungBrokerEndsTheConnectionAfterAnUnansweredPing)
{
    MosquittoPeer broker({MosquittoListener {}, MosquittoListener {.websockets = true}});
    BrokerClient mqtt(runtime, client, owner);
    auto connect = connectParameters(v311, "kt-hung");
    connect.keepAlive = 1;
    mqtt.open(brokerConnection("ws://127.0.0.1:" + std::to_string(broker.port(1)), connect));
    EXPECT_TRUE(startsWith(mqtt.next(), "opened: "));
    broker.pause();
    EXPECT_EQ(mqtt.next(), "lost: No answer to the ping within 1 s.");
    broker.resume();
}
