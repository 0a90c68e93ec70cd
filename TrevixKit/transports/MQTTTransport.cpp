/*
 * Runs one MQTT client connection over a carrier that only moves bytes, a stream or a WebSocket.
 * Carrier events enter through carrierEvent(), are cut into frames, decoded and handled according
 * to m_phase, which goes from link through connack and open to ended. Public calls hand their work
 * to m_executor, where the state is read and changed. A request that expects an answer waits in
 * m_pending under its packet identifier, with a timer in m_timers, until an answer, the timer, a
 * failed write or stop() takes it out. finish() reports the last event and drops the sink, so no
 * event follows it.
 */
#include <TrevixKit/transports/MQTTTransport.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/model/URLParts.h>
#include <TrevixKit/connections/MQTTBuilding.h>
#include <TrevixKit/transports/TransportText.h>
#include <platform/OutsideMarks.h>
#include <platform/ByteCount.h>
#include <platform/Error.h>
#include <platform/ErrorText.h>
#include <platform/Translate.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace TrevixKit {

using KelvorPlatform::Bytes;
using KelvorPlatform::CancellationError;
using KelvorPlatform::Duration;
using KelvorPlatform::Outcome;
using KelvorPlatform::Resolver;
using KelvorPlatform::Task;
using KelvorPlatform::tr;

namespace {

// The user's sentence of whatever a carrier or a step threw.
std::string errorText(std::exception_ptr error)
{
    return KelvorPlatform::describe(error, tr("An unknown error occurred."));
}

std::string hexCode(std::uint8_t code)
{
    // Two hex digits and the terminating zero fill the array exactly: 135 gives "87".
    char text[3];
    std::snprintf(text, sizeof text, "%02X", code);
    return text;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            text += separator;
        text += parts[i];
    }
    return text;
}

// Acknowledgement codes below 0x80 are successes, so 0x10 (no matching subscribers) still settles
// a publish as accepted, while 0x87 refuses it.
bool isFailureCode(std::uint8_t code)
{
    return code >= 0x80;
}

// The transport's own executor on top of a caller's: work and timers run on `target`, but
// nothing runs once this executor is gone, and its destructor waits for work running on
// another thread. So no step of the transport can run after, or during, its destruction.
class GuardedExecutor final : public KelvorPlatform::Executor {
public:
    explicit GuardedExecutor(KelvorPlatform::Executor& target) : m_target(target) {}
    ~GuardedExecutor() override
    {
        closeRefs();
        // run() holds this mutex while work executes, so taking it here waits for work on another
        // thread. On the thread that is itself inside run() the recursive mutex lets the lock
        // through, so work may destroy its own executor.
        std::lock_guard lock(m_state->mutex);
        m_state->alive = false;
    }

    void post(std::function<void()> work) override
    {
        // The lambda holds the State, not this executor: when the target gets to it after the
        // executor is gone, it still finds a valid State with alive false and skips the work.
        m_target.post([state = m_state, work = std::move(work)]() mutable { state->run(work); });
    }
    KelvorPlatform::TimerHandle postAfter(Duration delay, std::function<void()> work) override
    {
        return m_target.postAfter(delay, [state = m_state, work = std::move(work)]() mutable { state->run(work); });
    }
    KelvorPlatform::TimePoint now() const override { return m_target.now(); }

private:
    // Shared by the executor and each lambda it has handed to the target, so it lives as long as
    // the last of them.
    struct State {
        std::recursive_mutex mutex;   // recursive: the owner may go inside its own work
        bool alive = true;
        void run(std::function<void()>& work)
        {
            {
                std::lock_guard lock(mutex);
                if (alive)
                    work();
            }
            // Released after the lock is given up, whether or not it ran, so destructors of what
            // the work captured don't run inside this lock.
            work = nullptr;
        }
    };
    // Only a reference: the caller's executor has to outlive this one.
    KelvorPlatform::Executor& m_target;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

// m_executor is built from *m_ownedExecutor, so the owning field must be declared before it:
// members are initialized in declaration order, not in the order of this list. Work started
// through m_executor passes the guard and ends with the transport.
MQTTTransport::MQTTTransport(KelvorPlatform::Executor& executor, CarrierFactory factory)
    : m_ownedExecutor(std::make_unique<GuardedExecutor>(executor))
    , m_executor(*m_ownedExecutor)
    , m_carrierFactory(std::move(factory))
    , m_lastSent(executor.now())
{
}

// Sends no DISCONNECT and reports no event. An orderly end needs close() to be awaited first.
MQTTTransport::~MQTTTransport()
{
    // First of all: once the executor is gone no step of this transport runs again, and the
    // frames still waiting are dropped with it or with the fields that hold their resumptions.
    m_ownedExecutor.reset();
}

// Lets a caller on any thread await work that has to run on m_executor: spawn() runs it there, and
// its value or error comes back through the resolver.
template<class T>
Task<T> MQTTTransport::onExecutor(Task<T> work)
{
    // Behind a shared_ptr the lambda can be copied even where a Task can't; the task is moved out
    // when the callback runs.
    auto shared = std::make_shared<Task<T>>(std::move(work));
    co_return co_await KelvorPlatform::fromCallback<T>([this, shared](Resolver<T> done) {
        // Should the transport go meanwhile, the work goes with its executor and the caller
        // resumes with an abandoned-work error.
        KelvorPlatform::spawn(m_executor, std::move(*shared), [done](Outcome<T> outcome) {
            if (!outcome.succeeded()) {
                done.fail(outcome.error());
                return;
            }
            // A void outcome has no value to hand on, so the choice has to be made at compile
            // time.
            if constexpr (std::is_void_v<T>)
                done();
            else
                done(outcome.get());
        });
    });
}

// The handle from spawn() is dropped, so nothing here sees an exception that leaves the work.
// pump() and pumpFrom() therefore catch those of their handlers and turn them into a failed event.
// Work that must be cancellable, such as the keep-alive loop, keeps its handle instead of coming
// through here.
void MQTTTransport::run(Task<void> work)
{
    KelvorPlatform::spawn(m_executor, std::move(work));
}

// Takes the link by value: the coroutine's own shared_ptr keeps the carrier alive until its
// close() is done, whatever happens to m_link.
Task<void> MQTTTransport::closeQuietly(std::shared_ptr<ConnectionTransport> link)
{
    try {
        co_await link->close();
    } catch (const std::exception&) {
        // The attempt has ended already; a carrier that fails to close has nothing to add.
    }
}

// --- Opening ----------------------------------------------------------------------------

void MQTTTransport::open(ResolvedConnection connection, TransportEventSink events)   // any thread
{
    // The executor runs nothing once the transport is gone, so the work may hold `this`.
    m_executor.post([this, connection = std::move(connection), events = std::move(events)]() mutable {
        start(std::move(connection), std::move(events));
    });
}

// Stores the settings, picks the carrier and opens it. CONNECT follows in linkOpened(), once the
// carrier reports that it is open. A connection without MQTT settings or without a carrier for its
// address ends here with a failed event, and no link has to be closed.
void MQTTTransport::start(ResolvedConnection connection, TransportEventSink events)   // on the executor
{
    if (m_phase == Phase::ended || m_events || m_link)
        return;   // closed before it opened, or opened twice
    // Stored before the checks below, because finish() reports through it.
    m_events = std::move(events);
    if (!connection.mqtt) {
        finish(TransportEvent::failed(tr("This isn’t an MQTT connection.")), false);
        return;
    }
    m_connect = *connection.mqtt;
    m_version = m_connect.version;
    // The list the broker is to be brought in line with. changeSubscriptions() may replace it
    // before the CONNACK; whatever it holds then is what gets subscribed.
    m_wanted = m_connect.subscriptions;

    const CarrierKind kind = carrierKind(connection.url);
    m_link = m_carrierFactory ? m_carrierFactory(kind) : nullptr;
    if (!m_link) {
        finish(TransportEvent::failed(tr("This version can’t connect MQTT over this address yet."), {}, {}, true), false);
        return;
    }
    TransportEventSink carrierEvents(m_executor, [this](TransportEvent event) { carrierEvent(std::move(event)); });
    m_link->open(carrierConnection(connection, kind), std::move(carrierEvents));
}

MQTTTransport::CarrierKind MQTTTransport::carrierKind(const std::string& address)
{
    URLParts parts(address);
    std::string scheme = parts.scheme.value_or("");
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "ws" || scheme == "wss" ? CarrierKind::webSocket : CarrierKind::stream;
}

// A stream carrier gets the connection unchanged. A WebSocket carrier gets a copy whose kind,
// address, headers and ping option are set for carrying MQTT.
ResolvedConnection MQTTTransport::carrierConnection(const ResolvedConnection& connection, CarrierKind kind)
{
    if (kind == CarrierKind::stream)
        return connection;
    ResolvedConnection carrier = connection;
    carrier.kind = Connection::Kind::websocket;
    carrier.url = webSocketURL(connection.url);
    // MQTT over WebSocket requires the subprotocol "mqtt". The assignment replaces the whole list,
    // so other headers of the connection don't reach the handshake.
    carrier.headers = {HTTPHeader {"Sec-WebSocket-Protocol", "mqtt"}};
    carrier.options["pingInterval"] = JSONValue(0.0);
    return carrier;
}

std::string MQTTTransport::webSocketURL(const std::string& address)
{
    // An address ends after its authority when nothing but its query or fragment follows the
    // host and port: only then does it get the broker's usual WebSocket path.
    const auto schemeEnd = address.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0)
        return address;
    const auto authorityStart = schemeEnd + 3;
    const auto authorityEnd = address.find_first_of("/?#", authorityStart);
    if (authorityEnd == authorityStart)
        return address;   // no host
    if (authorityEnd != std::string::npos && address[authorityEnd] == '/')
        return address;   // has a path, even a lone "/"
    if (authorityEnd == std::string::npos)
        return address + std::string(MQTT::defaultWebSocketPath);
    return address.substr(0, authorityEnd) + std::string(MQTT::defaultWebSocketPath) + address.substr(authorityEnd);
}

// Joins what happened, the carrier's own reason if it gave one, and a hint for the user.
std::string MQTTTransport::connectEndedText(const std::optional<std::string>& carrierText, MQTT::Version version)
{
    std::vector<std::string> parts {tr("The connection ended before the broker answered CONNECT.")};
    if (carrierText && !carrierText->empty())
        parts.push_back(*carrierText);
    // A broker without MQTT 5 may simply close instead of answering, so version 5 gets the longer
    // hint. The broker that does answer, with code 1, is dealt with in handle(MQTTConnack).
    parts.push_back(version == MQTT::Version::v5
                        ? tr("Is this the broker’s MQTT port? A broker that only speaks MQTT 3.1.1 closes on MQTT 5: try 3.1.1 in Settings.")
                        : tr("Is this the broker’s MQTT port?"));
    return joined(parts, " ");
}

// --- The carrier's events ----------------------------------------------------------------

void MQTTTransport::carrierEvent(TransportEvent event)   // on the executor
{
    // While nothing waits, the bytes of an open connection are read at once: most packets
    // (acknowledgements, PINGRESP) need no wait, and only the first that does starts the pump.
    if (!m_pumping && m_phase == Phase::open) {
        // m_inbox is empty here: pump() clears m_pumping only after draining it. So reading these
        // bytes directly can't overtake an event that came earlier. Events of other kinds still go
        // through the inbox.
        auto* received = std::get_if<TransportEvent::Received>(&event.value);
        if (received && received->payload.kind() == ConnectionPayload::Kind::binary) {
            const auto& bytes = received->payload.binaryValue();
            m_frames.append(bytes.data(), bytes.size());
            receiveAtOnce();
            return;
        }
    }
    m_inbox.push_back(std::move(event));
    if (m_pumping)
        return;
    // Set before the coroutine is started, so an event arriving before its first step is only
    // queued and doesn't start a second pump.
    m_pumping = true;
    run(pump());
}

// Hands the carrier's events over one at a time: the next one only once the handling of the
// one before, with its writes, is done.
Task<void> MQTTTransport::pump()
{
    while (!m_inbox.empty()) {
        TransportEvent event = std::move(m_inbox.front());
        m_inbox.pop_front();
        std::optional<std::string> unexpected;
        try {
            co_await handle(std::move(event));
        } catch (const std::exception&) {
            unexpected = errorText(std::current_exception());
        }
        // This sets the phase to ended. The loop still runs on to empty the inbox, and handle()
        // drops what is left.
        if (unexpected)
            finish(TransportEvent::failed(*unexpected, {}, {}, true), true);
    }
    m_pumping = false;
}

// Works through the buffered frames without suspending. It stops when no whole frame is left, when
// the phase is no longer open, or at the first packet that may need a wait; that packet goes to
// pumpFrom() and the frames behind it stay in m_frames.
void MQTTTransport::receiveAtOnce()
{
    std::optional<std::string> unexpected;
    try {
        while (m_phase == Phase::open) {
            auto next = m_frames.next();
            if (!next)
                return;
            MQTTPacket packet = MQTTPacket::decode(*next, m_version);
            if (handleAtOnce(packet))
                continue;
            // Raised before pumpFrom() starts, so bytes that arrive meanwhile go to m_inbox and
            // stay behind the frames still in the buffer.
            m_pumping = true;
            run(pumpFrom(std::move(packet)));
            return;
        }
    } catch (const MQTTProtocolError& error) {
        brokeProtocol(error);
    } catch (const std::exception&) {
        unexpected = errorText(std::current_exception());
    }
    if (unexpected)
        finish(TransportEvent::failed(*unexpected, {}, {}, true), true);
}

// Takes only packets whose handling is a plain change of state with nothing to write. PUBREC is
// left out because it is answered with PUBREL. The same packets also have cases in
// handle(MQTTPacket), which sees them while the pump runs, so a change here belongs there too.
bool MQTTTransport::handleAtOnce(const MQTTPacket& packet)
{
    switch (packet.kind()) {
    case MQTTPacket::Kind::puback: complete(std::get<MQTTPacket::Ack>(packet.value()).ack, "PUBACK"); return true;
    case MQTTPacket::Kind::pubcomp: complete(std::get<MQTTPacket::Ack>(packet.value()).ack, "PUBCOMP"); return true;
    case MQTTPacket::Kind::pingresp: m_pingSent.reset(); return true;
    default: return false;
    }
}

// The packet receiveAtOnce() could not handle at once, the frames after it, then the pump.
Task<void> MQTTTransport::pumpFrom(MQTTPacket packet)
{
    std::optional<std::string> unexpected;
    try {
        co_await receiveFrames(std::move(packet));
    } catch (const std::exception&) {
        unexpected = errorText(std::current_exception());
    }
    if (unexpected)
        finish(TransportEvent::failed(*unexpected, {}, {}, true), true);
    // Takes the events queued while the frames were handled. It has to run even if the packet
    // ended the connection, because pump() is what clears m_pumping.
    co_await pump();
}

// Sorts one carrier event by type and phase. After the end everything is dropped, so late events
// of a closing carrier have no effect.
Task<void> MQTTTransport::handle(TransportEvent event)
{
    if (m_phase == Phase::ended)
        co_return;
    if (auto* opened = std::get_if<TransportEvent::Opened>(&event.value)) {
        if (m_phase == Phase::link)
            co_await linkOpened(std::move(*opened));
    } else if (auto* received = std::get_if<TransportEvent::Received>(&event.value)) {
        if (received->payload.kind() == ConnectionPayload::Kind::binary) {
            co_await receive(received->payload.binaryValue());
        } else {
            finish(TransportEvent::failed(tr("The server sent text: an MQTT broker sends binary messages. Is this the broker’s WebSocket address?"),
                                          {}, {}, true),
                   true);
        }
    } else if (std::holds_alternative<TransportEvent::Note>(event.value)) {
        // Notes of the carrier go to the user unchanged, in whatever phase before the end.
        yield(std::move(event));
    } else if (auto* closed = std::get_if<TransportEvent::Closed>(&event.value)) {
        // The same carrier event means two things: once open, the connection was lost; before
        // that, the attempt failed and the text explains what may be wrong. In both cases the
        // carrier has ended already, hence false for closing it.
        if (m_phase == Phase::open) {
            TransportClosure closure;
            closure.reason = closed->closure.reason.value_or(tr("The broker ended the connection without a DISCONNECT."));
            closure.lost = true;
            finish(TransportEvent::closed(std::move(closure)), false);
        } else {
            finish(TransportEvent::failed(connectEndedText(closed->closure.reason, m_version)), false);
        }
    } else if (auto* failed = std::get_if<TransportEvent::Failed>(&event.value)) {
        // While CONNECT waits for its answer, a failure without a response gets the hint about
        // port and version. A failure with a response, or one from the link phase, says enough
        // itself and is passed on below.
        if (m_phase == Phase::connack && !failed->response) {
            finish(TransportEvent::failed(connectEndedText(failed->text, m_version), std::move(failed->details)), false);
        } else if (m_phase == Phase::open) {
            TransportClosure closure;
            closure.reason = failed->text;
            closure.lost = true;
            finish(TransportEvent::closed(std::move(closure)), false);
        } else {
            finish(std::move(event), false);
        }
    }
    // Metadata belongs to calls; a carrier of MQTT has none to give.
}

Task<void> MQTTTransport::linkOpened(TransportEvent::Opened opened)
{
    // Kept until the CONNACK is accepted, since the opened event reports the carrier's handshake
    // together with the MQTT details.
    m_handshakeDetails = std::move(opened.details);
    m_handshakeResponse = std::move(opened.response);
    // Carrier events that arrive during the write below wait in m_inbox, because pump() awaits
    // this method. When the CONNACK bytes are taken out, the phase is already right for them.
    m_phase = Phase::connack;
    // No timer of its own for the CONNACK: the session's handshake time-out runs until the
    // opened event, which comes only after an accepted CONNACK.
    std::optional<std::string> failure;
    try {
        co_await write(encoded(MQTTPacket::connect(m_connect)));
    } catch (const std::exception&) {
        failure = errorText(std::current_exception());
    }
    if (failure)
        finish(TransportEvent::failed(tr("Couldn’t send CONNECT: ") + *failure), true);
}

Task<void> MQTTTransport::receive(Bytes bytes)
{
    m_frames.append(bytes.data(), bytes.size());
    co_await receiveFrames(std::nullopt);
}

// Handles frames strictly in order and awaits each packet's handling, with its writes, before
// decoding the next. A packet passed in as first was already taken from m_frames by
// receiveAtOnce(), so it goes ahead of the rest.
Task<void> MQTTTransport::receiveFrames(std::optional<MQTTPacket> first)
{
    std::optional<MQTTProtocolError> broken;
    try {
        if (first)
            co_await handle(std::move(*first));
        // Checked for each frame, because handling a packet can end the connection; the frames
        // behind it then stay unread.
        while (m_phase != Phase::ended) {
            auto next = m_frames.next();
            if (!next)
                break;
            co_await handle(MQTTPacket::decode(*next, m_version));
        }
    } catch (const MQTTProtocolError& error) {
        broken = error;
    }
    if (broken)
        brokeProtocol(*broken);
}

// A packet above the size limit breaks a limit of this client, not a rule of MQTT, so it is
// reported without the sentence that blames the broker.
void MQTTTransport::brokeProtocol(const MQTTProtocolError& error)
{
    if (error.kind() == MQTTProtocolError::Kind::tooLarge)
        finish(TransportEvent::failed(error.description(), {}, {}, true), true);
    else
        protocolViolation(error.description());
}

// The phase is looked at first: before the connection is open, only a CONNACK is accepted. The
// second switch is reached in the open phase alone.
Task<void> MQTTTransport::handle(MQTTPacket packet)
{
    switch (m_phase) {
    case Phase::link:
    case Phase::ended:
        co_return;
    case Phase::connack:
        if (auto* connack = std::get_if<MQTTPacket::Connack>(&packet.value()))
            co_await handle(connack->connack);
        else
            protocolViolation(tr("The broker answered CONNECT with something other than CONNACK."));
        co_return;
    case Phase::open:
        break;
    }

    const auto& value = packet.value();
    switch (packet.kind()) {
    case MQTTPacket::Kind::connack:
        protocolViolation(tr("The broker sent a second CONNACK."));
        break;
    case MQTTPacket::Kind::publish: {
        const auto& publish = std::get<MQTTPacket::Publish>(value);
        co_await handleReceived(publish.id, publish.publish);
        break;
    }
    case MQTTPacket::Kind::puback:
        complete(std::get<MQTTPacket::Ack>(value).ack, "PUBACK");
        break;
    case MQTTPacket::Kind::pubrec:
        co_await handlePubrec(std::get<MQTTPacket::Ack>(value).ack);
        break;
    case MQTTPacket::Kind::pubrel: {
        // Answered even for an identifier never seen, so a broker that resends PUBREL after a
        // lost PUBCOMP is released.
        const auto id = std::get<MQTTPacket::Ack>(value).ack.id;
        // Ends the exchange for this identifier: a later QoS 2 publish that carries it is a new
        // message and is reported again.
        m_awaitingRelease.erase(id);
        co_await writeQuietly(encoded(MQTTPacket::pubcomp(MQTTAck {id, 0, std::nullopt})));
        break;
    }
    case MQTTPacket::Kind::pubcomp:
        complete(std::get<MQTTPacket::Ack>(value).ack, "PUBCOMP");
        break;
    case MQTTPacket::Kind::suback: {
        const auto& ack = std::get<MQTTPacket::SubscriptionAck>(value);
        co_await handleSuback(ack.ack.id, ack.ack.reasonString, ack.reasons);
        break;
    }
    case MQTTPacket::Kind::unsuback:
        co_await handleUnsuback(std::get<MQTTPacket::SubscriptionAck>(value).ack.id);
        break;
    case MQTTPacket::Kind::disconnect:
        disconnected(std::get<MQTTPacket::Disconnect>(value).disconnect);
        break;
    case MQTTPacket::Kind::pingresp:
        m_pingSent.reset();
        break;
    case MQTTPacket::Kind::connect:
    case MQTTPacket::Kind::subscribe:
    case MQTTPacket::Kind::unsubscribe:
    case MQTTPacket::Kind::pingreq:
        protocolViolation(tr("The broker sent a packet only clients send."));
        break;
    }
}

// Decides whether the connection opens. A refusal ends the attempt with the broker's reason;
// acceptance takes over the broker's limits, reports opened, starts the keep-alive and subscribes,
// in that order.
Task<void> MQTTTransport::handle(MQTTConnack connack)
{
    const std::uint8_t code = connack.reason;
    if (m_version == MQTT::Version::v5 && code == 1) {
        // A broker that knows only 3.1.1 answers an MQTT 5 CONNECT with its return code 1.
        finish(TransportEvent::failed(tr("The broker refused the connection: it doesn’t speak MQTT 5. Choose MQTT 3.1.1 in Settings."),
                                      {}, {}, true),
               true);
        co_return;
    }
    if (code != 0) {
        std::string refusal = MQTT::reasonText(code, m_version, true);
        if (m_version == MQTT::Version::v5)
            refusal += " (0x" + hexCode(code) + ")";
        if (connack.reasonString)
            refusal += " · " + KelvorPlatform::markedName(*connack.reasonString);
        if (connack.serverReference)
            refusal += " · " + tr("use %1", {KelvorPlatform::markedName(*connack.serverReference)});
        finish(TransportEvent::failed(tr("The broker refused the connection: ") + refusal, {}, {}, true), true);
        co_return;
    }

    // The phase and the limits are in place before the opened event goes out, because publish()
    // checks against them and a message may follow the event right away.
    m_phase = Phase::open;
    m_maximumPacketSize = connack.maximumPacketSize;
    // The fallbacks are what MQTT 5 prescribes when a property is absent: 65535 unacknowledged
    // messages, QoS 2 and retained messages allowed. They also serve 3.1.1, whose CONNACK has no
    // properties. A missing packet size stays empty and means no limit.
    m_receiveMaximum = connack.receiveMaximum ? *connack.receiveMaximum : 65535;
    m_maximumQoS = connack.maximumQoS ? *connack.maximumQoS : 2;
    m_retainAvailable = connack.retainAvailable.value_or(true);
    // The broker's value replaces the one asked for: with 60 requested and 30 in the CONNACK, the
    // interval is 30 seconds.
    const int keepAlive = connack.serverKeepAlive ? *connack.serverKeepAlive : m_connect.keepAlive;

    yield(TransportEvent::opened(openedDetails(connack, keepAlive), m_handshakeResponse));
    startKeepAlive(keepAlive);
    // Comes after the opened event, so that notes about subscriptions follow it. The whole list is
    // requested, even when the broker resumed a session.
    co_await subscribe(m_wanted);
}

// Lists the carrier's handshake lines first, then the MQTT ones. It reads the limits from the
// fields, so handle(MQTTConnack) has to fill them before calling it.
std::vector<std::string> MQTTTransport::openedDetails(const MQTTConnack& connack, int keepAlive) const
{
    std::vector<std::string> lines = m_handshakeDetails;
    lines.push_back(m_version == MQTT::Version::v5 ? "MQTT 5" : "MQTT 3.1.1");
    if (connack.sessionPresent)
        lines.push_back(tr("session resumed"));
    else if (m_connect.cleanStart)
        lines.push_back(tr("clean start"));
    else
        lines.push_back(tr("new session"));
    if (keepAlive == 0)
        lines.push_back(tr("keep alive off"));
    else if (!connack.serverKeepAlive || *connack.serverKeepAlive == m_connect.keepAlive)
        lines.push_back(tr("keep alive %1 s", {std::to_string(keepAlive)}));
    else
        lines.push_back(tr("keep alive %1 s, set by the broker", {std::to_string(keepAlive)}));
    if (connack.assignedClientIdentifier)
        lines.push_back(tr("Client ID %1, given by the broker", {KelvorPlatform::markedName(*connack.assignedClientIdentifier)}));
    else
        lines.push_back(tr("Client ID %1", {KelvorPlatform::markedName(m_connect.clientID)}));
    if (m_maximumPacketSize)
        lines.push_back(tr("largest message %1", {KelvorPlatform::formatByteCount(*m_maximumPacketSize, KelvorPlatform::ByteUnits::decimal)}));
    // A limit of 2 restricts nothing and gets no line.
    if (m_maximumQoS == 0 || m_maximumQoS == 1)
        lines.push_back(tr("QoS %1 at most", {std::to_string(m_maximumQoS)}));
    if (!m_retainAvailable)
        lines.push_back(tr("no retained messages"));
    return lines;
}

// --- Writing and ending --------------------------------------------------------------------

Task<void> MQTTTransport::write(Bytes bytes)
{
    // Asks for a link but not for the open phase: CONNECT is written before that phase and the
    // DISCONNECT of closeOnExecutor() after stop() has ended it.
    if (!m_link)
        throw ConnectionError::invalidMessage(tr("Not connected."));
    // The reference to bytes stays valid because this coroutine's frame lives until the await is
    // over.
    co_await KelvorPlatform::fromCallback<void>([this, &bytes](Resolver<void> done) {
        enqueueWrite(std::move(bytes), [done](std::exception_ptr error) {
            if (error)
                done.fail(error);
            else
                done();
        });
    });
}

// Every packet leaves through this queue. The callback, which may be null, is called once the send
// that carried the bytes has succeeded or failed.
void MQTTTransport::enqueueWrite(Bytes bytes, std::function<void(std::exception_ptr)> done)
{
    // The start of a write counts as traffic for the keep-alive.
    m_lastSent = m_executor.now();
    m_writes.push_back(Write {std::move(bytes), std::move(done)});
    if (m_writing)
        return;
    // Set before the coroutine starts, so only one runWrites() is at work and sends can't overlap
    // or change order.
    m_writing = true;
    run(runWrites());
}

// Sends the queued writes in order, one carrier send at a time. Packets queued meanwhile go
// out together in the next send (a stream has no message bounds, and MQTT over WebSocket
// lets one frame carry several packets). A failed send fails the writes it carried and does
// not stop those behind it.
Task<void> MQTTTransport::runWrites()
{
    // Limits the joining, not a single write: the first one is taken whole at any size. With
    // 60,000 bytes in hand, a write of 5,000 still fits (65,000 of 65,536); a further 1,000 would
    // make 66,000 and waits for the next send.
    constexpr std::size_t batchLimit = 64 * 1024;
    while (!m_writes.empty()) {
        std::vector<std::function<void(std::exception_ptr)>> carried;
        Bytes bytes = std::move(m_writes.front().bytes);
        carried.push_back(std::move(m_writes.front().done));
        m_writes.pop_front();
        while (!m_writes.empty() && bytes.size() + m_writes.front().bytes.size() <= batchLimit) {
            bytes.insert(bytes.end(), m_writes.front().bytes.begin(), m_writes.front().bytes.end());
            carried.push_back(std::move(m_writes.front().done));
            m_writes.pop_front();
        }
        std::exception_ptr error;
        try {
            co_await m_link->send(ConnectionPayload::binary(std::move(bytes)));
        } catch (...) {
            // Caught whatever its type: each writer carried must hear of it, and the loop has to
            // reach the line that clears m_writing.
            error = std::current_exception();
        }
        // Background writes have no callback. A callback may queue another write; m_writing is
        // still true then, so the enclosing loop sends it.
        for (const auto& done : carried)
            if (done)
                done(error);
    }
    m_writing = false;
}

Task<void> MQTTTransport::writeQuietly(Bytes bytes)
{
    try {
        co_await write(std::move(bytes));
    } catch (const std::exception&) {
        // A missing answer shows through the acknowledgement timer or the keep-alive.
    }
}

void MQTTTransport::writeInBackground(Bytes bytes)
{
    if (m_link)
        enqueueWrite(std::move(bytes), nullptr);   // a failure shows through the keep-alive
}

// Ends the attempt with a report; the first call wins and later ones do nothing. closeLink is true
// where the carrier may still be up and has to be closed from this side.
void MQTTTransport::finish(TransportEvent event, bool closeLink)
{
    if (m_phase == Phase::ended)
        return;
    // Moved out because stop() clears the field and the last event still needs the sink. A
    // moved-from optional still counts as holding a value, hence the reset.
    auto events = std::move(m_events);
    m_events.reset();
    stop();
    // Comes after stop(), so publishes still waiting are settled with their error before the end
    // of the connection is reported.
    if (events)
        (*events)(std::move(event));
    if (closeLink && m_link)
        KelvorPlatform::spawn(m_executor, closeQuietly(m_link));
}

// Ends the attempt without a report, for finish() and closeOnExecutor(). It leaves m_link and the
// queued writes alone, so a DISCONNECT can still be sent afterwards.
void MQTTTransport::stop()
{
    m_phase = Phase::ended;
    m_events.reset();
    m_keepAlive.cancel();
    m_keepAlive = {};
    for (auto& [id, timer] : m_timers)
        timer.cancel();
    m_timers.clear();
    // Emptied before the replies are settled, because settling can resume callers; they then meet
    // an m_pending with nothing left in it. Waiting subscription requests are simply dropped, as
    // no caller awaits them.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& [id, entry] : pending)
        if (auto* publish = std::get_if<PublishWait>(&entry))
            settle(publish->done, std::make_exception_ptr(ConnectionError::invalidMessage(
                                      tr("The connection ended before the broker acknowledged the message."))));
}

void MQTTTransport::protocolViolation(const std::string& text)
{
    finish(TransportEvent::failed(tr("The broker broke the MQTT protocol: ") + text, {}, {}, true), true);
}

// Does nothing without a sink, that is before start() and after stop(), so callers needn't check
// the phase.
void MQTTTransport::yield(TransportEvent event)
{
    if (m_events)
        (*m_events)(std::move(event));
}

// --- Publishing -------------------------------------------------------------------------------

Task<void> MQTTTransport::send(ConnectionPayload payload)
{
    // The same path as deliver(), with the lines about the acknowledgement left aside.
    co_await deliver(std::move(payload));
}

// Resumes when the publish is settled: for QoS 0 once it is written, for QoS 1 at the PUBACK, for
// QoS 2 at the PUBCOMP. A refusal, a time-out or the end of the connection arrives as an
// exception.
Task<std::vector<std::string>> MQTTTransport::deliver(ConnectionPayload payload)
{
    if (payload.kind() != ConnectionPayload::Kind::publish)
        throw ConnectionError::invalidMessage(tr("MQTT publishes to a topic: enter the topic and the message."));
    // Checked and registered on the executor; the caller waits for the broker's answer.
    co_return co_await KelvorPlatform::fromCallback<std::vector<std::string>>(
        [this, &payload](Resolver<std::vector<std::string>> done) {
            // The resolver makes this a reply to an awaiting caller; the ticket 0 is not read in
            // that case.
            m_executor.post([this, payload = std::move(payload), done] { publish(payload.publishValue(), Reply {done, 0}); });
        });
}

// The counterpart of deliver() for callers that don't wait: the result comes as a sent event
// carrying the ticket. A payload of the wrong kind is turned down inside the posted work too,
// because the event has to be sent from the executor.
void MQTTTransport::queue(ConnectionPayload payload, std::uint64_t ticket)
{
    m_executor.post([this, payload = std::move(payload), ticket] {
        Reply reply {std::nullopt, ticket};
        if (payload.kind() != ConnectionPayload::Kind::publish)
            settle(reply, std::make_exception_ptr(
                              ConnectionError::invalidMessage(tr("MQTT publishes to a topic: enter the topic and the message."))));
        else
            publish(payload.publishValue(), std::move(reply));
    });
}

// An awaiting caller is always resumed, even with no lines. A ticket gets an event only when there
// is something to say, so a QoS 0 publish that was written reports nothing.
void MQTTTransport::settle(Reply& reply, std::vector<std::string> lines)
{
    if (reply.task)
        (*reply.task)(std::move(lines));
    else if (!lines.empty())
        yield(TransportEvent::sent({TransportEvent::Sent::Outcome {reply.ticket, std::move(lines), std::nullopt}}));
}

// Unlike success, an error produces an event for a ticket in every case, as long as the sink is
// still there.
void MQTTTransport::settle(Reply& reply, std::exception_ptr error)
{
    if (reply.task)
        reply.task->fail(std::move(error));
    else
        yield(TransportEvent::sent({TransportEvent::Sent::Outcome {reply.ticket, {}, errorText(error)}}));
}

// Hands out identifiers in turn and skips those still in m_pending, which publishes and
// subscription requests share. After 65535 comes 1, because MQTT doesn't allow 0. With all 65535
// in use the result is empty. The caller has to enter the identifier in m_pending to keep it
// taken.
std::optional<std::uint16_t> MQTTTransport::allocateID()
{
    for (int tries = 0; tries < 65535; ++tries) {
        const std::uint16_t candidate = m_nextID;
        m_nextID = candidate == 65535 ? 1 : candidate + 1;
        if (!m_pending.contains(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Subscription requests are left out, because the broker's Receive Maximum covers only publishes
// with QoS 1 and 2.
std::size_t MQTTTransport::publishesInFlight() const
{
    return static_cast<std::size_t>(std::count_if(m_pending.begin(), m_pending.end(), [](const auto& entry) {
        return std::holds_alternative<PublishWait>(entry.second);
    }));
}

// True while a SUBSCRIBE or UNSUBSCRIBE is unanswered. m_subscribed is behind during that time, so
// callers put off syncSubscriptions() until it is false.
bool MQTTTransport::hasSubscriptionRequests() const
{
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [](const auto& entry) { return !std::holds_alternative<PublishWait>(entry.second); });
}

// Checks, encodes and sends one message. Each refusal is thrown into the one catch block, which
// settles the reply; nothing has been registered or queued by then.
void MQTTTransport::publish(const MQTTPublish& message, Reply done)
{
    std::optional<std::uint16_t> id;
    Bytes bytes;
    try {
        if (m_phase != Phase::open)
            throw ConnectionError::invalidMessage(tr("Not connected."));
        if (message.qos > m_maximumQoS)
            throw ConnectionError::invalidMessage(tr("This broker accepts QoS %1 at most.", {std::to_string(m_maximumQoS)}));
        if (message.retain && !m_retainAvailable)
            throw ConnectionError::invalidMessage(tr("This broker doesn’t keep retained messages: turn off Retain."));
        if (message.qos > 0) {
            // With a Receive Maximum of 20 and 20 publishes waiting, the next one is refused
            // rather than held back.
            if (publishesInFlight() >= static_cast<std::size_t>(m_receiveMaximum))
                throw ConnectionError::invalidMessage(
                    tr("The broker takes at most %1 messages waiting for an acknowledgement. Wait for them, then publish again.",
                       {std::to_string(m_receiveMaximum)}));
            id = allocateID();
            if (!id)
                throw ConnectionError::invalidMessage(tr("Too many messages are waiting for the broker."));
        }
        // Refuses what no MQTT packet can hold before building it.
        MQTT::checkPublishSize(message, m_version, id.has_value(), std::nullopt);
        bytes = encoded(MQTTPacket::publish(id, message));
        // Measured on the encoded bytes, because the broker's limit covers the whole packet with
        // its header and topic, not just the message.
        if (m_maximumPacketSize && bytes.size() > *m_maximumPacketSize)
            throw ConnectionError::invalidMessage(tr("This message is larger than the broker accepts (%1).",
                                                     {KelvorPlatform::formatByteCount(*m_maximumPacketSize, KelvorPlatform::ByteUnits::decimal)}));
    } catch (...) {
        settle(done, std::current_exception());
        return;
    }

    // QoS 0 has no identifier and no acknowledgement, so the finished write is the only result
    // there is.
    if (!id) {
        enqueueWrite(std::move(bytes), [this, done = std::move(done)](std::exception_ptr error) mutable {
            if (error)
                settle(done, error);
            else
                settle(done, std::vector<std::string> {});
        });
        return;
    }
    // Registered before the write can start, so no acknowledgement can come for an
    // identifier that is not waiting yet.
    m_pending.emplace(*id, PublishWait {message.qos, m_executor.now(), false, std::move(done)});
    // Runs from now on, so time spent in the write queue counts towards the wait.
    startTimer(*id);
    enqueueWrite(std::move(bytes), [this, id = *id](std::exception_ptr error) {
        if (error)
            fail(id, error);
    });
}

// The middle of a QoS 2 exchange: PUBLISH, PUBREC, PUBREL, PUBCOMP. The entry stays in m_pending
// until the PUBCOMP; released records which answer is due next, so that timedOut() can name it. A
// repeated PUBREC is answered with PUBREL again.
Task<void> MQTTTransport::handlePubrec(MQTTAck ack)
{
    auto entry = m_pending.find(ack.id);
    auto* publish = entry == m_pending.end() ? nullptr : std::get_if<PublishWait>(&entry->second);
    if (!publish || publish->qos != 2)
        co_return;
    // A refusal ends the exchange here: no PUBREL follows and the identifier becomes free.
    if (isFailureCode(ack.reason)) {
        complete(ack, "PUBREC");
        co_return;
    }
    // The timer keeps running: the whole exchange has its one wait.
    publish->released = true;
    // publish points into m_pending and must not be used after this await, during which the timer
    // or stop() can remove the entry.
    co_await writeQuietly(encoded(MQTTPacket::pubrel(MQTTAck {ack.id, 0, std::nullopt})));
}

// Settles a waiting publish at its final answer, or at a PUBREC that refuses it. packetName
// appears only in the texts for the user.
void MQTTTransport::complete(const MQTTAck& ack, const std::string& packetName)
{
    auto entry = m_pending.find(ack.id);
    if (entry == m_pending.end() || !std::holds_alternative<PublishWait>(entry->second))
        return;   // late, or for an identifier that is not waiting
    PublishWait publish = std::move(std::get<PublishWait>(entry->second));
    // Removed, with its timer, before the reply is settled: a caller resumed by it finds the
    // identifier and the place under the Receive Maximum free again.
    m_pending.erase(entry);
    cancelTimer(ack.id);
    if (isFailureCode(ack.reason)) {
        std::string refusal = MQTT::reasonText(ack.reason, m_version, false) + " (" + packetName + " 0x" + hexCode(ack.reason) + ")";
        if (ack.reasonString)
            refusal += " · " + KelvorPlatform::markedName(*ack.reasonString);
        settle(publish.done, std::make_exception_ptr(
                                 ConnectionError::invalidMessage(tr("The broker didn’t accept the message: ") + refusal)));
        return;
    }
    std::vector<std::string> lines {tr("%1 after %2", {packetName, elapsedMillisecondsText(m_executor.now() - publish.sent)})};
    // MQTT 5 uses 0x10 for a message that was accepted though nobody subscribes to its topic.
    if (ack.reason == 0x10)
        lines.push_back(tr("no subscribers"));
    settle(publish.done, std::move(lines));
}

// Settles a publish whose write failed. If the timer or stop() took the entry first there is
// nothing to do, so a reply isn't settled twice.
void MQTTTransport::fail(std::uint16_t id, std::exception_ptr error)
{
    auto entry = m_pending.find(id);
    if (entry == m_pending.end() || !std::holds_alternative<PublishWait>(entry->second))
        return;
    PublishWait publish = std::move(std::get<PublishWait>(entry->second));
    m_pending.erase(entry);
    cancelTimer(id);
    settle(publish.done, std::move(error));
}

// One timer covers a request from registration to its final answer; for QoS 2 it isn't restarted
// at the PUBREC.
void MQTTTransport::startTimer(std::uint16_t id)
{
    m_timers[id] = m_executor.postAfter(acknowledgementWait, [this, id] { run(timedOut(id)); });
}

void MQTTTransport::cancelTimer(std::uint16_t id)
{
    if (auto timer = m_timers.find(id); timer != m_timers.end()) {
        timer->second.cancel();
        m_timers.erase(timer);
    }
}

Task<void> MQTTTransport::timedOut(std::uint16_t id)
{
    auto entry = m_pending.find(id);
    // The answer can be handled after the timer fired but before this coroutine got its turn; the
    // entry is gone then.
    if (entry == m_pending.end())
        co_return;
    Pending pending = std::move(entry->second);
    m_pending.erase(entry);
    m_timers.erase(id);   // the timer that fired
    const std::string seconds = std::to_string(acknowledgementWait.count());
    if (auto* publish = std::get_if<PublishWait>(&pending)) {
        // QoS 1 waits for PUBACK. QoS 2 waits for PUBREC while released is false and for PUBCOMP
        // afterwards.
        const std::string packet = publish->qos == 1 ? "PUBACK" : publish->released ? "PUBCOMP" : "PUBREC";
        settle(publish->done, std::make_exception_ptr(ConnectionError::invalidMessage(
                                  tr("No %1 from the broker within %2 s.", {packet, seconds}))));
    } else if (auto* subscribe = std::get_if<SubscribeWait>(&pending)) {
        std::vector<std::string> filters;
        for (const auto& subscription : subscribe->request) {
            // Counts as refused at this QoS, otherwise the sync at the end would send the same
            // request again after every time-out.
            m_refused[subscription.filter] = subscription.qos;
            filters.push_back(subscription.filter);
        }
        yield(TransportEvent::note(LogEntryKind::error,
                                   tr("No answer to the subscription to %1 within %2 s.", {KelvorPlatform::markedName(joined(filters, ", ")), seconds})));
    } else if (auto* unsubscribe = std::get_if<UnsubscribeWait>(&pending)) {
        // Taken as unsubscribed despite the missing answer. Left in m_subscribed, the filters
        // would be put into a new UNSUBSCRIBE by the sync below, again and again.
        for (const auto& filter : unsubscribe->filters)
            m_subscribed.erase(filter);
        yield(TransportEvent::note(LogEntryKind::error,
                                   tr("No answer to unsubscribing from %1 within %2 s.", {KelvorPlatform::markedName(joined(unsubscribe->filters, ", ")), seconds})));
    }
    // Sends what changed in m_wanted while this request was waiting.
    if (m_phase == Phase::open && !hasSubscriptionRequests())
        co_await syncSubscriptions();
}

// --- Received publishes --------------------------------------------------------------------------

Task<void> MQTTTransport::handleReceived(std::optional<std::uint16_t> id, MQTTPublish publish)
{
    switch (publish.qos) {
    case 0:
        reportPublish(std::move(publish));
        break;
    case 1:
        // Reported before it is acknowledged, so the broker isn't told of a message that hasn't
        // been handed over yet.
        reportPublish(std::move(publish));
        co_await writeQuietly(encoded(MQTTPacket::puback(MQTTAck {id.value_or(0), 0, std::nullopt})));
        break;
    // For QoS 2 with identifier 7: the first publish inserts 7 and is reported, a repeat finds 7
    // present and only gets its PUBREC, and the PUBREL removes 7.
    default:
        // A publish sent again before its PUBREL is reported once and acknowledged each time.
        if (m_awaitingRelease.insert(id.value_or(0)).second)
            reportPublish(std::move(publish));
        co_await writeQuietly(encoded(MQTTPacket::pubrec(MQTTAck {id.value_or(0), 0, std::nullopt})));
        break;
    }
}

void MQTTTransport::reportPublish(MQTTPublish publish)
{
    if (!m_events)
        return;
    // Taken first, because the next statement moves the publish into the payload.
    auto details = MQTT::logDetails(publish);
    yield(TransportEvent::received(ConnectionPayload::publish(std::move(publish)), std::move(details)));
}

// --- Subscriptions -----------------------------------------------------------------------------------

Task<void> MQTTTransport::updateSubscriptions(std::vector<MQTTSubscription> subscriptions)
{
    co_await onExecutor(changeSubscriptions(std::move(subscriptions)));
}

// Replaces the wanted list and leaves the difference to syncSubscriptions(). Before the connection
// is open the list is only stored; the CONNACK handler subscribes to it.
Task<void> MQTTTransport::changeSubscriptions(std::vector<MQTTSubscription> subscriptions)
{
    m_wanted = std::move(subscriptions);
    // A refused filter is asked again once its QoS changes or it was dropped from the list.
    std::erase_if(m_refused, [this](const auto& refused) {
        return std::none_of(m_wanted.begin(), m_wanted.end(), [&](const MQTTSubscription& wanted) {
            return wanted.filter == refused.first && wanted.qos == refused.second;
        });
    });
    // While a request waits, its answer brings the broker in step.
    if (m_phase == Phase::open && !hasSubscriptionRequests())
        co_await syncSubscriptions();
}

// Compares m_wanted with m_subscribed and requests the difference. With a at QoS 1 and b at QoS 0
// subscribed, and a at 2 and c at 0 wanted, it unsubscribes b and subscribes a and c. A changed
// QoS needs no UNSUBSCRIBE, since a new SUBSCRIBE replaces the old one for that filter.
Task<void> MQTTTransport::syncSubscriptions()
{
    std::map<std::string, int> wanted;
    for (const auto& subscription : m_wanted)
        wanted.emplace(subscription.filter, subscription.qos);   // the first of a filter counts
    std::vector<std::string> remove;
    for (const auto& [filter, qos] : m_subscribed)   // a std::map: ascending text order
        if (!wanted.contains(filter))
            remove.push_back(filter);
    std::vector<MQTTSubscription> add;
    for (const auto& subscription : m_wanted) {
        auto granted = m_subscribed.find(subscription.filter);
        auto refused = m_refused.find(subscription.filter);
        // Skips what the broker has granted or refused at this very QoS. Without the second test,
        // a refused filter would be requested again after each answer.
        if ((granted != m_subscribed.end() && granted->second == subscription.qos)
            || (refused != m_refused.end() && refused->second == subscription.qos))
            continue;
        add.push_back(subscription);
    }
    // Both requests wait before either is written: an UNSUBACK that arrives while the SUBSCRIBE
    // is still being written must see it pending, or its own catch-up asks for the same filters again.
    std::optional<Bytes> unsubscribing;
    if (!remove.empty())
        unsubscribing = unsubscribeRequest(std::move(remove));
    std::optional<Bytes> subscribing;
    if (!add.empty())
        subscribing = subscribeRequest(std::move(add));
    if (unsubscribing)
        co_await writeQuietly(std::move(*unsubscribing));
    if (subscribing)
        co_await writeQuietly(std::move(*subscribing));
}

Task<void> MQTTTransport::subscribe(std::vector<MQTTSubscription> subscriptions)
{
    if (auto request = subscribeRequest(std::move(subscriptions)))
        co_await writeQuietly(std::move(*request));
}

// Registers the request and returns its bytes without writing them, so that syncSubscriptions()
// can register both requests first. Empty when no valid filter is left or no identifier is free.
std::optional<Bytes> MQTTTransport::subscribeRequest(std::vector<MQTTSubscription> subscriptions)
{
    std::vector<MQTTSubscription> request;
    for (const auto& subscription : subscriptions) {
        if (auto problem = MQTTTopic::filterProblem(subscription.filter)) {
            // Remembered as refused, so later syncs neither request nor report the invalid filter
            // again.
            m_refused[subscription.filter] = subscription.qos;
            yield(TransportEvent::note(LogEntryKind::error, tr("Not subscribed to “%1”: %2", {KelvorPlatform::markedName(subscription.filter), *problem})));
            continue;
        }
        const bool already = std::any_of(request.begin(), request.end(),
                                         [&](const MQTTSubscription& other) { return other.filter == subscription.filter; });
        if (!already)
            request.push_back(subscription);
    }
    if (request.empty())
        return std::nullopt;
    const auto id = allocateID();
    if (!id) {
        yield(TransportEvent::note(LogEntryKind::error, tr("Too many messages are waiting for the broker.")));
        return std::nullopt;
    }
    // The filters are kept in the order sent, because a SUBACK names none of them: its codes match
    // by position.
    m_pending.emplace(*id, SubscribeWait {request});
    startTimer(*id);
    return encoded(MQTTPacket::subscribe(*id, std::move(request)));
}

// The filters stay in m_subscribed until the UNSUBACK or the time-out, so the list doesn't run
// ahead of the broker.
std::optional<Bytes> MQTTTransport::unsubscribeRequest(std::vector<std::string> filters)
{
    const auto id = allocateID();
    if (!id) {
        yield(TransportEvent::note(LogEntryKind::error, tr("Too many messages are waiting for the broker.")));
        return std::nullopt;
    }
    m_pending.emplace(*id, UnsubscribeWait {filters});
    startTimer(*id);
    return encoded(MQTTPacket::unsubscribe(*id, std::move(filters)));
}

Task<void> MQTTTransport::handleSuback(std::uint16_t id, std::optional<std::string> reasonString, std::vector<std::uint8_t> reasons)
{
    auto entry = m_pending.find(id);
    if (entry != m_pending.end() && std::holds_alternative<SubscribeWait>(entry->second)) {
        const std::vector<MQTTSubscription> request = std::move(std::get<SubscribeWait>(entry->second).request);
        m_pending.erase(entry);
        cancelTimer(id);
        std::vector<std::string> granted;
        // With a at QoS 1 and b at QoS 2 requested and the single code 1 in the answer, a is
        // granted and b takes 0x80, a refusal.
        for (std::size_t i = 0; i < request.size(); ++i) {
            const auto& [filter, qos] = request[i];
            // A SUBACK with too few codes refuses the filters it does not mention.
            const std::uint8_t code = i < reasons.size() ? reasons[i] : 0x80;
            if (isFailureCode(code)) {
                m_refused[filter] = qos;
                // In 3.1.1 a SUBACK has just one failure code, 0x80, so there is no further reason
                // to name.
                std::string reason = m_version == MQTT::Version::v311 ? tr("refused by the broker") : MQTT::reasonText(code, m_version, false);
                if (reasonString)
                    reason += " · " + KelvorPlatform::markedName(*reasonString);
                yield(TransportEvent::note(LogEntryKind::error, tr("Not subscribed to %1: %2", {KelvorPlatform::markedName(filter), reason})));
                continue;
            }
            // Stores the QoS asked for, not the one granted. If 2 was asked and 1 granted, storing
            // 1 would look like a difference to syncSubscriptions(), which would ask for 2 again
            // after every answer.
            m_subscribed[filter] = qos;
            if (code == qos)
                granted.push_back(KelvorPlatform::markedName(filter) + " (QoS " + std::to_string(code) + ")");
            else
                granted.push_back(tr("%1 (QoS %2, asked %3)", {KelvorPlatform::markedName(filter), std::to_string(code), std::to_string(qos)}));
        }
        if (!granted.empty())
            yield(TransportEvent::note(LogEntryKind::event, tr("Subscribed to ") + joined(granted, ", ")));
    }
    // Catches up with changes made during the wait. If another request is still open, its answer
    // or time-out does this instead.
    if (!hasSubscriptionRequests())
        co_await syncSubscriptions();
}

Task<void> MQTTTransport::handleUnsuback(std::uint16_t id)
{
    auto entry = m_pending.find(id);
    if (entry == m_pending.end() || !std::holds_alternative<UnsubscribeWait>(entry->second))
        co_return;
    const std::vector<std::string> filters = std::move(std::get<UnsubscribeWait>(entry->second).filters);
    m_pending.erase(entry);
    cancelTimer(id);
    for (const auto& filter : filters)
        m_subscribed.erase(filter);
    yield(TransportEvent::note(LogEntryKind::event, tr("Unsubscribed from ") + joined(filters, ", ")));
    // A filter that was wanted again while the UNSUBSCRIBE was under way is now missing from
    // m_subscribed, so this sync subscribes to it anew.
    if (!hasSubscriptionRequests())
        co_await syncSubscriptions();
}

// --- Keep-alive ---------------------------------------------------------------------------------------

void MQTTTransport::startKeepAlive(int seconds)
{
    // An interval of 0 turns the keep-alive off in MQTT, so no loop is started.
    if (seconds <= 0)
        return;
    // The handle is kept so that stop() can cancel the loop in the middle of its sleep.
    m_keepAlive = KelvorPlatform::spawn(m_executor, keepAliveLoop(std::chrono::seconds(seconds)));
}

Task<void> MQTTTransport::keepAliveLoop(Duration interval)
{
    // Each tick does what is due and says how long to sleep; an empty result ends the loop.
    while (auto wait = keepAliveTick(interval))
        co_await KelvorPlatform::sleepFor(*wait);   // cancellation ends the loop here
}

// Only packets sent count, since MQTT asks the client to send something within each interval. With
// 60 seconds and the last write at 100, a tick at 130 returns 30. At 160 it sends PINGREQ and
// returns 60. If no PINGRESP has cleared m_pingSent by 220, the connection is reported as lost.
std::optional<Duration> MQTTTransport::keepAliveTick(Duration interval)
{
    if (m_phase != Phase::open)
        return std::nullopt;
    const auto now = m_executor.now();
    if (!m_pingSent) {
        if (now - m_lastSent < interval)
            return m_lastSent + interval - now;
        m_pingSent = now;
        writeInBackground(encoded(MQTTPacket::pingreq()));
        return interval;
    }
    if (now - *m_pingSent < interval)
        return *m_pingSent + interval - now;
    TransportClosure closure;
    closure.reason = tr("No answer to the ping within %1 s.",
                        {std::to_string(std::chrono::duration_cast<std::chrono::seconds>(interval).count())});
    closure.lost = true;
    finish(TransportEvent::closed(std::move(closure)), true);
    return std::nullopt;
}

void MQTTTransport::disconnected(const MQTTDisconnect& disconnect)
{
    // The texts of version 5 are used whatever m_version is, because in 3.1.1 only the client
    // sends DISCONNECT.
    std::string reason = MQTT::reasonText(disconnect.reason, MQTT::Version::v5, false) + " (0x" + hexCode(disconnect.reason) + ")";
    if (disconnect.reasonString)
        reason += " · " + KelvorPlatform::markedName(*disconnect.reasonString);
    if (disconnect.serverReference)
        reason += " · " + tr("use %1", {KelvorPlatform::markedName(*disconnect.serverReference)});
    TransportClosure closure;
    closure.reason = std::move(reason);
    // The broker announced this end itself, unlike a carrier that drops or a ping without an
    // answer, which set lost to true.
    closure.lost = false;
    finish(TransportEvent::closed(std::move(closure)), true);
}

// --- Closing ---------------------------------------------------------------------------------------------

Task<void> MQTTTransport::close()
{
    co_await onExecutor(closeOnExecutor());
}

// Says goodbye if the connection is open, ends the attempt and closes the carrier. It goes through
// stop() rather than finish(), so the caller that asked for the close gets no closed event.
Task<void> MQTTTransport::closeOnExecutor()
{
    if (m_closing) {
        // Every later call waits for the same sequence.
        if (!m_closing->finished)
            co_await KelvorPlatform::fromCallback<void>([closing = m_closing](Resolver<void> done) {
                closing->waiters.push_back(std::move(done));
            });
        co_return;
    }
    // Set before the first await, so a second close() that comes in meanwhile finds it and waits.
    // The local copy is what the rest of this coroutine works with.
    auto closing = m_closing = std::make_shared<Closing>();
    std::optional<Bytes> disconnect;
    // Has to be read before stop() changes the phase; before the CONNACK was accepted there is no
    // session to take leave of.
    if (m_phase == Phase::open)
        disconnect = encoded(MQTTPacket::disconnect(MQTTDisconnect {}));
    // With the phase at ended, a start() still waiting on the executor returns without opening
    // anything.
    stop();
    // The DISCONNECT goes out after the attempt ended: the write chain needs only the carrier.
    if (disconnect)
        co_await writeQuietly(std::move(*disconnect));
    if (m_link)
        co_await closeQuietly(m_link);
    // Set before the waiters are resumed: a close() called from one of them returns at once and
    // doesn't add to the list while it is being walked.
    closing->finished = true;
    for (const auto& waiter : closing->waiters)
        waiter();
}

} // namespace TrevixKit
