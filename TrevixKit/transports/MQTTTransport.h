#pragma once
// The MQTT 3.1.1 and 5 client of one connection attempt. Its packets travel over a carrier,
// another transport: a byte stream for mqtt://, mqtts:// and other addresses, a WebSocket for
// ws:// and wss://. It reports the connection opened only once the broker accepted CONNECT,
// keeps the limits the broker announced, waits for acknowledgements, keeps the broker's
// subscriptions in step with the tab and keeps the connection alive.
#include <TrevixKit/connections/ConnectionTransport.h>
#include <TrevixKit/transports/MQTTPacket.h>
#include <platform/Bytes.h>
#include <platform/Executor.h>
#include <platform/Task.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace KelvorPlatform {
class IoRuntime;
} // namespace KelvorPlatform

namespace TrevixKit {

class HTTPClient;

// Everything the transport does runs on its own executor (a strand of the io runtime in the
// application), which stands for the actor of the design: the session's calls hop onto it,
// the carrier's events arrive on it, its timers fire on it. Operations interleave only where
// a coroutine waits, and every step re-reads the state it needs after a wait.
class MQTTTransport final : public ConnectionTransport, public std::enable_shared_from_this<MQTTTransport> {
public:
    enum class Phase { link, connack, open, ended };
    enum class CarrierKind { stream, webSocket };
    // Makes the carrier of an attempt; none when that carrier cannot be made.
    using CarrierFactory = std::function<std::shared_ptr<ConnectionTransport>(CarrierKind)>;

    // How long the broker has to answer a publish, SUBSCRIBE or UNSUBSCRIBE.
    static constexpr std::chrono::seconds acknowledgementWait {30};

    // The application's transport: its own strand on `runtime`, the stream carrier on
    // `runtime`, the WebSocket carrier on `client`. Both must outlive the transport.
    MQTTTransport(KelvorPlatform::IoRuntime& runtime, HTTPClient& client);
    // Runs on `executor` (which must outlive the transport) with the carriers `factory` makes.
    MQTTTransport(KelvorPlatform::Executor& executor, CarrierFactory factory);
    ~MQTTTransport() override;

    MQTTTransport(const MQTTTransport&) = delete;
    MQTTTransport& operator=(const MQTTTransport&) = delete;

    void open(ResolvedConnection connection, TransportEventSink events) override;   // any thread
    KelvorPlatform::Task<void> send(ConnectionPayload payload) override;
    KelvorPlatform::Task<std::vector<std::string>> deliver(ConnectionPayload payload) override;
    bool queuesSends() const override { return true; }
    void queue(ConnectionPayload payload, std::uint64_t ticket) override;   // any thread
    KelvorPlatform::Task<void> updateSubscriptions(std::vector<MQTTSubscription> subscriptions) override;
    KelvorPlatform::Task<void> close() override;

    // The carrier an address needs: a WebSocket for ws and wss (in any case), else a stream.
    static CarrierKind carrierKind(const std::string& address);
    // The connection a carrier is opened with. Over a WebSocket: kind websocket, the address
    // of webSocketURL, the one header "Sec-WebSocket-Protocol: mqtt" and the WebSocket ping
    // off; a stream carrier gets the connection unchanged.
    static ResolvedConnection carrierConnection(const ResolvedConnection& connection, CarrierKind kind);
    // The address with the path "/mqtt" when it has no path at all; else unchanged.
    static std::string webSocketURL(const std::string& address);
    // Why an attempt failed when the connection ended before the CONNACK.
    static std::string connectEndedText(const std::optional<std::string>& carrierText, MQTT::Version version);

    // On the transport's executor; for tests.
    Phase phase() const { return m_phase; }
    KelvorPlatform::Executor& executor() const { return m_executor; }

private:
    // Where the outcome of one publish goes: the task waiting in deliver(), or the attempt's
    // event stream under the ticket of queue().
    struct Reply {
        std::optional<KelvorPlatform::Resolver<std::vector<std::string>>> task;
        std::uint64_t ticket = 0;
    };
    struct PublishWait {
        int qos = 0;
        KelvorPlatform::TimePoint sent;
        bool released = false;
        Reply done;
    };
    struct SubscribeWait {
        std::vector<MQTTSubscription> request;
    };
    struct UnsubscribeWait {
        std::vector<std::string> filters;
    };
    using Pending = std::variant<PublishWait, SubscribeWait, UnsubscribeWait>;

    struct Write {
        KelvorPlatform::Bytes bytes;
        std::function<void(std::exception_ptr)> done;   // with the carrier's error, or none; may be empty
    };
    struct Closing {
        bool finished = false;
        std::vector<KelvorPlatform::Resolver<void>> waiters;
    };

    // Runs `work` on the transport's executor and gives its outcome to the calling task.
    template<class T>
    KelvorPlatform::Task<T> onExecutor(KelvorPlatform::Task<T> work);
    // Starts `work` on the executor. Steps run only while the transport exists: its
    // executor goes first when it is destroyed.
    void run(KelvorPlatform::Task<void> work);
    static KelvorPlatform::Task<void> closeQuietly(std::shared_ptr<ConnectionTransport> link);

    // --- Connecting (all on the executor) ---
    void start(ResolvedConnection connection, TransportEventSink events);
    void carrierEvent(TransportEvent event);
    KelvorPlatform::Task<void> pump();
    KelvorPlatform::Task<void> handle(TransportEvent event);
    KelvorPlatform::Task<void> linkOpened(TransportEvent::Opened opened);
    KelvorPlatform::Task<void> receive(KelvorPlatform::Bytes bytes);
    // The buffered frames, after `first` when given.
    KelvorPlatform::Task<void> receiveFrames(std::optional<MQTTPacket> first);
    void receiveAtOnce();
    // Handles a packet that needs no wait; false for the others.
    bool handleAtOnce(const MQTTPacket& packet);
    KelvorPlatform::Task<void> pumpFrom(MQTTPacket packet);
    void brokeProtocol(const MQTTProtocolError& error);
    KelvorPlatform::Task<void> handle(MQTTPacket packet);
    KelvorPlatform::Task<void> handle(MQTTConnack connack);
    std::vector<std::string> openedDetails(const MQTTConnack& connack, int keepAlive) const;

    // --- Writing and ending ---
    KelvorPlatform::Task<void> write(KelvorPlatform::Bytes bytes);
    void enqueueWrite(KelvorPlatform::Bytes bytes, std::function<void(std::exception_ptr)> done);
    KelvorPlatform::Task<void> runWrites();
    // Writes and forgets: a failure shows up through a timer or the keep-alive.
    KelvorPlatform::Task<void> writeQuietly(KelvorPlatform::Bytes bytes);
    void writeInBackground(KelvorPlatform::Bytes bytes);
    void finish(TransportEvent event, bool closeLink);
    void stop();
    void protocolViolation(const std::string& text);
    void yield(TransportEvent event);
    KelvorPlatform::Bytes encoded(const MQTTPacket& packet) const { return packet.encoded(m_version); }

    // --- Open phase ---
    std::optional<std::uint16_t> allocateID();
    void publish(const MQTTPublish& message, Reply done);
    void settle(Reply& reply, std::vector<std::string> lines);
    void settle(Reply& reply, std::exception_ptr error);
    KelvorPlatform::Task<void> handlePubrec(MQTTAck ack);
    void complete(const MQTTAck& ack, const std::string& packetName);
    void fail(std::uint16_t id, std::exception_ptr error);
    void startTimer(std::uint16_t id);
    void cancelTimer(std::uint16_t id);
    KelvorPlatform::Task<void> timedOut(std::uint16_t id);
    KelvorPlatform::Task<void> handleReceived(std::optional<std::uint16_t> id, MQTTPublish publish);
    void reportPublish(MQTTPublish publish);
    KelvorPlatform::Task<void> handleSuback(std::uint16_t id, std::optional<std::string> reasonString,
                                            std::vector<std::uint8_t> reasons);
    KelvorPlatform::Task<void> handleUnsuback(std::uint16_t id);
    KelvorPlatform::Task<void> changeSubscriptions(std::vector<MQTTSubscription> subscriptions);
    KelvorPlatform::Task<void> syncSubscriptions();
    KelvorPlatform::Task<void> subscribe(std::vector<MQTTSubscription> subscriptions);
    // Register the wait for the broker's answer and give the packet to write.
    std::optional<KelvorPlatform::Bytes> subscribeRequest(std::vector<MQTTSubscription> subscriptions);
    std::optional<KelvorPlatform::Bytes> unsubscribeRequest(std::vector<std::string> filters);
    bool hasSubscriptionRequests() const;
    std::size_t publishesInFlight() const;
    void startKeepAlive(int seconds);
    KelvorPlatform::Task<void> keepAliveLoop(KelvorPlatform::Duration interval);
    std::optional<KelvorPlatform::Duration> keepAliveTick(KelvorPlatform::Duration interval);
    void disconnected(const MQTTDisconnect& disconnect);
    KelvorPlatform::Task<void> closeOnExecutor();

    std::unique_ptr<KelvorPlatform::Executor> m_ownedExecutor;   // a strand, or guarded work on a caller's executor
    KelvorPlatform::Executor& m_executor;
    CarrierFactory m_carrierFactory;

    std::shared_ptr<ConnectionTransport> m_link;
    std::optional<TransportEventSink> m_events;   // none before open and once the stream ended
    Phase m_phase = Phase::link;
    MQTTConnect m_connect;
    MQTT::Version m_version = MQTT::Version::v5;
    MQTTFrames m_frames;
    std::vector<std::string> m_handshakeDetails;
    std::optional<HandshakeResponse> m_handshakeResponse;
    std::optional<std::uint32_t> m_maximumPacketSize;
    int m_receiveMaximum = 65535;
    int m_maximumQoS = 2;
    bool m_retainAvailable = true;
    std::uint16_t m_nextID = 1;
    std::map<std::uint16_t, Pending> m_pending;
    std::map<std::uint16_t, KelvorPlatform::TimerHandle> m_timers;
    std::set<std::uint16_t> m_awaitingRelease;
    std::map<std::string, int> m_subscribed;
    std::vector<MQTTSubscription> m_wanted;
    std::map<std::string, int> m_refused;
    KelvorPlatform::TimePoint m_lastSent;
    std::optional<KelvorPlatform::TimePoint> m_pingSent;
    KelvorPlatform::TaskHandle m_keepAlive;

    std::deque<TransportEvent> m_inbox;   // carrier events not handled yet, in order
    bool m_pumping = false;
    std::deque<Write> m_writes;           // the write chain: one carrier send at a time, in order
    bool m_writing = false;
    std::shared_ptr<Closing> m_closing;
};

} // namespace TrevixKit
