/*
 * Runs one TCP or TLS connection to a broker as a raw byte stream. The public methods hand their
 * work to the strand of a shared Link, and its state is touched only there, except the list of
 * queued payloads, which has a mutex. Opening parses the address, then one coroutine looks up the
 * host, connects, shakes hands and reads until the end. Sends from tasks and ticketed payloads
 * meet in one write queue that writes one entry at a time. Closing sets a flag that each coroutine
 * checks after a wait, and drops the event sink, so nothing is reported afterwards.
 */
#include <TrevixKit/transports/StreamTransport.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/model/URLParts.h>
#include <TrevixKit/transports/TransportText.h>
#include <platform/OutsideMarks.h>
#include <platform/Error.h>
#include <platform/StrandExecutor.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace TrevixKit {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using KelvorPlatform::tr;

namespace {

// With as_tuple a wait returns its error code instead of throwing, so the code after it can look
// at m_closing before it judges the error.
constexpr auto awaitCode = asio::as_tuple(asio::use_awaitable);

// Bytes from 0x80 up pass, so a name in UTF-8 is accepted. A colon, slash, space, bracket or @ is
// refused. The cast matters because isalnum is undefined for a negative char.
bool isHostCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || std::isalnum(byte))
        return true;
    return std::string_view("-._~%!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Digits only: an empty text, a sign or a space gives none. The value is clamped after each digit,
// so a long number can't overflow: "70000" reaches 7000, then 70000, and becomes 65535.
std::optional<unsigned short> portNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = std::min<unsigned long>(value * 10 + static_cast<unsigned long>(c - '0'), 65535);
    }
    return static_cast<unsigned short>(value);
}

// Shared by every connection; OpenSSL contexts may serve many streams at once.
asio::ssl::context& tlsContext(bool verify)
{
    // Both contexts are built on the first call, whichever is asked for, and live until the
    // program ends. C++ makes that first initialization safe across threads.
    static asio::ssl::context verifying = [] {
        asio::ssl::context context(asio::ssl::context::tls_client);
        context.set_default_verify_paths();
        context.set_verify_mode(asio::ssl::verify_peer);
        return context;
    }();
    static asio::ssl::context trusting = [] {
        asio::ssl::context context(asio::ssl::context::tls_client);
        context.set_verify_mode(asio::ssl::verify_none);
        return context;
    }();
    return verify ? verifying : trusting;
}

// A plain socket, or a TLS stream closed in order, ends with eof. A TLS peer that drops the socket
// without its closing message gives stream_truncated.
bool isPeerClosing(const error_code& error)
{
    return error == asio::error::eof || error == asio::ssl::error::stream_truncated;
}

std::string brokerEnded()
{
    return tr("The broker ended the connection.");
}

// The system's message for an error; for a TLS error OpenSSL's reason alone, or its number
// when OpenSSL has no text for it.
std::string messageOf(const error_code& error)
{
    if (error.category() != asio::error::get_ssl_category())
        return error.message();
    // The reason texts must be loaded before the lookup below; repeating the call does no harm.
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    if (const char* reason = ERR_reason_error_string(static_cast<unsigned long>(error.value())))
        return reason;
    return std::to_string(error.value());
}

TransportEvent lostEvent(std::string reason)
{
    return TransportEvent::closed({std::nullopt, std::move(reason), true, std::nullopt, {}});
}

} // namespace

// The connection's state, confined to its strand. Running operations hold it, so it lives
// until they end; the transport object closes it when it goes.
class StreamTransport::Link : public std::enable_shared_from_this<Link> {
public:
    using Strand = KelvorPlatform::StrandExecutor::Strand;

    // The strand is declared before the socket and the resolver, so it is ready when they take it
    // as their executor. That is what brings their completion handlers back to the strand.
    explicit Link(asio::io_context& context) : strand(asio::make_strand(context)), m_socket(strand), m_resolver(strand) {}

    // The operations below run on the strand.
    static void start(std::shared_ptr<Link> self, ResolvedConnection connection, TransportEventSink events);
    static asio::awaitable<void> write(std::shared_ptr<Link> self, KelvorPlatform::Bytes bytes);
    // Moves the payloads queued from other threads into the write queue, in order.
    void takeQueued();
    static asio::awaitable<void> closeByCaller(std::shared_ptr<Link> self)
    {
        self->shut();
        co_return;
    }
    // Ends the attempt without an event.
    void shut();

    Strand strand;
    // Payloads queued from other threads, waiting for the strand; one post takes them all.
    std::mutex queuedMutex;
    // Guarded by queuedMutex. While it is not empty, a post of takeQueued is on its way.
    std::vector<std::pair<ConnectionPayload, std::uint64_t>> queued;

private:
    // Owns the bytes until the write has ended. A set `done` marks a task's send; without one, the
    // ticket names the payload in a failure report.
    struct PendingWrite {
        KelvorPlatform::Bytes bytes;
        asio::any_completion_handler<void(error_code)> done;   // a sender's task waits for it
        std::uint64_t ticket = 0;                               // or, without one: queued
    };

    static asio::awaitable<void> run(std::shared_ptr<Link> self, Target target, bool verify,
                                     std::chrono::steady_clock::time_point start);
    static asio::awaitable<void> readLoop(std::shared_ptr<Link> self);
    // The socket that carries the connection: the one inside the TLS stream when there is one, so
    // connecting and closing need not tell the two cases apart.
    tcp::socket& lowest() { return m_tls ? m_tls->next_layer() : m_socket; }
    void finish(TransportEvent event);
    void startWriting();
    void dropQueuedWrites();
    void reportUnsent(std::uint64_t ticket, const std::string& text);
    static std::string writeErrorText(const error_code& error, bool closing);

    tcp::socket m_socket;                                    // the plain connection
    std::optional<asio::ssl::stream<tcp::socket>> m_tls;     // or the secure one
    tcp::resolver m_resolver;
    std::optional<TransportEventSink> m_events;              // none once the stream is finished
    // Set once the TCP connection, and the handshake if any, succeeded; never cleared, so writers
    // check m_closing as well.
    bool m_opened = false;
    // Set by shut() and never cleared, which is why one Link serves a single attempt.
    bool m_closing = false;
    std::vector<std::uint8_t> m_buffer;
    std::deque<PendingWrite> m_writes;                       // the front one is in flight
    bool m_writing = false;
};

void StreamTransport::Link::start(std::shared_ptr<Link> self, ResolvedConnection connection, TransportEventSink events)
{
    // A close that ran first wins: the connection never starts and the sink gets no event.
    if (self->m_closing)
        return;
    // Stored before the address is checked, since finish() needs the sink to report a bad one.
    self->m_events = std::move(events);
    const auto target = StreamTransport::target(connection.url);
    if (!target) {
        // The masked form: the sentence is logged and shown.
        const std::string& shown = connection.displayURL.empty() ? connection.url : connection.displayURL;
        self->finish(TransportEvent::failed(ConnectionError::invalidURL(shown).description()));
        return;
    }
    // The TLS stream brings its own socket, and m_socket then stays unused. It must exist before
    // run(), which reads m_tls to decide whether to shake hands.
    if (target->secure)
        self->m_tls.emplace(self->strand, tlsContext(connection.settings.verifyTLS));
    // The coroutine's frame holds `self`, which keeps the Link alive while it runs, even after the
    // transport object is gone.
    asio::co_spawn(self->strand, run(self, *target, connection.settings.verifyTLS, std::chrono::steady_clock::now()),
                   asio::detached);
}

asio::awaitable<void> StreamTransport::Link::run(std::shared_ptr<Link> self, Target target, bool verify,
                                                 std::chrono::steady_clock::time_point start)
{
    const std::string address = target.text();
    auto fail = [&](std::string text) { self->finish(TransportEvent::failed(std::move(text))); };
    // shut() may have run between the spawn and this first step.
    if (self->m_closing)
        co_return;

    // An address literal needs no lookup.
    error_code error;
    const auto literal = asio::ip::make_address(target.host, error);
    // Decides three things below: whether to look up, whether to send the server name, and how the
    // certificate is matched.
    const bool isLiteral = !error;
    std::vector<tcp::endpoint> endpoints;
    if (isLiteral) {
        endpoints.emplace_back(literal, target.port);
    } else {
        // The port is passed as digits, and numeric_service keeps the resolver from looking it up
        // as a service name.
        auto [lookupError, results] = co_await self->m_resolver.async_resolve(
            target.host, std::to_string(target.port), tcp::resolver::numeric_service, awaitCode);
        // Closing can happen during any wait, and shut() has then emptied m_events. Each wait is
        // therefore followed by this check, before an event goes out or the socket is used.
        if (self->m_closing)
            co_return;
        if (lookupError)
            co_return fail(errorText(lookupError, address));
        for (const auto& entry : results)
            endpoints.push_back(entry.endpoint());
    }

    // Tries the endpoints in order until one accepts; when none does, the error is that of the
    // last attempt.
    auto [connectError, endpoint] = co_await asio::async_connect(self->lowest(), endpoints, awaitCode);
    if (self->m_closing)
        co_return;
    if (connectError)
        co_return fail(errorText(connectError, address));
    // Small writes go out at once instead of being held back to be joined. A failure here is
    // ignored, since the connection works without the option.
    self->lowest().set_option(tcp::no_delay(true), error);

    std::string protocol = "TCP";
    if (self->m_tls) {
        SSL* ssl = self->m_tls->native_handle();
        // The server name extension carries host names only, so an address literal skips it.
        // X509_V_OK keeps the failure text from blaming the certificate.
        if (!isLiteral && !SSL_set_tlsext_host_name(ssl, target.host.c_str()))
            co_return fail(handshakeErrorText(error_code(static_cast<int>(ERR_get_error()), asio::error::get_ssl_category()),
                                              address, X509_V_OK));
        // verify_peer alone checks the chain, not whom the certificate was issued to. These
        // parameters add the host or IP address and must be set before the handshake.
        if (verify) {
            X509_VERIFY_PARAM* parameters = SSL_get0_param(ssl);
            // A wildcard must fill a whole label: "*.example.com" can match, "b*.example.com"
            // can't.
            X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            const int set = !isLiteral ? X509_VERIFY_PARAM_set1_host(parameters, target.host.c_str(), 0)
                                                     : X509_VERIFY_PARAM_set1_ip_asc(parameters, target.host.c_str());
            // Without a stored name the handshake would not check it, so the attempt ends here.
            if (set != 1)
                co_return fail(errorText(asio::error::invalid_argument, address));
        }
        auto [handshakeError] = co_await self->m_tls->async_handshake(asio::ssl::stream_base::client, awaitCode);
        if (self->m_closing)
            co_return;
        // With verification off, OpenSSL may still record a certificate error that did not stop
        // the handshake; passing X509_V_OK keeps it out of the sentence.
        if (handshakeError)
            co_return fail(handshakeErrorText(handshakeError, address, verify ? SSL_get_verify_result(ssl) : X509_V_OK));
        protocol = tlsVersionName(SSL_version(ssl));
    }

    // Set before the event goes out, so a write that follows the event is let through.
    self->m_opened = true;
    (*self->m_events)(TransportEvent::opened({protocol, elapsedText(start)}));
    co_await readLoop(self);
}

asio::awaitable<void> StreamTransport::Link::readLoop(std::shared_ptr<Link> self)
{
    // One buffer serves all reads, and its size limits a chunk. Each chunk is copied out before
    // the next read overwrites it.
    self->m_buffer.resize(maximumReadSize);
    for (;;) {
        const auto buffer = asio::buffer(self->m_buffer);
        auto [error, count] = self->m_tls ? co_await self->m_tls->async_read_some(buffer, awaitCode)
                                          : co_await self->m_socket.async_read_some(buffer, awaitCode);
        if (self->m_closing)
            co_return;
        // Bytes that came with the end are delivered before it.
        if (count > 0)
            (*self->m_events)(TransportEvent::received(ConnectionPayload::binary(
                KelvorPlatform::Bytes(self->m_buffer.begin(), self->m_buffer.begin() + static_cast<std::ptrdiff_t>(count)))));
        // An error ends the loop for good. The empty address keeps the target out of the sentence.
        if (error) {
            self->finish(lostEvent(isPeerClosing(error) ? brokerEnded() : errorText(error, {})));
            co_return;
        }
    }
}

// The ending that is reported, unlike shut() alone. The first call wins; later ones find m_closing
// set, so at most one ending goes out.
void StreamTransport::Link::finish(TransportEvent event)
{
    if (m_closing)
        return;
    // Taken out first because shut() clears m_events. The event is sent last, when the socket is
    // already closed.
    auto events = std::move(m_events);
    shut();
    if (events)
        (*events)(std::move(event));
}

// May run again, as when close() is followed by the destructor: the errors of a closed socket are
// ignored and the queue has nothing more to drop.
void StreamTransport::Link::shut()
{
    m_closing = true;
    m_events.reset();
    m_resolver.cancel();
    error_code ignored;
    lowest().shutdown(tcp::socket::shutdown_both, ignored);
    // Ends the pending read and write with operation_aborted; their handlers then see m_closing
    // and stop quietly.
    lowest().close(ignored);
    dropQueuedWrites();
}

asio::awaitable<void> StreamTransport::Link::write(std::shared_ptr<Link> self, KelvorPlatform::Bytes bytes)
{
    // Checked here rather than in send(), because both flags belong to the strand.
    if (!self->m_opened || self->m_closing)
        throw ConnectionError::invalidMessage(tr("Not connected."));
    auto token = awaitCode;
    // Suspends the sender until its entry has been written or dropped. The coroutine's completion
    // handler is stored with the bytes, and calling it resumes the code below.
    auto [error] = co_await asio::async_initiate<decltype(token), void(error_code)>(
        [self, &bytes](auto done) {
            // `bytes` lives in this coroutine's frame, so the reference holds while the entry is
            // made.
            self->m_writes.push_back({std::move(bytes), std::move(done)});
            self->startWriting();
        },
        token);
    // Closing aborts both the write in flight and those still waiting; their senders get the same
    // sentence as one who came too late.
    if (error == asio::error::operation_aborted && self->m_closing)
        throw ConnectionError::invalidMessage(tr("Not connected."));
    if (error)
        throw KelvorPlatform::MessageError(errorText(error, {}));
}

// Makes the same choice for a ticketed write as write() makes for a task.
std::string StreamTransport::Link::writeErrorText(const error_code& error, bool closing)
{
    if (error == asio::error::operation_aborted && closing)
        return ConnectionError::invalidMessage(tr("Not connected.")).description();
    return errorText(error, {});
}

void StreamTransport::Link::reportUnsent(std::uint64_t ticket, const std::string& text)
{
    // After the end there is no sink, and the outcome is dropped.
    if (m_events)
        (*m_events)(TransportEvent::sent({TransportEvent::Sent::Outcome {ticket, {}, text}}));
}

void StreamTransport::Link::takeQueued()
{
    // Swapped out under the lock and handled outside it, so threads calling queue() don't wait
    // while events are delivered.
    std::vector<std::pair<ConnectionPayload, std::uint64_t>> taken;
    {
        std::lock_guard lock(queuedMutex);
        taken.swap(queued);
    }
    for (auto& [payload, ticket] : taken) {
        // Each payload is judged alone: a refused one gets its own outcome and the rest still go.
        // The kind is checked before the connection, as it is for send().
        if (payload.kind() != ConnectionPayload::Kind::binary)
            reportUnsent(ticket, ConnectionError::invalidMessage(tr("Only bytes go on this connection.")).description());
        else if (!m_opened || m_closing)
            reportUnsent(ticket, ConnectionError::invalidMessage(tr("Not connected.")).description());
        else
            m_writes.push_back({payload.binaryValue(), nullptr, ticket});
    }
    // One call is enough for the whole batch, since each finished write starts the next.
    startWriting();
}

void StreamTransport::Link::startWriting()
{
    // Only one composed write may run on a stream at a time, or their bytes could mix. The write
    // in progress will call this again when it ends.
    if (m_writing || m_writes.empty() || m_closing)
        return;
    m_writing = true;
    // Holds the Link until the write has ended, and runs on the strand through the socket's
    // executor.
    auto written = [self = shared_from_this()](error_code error, std::size_t) {
        self->m_writing = false;
        // The handler and the ticket are taken before the entry is popped, which destroys it. A
        // ticketed write that succeeds reports nothing here.
        auto done = std::move(self->m_writes.front().done);
        const auto ticket = self->m_writes.front().ticket;
        self->m_writes.pop_front();
        if (done) {
            // Resumed later, so that the sender never runs inside this queue's bookkeeping.
            asio::post(self->strand, [done = std::move(done), error]() mutable { std::move(done)(error); });
        } else if (error) {
            self->reportUnsent(ticket, writeErrorText(error, self->m_closing));
        }
        // Runs after an error too: a failed write does not end the stream by itself, the read loop
        // does that.
        self->startWriting();
    };
    // Only a view of the front entry's bytes. The entry must stay in place until the handler pops
    // it; adding or removing at the back of a deque does not move it.
    const auto buffer = asio::buffer(m_writes.front().bytes);
    if (m_tls)
        asio::async_write(*m_tls, buffer, std::move(written));
    else
        asio::async_write(m_socket, buffer, std::move(written));
}

void StreamTransport::Link::dropQueuedWrites()
{
    // The one in flight ends by itself once the socket is closed.
    const std::size_t keep = m_writing ? 1 : 0;
    // Removes from the back, so the front entry survives when a write is running, as its handler
    // still reads it. With four entries and a write in flight, three go.
    while (m_writes.size() > keep) {
        auto done = std::move(m_writes.back().done);
        m_writes.pop_back();
        // A queued one has nobody to tell: the events stopped with the closing.
        if (done)
            asio::post(strand, [done = std::move(done)]() mutable { std::move(done)(asio::error::operation_aborted); });
    }
}

StreamTransport::StreamTransport(KelvorPlatform::IoRuntime& runtime) : m_link(std::make_shared<Link>(runtime.context())) {}

StreamTransport::~StreamTransport()
{
    // Posted because the state belongs to the strand. The lambda's copy of the pointer keeps the
    // Link alive until it has run.
    asio::post(m_link->strand, [link = m_link] { link->shut(); });
}

void StreamTransport::open(ResolvedConnection connection, TransportEventSink events)
{
    // Returns at once; even a bad address is reported later, through the sink.
    asio::post(m_link->strand, [link = m_link, connection = std::move(connection), events = std::move(events)]() mutable {
        Link::start(std::move(link), std::move(connection), std::move(events));
    });
}

KelvorPlatform::Task<void> StreamTransport::send(ConnectionPayload payload)
{
    if (payload.kind() != ConnectionPayload::Kind::binary)
        throw ConnectionError::invalidMessage(tr("Only bytes go on this connection."));
    // Errors thrown by write() on the strand reach the caller through this wait.
    co_await KelvorPlatform::awaitOn(m_link->strand, Link::write(m_link, payload.binaryValue()));
}

void StreamTransport::queue(ConnectionPayload payload, std::uint64_t ticket)
{
    bool first = false;
    {
        std::lock_guard lock(m_link->queuedMutex);
        // Only the call that finds the list empty posts. Three calls before the strand runs give
        // one post that takes all three. Because this is decided under the lock, a payload added
        // after the swap sees an empty list and posts anew.
        first = m_link->queued.empty();
        m_link->queued.emplace_back(std::move(payload), ticket);
    }
    if (first)
        asio::post(m_link->strand, [link = m_link] { link->takeQueued(); });
}

KelvorPlatform::Task<void> StreamTransport::close()
{
    // Returns after shut() has run on the strand, so by then the socket is closed and the sink
    // released.
    co_await KelvorPlatform::awaitOn(m_link->strand, Link::closeByCaller(m_link));
}

std::string StreamTransport::Target::text() const
{
    return host + ":" + std::to_string(port);
}

bool StreamTransport::isSecureScheme(std::string_view scheme)
{
    const std::string lower = KelvorPlatform::asciiLowercased(scheme);
    return lower == "mqtts" || lower == "ssl" || lower == "tls";
}

std::optional<StreamTransport::Target> StreamTransport::target(std::string_view url)
{
    const URLParts parts(url);
    std::string_view host = parts.host;
    // The last @ counts: "user:p@ss@broker" leaves "broker".
    if (const auto at = host.rfind('@'); at != std::string_view::npos)
        host.remove_prefix(at + 1);   // user information is not part of the host
    if (host.ends_with(':') && !parts.port)
        host.remove_suffix(1);        // an empty port is no port

    Target target;
    target.secure = isSecureScheme(parts.scheme.value_or(""));
    // An IPv6 address loses its brackets and must parse. Empty brackets "[]" fall to the next
    // branch, where the bracket is no host character.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        error_code error;
        asio::ip::make_address_v6(host, error);
        if (error)
            return std::nullopt;
    } else if (host.empty() || !std::all_of(host.begin(), host.end(), isHostCharacter)) {
        return std::nullopt;
    }
    target.host = std::string(host);

    // A port that is not all digits rejects the whole address instead of falling back to the
    // default.
    if (parts.port) {
        const auto port = portNumber(*parts.port);
        if (!port)
            return std::nullopt;
        target.port = *port;
    } else {
        target.port = target.secure ? securePort : plainPort;
    }
    return target;
}

std::string StreamTransport::tlsVersionName(int version)
{
    // OpenSSL numbers these versions consecutively, so TLS1_3_VERSION minus TLS1_VERSION is 3 and
    // gives "TLS 1.3".
    if (version >= TLS1_VERSION && version <= TLS1_3_VERSION)
        return "TLS 1." + std::to_string(version - TLS1_VERSION);
    return "TLS";
}

std::string StreamTransport::errorText(const error_code& error, std::string_view address)
{
    // These categories come from the host lookup, which an address literal skips. The name has no
    // colon, so the first one ends it: "broker:1883" gives "broker".
    if (error.category() == asio::error::get_netdb_category() || error.category() == asio::error::get_addrinfo_category()) {
        const std::string_view host = address.substr(0, address.find(':'));
        return tr("Couldn\u2019t find \u201C%1\u201D. Check the address.", {KelvorPlatform::markedName(host)});
    }
    // Must come before the TLS test: stream_truncated belongs to the TLS stream category and would
    // otherwise read as a failed handshake.
    if (isPeerClosing(error))
        return brokerEnded();
    if (error.category() == asio::error::get_ssl_category() || error.category() == asio::ssl::error::get_stream_category())
        return tr("The TLS handshake failed: ") + messageOf(error) + ".";
    if (error.category() == boost::system::system_category() || error.category() == boost::system::generic_category()) {
        // The codes that mean the peer has gone share the sentence of an orderly end; codes not
        // listed get the system's own message.
        switch (error.value()) {
        case EPIPE:
        case ECONNRESET:
        case ENOTCONN:
            return brokerEnded();
        case ENETDOWN:
        case ENETUNREACH:
        case EHOSTUNREACH:
            return tr("The network can\u2019t reach the broker. Check your connection.");
        case ETIMEDOUT:
            return tr("The connection timed out.");
        case ECONNREFUSED:
            if (address.empty())
                return tr("The connection was refused.");
            return tr("Nothing answers on %1: the connection was refused. Check the address and the port.", {KelvorPlatform::markedName(address)});
        default:
            break;
        }
    }
    return error.message();
}

std::string StreamTransport::handshakeErrorText(const error_code& error, std::string_view address, long certificateError)
{
    // Checked first, since a rejected certificate also arrives as an ordinary TLS error, and the
    // later sentences would hide the cause.
    if (certificateError != X509_V_OK)
        return tr("The broker\u2019s certificate couldn\u2019t be verified (%1). You can turn off verification in Settings.",
                  {X509_verify_cert_error_string(certificateError)});
    const bool sslError = error.category() == asio::error::get_ssl_category();
    // A plain port hangs up on a hello it cannot read, or answers with something that is no TLS record.
    if (isPeerClosing(error) || error == asio::error::connection_reset ||
        (sslError && ERR_GET_REASON(static_cast<unsigned long>(error.value())) == SSL_R_WRONG_VERSION_NUMBER))
        return tr("The TLS handshake failed (%1). Is this a TLS port? Plain MQTT uses mqtt://.", {messageOf(error)});
    if (sslError || error.category() == asio::ssl::error::get_stream_category())
        return tr("The TLS handshake failed: ") + messageOf(error) + ".";
    // What remains, such as a time-out, is not about TLS and gets the ordinary sentence.
    return errorText(error, address);
}

} // namespace TrevixKit
