/*
 * Drives a connection through numbered attempts. connect stores the settings and starts attempt 0,
 * the transport's events come back through a sink into handle, and handle moves the state, the log
 * and the counters until finish closes the session. A connection lost after opening goes through
 * scheduleReconnect, which starts later attempts from a timer. Sink events, timers and send
 * results carry the attempt id they were made for, and stopAttempt raises m_attemptID, so late
 * results of an abandoned attempt are ignored. Received messages change the data at once but hold
 * back their signals, so a method that changes anything else calls emitBurst first.
 */
#include <TrevixKit/connections/ConnectionSession.h>

#include <TrevixKit/connections/MQTTBuilding.h>
#include <platform/OutsideMarks.h>
#include <platform/Translate.h>

#include <cmath>
#include <utility>

namespace TrevixKit {

using KelvorPlatform::tr;
using Clock = std::chrono::system_clock;

// Fractions are cut off, not rounded, and from an hour up the seconds are dropped: 3725.9 becomes
// 3725, then 3725 / 3600 = 1 and 125 / 60 = 2, giving "1 h 2 min". NaN, infinite, zero and
// negative input all give "0 s".
std::string durationText(double seconds)
{
    // The finite test and the 9.0e15 cap come before the cast because converting a double that
    // does not fit long long is undefined.
    const long long s = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(std::min(seconds, 9.0e15)) : 0;
    if (s >= 3600)
        return tr("%1 h %2 min", {std::to_string(s / 3600), std::to_string((s % 3600) / 60)});
    if (s >= 60)
        return tr("%1 min %2 s", {std::to_string(s / 60), std::to_string(s % 60)});
    return tr("%1 s", {std::to_string(s)});
}

// Cuts fractions too: 999.9 gives "999 ms" and 1500 gives "1 s". Negative input gives "0 ms".
std::string millisecondsText(double milliseconds)
{
    // NaN and positive infinity fail this comparison and reach durationText, which shows them as
    // "0 s". The finite test inside is therefore for negative infinity.
    if (milliseconds < 1000)
        return tr("%1 ms", {std::to_string(static_cast<long long>(std::isfinite(milliseconds) ? std::max(milliseconds, 0.0) : 0))});
    return durationText(milliseconds / 1000);
}

// Once endedAt is set, `now` no longer matters and the result stays fixed.
double ConnectionSession::CallResult::duration(Date now) const
{
    return std::chrono::duration<double>(endedAt.value_or(now) - startedAt).count();
}

namespace {

// The coroutine takes the shared_ptr by value, so the transport lives until close has finished,
// even when the session has already dropped it. The helpers below hold their transport the same
// way, and none of them refers to the session.
KelvorPlatform::Task<void> closeTransport(std::shared_ptr<ConnectionTransport> transport)
{
    co_await transport->close();
}

// The returned lines become details of the message's log entry, added by the completion callback
// in send.
KelvorPlatform::Task<std::vector<std::string>> deliverPayload(std::shared_ptr<ConnectionTransport> transport,
                                                              ConnectionPayload payload)
{
    co_return co_await transport->deliver(std::move(payload));
}

KelvorPlatform::Task<void> updateTransport(std::shared_ptr<ConnectionTransport> transport,
                                           std::vector<MQTTSubscription> subscriptions)
{
    co_await transport->updateSubscriptions(std::move(subscriptions));
}

KelvorPlatform::Task<void> endTransportStream(std::shared_ptr<ConnectionTransport> transport)
{
    co_await transport->endStream();
}

KelvorPlatform::Duration seconds(double value)
{
    return std::chrono::duration_cast<KelvorPlatform::Duration>(std::chrono::duration<double>(value));
}

} // namespace

// The constructor is private, so std::make_shared cannot reach it. Sessions must be owned by a
// shared_ptr because the callbacks are built from weak_from_this.
std::shared_ptr<ConnectionSession> ConnectionSession::make(KelvorPlatform::Executor& executor, Factory factory)
{
    return std::shared_ptr<ConnectionSession>(new ConnectionSession(executor, std::move(factory)));
}

ConnectionSession::ConnectionSession(KelvorPlatform::Executor& executor, Factory factory)
    : m_executor(executor), m_factory(std::move(factory))
{
}

// Callbacks still queued hold weak pointers that have expired by now, so they do nothing. The
// executor is held by reference and must outlive the session.
ConnectionSession::~ConnectionSession()
{
    // No transport stays open behind a gone session.
    m_sink.close();
    for (const auto& task : m_tasks)
        task.cancel();
    for (const auto& timer : m_timers)
        timer.cancel();
    // The closing task owns the transport and needs nothing from the session, so it can finish
    // after the destructor has returned.
    if (m_transport)
        KelvorPlatform::spawn(m_executor, closeTransport(std::move(m_transport)));
}

// Reconnecting counts as active also during the wait between two tries, when there is no
// transport.
bool ConnectionSession::isActive() const
{
    return m_state.kind == State::Kind::connecting || m_state.kind == State::Kind::open
        || m_state.kind == State::Kind::reconnecting;
}

const std::string& ConnectionSession::displayURL() const
{
    // The function returns a reference, so the case without a resolved connection needs a string
    // that outlives the call.
    static const std::string none;
    return m_resolved ? m_resolved->displayURL : none;
}

// Uses the executor's clock, the one the ticks were taken from, so changes to the system time do
// not affect measured durations.
double ConnectionSession::secondsSince(KelvorPlatform::TimePoint tick) const
{
    return std::chrono::duration<double>(m_executor.now() - tick).count();
}

// ---- Observed properties -------------------------------------------------------------------

void ConnectionSession::setState(State value)
{
    // The setters share one order: leave if nothing changes, flush the burst while the old value
    // is still in place, store, then signal. Flushing after the store would let observers of
    // earlier messages see a newer value.
    if (value == m_state)
        return;
    emitBurst();
    m_state = std::move(value);
    stateChanged();
}

void ConnectionSession::setOpenedAt(std::optional<Date> value)
{
    if (value == m_openedAt)
        return;
    emitBurst();
    m_openedAt = value;
    openedAtChanged();
}

void ConnectionSession::setSent(int value)
{
    if (value == m_sent)
        return;
    emitBurst();
    m_sent = value;
    sentChanged();
}

void ConnectionSession::setReceived(int value)
{
    // takeReceived raises m_received directly instead of coming here, since the flush below would
    // end the burst at each message.
    if (value == m_received)
        return;
    emitBurst();
    m_received = value;
    receivedChanged();
}

void ConnectionSession::setRefusal(std::optional<HandshakeResponse> value)
{
    if (value == m_refusal)
        return;
    emitBurst();
    m_refusal = std::move(value);
    refusalChanged();
}

void ConnectionSession::setCall(std::optional<CallResult> value)
{
    // Compares whole results, so callers copy m_call, edit the copy and pass it in. Editing m_call
    // in place first would make both sides equal and no signal would fire.
    if (value == m_call)
        return;
    emitBurst();
    m_call = std::move(value);
    callChanged();
}

void ConnectionSession::setStreamEnded(bool value)
{
    if (value == m_streamEnded)
        return;
    emitBurst();
    m_streamEnded = value;
    streamEndedChanged();
}

void ConnectionSession::setTransport(std::shared_ptr<ConnectionTransport> value)
{
    // Only swaps the pointer. Closing the previous transport is up to the caller, as stopAttempt
    // does.
    if (value == m_transport)
        return;
    emitBurst();
    m_transport = std::move(value);
    transportChanged();
}

std::int64_t ConnectionSession::line(LogEntry::Kind kind, std::string text, std::vector<std::string> details,
                                     std::optional<HandshakeResponse> response)
{
    // Messages of the current burst are already in the log, so their signals go out before this
    // line is added.
    emitBurst();
    const auto id = m_log.append(kind, std::move(text), false, 0, std::move(details), std::move(response),
                                 std::nullopt, Clock::now());
    logChanged();
    return id;
}

// ---- Lifecycle -----------------------------------------------------------------------------

void ConnectionSession::connect(ResolvedConnection r)
{
    // A second call while connecting or open is ignored; the caller has to disconnect first to
    // switch to another connection.
    if (m_state.kind == State::Kind::connecting || m_state.kind == State::Kind::open)
        return;
    // A retry under way or waiting is stopped before starting over.
    if (m_state.kind == State::Kind::reconnecting)
        stopAttempt();

    // Counters, ticks and the refusal start afresh here and are kept across the retries of this
    // connection, apart from what opening or failing changes. The log is not cleared.
    m_resolved = std::move(r);
    m_firstOpenedTick.reset();
    m_openedTick.reset();
    setOpenedAt(std::nullopt);
    setSent(0);
    setReceived(0);
    setRefusal(std::nullopt);
    setStreamEnded(false);

    if (!m_resolved->grpc) {
        setCall(std::nullopt);
        line(LogEntry::Kind::event, tr("Connecting to %1\u2026", {KelvorPlatform::markedName(displayURL())}));
    } else {
        const auto& g = *m_resolved->grpc;
        CallResult call;
        call.path = g.path;
        call.kind = g.kind;
        call.startedAt = Clock::now();
        setCall(std::move(call));
        // Drops the first character of the path, so "/pkg.Service/Method" shows as
        // "pkg.Service/Method". The empty test is needed because substr(1) throws on an empty
        // string.
        line(LogEntry::Kind::event, tr("Call started \u00B7 ") + (g.path.empty() ? std::string() : KelvorPlatform::markedName(g.path.substr(1))),
             {title(g.kind), KelvorPlatform::markedName(displayURL())});
        // A request that comes with the call does not pass through send, so it is counted and
        // logged here, before the transport opens.
        if (g.request) {
            setSent(m_sent + 1);
            m_log.append(LogEntry::Kind::sent, g.request->json, false, static_cast<std::int64_t>(g.request->bytes.size()),
                         {}, std::nullopt, std::nullopt, Clock::now());
            logChanged();
        }
    }
    startAttempt(0);
}

// n is 0 for the first attempt and the retry number, from 1, after that. It decides the state
// shown and whether a failure may lead to another try.
void ConnectionSession::startAttempt(int n)
{
    if (!m_resolved)
        return;
    // The transport gets its own copy with the attempt number in it. m_resolved stays for later
    // tries, which thereby pick up subscriptions changed in the meantime.
    ResolvedConnection copy = *m_resolved;
    copy.attempt = n;
    // The callbacks below capture this id by value and compare it with m_attemptID when they run.
    const int id = ++m_attemptID;
    const auto& settings = m_resolved->settings;
    setState(n == 0 ? State::connecting() : State::reconnecting(n, settings.reconnectTries, std::nullopt));

    // No factory and a factory that returns null are treated alike: the session closes with an
    // error and no retry is scheduled.
    auto transport = m_factory ? m_factory(m_resolved->kind) : nullptr;
    if (!transport) {
        const std::string text = tr("This version can\u2019t connect %1 yet.", {Connection::title(m_resolved->kind)});
        line(LogEntry::Kind::error, text);
        finish(ConnectionEnding::failed(text));
        return;
    }
    setTransport(transport);

    // The attempt's own sink: it drops everything once the attempt is left or the session gone.
    std::weak_ptr<ConnectionSession> weak = weak_from_this();
    // Batched: a burst of messages costs one post. Whatever the transport reports about a
    // queued send comes through this sink too, in its place.
    m_sink = TransportEventSink::batched(
        m_executor,
        [weak, id, n](TransportEvent event) {
            // The session owns the sink, so a strong pointer in this lambda would keep the session
            // alive through itself.
            auto self = weak.lock();
            if (self && self->m_attemptID == id)
                self->handle(std::move(event), n);
        },
        [weak] {
            // Needs no id check: with nothing pending, emitBurst just forgets the burst's date.
            if (auto self = weak.lock())
                self->emitBurst();
        });
    transport->open(std::move(copy), m_sink);

    // Zero or a negative value means no limit. The timer is not cancelled when the connection
    // opens; handshakeTimedOut finds the state changed and does nothing.
    if (settings.handshakeTimeout > 0)
        m_timers.push_back(m_executor.postAfter(seconds(settings.handshakeTimeout), [weak, id, n] {
            if (auto self = weak.lock())
                self->handshakeTimedOut(id, n);
        }));
}

void ConnectionSession::handshakeTimedOut(int id, int n)
{
    if (m_attemptID != id || !m_resolved)
        return;
    const auto& settings = m_resolved->settings;
    // The whole state is compared, not just its kind. For retry 2 of 5 only reconnecting(2, 5, no
    // date) matches; a state with a date is a wait for the next try, not a handshake under way.
    if (m_state == State::connecting()
        || m_state == State::reconnecting(n, settings.reconnectTries, std::nullopt))
        attemptFailed(tr("No answer within %1.", {durationText(settings.handshakeTimeout)}), {}, std::nullopt, n,
                      false);
}

// Leaves m_state alone, so each caller must follow with a new state, through finish,
// scheduleReconnect or a new attempt. Calling it again with nothing running does no harm.
void ConnectionSession::stopAttempt()
{
    emitBurst();   // the end of a burst this cuts short is not heard otherwise
    // Raised before anything is cancelled, so a callback that still gets to run already finds a
    // different id.
    ++m_attemptID;
    m_sink.close();
    for (const auto& task : m_tasks)
        task.cancel();
    m_tasks.clear();
    for (const auto& timer : m_timers)
        timer.cancel();
    m_timers.clear();
    if (m_transport) {
        // The local pointer keeps the transport alive after the member is cleared. Observers see a
        // null transport before the closing task is spawned.
        auto old = m_transport;
        setTransport(nullptr);
        KelvorPlatform::spawn(m_executor, closeTransport(std::move(old)));
    }
}

void ConnectionSession::finish(ConnectionEnding ending)
{
    // Ends a call that is still running. Paths that have already set endedAt, such as a call
    // status from the server, keep their time.
    if (m_call && !m_call->endedAt) {
        auto call = *m_call;
        call.endedAt = Clock::now();
        setCall(std::move(call));
    }
    // The state is closed before onEnd runs, so the callback sees a session that has ended.
    setState(State::closed(ending));
    setOpenedAt(std::nullopt);
    m_openedTick.reset();
    if (m_resolved && onEnd) {
        ConnectionSummary summary;
        summary.url = displayURL();
        summary.kind = m_resolved->kind;
        // Counts from the first opening and includes the gaps between tries: opened at 10 s, lost
        // at 40, open again at 45 and ended at 100 gives 90. A connection that never opened gives
        // 0.
        summary.duration = m_firstOpenedTick ? secondsSince(*m_firstOpenedTick) : 0;
        summary.messages = m_sent + m_received;
        summary.ending = std::move(ending);
        onEnd(summary);
    }
}

// Only a failed retry leads to another try. A failure of attempt 0, or one marked final, closes
// the session even when reconnecting is switched on.
void ConnectionSession::attemptFailed(std::string text, std::vector<std::string> details,
                                      std::optional<HandshakeResponse> response, int n, bool final)
{
    // The text and the response are copied here because the refusal and the ending below still
    // need them.
    line(LogEntry::Kind::error, text, std::move(details), response);
    setRefusal(std::move(response));
    if (n == 0 || final) {
        stopAttempt();
        finish(ConnectionEnding::failed(std::move(text)));
        return;
    }
    scheduleReconnect(n);
}

// m is the try that just failed, or 0 when an open connection was lost, so the count starts over
// after each successful opening. With 3 tries allowed, m = 2 schedules try 3, while m = 3 fails
// the test 3 >= 4 and ends as lost.
void ConnectionSession::scheduleReconnect(int m)
{
    if (!m_resolved)
        return;
    // A copy, because the calls below signal observers, and a reference would depend on m_resolved
    // staying unchanged meanwhile.
    const ConnectionSettings settings = m_resolved->settings;
    stopAttempt();
    if (settings.reconnect && settings.reconnectTries >= m + 1) {
        // The wait gets an id of its own. A disconnect or connect during the wait raises it again,
        // and the timer then no longer matches.
        const int id = ++m_attemptID;
        const int k = m + 1;
        // The date in the state is wall-clock time for observers; the wait itself is timed by the
        // executor below.
        setState(State::reconnecting(k, settings.reconnectTries,
                                     Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(settings.reconnectDelay))));
        std::weak_ptr<ConnectionSession> weak = weak_from_this();
        m_timers.push_back(m_executor.postAfter(seconds(settings.reconnectDelay), [weak, id, k] {
            if (auto self = weak.lock())
                self->reconnectTimerFired(id, k);
        }));
        return;
    }
    // With reconnecting switched off no try was made, so the session ends as lost without this
    // line.
    if (settings.reconnect)
        line(LogEntry::Kind::event,
             tr("Stopped trying after %1 tries", {std::to_string(settings.reconnectTries)}));
    finish(ConnectionEnding::lost());
}

void ConnectionSession::reconnectTimerFired(int id, int k)
{
    if (m_attemptID != id || !m_resolved)
        return;
    line(LogEntry::Kind::event, tr("Try %1 of %2\u2026", {std::to_string(k), std::to_string(m_resolved->settings.reconnectTries)}));
    // Takes a new id again, so the wait's id is spent from here on.
    startAttempt(k);
}

void ConnectionSession::disconnect()
{
    if (m_state.kind == State::Kind::idle || m_state.kind == State::Kind::closed)
        return;
    // Taken before stopAttempt, which signals observers, so the log line below describes the state
    // the user left.
    const State before = m_state;
    stopAttempt();
    if (m_resolved && m_resolved->grpc) {
        if (m_call) {
            auto call = *m_call;
            call.endedAt = Clock::now();
            // Status 1 is CANCELLED in gRPC. It is set here because the transport's own report can
            // no longer arrive once the sink is closed.
            call.status = GRPCStatus {1, "Cancelled by you"};
            setCall(std::move(call));
        }
        line(LogEntry::Kind::error, tr("Cancelled by you \u00B7 1 CANCELLED"));
        finish(ConnectionEnding::cancelled());
        return;
    }
    switch (before.kind) {
    case State::Kind::connecting: line(LogEntry::Kind::event, tr("Cancelled")); break;
    case State::Kind::open:
        // Measures the current opening only, unlike the summary's duration, and must run before
        // finish resets m_openedTick.
        line(LogEntry::Kind::event,
             tr("Closed by you after %1", {durationText(m_openedTick ? secondsSince(*m_openedTick) : 0)}));
        break;
    case State::Kind::reconnecting: line(LogEntry::Kind::event, tr("Stopped trying")); break;
    default: break;
    }
    finish(ConnectionEnding::byYou());
}

void ConnectionSession::track(KelvorPlatform::TaskHandle task)
{
    // Drops handles that are already cancelled whenever a new one is added. The others stay until
    // stopAttempt or the destructor cancels them.
    std::erase_if(m_tasks, [](const KelvorPlatform::TaskHandle& t) { return t.cancelToken().isCancelled(); });
    m_tasks.push_back(std::move(task));
}

// ---- Events --------------------------------------------------------------------------------

void ConnectionSession::handle(TransportEvent event, int n)
{
    // Received messages leave the burst open; any other event ends it first, so observers hear of
    // the messages before the event that followed them.
    if (!std::holds_alternative<TransportEvent::Received>(event.value))
        emitBurst();
    // The event is owned by this function and visited by non-const reference, so the branches may
    // move its parts out.
    std::visit(
        [&](auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, TransportEvent::Opened>) {
                setState(State::open());
                const Date now = Clock::now();
                m_openedTick = m_executor.now();
                setOpenedAt(now);
                // Clears the refusal that an earlier failed try may have left.
                setRefusal(std::nullopt);
                // Set once per connect, so reconnecting does not restart the summary's duration.
                if (!m_firstOpenedTick)
                    m_firstOpenedTick = m_openedTick;
                // A gRPC call had its start logged in connect, so its opening adds no line and
                // does not call onOpen.
                if (m_resolved && !m_resolved->grpc) {
                    const std::string text = n > 0 ? tr("Connected again on try %1 of %2",
                                                        {std::to_string(n), std::to_string(m_resolved->settings.reconnectTries)})
                                                   : tr("Connected to %1", {KelvorPlatform::markedName(displayURL())});
                    line(LogEntry::Kind::event, text, std::move(e.details), std::move(e.response));
                    if (onOpen)
                        onOpen(*m_resolved, n > 0);
                }
            } else if constexpr (std::is_same_v<E, TransportEvent::Closed>) {
                const auto& c = e.closure;
                const bool wasOpen = m_state.kind == State::Kind::open;
                setTransport(nullptr);   // a transport that reported its closing is not asked to close
                // Three outcomes: a lost connection may be retried, a closing without a status
                // ends as closed by the server, and one with a status ends the gRPC call. The last
                // two never retry.
                if (c.lost) {
                    std::string text = tr("Connection lost");
                    if (c.code)
                        text += " \u00B7 " + std::to_string(*c.code);
                    // Losing an open connection starts a fresh round of tries. Losing one that had
                    // not opened counts as a failure of try n, so at n = 0 the session closes.
                    if (wasOpen) {
                        std::vector<std::string> details;
                        if (c.reason)
                            details.push_back(KelvorPlatform::markedText(*c.reason));
                        line(LogEntry::Kind::error, text, std::move(details));
                        scheduleReconnect(0);
                    } else {
                        attemptFailed(text, {}, std::nullopt, n, false);
                    }
                } else if (!c.status) {
                    auto ending = ConnectionEnding::byServer(c.code, c.reason);
                    stopAttempt();
                    line(LogEntry::Kind::event, ending.text());
                    finish(ending);
                } else {
                    const GRPCStatus status = *c.status;
                    // Stored before finish, which then finds endedAt set and leaves the call as it
                    // is.
                    if (m_call) {
                        auto call = *m_call;
                        call.endedAt = Clock::now();
                        call.status = status;
                        call.trailers = c.trailers;
                        setCall(std::move(call));
                    }
                    stopAttempt();
                    std::vector<std::string> details;
                    if (!c.trailers.empty()) {
                        std::string trailers = tr("Trailers: ");
                        // Name and value are joined by a space and the trailers by commas, as in
                        // "Trailers: a 1, b 2".
                        for (std::size_t i = 0; i < c.trailers.size(); ++i)
                            trailers += (i ? ", " : "") + KelvorPlatform::markedName(c.trailers[i].name + " " + c.trailers[i].value);
                        details.push_back(trailers);
                    }
                    // Status 0 is OK in gRPC and logs as a plain event; other codes log as errors.
                    line(status.code != 0 ? LogEntry::Kind::error : LogEntry::Kind::event,
                         tr("Call ended \u00B7 ") + status.summary(), std::move(details));
                    finish(ConnectionEnding::call(status));
                }
            } else if constexpr (std::is_same_v<E, TransportEvent::Failed>) {
                // As with Closed, the pointer is dropped without asking the transport to close.
                setTransport(nullptr);
                if (m_state.kind == State::Kind::open) {
                    // The text is copied, not moved, because the ending below uses it again.
                    line(LogEntry::Kind::error, e.text, std::move(e.details), std::move(e.response));
                    if (e.final) {
                        stopAttempt();
                        finish(ConnectionEnding::failed(e.text));
                    } else {
                        scheduleReconnect(0);
                    }
                } else {
                    attemptFailed(std::move(e.text), std::move(e.details), std::move(e.response), n, e.final);
                }
            } else if constexpr (std::is_same_v<E, TransportEvent::Received>) {
                takeReceived(e);
            } else if constexpr (std::is_same_v<E, TransportEvent::Note>) {
                line(e.kind, std::move(e.text), std::move(e.details));
            } else if constexpr (std::is_same_v<E, TransportEvent::Sent>) {
                // Reports on sends handed to queue(). The ticket is the log entry id that send
                // passed along, so details land on the right message. An outcome with neither
                // error nor details changes nothing.
                for (auto& outcome : e.outcomes) {
                    if (outcome.error) {
                        line(LogEntry::Kind::error, tr("Couldn\u2019t send: ") + *outcome.error);
                    } else if (!outcome.details.empty()) {
                        m_log.addDetails(outcome.details, static_cast<std::int64_t>(outcome.ticket));
                        logChanged();
                    }
                }
            } else if constexpr (std::is_same_v<E, TransportEvent::Metadata>) {
                if (m_call) {
                    auto call = *m_call;
                    call.metadata = std::move(e.headers);
                    setCall(std::move(call));
                }
            }
        },
        event.value);
}

// A received message changes the count, the log and a call's response at once; observers
// hear of it at the end of the burst it came in (or before any other change).
void ConnectionSession::takeReceived(TransportEvent::Received& e)
{
    // Messages that arrive before Opened or after the end are dropped without being counted.
    if (m_state.kind != State::Kind::open)
        return;
    // A label from the transport wins over the one derived from the payload.
    auto label = e.label ? e.label : e.payload.label();
    // Events nobody listens for are neither counted nor logged and do not reach onReceived.
    // Without a `listens` callback, all events pass.
    if (label && label->kind == MessageLabel::Kind::event && listens && !listens(label->name))
        return;
    if (!m_burstDate)
        m_burstDate = Clock::now();
    ++m_received;
    m_receivedPending = true;
    const auto id = m_log.appendMessage(LogEntry::Kind::received, e.payload, std::move(e.details), label, e.size,
                                        *m_burstDate);
    m_logPending = true;
    // Holds the latest message only, so each new response of a stream replaces the one before. An
    // equal one raises no signal.
    if (e.payload.kind() == ConnectionPayload::Kind::grpc && m_call && m_call->response != e.payload.grpcValue()) {
        m_call->response = e.payload.grpcValue();
        m_callPending = true;
    }
    // Runs for each message, ahead of the signals. If the callback sends a reply, setSent flushes
    // the burst first, so observers still hear of the received message before the reply.
    if (onReceived)
        onReceived(e.payload, id);
}

void ConnectionSession::emitBurst()
{
    // Reset even with nothing pending, so the next message reads the clock anew.
    m_burstDate.reset();
    if (!m_receivedPending && !m_logPending && !m_callPending)
        return;
    // The flags are cleared before any signal fires, so an observer that calls back into the
    // session does not trigger the same signals again.
    const bool receivedChange = std::exchange(m_receivedPending, false);
    const bool logChange = std::exchange(m_logPending, false);
    const bool callChange = std::exchange(m_callPending, false);
    if (receivedChange)
        receivedChanged();
    if (logChange)
        logChanged();
    if (callChange)
        callChanged();
}

// ---- Traffic -------------------------------------------------------------------------------

bool ConnectionSession::send(ConnectionPayload payload)
{
    // Returning false here leaves no trace in the log; callers have to tell the user themselves.
    if (m_state.kind != State::Kind::open || !m_transport)
        return false;
    if (m_streamEnded) {
        line(LogEntry::Kind::error, tr("You ended the stream: start the call again to send more messages."));
        return false;
    }
    // Counts the message when it is handed over. A delivery that fails later adds an error line
    // but does not lower the count.
    setSent(m_sent + 1);
    std::vector<std::string> details;
    // ackTimeout is in seconds, hence the factor: 0.25 shows as "250 ms" and 5 as "5 s".
    if (payload.kind() == ConnectionPayload::Kind::event && payload.emit().ackTimeout)
        details.push_back(tr("Ack requested \u00B7 ") + millisecondsText(*payload.emit().ackTimeout * 1000));
    else if (payload.kind() == ConnectionPayload::Kind::publish)
        details = MQTT::logDetails(payload.publishValue());
    // Logged before the payload is moved to the transport. The entry id lets details that arrive
    // later find this message.
    const auto entryID
        = m_log.appendMessage(LogEntry::Kind::sent, payload, std::move(details), std::nullopt, std::nullopt, Clock::now());
    logChanged();

    // A transport with a write queue of its own takes the payload as it is; what it has to
    // say about it comes back with the attempt's events.
    if (m_transport->queuesSends()) {
        m_transport->queue(std::move(payload), static_cast<std::uint64_t>(entryID));
        return true;
    }
    std::weak_ptr<ConnectionSession> weak = weak_from_this();
    const int id = m_attemptID;
    track(KelvorPlatform::spawn(m_executor, deliverPayload(m_transport, std::move(payload)),
                                [weak, id, entryID](KelvorPlatform::Outcome<std::vector<std::string>> outcome) {
                                    auto self = weak.lock();
                                    // A result that comes after the attempt was left, or from a
                                    // cancelled task, is not logged.
                                    if (!self || self->m_attemptID != id || outcome.isCancelled())
                                        return;
                                    try {
                                        // get() throws if the delivery failed, which leads to the
                                        // error lines below.
                                        auto lines = outcome.get();
                                        if (!lines.empty()) {
                                            // The details go straight to the log instead of
                                            // through line(), so the burst has to be flushed by
                                            // hand.
                                            self->emitBurst();
                                            self->m_log.addDetails(lines, entryID);
                                            self->logChanged();
                                        }
                                    } catch (const KelvorPlatform::Error& error) {
                                        self->line(LogEntry::Kind::error, tr("Couldn\u2019t send: ") + error.description());
                                    } catch (const std::exception& error) {
                                        self->line(LogEntry::Kind::error, tr("Couldn\u2019t send: ") + error.what());
                                    }
                                }));
    return true;
}

void ConnectionSession::endStream()
{
    // Acts once per call, and only for gRPC kinds in which the client sends a stream. From then on
    // send refuses messages until connect clears the flag.
    if (m_state.kind != State::Kind::open || !m_transport || !m_resolved || !m_resolved->grpc
        || !sendsStream(m_resolved->grpc->kind) || m_streamEnded)
        return;
    setStreamEnded(true);
    line(LogEntry::Kind::event, tr("You ended the stream"));
    track(KelvorPlatform::spawn(m_executor, endTransportStream(m_transport)));
}

void ConnectionSession::updateSubscriptions(std::vector<MQTTSubscription> subscriptions)
{
    if (!m_resolved || !m_resolved->mqtt || m_resolved->mqtt->subscriptions == subscriptions)
        return;
    // Stored even when nothing is open, so the next attempt starts with the new list. Only an open
    // connection is told right away.
    m_resolved->mqtt->subscriptions = subscriptions;
    if (m_state.kind == State::Kind::open && m_transport)
        track(KelvorPlatform::spawn(m_executor, updateTransport(m_transport, std::move(subscriptions))));
}

void ConnectionSession::logError(std::string text)
{
    // Adds the line without touching the state or the attempt.
    line(LogEntry::Kind::error, std::move(text));
}

void ConnectionSession::clearLog()
{
    if (m_log.entries.empty() && m_log.keptBytes == 0)
        return;
    // Signals for messages about to vanish go out while their entries still exist. The sent and
    // received counts are not reset.
    emitBurst();
    m_log.clear();
    logChanged();
}

} // namespace TrevixKit
