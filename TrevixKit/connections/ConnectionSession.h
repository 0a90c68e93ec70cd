#pragma once
#include <TrevixKit/connections/ConnectionLog.h>
#include <TrevixKit/connections/ConnectionTransport.h>
#include <TrevixKit/connections/ResolvedConnection.h>
#include <TrevixKit/connections/TransportEvent.h>
#include <platform/Executor.h>
#include <platform/Task.h>

#include <boost/signals2/signal.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace TrevixKit {

// "59 s", "1 min 0 s", "2 h 1 min": whole seconds, minutes and hours.
std::string durationText(double seconds);
// Below 1,000 whole milliseconds and " ms"; otherwise durationText of the seconds.
std::string millisecondsText(double milliseconds);

// Runs one live connection for one connection tab: a transport per attempt, the state, the
// message log, the handshake time-out and the reconnects. Lives on one executor (main
// thread); every timer uses the executor's clock. Observers connect to the signal of each
// observed property, which fires only when the value changed.
// Releasing a session stops its attempt and closes its transport.
class ConnectionSession : public std::enable_shared_from_this<ConnectionSession> {
public:
    using Date = std::chrono::system_clock::time_point;
    using Factory = std::function<std::shared_ptr<ConnectionTransport>(Connection::Kind)>;

    struct State {
        enum class Kind { idle, connecting, open, reconnecting, closed };
        Kind kind = Kind::idle;
        int attempt = 0;             // reconnecting: the retry, counted from 1
        int tries = 0;               // reconnecting: the retries allowed
        std::optional<Date> next;    // reconnecting: when the retry starts, while waiting
        std::optional<ConnectionEnding> ending;   // closed

        static State idle() { return {}; }
        static State connecting() { return {Kind::connecting, 0, 0, std::nullopt, std::nullopt}; }
        static State open() { return {Kind::open, 0, 0, std::nullopt, std::nullopt}; }
        static State reconnecting(int attempt, int tries, std::optional<Date> next)
        {
            return {Kind::reconnecting, attempt, tries, next, std::nullopt};
        }
        static State closed(ConnectionEnding ending) { return {Kind::closed, 0, 0, std::nullopt, std::move(ending)}; }

        bool operator==(const State&) const = default;
    };

    // The outcome of one gRPC call.
    struct CallResult {
        std::string path;
        GRPCCallKind kind = GRPCCallKind::unary;
        Date startedAt;
        std::optional<Date> endedAt;
        std::vector<HTTPHeader> metadata;
        std::vector<HTTPHeader> trailers;
        std::optional<GRPCStatus> status;
        std::optional<GRPCMessage> response;

        // Seconds from the start to the end, or to `now` while the call runs.
        double duration(Date now) const;
        bool operator==(const CallResult&) const = default;
    };

    static std::shared_ptr<ConnectionSession> make(KelvorPlatform::Executor& executor, Factory factory);
    ~ConnectionSession();
    ConnectionSession(const ConnectionSession&) = delete;
    ConnectionSession& operator=(const ConnectionSession&) = delete;

    // ---- Observed properties ----
    const State& state() const { return m_state; }
    const std::optional<Date>& openedAt() const { return m_openedAt; }
    const ConnectionLog& log() const { return m_log; }
    int sent() const { return m_sent; }
    int received() const { return m_received; }
    const std::optional<HandshakeResponse>& refusal() const { return m_refusal; }
    const std::optional<CallResult>& call() const { return m_call; }
    bool streamEnded() const { return m_streamEnded; }
    const std::shared_ptr<ConnectionTransport>& transport() const { return m_transport; }

    boost::signals2::signal<void()> stateChanged;
    boost::signals2::signal<void()> openedAtChanged;
    boost::signals2::signal<void()> logChanged;
    boost::signals2::signal<void()> sentChanged;
    boost::signals2::signal<void()> receivedChanged;
    boost::signals2::signal<void()> refusalChanged;
    boost::signals2::signal<void()> callChanged;
    boost::signals2::signal<void()> streamEndedChanged;
    boost::signals2::signal<void()> transportChanged;

    // ---- Callbacks ----
    std::function<void(const ConnectionSummary&)> onEnd;
    std::function<void(const ResolvedConnection&, bool again)> onOpen;
    std::function<void(const ConnectionPayload&, std::int64_t entryID)> onReceived;
    std::function<bool(const std::string& eventName)> listens;

    bool isOpen() const { return m_state.kind == State::Kind::open; }
    bool isActive() const;
    const std::optional<ResolvedConnection>& resolved() const { return m_resolved; }

    // ---- Lifecycle ----
    void connect(ResolvedConnection connection);
    void disconnect();

    // ---- Traffic ----
    // True when the message was logged and handed to the transport.
    bool send(ConnectionPayload payload);
    void endStream();
    void updateSubscriptions(std::vector<MQTTSubscription> subscriptions);
    void logError(std::string text);
    void clearLog();

private:
    ConnectionSession(KelvorPlatform::Executor& executor, Factory factory);

    void startAttempt(int n);
    void stopAttempt();
    void finish(ConnectionEnding ending);
    void handle(TransportEvent event, int n);
    void attemptFailed(std::string text, std::vector<std::string> details, std::optional<HandshakeResponse> response,
                       int n, bool final);
    void scheduleReconnect(int m);
    void handshakeTimedOut(int id, int n);
    void reconnectTimerFired(int id, int k);
    void track(KelvorPlatform::TaskHandle task);
    // Tells observers what the received messages of a burst changed: once per burst, and
    // before any other change, so they hear the changes in the order they happened.
    void emitBurst();
    void takeReceived(TransportEvent::Received& event);

    // Appends a line and tells observers.
    std::int64_t line(LogEntry::Kind kind, std::string text, std::vector<std::string> details = {},
                      std::optional<HandshakeResponse> response = std::nullopt);
    double secondsSince(KelvorPlatform::TimePoint tick) const;
    const std::string& displayURL() const;

    void setState(State);
    void setOpenedAt(std::optional<Date>);
    void setSent(int);
    void setReceived(int);
    void setRefusal(std::optional<HandshakeResponse>);
    void setCall(std::optional<CallResult>);
    void setStreamEnded(bool);
    void setTransport(std::shared_ptr<ConnectionTransport>);

    KelvorPlatform::Executor& m_executor;
    Factory m_factory;

    State m_state;
    std::optional<Date> m_openedAt;
    ConnectionLog m_log;
    int m_sent = 0;
    int m_received = 0;
    std::optional<HandshakeResponse> m_refusal;
    std::optional<CallResult> m_call;
    bool m_streamEnded = false;
    std::shared_ptr<ConnectionTransport> m_transport;

    std::optional<ResolvedConnection> m_resolved;
    std::optional<KelvorPlatform::TimePoint> m_openedTick;        // executor clock
    std::optional<KelvorPlatform::TimePoint> m_firstOpenedTick;   // executor clock
    int m_attemptID = 0;
    TransportEventSink m_sink;
    // Received messages whose signals wait for the end of their burst.
    bool m_receivedPending = false;
    bool m_logPending = false;
    bool m_callPending = false;
    std::optional<Date> m_burstDate;   // one clock read per burst
    std::vector<KelvorPlatform::TaskHandle> m_tasks;
    std::vector<KelvorPlatform::TimerHandle> m_timers;
};

} // namespace TrevixKit
