/*
 * Speaks Socket.IO over a WebSocket carrier and keeps its connection state on one strand. Carrier
 * events queue up and are handled one by one, while the phase moves from handshake to engine when
 * the WebSocket opens, to nameSpace when the Engine.IO open packet is read, and to open when the
 * server accepts the namespace. Writes form a chain in which each waits for the one before, so an
 * event's text frame and its attachments stay together. Emits that want an acknowledgement are
 * kept by id with a timer. finish() reports the last event once, and stop() clears the state for
 * both finish() and close().
 */
#include <TrevixKit/transports/SocketIOTransport.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/connections/ConnectionSession.h>
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/execution/ResolvedRequest.h>
#include <TrevixKit/model/JSONSource.h>
#include <TrevixKit/transports/TransportText.h>
#include <TrevixKit/transports/WebSocketTransport.h>
#include <platform/OutsideMarks.h>
#include <platform/ByteCount.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <cmath>

namespace TrevixKit {

namespace asio = boost::asio;
using KelvorPlatform::tr;

namespace {

// Body bytes of the explaining polling answer that are read.
constexpr std::size_t pollingBodyLimit = 4096;
// The request and the closing of its session run one after the other, so explaining a failed
// opening holds up the carrier's later events for about 5 + 3 = 8 seconds at most.
constexpr auto pollingTimeout = std::chrono::seconds(5);
constexpr auto pollingCloseTimeout = std::chrono::seconds(3);
// Characters of an unexpected first frame shown in the failure.
constexpr std::size_t firstFrameExcerpt = 120;
// Longest acknowledgement wait, in seconds (a year).
constexpr double longestAckWait = 31536000;

// A parse error means no JSON here, so callers can try text from a server without handling
// exceptions.
std::optional<JSONSource> parsedJSON(std::string_view text)
{
    try {
        return JSONSource::parse(text);
    } catch (const JSONSource::ParseError&) {
        return std::nullopt;
    }
}

template<class Duration>
std::chrono::steady_clock::duration steadyDuration(Duration duration)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration);
}

} // namespace

// A one-shot event on the strand: wait() returns once open() was called.
class SocketIOTransport::Gate {
public:
    // The timer is set to the end of time, so it does not expire by itself; cancelling it is what
    // wakes the waiters.
    explicit Gate(const Strand& strand) : m_timer(strand, Clock::time_point::max()) {}
    void open()
    {
        // The flag comes before the cancel because a cancel wakes just those already waiting. A
        // wait() that starts later sees the flag and returns at once.
        m_open = true;
        m_timer.cancel();
    }
    bool isOpen() const { return m_open; }
    Awaitable<void> wait()
    {
        while (!m_open) {
            boost::system::error_code ignored;
            co_await m_timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
        }
    }

private:
    asio::steady_timer m_timer;
    bool m_open = false;
};

SocketIOTransport::SocketIOTransport(KelvorPlatform::IoRuntime& runtime, HTTPClient& client)
    : SocketIOTransport(runtime, client, [&runtime, &client] { return std::make_shared<WebSocketTransport>(runtime, client); })
{
}

// The factory is called once, during construction, and must give a carrier: m_socket is used later
// without a null check. The executor wraps the same strand, which puts the carrier's events in
// line with the transport's own steps.
SocketIOTransport::SocketIOTransport(KelvorPlatform::IoRuntime& runtime, HTTPClient& client, CarrierFactory carrier)
    : m_client(client)
    , m_strand(asio::make_strand(runtime.context()))
    , m_executor(std::make_unique<KelvorPlatform::StrandExecutor>(m_strand))
    , m_socket(carrier())
{
}

SocketIOTransport::~SocketIOTransport() = default;

// ---- Opening --------------------------------------------------------------------------------

void SocketIOTransport::open(ResolvedConnection connection, TransportEventSink events)
{
    // The posted step holds a shared pointer, so the transport must be owned by one and lives at
    // least until start() has run.
    asio::post(m_strand, [self = shared_from_this(), connection = std::move(connection), events = std::move(events)]() mutable {
        self->start(std::move(connection), std::move(events));
    });
}

void SocketIOTransport::start(ResolvedConnection connection, TransportEventSink events)
{
    if (m_phase == Phase::ended)
        return;   // closed before it opened
    // The sink is stored before the address is read, so that an address that can't be used is
    // reported as a failed event.
    m_events = std::move(events);
    // Kept as a copy because the original moves into the carrier below, while the namespace
    // connect and the explanation of a failure still need the payload, headers, settings and
    // attempt.
    m_connection = connection;
    try {
        m_address.emplace(connection.url, connection.handshakePath);
    } catch (const KelvorPlatform::Error& error) {
        finish(TransportEvent::failed(error.description()), false);
        return;
    }

    ResolvedConnection carrier = std::move(connection);
    carrier.kind = Connection::Kind::websocket;
    carrier.url = m_address->engineURL;
    // The Engine.IO heartbeat replaces the WebSocket's own ping.
    carrier.options[std::string(WebSocketSettings::pingIntervalKey)] = JSONValue(0.0);
    m_started = Clock::now();
    // The sink holds a weak pointer: this object owns the socket, and a strong one could keep both
    // alive through each other. Events that arrive after the transport is gone are dropped.
    m_socket->open(std::move(carrier), TransportEventSink(*m_executor, [weak = weak_from_this()](TransportEvent event) {
                       if (auto self = weak.lock())
                           self->socketEventArrived(std::move(event));
                   }));
}

// The carrier's events are handled one at a time, in order; handling one may wait (the
// explanation of a failed opening), and the events after it wait with it.
void SocketIOTransport::socketEventArrived(TransportEvent event)
{
    m_socketEvents.push_back(std::move(event));
    if (m_pumping)
        return;
    // Set here and not in the coroutine, so that an event arriving before the pump has started
    // does not start a second one.
    m_pumping = true;
    asio::co_spawn(m_strand, pump(shared_from_this()), asio::detached);
}

// The pointer is a parameter by value, which keeps the transport alive while the coroutine waits.
auto SocketIOTransport::pump(std::shared_ptr<SocketIOTransport> self) -> Awaitable<void>
{
    while (!self->m_socketEvents.empty()) {
        TransportEvent event = std::move(self->m_socketEvents.front());
        // The event leaves the queue before it is handled, so one whose handler throws is not
        // taken again.
        self->m_socketEvents.pop_front();
        try {
            co_await self->handleSocketEvent(std::move(event));
        } catch (const std::exception&) {
            // A handler that cannot finish drops its event; the next ones still count.
        }
    }
    // No wait lies between finding the queue empty and this line, so on the strand no event can
    // slip in between and be left without a pump.
    self->m_pumping = false;
}

auto SocketIOTransport::handleSocketEvent(TransportEvent event) -> Awaitable<void>
{
    // Carrier events still in the queue when the connection ended are dropped here.
    if (m_phase == Phase::ended)
        co_return;
    if (auto* opened = std::get_if<TransportEvent::Opened>(&event.value)) {
        m_handshakeDetails = std::move(opened->details);
        m_handshakeResponse = std::move(opened->response);
        if (m_phase == Phase::handshake)
            m_phase = Phase::engine;
    } else if (auto* received = std::get_if<TransportEvent::Received>(&event.value)) {
        // Text frames carry Engine.IO packets; binary frames are taken as attachments of the
        // packet before them.
        if (received->payload.kind() == ConnectionPayload::Kind::text)
            handleEngineText(received->payload.textValue());
        else if (received->payload.kind() == ConnectionPayload::Kind::binary)
            binaryArrived(received->payload.binaryValue());
    } else if (std::holds_alternative<TransportEvent::Note>(event.value)) {
        yield(std::move(event));
    } else if (auto* sent = std::get_if<TransportEvent::Sent>(&event.value)) {
        // Frames of queued emits the WebSocket could not carry.
        for (const auto& outcome : sent->outcomes)
            if (outcome.error)
                unsent(outcome.ticket, *outcome.error);
    } else if (auto* closed = std::get_if<TransportEvent::Closed>(&event.value)) {
        // Once the Engine.IO open packet was read, a close counts as a lost connection and keeps
        // the carrier's closure. Before that the opening itself failed: the event becomes a
        // failure, with the close reason as its detail.
        if (m_phase == Phase::nameSpace || m_phase == Phase::open) {
            TransportClosure closure = closed->closure;
            closure.lost = true;
            finish(TransportEvent::closed(std::move(closure)), false);
        } else {
            std::vector<std::string> details;
            if (closed->closure.reason)
                details.push_back(KelvorPlatform::markedText(*closed->closure.reason));
            finish(TransportEvent::failed(tr("The server closed the connection before Socket.IO answered."), std::move(details)),
                   false);
        }
    } else if (auto* failed = std::get_if<TransportEvent::Failed>(&event.value)) {
        // Asks over HTTP just where the carrier's own failure says little: no response at all, or
        // a 400 with a blank body or code 0. A 401, for example, is passed on as it is. Later
        // attempts skip the request as well.
        const bool worthExplaining
            = !failed->response || (failed->response->status == 400 && isBlankOrCodeZero(failed->response->body));
        if (worthExplaining && m_phase == Phase::handshake && m_connection && m_connection->attempt == 0) {
            // A copy is needed because the assignment to event below destroys the object that
            // failed points to.
            TransportEvent::Failed original = *failed;
            if (auto text = co_await explainFailure()) {
                // The explanation becomes the main text and the carrier's own text moves to the
                // first detail, ahead of its other details. Without an explanation the event goes
                // out unchanged.
                std::vector<std::string> details {original.text};
                details.insert(details.end(), original.details.begin(), original.details.end());
                event = TransportEvent::failed(std::move(*text), std::move(details), std::move(original.response),
                                               original.final);
            }
        }
        // The WebSocket ended by itself; the close may have come meanwhile (finish checks).
        finish(std::move(event), false);
    }
}

void SocketIOTransport::handleEngineText(const std::string& text)
{
    // The first character is the Engine.IO packet type. An empty frame maps to '\0' and so lands
    // in the default case.
    const char type = text.empty() ? '\0' : text[0];
    switch (type) {
    case '0':
        if (m_phase == Phase::engine)
            openPacketArrived(text);
        return;
    case '2':
        m_lastPing = Clock::now();
        // The pong repeats whatever followed the ping's type: "2" is answered with "3", and
        // "2probe" with "3probe". The server's pings are answered in each phase but ended.
        writeDetached("3" + text.substr(1));
        return;
    case '4':
        if (m_phase == Phase::nameSpace || m_phase == Phase::open)
            messageArrived(text);
        return;
    // Close, pong, upgrade and noop packets are ignored. After an Engine.IO close packet the end
    // shows up through the WebSocket's own closed or failed event.
    case '1':
    case '3':
    case '5':
    case '6':
        return;
    // An unknown type proves a wrong kind of server just while the open packet is awaited; later
    // such a frame is skipped and the connection stays.
    default:
        if (m_phase == Phase::engine)
            protocolFailure(text);
        return;
    }
}

void SocketIOTransport::openPacketArrived(const std::string& text)
{
    if (!m_connection || !m_address)
        return;
    try {
        m_engine = SocketIO::EngineOpen::parse(text);
    } catch (const SocketIO::ProtocolError&) {
        protocolFailure(text);
        return;
    }
    // Leaving the engine phase makes a second open packet count for nothing and lets '4' messages
    // through from here on.
    m_phase = Phase::nameSpace;
    // The window counts from the open packet until the first ping arrives. This must be set before
    // heartbeatCheck(), which works out its deadline from it.
    m_lastPing = Clock::now();

    // The server may stay silent for its interval plus its timeout: 25000 and 20000 give a window
    // of 45000 ms.
    m_heartbeatMilliseconds = m_engine->pingInterval + m_engine->pingTimeout;
    m_heartbeatWindow = steadyDuration(std::chrono::duration<double, std::milli>(m_heartbeatMilliseconds));
    m_heartbeat = std::make_unique<asio::steady_timer>(m_strand);
    heartbeatCheck();

    // The namespace is asked for explicitly, the root "/" included. The server's connect or
    // connectError packet answers this and decides whether the phase becomes open.
    SocketIO::Packet connect;
    connect.type = SocketIO::PacketType::connect;
    connect.nameSpace = m_address->nameSpace;
    connect.data = m_connection->handshakePayload;
    writeDetached("4" + connect.encoded());
}

void SocketIOTransport::messageArrived(const std::string& text)
{
    if (!m_address)
        return;
    SocketIO::Packet packet;
    try {
        // handleEngineText() has seen the leading '4', so the text is not empty and cutting one
        // character is valid.
        packet = SocketIO::Packet::parse(std::string_view(text).substr(1));
    } catch (const SocketIO::ProtocolError&) {
        // One unreadable packet is noted with its text but does not end the connection.
        yield(TransportEvent::note(LogEntryKind::error, SocketIO::ProtocolError(text).description()));
        return;
    }
    if (packet.nameSpace != m_address->nameSpace)
        return;
    // The reported size is the whole text frame in bytes, its '4' included; binaryArrived() adds
    // each attachment.
    const auto size = static_cast<std::int64_t>(text.size());
    // A packet that announces attachments waits for its binary frames. If another such packet
    // arrives first, it replaces the incomplete one.
    if (packet.attachments < 1)
        handlePacket(packet, size, {});
    else
        m_assembling = Assembling {std::move(packet), size, {}};
}

void SocketIOTransport::binaryArrived(KelvorPlatform::Bytes bytes)
{
    if (!m_assembling)
        return;
    m_assembling->size += static_cast<std::int64_t>(bytes.size());
    m_assembling->attachments.push_back(std::move(bytes));
    // With two attachments announced, the first binary frame gives 1 < 2 and waits, the second
    // gives 2 and completes the packet.
    if (static_cast<std::int64_t>(m_assembling->attachments.size()) < m_assembling->packet.attachments)
        return;
    // Moved out and reset before handling, because handlePacket() can end the connection and
    // stop() clears m_assembling, which would destroy the packet in use.
    Assembling complete = std::move(*m_assembling);
    m_assembling.reset();
    handlePacket(complete.packet, complete.size, complete.attachments);
}

void SocketIOTransport::handlePacket(const SocketIO::Packet& packet, std::int64_t size,
                                     const std::vector<KelvorPlatform::Bytes>& attachments)
{
    switch (packet.type) {
    case SocketIO::PacketType::connect:
        // A second accept in the open phase is ignored, so the opened event is reported once.
        if (m_phase == Phase::nameSpace)
            namespaceAccepted(packet);
        return;
    case SocketIO::PacketType::connectError: {
        const auto reason = SocketIO::reason(packet);
        const std::string nameSpace = m_address ? m_address->nameSpace : "/";
        finish(TransportEvent::failed(tr("The server refused the namespace \u201C%1\u201D: %2", {KelvorPlatform::markedName(nameSpace), KelvorPlatform::markedName(reason.text)}),
                                      reason.details, std::nullopt, true),
               true);
        return;
    }
    // Leaving the namespace ends the whole connection here: the transport uses a single namespace,
    // so the WebSocket under it is closed too.
    case SocketIO::PacketType::disconnect:
        if (m_phase == Phase::nameSpace || m_phase == Phase::open)
            finish(TransportEvent::closed({std::nullopt, tr("The server disconnected this client."), false, std::nullopt, {}}),
                   true);
        return;
    case SocketIO::PacketType::event:
    case SocketIO::PacketType::binaryEvent:
        eventArrived(packet, size, attachments);
        return;
    case SocketIO::PacketType::ack:
    case SocketIO::PacketType::binaryAck:
        ackArrived(packet, size, attachments);
        return;
    }
}

void SocketIOTransport::namespaceAccepted(const SocketIO::Packet& packet)
{
    // Emits are accepted from here on; framesOf() refuses them in the earlier phases.
    m_phase = Phase::open;
    std::vector<std::string> details = m_handshakeDetails;
    // The time of the whole opening: WebSocket, open packet and namespace.
    if (details.size() >= 2)
        details[1] = elapsedText(m_started);
    details.push_back(tr("Engine.IO 4 over WebSocket"));
    // The sid is extra information: missing or unreadable data, or a sid that isn't a string, just
    // leaves its line out.
    if (packet.data)
        if (auto json = parsedJSON(*packet.data))
            if (auto sid = json->root().member("sid"); sid && sid->kind() == JSONSource::Kind::string)
                details.push_back(tr("sid %1", {KelvorPlatform::markedName(sid->string())}));
    if (m_engine)
        details.push_back(tr("ping every %1", {millisecondsText(m_engine->pingInterval)}));
    yield(TransportEvent::opened(std::move(details), m_handshakeResponse));
}

void SocketIOTransport::eventArrived(const SocketIO::Packet& packet, std::int64_t size,
                                     const std::vector<KelvorPlatform::Bytes>& attachments)
{
    if (m_phase != Phase::open)
        return;
    SocketIO::Arguments arguments;
    // Arguments that can't be read become an error note, with the packet encoded again as its
    // text; the connection goes on.
    try {
        arguments = SocketIO::Arguments::read(packet, attachments);
    } catch (const SocketIO::ProtocolError&) {
        yield(TransportEvent::note(LogEntryKind::error, SocketIO::ProtocolError(packet.encoded()).description()));
        return;
    }
    std::vector<std::string> details;
    if (packet.id)
        details.push_back(tr("The server asks for an Ack (id %1). The app shows it and doesn\u2019t answer.", {std::to_string(*packet.id)}));
    yield(TransportEvent::received(ConnectionPayload::text(std::move(arguments.text)), std::move(details),
                                   MessageLabel::event(arguments.event.value_or("")), size));
}

void SocketIOTransport::ackArrived(const SocketIO::Packet& packet, std::int64_t size,
                                   const std::vector<KelvorPlatform::Bytes>& attachments)
{
    // An acknowledgement without an id can't be matched to an emit and is dropped.
    if (m_phase != Phase::open || !packet.id)
        return;
    SocketIO::Arguments arguments;
    try {
        arguments = SocketIO::Arguments::read(packet, attachments);
    } catch (const SocketIO::ProtocolError&) {
        // The waiting entry stays in m_acks, so its timer still reports that no usable
        // acknowledgement came.
        return;
    }
    const std::int64_t id = *packet.id;
    std::vector<std::string> details;
    MessageLabel label;
    // Three cases: the emit still waits, its wait already ended, or the id is unknown. An entry is
    // erased once matched, so a repeated acknowledgement for id 5 falls to the last case and is
    // labelled "id 5".
    if (auto pending = m_acks.find(id); pending != m_acks.end()) {
        pending->second.timer->cancel();
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pending->second.sent);
        details.push_back(tr("Ack after %1 ms", {std::to_string(waited.count())}));
        label = MessageLabel::ack(pending->second.event);
        m_acks.erase(pending);
    } else if (auto late = m_lateAcks.find(id); late != m_lateAcks.end()) {
        details.push_back(tr("Arrived after the wait ended"));
        label = MessageLabel::ack(late->second);
        m_lateAcks.erase(late);
    } else {
        label = MessageLabel::ack(tr("id %1", {std::to_string(id)}));
    }
    yield(TransportEvent::received(ConnectionPayload::text(std::move(arguments.text)), std::move(details), std::move(label),
                                   size));
}

void SocketIOTransport::protocolFailure(const std::string& text)
{
    finish(TransportEvent::failed(tr("The server didn\u2019t answer as a Socket.IO 3 or 4 server."),
                                  {tr("First message: ") + SocketIO::prefixScalars(text, firstFrameExcerpt)}, std::nullopt, true),
           true);
}

// ---- Explaining a failed opening ------------------------------------------------------------

bool SocketIOTransport::isBlankOrCodeZero(const std::optional<std::string>& body)
{
    // True for no body, white space alone, or JSON whose code is the number 0. The body {"code":3}
    // and plain text that isn't JSON both give false, as they say something of their own. The
    // number is compared by its source text, so 0.0 does not match.
    if (!body)
        return true;
    const bool blank = std::all_of(body->begin(), body->end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
    if (blank)
        return true;
    const auto json = parsedJSON(*body);
    if (!json)
        return false;
    const auto code = json->root().member("code");
    return code && code->kind() == JSONSource::Kind::number && code->number() == "0";
}

// Races the answer against a timer on the strand and gives nothing when the request failed or the
// limit passed first. The shared Wait outlives the coroutine, because the client's callback may
// still come after the time is up.
auto SocketIOTransport::fetch(ResolvedRequest request, Clock::duration limit) -> Awaitable<std::optional<Answer>>
{
    struct Wait {
        explicit Wait(const Strand& strand) : timer(strand) {}
        asio::steady_timer timer;
        std::optional<Answer> answer;
        bool done = false;
    };
    auto wait = std::make_shared<Wait>(m_strand);
    wait->timer.expires_after(limit);
    auto send = m_client.send(request, [wait, strand = m_strand](std::exception_ptr error, HTTPResponse response) {
        std::optional<Answer> answer;
        if (!error) {
            // At most 4096 bytes are kept: a body of 10,000 is cut there. The cut can fall inside
            // a UTF-8 character, which is why the text is repaired afterwards.
            const auto end = response.body.begin() + static_cast<std::ptrdiff_t>(std::min(response.body.size(), pollingBodyLimit));
            answer = Answer {response.statusCode, KelvorPlatform::repairedUTF8(std::string(response.body.begin(), end))};
        }
        // The callback does not touch the Wait itself but posts to the strand, so done, answer and
        // the timer are used there alone and need no lock.
        asio::post(strand, [wait, answer = std::move(answer)]() mutable {
            if (wait->done)
                return;
            wait->done = true;
            wait->answer = std::move(answer);
            wait->timer.cancel();
        });
    });
    if (!wait->done) {
        boost::system::error_code ignored;
        co_await wait->timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }
    if (!wait->done) {
        // Out of time: nothing that arrives later counts.
        wait->done = true;
        send->cancel();
    }
    co_return wait->answer;
}

// Asks the same server's polling address over plain HTTP and turns the answer into a sentence.
// Gives nothing when no answer came or the connection ended meanwhile, and the caller then keeps
// the original failure.
auto SocketIOTransport::explainFailure() -> Awaitable<std::optional<std::string>>
{
    if (!m_connection || !m_address)
        co_return std::nullopt;
    ResolvedRequest request;
    request.method = "GET";
    request.url = m_address->pollingURL;
    request.headers = m_connection->headers;
    // A redirect is not followed, so its own status, such as 302, ends up in the text.
    request.followRedirects = false;
    request.verifyTLS = m_connection->settings.verifyTLS;
    request.timeout = std::chrono::duration<double>(pollingTimeout).count();
    const bool verifyTLS = request.verifyTLS;
    if (m_phase != Phase::handshake)
        co_return std::nullopt;

    const auto answer = co_await fetch(std::move(request), pollingTimeout);
    // The phase is read again after the wait: close() may have run in between, and then no
    // explanation is wanted.
    if (!answer || m_phase != Phase::handshake)
        co_return std::nullopt;
    const std::string status = std::to_string(answer->status);
    const std::string& path = m_address->path;

    // An open packet proves that Socket.IO answers here. If its upgrades name websocket, something
    // on the way is the likely cause; if not, the server offers polling alone. A 200 with another
    // body falls through to the checks below.
    if (answer->status == 200) {
        std::optional<SocketIO::EngineOpen> open;
        try {
            open = SocketIO::EngineOpen::parse(answer->body);
        } catch (const SocketIO::ProtocolError&) {
        }
        if (open) {
            // The request opened a real session on the server; it is closed at once rather than
            // left to time out there.
            co_await closePollingSession(open->sid, verifyTLS);
            if (std::find(open->upgrades.begin(), open->upgrades.end(), "websocket") != open->upgrades.end())
                co_return tr("The Socket.IO server answers at %1, but the WebSocket connection didn\u2019t open. A proxy may be blocking WebSockets.",
                             {path});
            co_return tr("This server only accepts HTTP long-polling, which this version can\u2019t use. Allow the websocket "
                         "transport on the server.");
        }
    }
    // A refusal needs a string message and a code of whatever kind; other JSON falls through to
    // the texts for no server.
    if (auto json = parsedJSON(answer->body)) {
        const auto message = json->root().member("message");
        if (message && message->kind() == JSONSource::Kind::string && json->root().member("code"))
            co_return tr("The server refused the handshake: %1 (HTTP %2).", {KelvorPlatform::markedName(message->string()), status});
    }
    if (answer->status == 404)
        co_return tr("No Socket.IO server at %1 on this address. Check the address and Handshake path in Settings.", {path});
    co_return tr("No Socket.IO server at %1 on this address (HTTP %2). Check the address and Handshake path in Settings.", {path, status});
}

auto SocketIOTransport::closePollingSession(std::string sid, bool verifyTLS) -> Awaitable<void>
{
    if (!m_address)
        co_return;
    ResolvedRequest request;
    request.method = "POST";
    // The polling address always has a query (EIO and transport).
    request.url = m_address->pollingURL + "&sid=" + KelvorPlatform::percentEncoded(sid, KelvorPlatform::isUnreservedURLByte);
    request.headers = {{"Content-Type", "text/plain;charset=UTF-8"}};
    request.body = ResolvedBody::text("1");   // an Engine.IO close packet
    request.followRedirects = false;
    request.verifyTLS = verifyTLS;
    request.timeout = std::chrono::duration<double>(pollingCloseTimeout).count();
    // The answer is ignored. Waiting for it is bounded, so a server that doesn't reply delays the
    // explanation by three seconds at most.
    co_await fetch(std::move(request), pollingCloseTimeout);
}

// ---- Sending --------------------------------------------------------------------------------

KelvorPlatform::Task<void> SocketIOTransport::send(ConnectionPayload payload)
{
    return KelvorPlatform::awaitOn<void>(m_strand, sendOnStrand(shared_from_this(), std::move(payload)));
}

// Checks an emit and turns it into frames, the text first and its attachments after it in order.
// It throws before changing any state, so a refused emit uses up no id and leaves no wait. When
// ackID is set on return, the caller must drop that entry if the write fails.
std::vector<ConnectionPayload> SocketIOTransport::framesOf(const ConnectionPayload& payload, std::optional<std::int64_t>& ackID,
                                                           std::optional<std::uint64_t> ticket)
{
    if (payload.kind() != ConnectionPayload::Kind::event)
        throw ConnectionError::invalidMessage(tr("Socket.IO sends events: choose an event and its arguments."));
    if (m_phase != Phase::open || !m_address)
        throw ConnectionError::invalidMessage(tr("Not connected."));
    const SocketIOEmit& emit = payload.emit();
    std::optional<std::int64_t> id;
    if (emit.ackTimeout)
        id = m_nextAckID;
    auto [packet, attachments] = emit.packet(m_address->nameSpace, id);
    std::string frame = "4" + packet.encoded();

    // The limit applies to each frame, not to their sum: with a limit of 1,000,000 two attachments
    // of 600,000 bytes pass, one of 1,200,000 does not.
    std::size_t largest = frame.size();
    for (const auto& attachment : attachments)
        largest = std::max(largest, attachment.size());
    if (m_engine && m_engine->maxPayload && static_cast<double>(*m_engine->maxPayload) < static_cast<double>(largest))
        throw ConnectionError::invalidMessage(tr("This message is larger than the server accepts (%1 per frame).",
                                                 {KelvorPlatform::formatByteCount(*m_engine->maxPayload)}));

    // The wait is registered before a frame is written, so a quick acknowledgement finds it. Time
    // spent in the write queue therefore counts towards the timeout.
    if (id) {
        ++m_nextAckID;
        auto timer = std::make_shared<asio::steady_timer>(m_strand);
        m_acks[*id] = PendingAck {emit.event, Clock::now(), timer, ticket};
        startAckTimer(*id, *emit.ackTimeout, timer);
    }
    ackID = id;
    std::vector<ConnectionPayload> frames {ConnectionPayload::text(std::move(frame))};
    for (auto& attachment : attachments)
        frames.push_back(ConnectionPayload::binary(std::move(attachment)));
    return frames;
}

// Forgets a wait without a note; an unknown id does nothing. The id is taken by value because
// unsent() passes the key of the very entry that is erased here.
void SocketIOTransport::dropAck(std::int64_t id)
{
    if (auto pending = m_acks.find(id); pending != m_acks.end()) {
        pending->second.timer->cancel();
        m_acks.erase(pending);
    }
}

auto SocketIOTransport::sendOnStrand(std::shared_ptr<SocketIOTransport> self, ConnectionPayload payload) -> Awaitable<void>
{
    std::optional<std::int64_t> id;
    // If this throws, nothing was registered, and the error goes straight to the caller of send().
    auto frames = self->framesOf(payload, id, std::nullopt);
    std::exception_ptr failure;
    try {
        co_await self->write(std::move(frames));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The emit did not go out whole, so its wait goes too; otherwise the timer would later
        // report a missing acknowledgement on top of the error.
        if (id)
            self->dropAck(*id);
        std::rethrow_exception(failure);
    }
}

void SocketIOTransport::queue(ConnectionPayload payload, std::uint64_t ticket)
{
    bool first = false;
    {
        std::lock_guard lock(m_queuedMutex);
        // The call that finds the list empty posts the step, and later ones ride along: three
        // calls before the strand gets to it make one post and three emits. The mutex is needed
        // because callers add to the list outside the strand.
        first = m_queued.empty();
        m_queued.emplace_back(std::move(payload), ticket);
    }
    if (first)
        asio::post(m_strand, [self = shared_from_this()] { self->takeQueued(); });
}

// On the strand: each queued emit's frames go into the WebSocket's own write queue, in order.
// Behind a write that waits (send(), a pong) or over a carrier without a queue, they take the
// waiting way too, so that no frame overtakes another.
void SocketIOTransport::takeQueued()
{
    std::vector<std::pair<ConnectionPayload, std::uint64_t>> taken;
    {
        std::lock_guard lock(m_queuedMutex);
        // Taking the whole list leaves it empty, which makes the next queue() post a new step.
        taken.swap(m_queued);
    }
    // Decided once for the batch, so all its emits go the same way and keep their order.
    bool waiting = !m_socket->queuesSends() || (m_writing && !m_writing->isOpen());
    for (auto& [payload, ticket] : taken) {
        std::optional<std::int64_t> id;
        std::vector<ConnectionPayload> frames;
        try {
            frames = framesOf(payload, id, ticket);
        } catch (const KelvorPlatform::Error& error) {
            // A refused emit is reported under its own ticket, and the rest of the batch goes on.
            unsent(ticket, error.description());
            continue;
        } catch (const std::exception& error) {
            unsent(ticket, error.what());
            continue;
        }
        if (waiting) {
            asio::co_spawn(m_strand, writeQueued(shared_from_this(), std::move(frames), ticket, id), asio::detached);
            continue;
        }
        for (auto& frame : frames)
            m_socket->queue(std::move(frame), ticket);
    }
}

// The counterpart of sendOnStrand() for queued emits: no caller waits, so a failure becomes a sent
// event with an error under the ticket.
auto SocketIOTransport::writeQueued(std::shared_ptr<SocketIOTransport> self, std::vector<ConnectionPayload> frames,
                                    std::uint64_t ticket, std::optional<std::int64_t> ackID) -> Awaitable<void>
{
    std::optional<std::string> failure;
    try {
        co_await self->write(std::move(frames));
    } catch (const KelvorPlatform::Error& error) {
        failure = error.description();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure) {
        if (ackID)
            self->dropAck(*ackID);
        self->unsent(ticket, *failure);
    }
}

void SocketIOTransport::unsent(std::uint64_t ticket, const std::string& text)
{
    // The WebSocket reports a failed frame by ticket alone, so the wait is looked up by it.
    // Entries from send() carry no ticket and don't match. The loop must end after dropAck(),
    // which erases the entry the iterator stands on.
    for (auto pending = m_acks.begin(); pending != m_acks.end(); ++pending)
        if (pending->second.ticket == ticket) {
            dropAck(pending->first);
            break;
        }
    // An emit with attachments is several frames: one sentence for all of them.
    if (m_lastUnsent == ticket)
        return;
    // With two attachments, ticket 7 can fail three times; the first failure is reported and the
    // next two return above. Just the latest ticket is remembered, which relies on the failures of
    // one emit arriving in a row.
    m_lastUnsent = ticket;
    yield(TransportEvent::sent({TransportEvent::Sent::Outcome {ticket, {}, text}}));
}

// Writes reach the WebSocket one whole write after another, in call order; a failed write
// does not hold up the ones after it.
auto SocketIOTransport::write(std::vector<ConnectionPayload> frames) -> Awaitable<void>
{
    // Each write waits for the gate of the one before and leaves its own for the next. Reading the
    // old gate and storing the new one must happen without a wait between them, or two writes
    // would follow the same gate and mix their frames.
    auto before = m_writing;
    auto mine = std::make_shared<Gate>(m_strand);
    m_writing = mine;
    if (before)
        co_await before->wait();
    std::exception_ptr failure;
    try {
        for (auto& frame : frames)
            co_await KelvorPlatform::awaitTask(*m_executor, m_socket->send(std::move(frame)));
    } catch (...) {
        failure = std::current_exception();
    }
    // Opened after a failure too and before the error is thrown again; otherwise each later write
    // would wait forever.
    mine->open();
    if (failure)
        std::rethrow_exception(failure);
}

// Used for pongs and the namespace connect, which have no caller to tell. They still take their
// place in the write chain, so none lands between a text frame and its attachments.
void SocketIOTransport::writeDetached(std::string frame)
{
    std::vector<ConnectionPayload> frames {ConnectionPayload::text(std::move(frame))};
    asio::co_spawn(m_strand, writeIgnoringFailure(shared_from_this(), std::move(frames)), asio::detached);
}

auto SocketIOTransport::writeIgnoringFailure(std::shared_ptr<SocketIOTransport> self, std::vector<ConnectionPayload> frames)
    -> Awaitable<void>
{
    try {
        co_await self->write(std::move(frames));
    } catch (const std::exception&) {
        // A broken WebSocket shows as its own closed or failed event.
    }
}

// ---- Acknowledgements and heartbeat ---------------------------------------------------------

void SocketIOTransport::startAckTimer(std::int64_t id, double seconds, const std::shared_ptr<asio::steady_timer>& timer)
{
    // Infinite and NaN values wait 0 seconds, as do negative ones; 1e12 is cut to a year. The
    // clamp keeps the conversion to the clock's ticks within range.
    const double wait = std::isfinite(seconds) ? std::clamp(seconds, 0.0, longestAckWait) : 0.0;
    timer->expires_after(steadyDuration(std::chrono::duration<double>(wait)));
    timer->async_wait([weak = weak_from_this(), id, seconds](const boost::system::error_code& error) {
        // A cancelled timer ends here with an error. If it had already expired when it was
        // cancelled, ackTimedOut() finds no entry and returns.
        if (error)
            return;
        if (auto self = weak.lock())
            self->ackTimedOut(id, seconds);
    });
}

void SocketIOTransport::ackTimedOut(std::int64_t id, double seconds)
{
    auto pending = m_acks.find(id);
    if (pending == m_acks.end())
        return;   // the acknowledgement came first
    std::string event = pending->second.event;
    m_acks.erase(pending);
    if (m_phase != Phase::open)
        return;
    // The name is kept so that an acknowledgement arriving after all is labelled with its event
    // and marked as late.
    m_lateAcks[id] = event;
    yield(TransportEvent::note(LogEntryKind::error,
                               tr("No Ack for \u201C%1\u201D within %2", {KelvorPlatform::markedName(event), millisecondsText(seconds * 1000)})));
}

// Sleeps until the server's next ping is due at the latest; only the server's pings count.
void SocketIOTransport::heartbeatCheck()
{
    if (m_phase == Phase::ended || !m_heartbeat)
        return;
    // Pings just move m_lastPing and leave the timer alone; the deadline is worked out again at
    // each wake. With a window of 45 s and a ping at 25 s, the timer wakes at 45 s, sees 70 s and
    // sleeps on. Without another ping it fails at 70 s.
    const auto deadline = m_lastPing + m_heartbeatWindow;
    if (deadline <= Clock::now()) {
        heartbeatFailed();
        return;
    }
    m_heartbeat->expires_at(deadline);
    m_heartbeat->async_wait([weak = weak_from_this()](const boost::system::error_code& error) {
        if (error)
            return;
        if (auto self = weak.lock())
            self->heartbeatCheck();
    });
}

void SocketIOTransport::heartbeatFailed()
{
    finish(TransportEvent::closed({std::nullopt,
                                   tr("No ping from the server within %1.", {millisecondsText(m_heartbeatMilliseconds)}),
                                   true, std::nullopt, {}}),
           true);
}

// ---- Closing and ending ---------------------------------------------------------------------

KelvorPlatform::Task<void> SocketIOTransport::close()
{
    return KelvorPlatform::awaitOn<void>(m_strand, closeOnStrand(shared_from_this()));
}

auto SocketIOTransport::closeOnStrand(std::shared_ptr<SocketIOTransport> self) -> Awaitable<void>
{
    // A further close() waits for the sequence already running instead of starting another, so
    // both callers return once the WebSocket's close has ended.
    if (auto closing = self->m_closing) {
        co_await closing->wait();
        co_return;
    }
    std::optional<std::string> goodbye;
    // Read before stop(), which sets the phase to ended. In the earlier phases no namespace was
    // accepted, so there is none to leave.
    if (self->m_phase == Phase::open) {
        SocketIO::Packet disconnect;
        disconnect.type = SocketIO::PacketType::disconnect;
        disconnect.nameSpace = self->m_address ? self->m_address->nameSpace : "/";
        goodbye = "4" + disconnect.encoded();
    }
    // Clears the sink as well: after close() no further event is reported, not even the
    // WebSocket's own close.
    self->stop();
    auto done = std::make_shared<Gate>(self->m_strand);
    self->m_closing = done;
    // The sequence runs on even when the caller stops waiting for it.
    asio::co_spawn(self->m_strand, closeSequence(self, std::move(goodbye), done), asio::detached);
    co_await done->wait();
}

auto SocketIOTransport::closeSequence(std::shared_ptr<SocketIOTransport> self, std::optional<std::string> goodbye,
                                      std::shared_ptr<Gate> done) -> Awaitable<void>
{
    // The goodbye takes its place in the write chain, so writes already under way finish or fail
    // before it, and the WebSocket closes after it.
    if (goodbye) {
        try {
            co_await self->write({ConnectionPayload::text(std::move(*goodbye))});
        } catch (const std::exception&) {
            // The WebSocket is closed all the same.
        }
    }
    co_await closeSocket(self);
    done->open();
}

// Errors are swallowed so that closeSequence() still opens its gate. When finish() has already
// closed the WebSocket, a later close() comes here again, so the carrier has to accept a second
// call.
auto SocketIOTransport::closeSocket(std::shared_ptr<SocketIOTransport> self) -> Awaitable<void>
{
    try {
        co_await KelvorPlatform::awaitTask(*self->m_executor, self->m_socket->close());
    } catch (const std::exception&) {
    }
}

void SocketIOTransport::yield(TransportEvent event)
{
    if (m_events)
        (*m_events)(std::move(event));
}

// The first end wins; later ones return at once. closeSocket is false where the WebSocket has
// ended by itself or was not opened yet.
void SocketIOTransport::finish(TransportEvent event, bool closeSocket)
{
    if (m_phase == Phase::ended)
        return;
    // The sink is taken out before stop() clears it, and the last event goes out after the state
    // is cleared. A receiver that calls back in therefore meets an ended transport.
    auto events = std::move(m_events);
    m_events.reset();
    stop();
    if (events)
        (*events)(std::move(event));
    if (closeSocket)
        asio::co_spawn(m_strand, SocketIOTransport::closeSocket(shared_from_this()), asio::detached);
}

// Can run more than once. Open waits for acknowledgements end without a note, and emits still
// queued are refused later by framesOf(), as the phase is no longer open.
void SocketIOTransport::stop()
{
    m_phase = Phase::ended;
    m_events.reset();
    if (m_heartbeat) {
        m_heartbeat->cancel();
        m_heartbeat.reset();
    }
    for (auto& [id, pending] : m_acks)
        pending.timer->cancel();
    m_acks.clear();
    m_assembling.reset();
}

} // namespace TrevixKit
