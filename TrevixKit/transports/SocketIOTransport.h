#pragma once
// The Socket.IO client transport: Engine.IO 4 over a WebSocket of its own, one namespace,
// events with optional acknowledgements, the server's heartbeat.
#include <TrevixKit/connections/ConnectionTransport.h>
#include <TrevixKit/protocols/SocketIO.h>
#include <TrevixKit/connections/SocketIOAddress.h>
#include <platform/IoRuntime.h>
#include <platform/StrandExecutor.h>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace TrevixKit {

class HTTPClient;
struct ResolvedRequest;

// Serves one attempt of a Socket.IO connection. It opens a WebSocket (its carrier) to the
// engine address with the WebSocket's own ping off, waits for the Engine.IO open packet,
// connects the namespace with the handshake payload and reports the connection opened only
// when the server accepted it. When the WebSocket fails to open on a first attempt, one
// HTTP long-polling request finds out why. All state lives on one strand of the runtime.
// Held by std::shared_ptr; callbacks hold it weakly.
class SocketIOTransport final : public ConnectionTransport, public std::enable_shared_from_this<SocketIOTransport> {
public:
    // Makes the carrier: a transport that speaks WebSocket frames (text and binary
    // payloads), reports opened / received / closed / failed and sends one frame per send.
    using CarrierFactory = std::function<std::shared_ptr<ConnectionTransport>()>;

    enum class Phase { handshake, engine, nameSpace, open, ended };

    // Over a WebSocketTransport on the same runtime and client. The client carries the
    // explaining polling requests and must outlive the transport.
    SocketIOTransport(KelvorPlatform::IoRuntime& runtime, HTTPClient& client);
    // Over the carrier the factory makes (once, here).
    SocketIOTransport(KelvorPlatform::IoRuntime& runtime, HTTPClient& client, CarrierFactory carrier);
    ~SocketIOTransport() override;
    SocketIOTransport(const SocketIOTransport&) = delete;
    SocketIOTransport& operator=(const SocketIOTransport&) = delete;

    void open(ResolvedConnection connection, TransportEventSink events) override;
    // Sends an event payload; returns when its frames were handed to the WebSocket, without
    // waiting for its acknowledgement.
    KelvorPlatform::Task<void> send(ConnectionPayload payload) override;
    // The same without a task each: the frames go straight into the WebSocket's write queue,
    // and what send() would throw comes back as a sent outcome with its sentence.
    bool queuesSends() const override { return true; }
    void queue(ConnectionPayload payload, std::uint64_t ticket) override;   // any thread
    // Says goodbye to the namespace when it is connected, then closes the WebSocket. The
    // event stream ends without an ending event. Safe to call more than once.
    KelvorPlatform::Task<void> close() override;

    // Whether a refused WebSocket's answer body is worth explaining: none, blank, or a JSON
    // object whose member "code" is the number literal 0 (a transport the server does not allow).
    static bool isBlankOrCodeZero(const std::optional<std::string>& body);

private:
    using Clock = std::chrono::steady_clock;
    using Strand = KelvorPlatform::StrandExecutor::Strand;
    template<class T>
    using Awaitable = boost::asio::awaitable<T>;

    // A one-shot event that coroutines on the strand can wait for.
    class Gate;

    struct PendingAck {
        std::string event;
        Clock::time_point sent;
        std::shared_ptr<boost::asio::steady_timer> timer;
        std::optional<std::uint64_t> ticket;   // queued: its frames' failure drops the wait
    };
    struct Assembling {
        SocketIO::Packet packet;
        std::int64_t size = 0;
        std::vector<KelvorPlatform::Bytes> attachments;
    };

    // ---- On the strand ----
    void start(ResolvedConnection connection, TransportEventSink events);
    void socketEventArrived(TransportEvent event);
    static Awaitable<void> pump(std::shared_ptr<SocketIOTransport> self);
    Awaitable<void> handleSocketEvent(TransportEvent event);
    void handleEngineText(const std::string& text);
    void openPacketArrived(const std::string& text);
    void messageArrived(const std::string& text);
    void binaryArrived(KelvorPlatform::Bytes bytes);
    void handlePacket(const SocketIO::Packet& packet, std::int64_t size, const std::vector<KelvorPlatform::Bytes>& attachments);
    void namespaceAccepted(const SocketIO::Packet& packet);
    void eventArrived(const SocketIO::Packet& packet, std::int64_t size, const std::vector<KelvorPlatform::Bytes>& attachments);
    void ackArrived(const SocketIO::Packet& packet, std::int64_t size, const std::vector<KelvorPlatform::Bytes>& attachments);
    void protocolFailure(const std::string& text);

    Awaitable<std::optional<std::string>> explainFailure();
    Awaitable<void> closePollingSession(std::string sid, bool verifyTLS);
    // One HTTP request through the client, given up after `limit`: the status and the first
    // bytes of the body; none when it fails.
    struct Answer {
        int status = 0;
        std::string body;
    };
    Awaitable<std::optional<Answer>> fetch(ResolvedRequest request, Clock::duration limit);

    static Awaitable<void> sendOnStrand(std::shared_ptr<SocketIOTransport> self, ConnectionPayload payload);
    // Checks one emit and gives its frames, its acknowledgement wait registered; throws the
    // user's sentence.
    std::vector<ConnectionPayload> framesOf(const ConnectionPayload& payload, std::optional<std::int64_t>& ackID,
                                            std::optional<std::uint64_t> ticket);
    void dropAck(std::int64_t id);
    void takeQueued();
    static Awaitable<void> writeQueued(std::shared_ptr<SocketIOTransport> self, std::vector<ConnectionPayload> frames,
                                       std::uint64_t ticket, std::optional<std::int64_t> ackID);
    // A queued emit that could not go: its acknowledgement wait ends, its sentence is reported once.
    void unsent(std::uint64_t ticket, const std::string& text);
    Awaitable<void> write(std::vector<ConnectionPayload> frames);
    // A write of its own, its failure ignored (the connect packet, pongs).
    void writeDetached(std::string frame);
    static Awaitable<void> writeIgnoringFailure(std::shared_ptr<SocketIOTransport> self, std::vector<ConnectionPayload> frames);

    void startAckTimer(std::int64_t id, double seconds, const std::shared_ptr<boost::asio::steady_timer>& timer);
    void ackTimedOut(std::int64_t id, double seconds);
    void heartbeatCheck();
    void heartbeatFailed();

    static Awaitable<void> closeOnStrand(std::shared_ptr<SocketIOTransport> self);
    static Awaitable<void> closeSequence(std::shared_ptr<SocketIOTransport> self, std::optional<std::string> goodbye,
                                         std::shared_ptr<Gate> done);
    static Awaitable<void> closeSocket(std::shared_ptr<SocketIOTransport> self);

    void yield(TransportEvent event);
    // Ends the attempt with its last event; closes the WebSocket when asked. Nothing once ended.
    void finish(TransportEvent event, bool closeSocket);
    // Ends the attempt without yielding anything.
    void stop();

    HTTPClient& m_client;
    Strand m_strand;
    std::unique_ptr<KelvorPlatform::StrandExecutor> m_executor;
    std::shared_ptr<ConnectionTransport> m_socket;

    std::optional<TransportEventSink> m_events;
    Phase m_phase = Phase::handshake;
    std::optional<ResolvedConnection> m_connection;
    std::optional<SocketIOAddress> m_address;
    std::vector<std::string> m_handshakeDetails;
    std::optional<HandshakeResponse> m_handshakeResponse;
    std::optional<SocketIO::EngineOpen> m_engine;
    Clock::time_point m_started = Clock::now();
    std::optional<Assembling> m_assembling;
    std::int64_t m_nextAckID = 0;
    std::map<std::int64_t, PendingAck> m_acks;
    std::map<std::int64_t, std::string> m_lateAcks;
    Clock::time_point m_lastPing = Clock::now();
    Clock::duration m_heartbeatWindow {};
    double m_heartbeatMilliseconds = 0;
    std::unique_ptr<boost::asio::steady_timer> m_heartbeat;
    std::deque<TransportEvent> m_socketEvents;
    bool m_pumping = false;
    std::shared_ptr<Gate> m_writing;
    // Emits queued from other threads, waiting for the strand; one post takes them all.
    std::mutex m_queuedMutex;
    std::vector<std::pair<ConnectionPayload, std::uint64_t>> m_queued;
    std::optional<std::uint64_t> m_lastUnsent;
    std::shared_ptr<Gate> m_closing;
};

} // namespace TrevixKit
