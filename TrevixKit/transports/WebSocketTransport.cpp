/*
 * Runs one WebSocket connection with Boost.Beast, from the URL to the close, and hands what
 * happens to an event sink. The public methods post their work to one strand, where the
 * connection's state lives; the exception is a small queue of payloads guarded by a mutex, which
 * callers fill directly. A coroutine looks up the host, connects, does TLS where needed and then
 * the handshake; after that a chain of reads and a chain of writes carry the messages. Messages
 * and pings share one outgoing queue, which stays shut until the handshake is done. `closing`
 * marks the end of the attempt and is never cleared, so handlers that finish late check it first.
 */
#include <TrevixKit/transports/WebSocketTransport.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/model/ConnectionSettings.h>
#include <TrevixKit/execution/CurlURL.h>
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/execution/HTTPError.h>
#include <TrevixKit/execution/HTTPStatus.h>
#include <TrevixKit/execution/RequestError.h>
#include <TrevixKit/execution/ResolvedRequest.h>
#include <TrevixKit/transports/TransportText.h>
#include <TrevixKit/transports/StrandLoop.h>
#include <TrevixKit/transports/WebSocketCloseWatch.h>
#include <TrevixKit/transports/WebSocketWriteJoin.h>
#include <platform/OutsideMarks.h>
#include <platform/Base64.h>
#include <platform/Crypto.h>
#include <platform/IoRuntime.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <unicode/unum.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <type_traits>

namespace TrevixKit {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using boost::system::error_code;
using KelvorPlatform::tr;

using Strand = asio::strand<asio::io_context::executor_type>;
using PlainSocket = websocket::stream<WebSocketCloseWatch<WebSocketWriteJoin<beast::tcp_stream>>>;
using SecureSocket = websocket::stream<WebSocketCloseWatch<WebSocketWriteJoin<beast::ssl_stream<beast::tcp_stream>>>>;

// The first step leaves Beast's WebSocket stream, the second the close watch, which gives the
// layer that can hold bytes back. Both socket types are stacked alike down to this point, so
// shared code can call it for either.
template<class Socket>
auto& writeJoin(Socket& socket)
{
    return socket.next_layer().next_layer();
}

// Errors come back from co_await as values in a tuple instead of exceptions, so that each step can
// look at `closing` before it looks at the error.
constexpr auto useTuple = asio::as_tuple(asio::use_awaitable);
// 1,048,576 bytes: a read buffer that has grown beyond this is shrunk after the message is taken
// out.
constexpr std::size_t largeBufferBytes = 1 << 20;

// The parts of a ws:// or wss:// address the connection needs.
struct Address {
    bool secure = false;
    // Used for the name lookup, the TLS server name and the certificate check.
    std::string host;         // as written, brackets of an IPv6 literal removed
    std::string port;
    std::string hostHeader;   // host, and the port when it is not the scheme's default
    std::string target;       // path and query
};

std::optional<Address> parseAddress(const std::string& url)
{
    const auto parsed = CurlURL::parse(url);
    if (!parsed)
        return std::nullopt;
    const auto scheme = KelvorPlatform::asciiLowercased(parsed->text(CURLUPART_SCHEME));
    Address address;
    if (scheme == "wss" || scheme == "https")
        address.secure = true;
    else if (scheme != "ws" && scheme != "http")
        return std::nullopt;
    const auto host = parsed->text(CURLUPART_HOST);
    if (host.empty())
        return std::nullopt;
    // The resolver and the certificate check want an IPv6 address without brackets, while the Host
    // header needs them and is therefore built from `host` below. The check for an empty host
    // above is what allows front() and back() here.
    address.host = host.front() == '[' && host.back() == ']' ? host.substr(1, host.size() - 2) : host;
    const auto defaultPort = address.secure ? "443" : "80";
    const auto port = parsed->text(CURLUPART_PORT);
    address.port = port.empty() ? defaultPort : port;
    // With ws, port 8080 gives `example.com:8080`, while port 80, written out or left out, gives
    // `example.com`.
    address.hostHeader = port.empty() || port == defaultPort ? host : host + ":" + port;
    address.target = parsed->text(CURLUPART_PATH);
    if (address.target.empty() || address.target.front() != '/')
        address.target.insert(0, "/");
    const auto query = parsed->text(CURLUPART_QUERY);
    if (!query.empty())
        address.target += "?" + query;
    return address;
}

// The same address with an http or https scheme, for the refusal probe.
std::optional<std::string> probeURL(const std::string& url)
{
    auto parsed = CurlURL::parse(url);
    if (!parsed)
        return std::nullopt;
    const auto scheme = KelvorPlatform::asciiLowercased(parsed->text(CURLUPART_SCHEME));
    if (!parsed->set(CURLUPART_SCHEME, scheme == "wss" ? "https" : "http"))
        return std::nullopt;
    auto result = parsed->text(CURLUPART_URL);
    if (result.empty())
        return std::nullopt;
    return result;
}

// Tries to parse the text as an IPv4 or IPv6 address; the overload with an error code reports a
// host name as an error instead of throwing. Expects the brackets to be gone already.
bool isIPAddress(const std::string& host)
{
    error_code error;
    asio::ip::make_address(host, error);
    return !error;
}

// Fields the WebSocket handshake writes itself; a second copy would break the upgrade.
bool isHandshakeField(const std::string& name)
{
    // Header names ignore case, so `host` and `HOST` are caught as well.
    for (const char* own : {"Host", "Upgrade", "Connection", "Sec-WebSocket-Key", "Sec-WebSocket-Version"})
        if (KelvorPlatform::asciiEqualIgnoringCase(name, own))
            return true;
    return false;
}

// Repeated fields stay separate entries, and the stable sort keeps them in the order in which they
// came.
std::vector<HTTPHeader> headersOf(const websocket::response_type& response)
{
    std::vector<HTTPHeader> headers;
    for (const auto& field : response)
        headers.push_back({std::string(field.name_string()), std::string(field.value())});
    return WebSocketTransport::sortedHeaders(std::move(headers));
}

// One entry for each Set-Cookie field. They must not be joined into one text, because a cookie can
// contain commas itself and couldn't be split off again.
std::vector<std::string> setCookieValues(const websocket::response_type& response)
{
    std::vector<std::string> values;
    for (const auto& field : response)
        if (KelvorPlatform::asciiEqualIgnoringCase(field.name_string(), "Set-Cookie"))
            values.emplace_back(field.value());
    return values;
}

std::string statusLine(int status)
{
    return std::to_string(status) + " " + HTTPStatus::text(status);
}

// The length of `text` without an unfinished UTF-8 sequence at its end.
std::size_t withoutCutCharacter(std::string_view text)
{
    // Steps back over at most three continuation bytes (10xxxxxx), since a UTF-8 character has at
    // most four bytes. Text ending in E2 82, the first two bytes of a three-byte character, stops
    // with `back` at 1 on the lead byte E2.
    std::size_t back = 0;
    while (back < 3 && back < text.size() && (static_cast<unsigned char>(text[text.size() - 1 - back]) & 0xC0) == 0x80)
        ++back;
    // Empty text, or up to three continuation bytes with no lead byte: there is nothing to
    // measure, so the text is left as it is.
    if (back == text.size())
        return text.size();
    // The lead byte tells how long the character should be. E2 means 3 bytes, but only `back` + 1
    // = 2 are there, so both are cut off; with E2 82 AC all 3 are there and nothing is cut.
    const auto lead = static_cast<unsigned char>(text[text.size() - 1 - back]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > back + 1 ? text.size() - 1 - back : text.size();
}

// One queued write: a message with the waiting sender or its ticket, or a ping (no payload).
struct Outgoing {
    std::optional<ConnectionPayload> payload;
    // Set for a message from send(), as `ticket` is for one from queue(). A ping has neither, so
    // settle() stays silent when its write fails.
    std::optional<KelvorPlatform::Resolver<void>> done;
    std::optional<std::uint64_t> ticket;   // queued without a task: a failure goes to the event sink
};

// Why a payload of this kind can't go over a WebSocket; none when it can.
std::optional<ConnectionError> unsendable(const ConnectionPayload& payload)
{
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when a kind is added.
    switch (payload.kind()) {
    case ConnectionPayload::Kind::text:
    case ConnectionPayload::Kind::binary: return std::nullopt;
    case ConnectionPayload::Kind::event: return ConnectionError::invalidMessage(tr("Only Socket.IO connections send events."));
    case ConnectionPayload::Kind::publish: return ConnectionError::invalidMessage(tr("Only MQTT connections publish to topics."));
    case ConnectionPayload::Kind::grpc: return ConnectionError::invalidMessage(tr("Only gRPC calls send protobuf messages."));
    }
    return std::nullopt;
}

// One error for a message that comes before open() or after the end, and for one still waiting
// when the connection ends.
ConnectionError notConnected()
{
    return ConnectionError::invalidMessage(tr("Not connected."));
}

} // namespace

// Everything below runs on `strand`, except the constructor.
struct WebSocketTransport::Impl : std::enable_shared_from_this<WebSocketTransport::Impl> {
    // The timers are bound to the strand, so their handlers need no lock. `strand` must stay
    // declared before the loop and the timers, because members are initialized in the order of
    // their declaration.
    Impl(asio::io_context& context, HTTPClient& client)
        : client(client), strand(asio::make_strand(context)), loop(StrandLoop::make(strand)), pingTimer(strand),
          closeTimer(strand), probeTimer(strand)
    {
    }

    // Not owned. It supplies and stores cookies for the handshake and sends the probe after a
    // refusal, so it has to exist for as long as an attempt runs.
    HTTPClient& client;
    Strand strand;
    // Reads and writes complete through it: a burst of messages already read, or of writes
    // set aside, runs in one turn on the strand.
    std::shared_ptr<StrandLoop> loop;
    std::optional<TransportEventSink> sink;   // none once the event stream is finished
    // Kept after the start because later steps still need it: the cookies use its URL, the probe
    // its URL, headers and TLS setting.
    ResolvedConnection connection;
    WebSocketSettings options;
    // Never cleared: a second start() is ignored, so a new attempt needs a new transport.
    bool started = false;   // a connection was begun
    // Lets writes begin, and tells closeByCaller() whether there is a session that deserves a
    // close frame. Stays true after the end.
    bool opened = false;
    bool closing = false;   // the attempt is over: nothing is reported any more
    // Set when a ping is queued, cleared by a pong; still set one interval later, it means the
    // connection is lost.
    bool pingPending = false;
    // True while a chain of writes runs, from startWriting() until writeNext() finds nothing more
    // to do. It prevents a second write beside the first.
    bool writing = false;
    std::chrono::steady_clock::time_point startedAt;
    // The TLS socket is created from this context, so it is declared before the socket and
    // destroyed after it.
    std::unique_ptr<asio::ssl::context> tls;
    // At most one of the two sockets is created. It is closed at the end but not destroyed before
    // this object, because pending handlers hold references to it.
    std::unique_ptr<PlainSocket> plain;
    std::unique_ptr<SecureSocket> secure;
    std::deque<Outgoing> outbox;
    // The write reads straight from this payload's memory, so the item must stay here, unchanged,
    // until the write has completed.
    std::optional<Outgoing> current;   // the write in flight
    std::deque<Outgoing> joined;       // written, but their bytes wait to go out with a later write
    // Messages received in this turn of the loop: they go to the sink together at its end,
    // so that the owner wakes once for a burst.
    std::vector<TransportEvent> received;
    beast::flat_buffer readBuffer;
    // Payloads queued from other threads, waiting for the strand; one post takes them all.
    std::mutex queuedMutex;
    // Each payload comes with its ticket. The step from empty to filled is what triggers the post
    // to the strand.
    std::vector<std::pair<ConnectionPayload, std::uint64_t>> queued;
    asio::steady_timer pingTimer;
    asio::steady_timer closeTimer;
    asio::steady_timer probeTimer;

    template<class F>
    void withSocket(F&& f)
    {
        // Calls nothing when neither socket exists, as when the URL was invalid or the connection
        // is closed before it was started.
        if (plain)
            f(*plain);
        else if (secure)
            f(*secure);
    }

    // Messages that were received earlier go out first, so an event such as the close can't
    // overtake them.
    void yield(TransportEvent event)
    {
        flushReceived();
        if (sink)
            (*sink)(std::move(event));
    }
    // Runs when the loop becomes idle, and earlier when another event or a waiting sender must not
    // get ahead of the messages.
    void flushReceived()
    {
        if (received.empty())
            return;
        if (sink)
            (*sink)(std::move(received));
        // Needed in both cases: without a sink the messages are dropped here, and a vector that
        // was moved from has no guaranteed content.
        received.clear();
    }

    void start(ResolvedConnection resolved, TransportEventSink events);
    template<class Socket>
    asio::awaitable<void> run(std::shared_ptr<Impl> self, Socket& socket, Address address);
    template<class Socket>
    void readNext(Socket& socket);
    template<class Socket>
    void readDone(Socket& socket, const error_code& error, std::size_t size);
    template<class Socket>
    void writeNext(Socket& socket);
    void completeWrite(const error_code& error, bool held);
    void settle(Outgoing item, const error_code& error);
    asio::awaitable<void> pingLoop(std::shared_ptr<Impl> self, double interval);
    void reportOpen(const websocket::response_type& response);
    void handshakeFailed(const error_code& error, const websocket::response_type* response);
    void receiveFailed(const error_code& error, const websocket::close_reason& reason, std::optional<int> watchedCode);
    void probeRefusal(std::string text, HandshakeResponse response, bool final);
    void finish(TransportEvent event);
    void enqueue(ConnectionPayload payload, KelvorPlatform::Resolver<void> done);
    void takeQueued();
    void reportUnsent(std::uint64_t ticket, const std::string& text);
    void startWriting();
    void failOutbox();
    void dropSocket();
    void closeByCaller(KelvorPlatform::Resolver<void> done);
    void abandon();

    // The handshake request's own time-out; the session runs the time-out the user sees.
    std::chrono::steady_clock::duration handshakeRequestTimeout() const
    {
        // A setting of 30 gives 35 s, so the session's own time-out comes first. Zero or less
        // means no limit for the user and becomes 604800 s, a week.
        const double seconds = connection.settings.handshakeTimeout > 0 ? connection.settings.handshakeTimeout + 5 : 604800;
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }
};

// Does nothing when the connection was closed before this ran. The sink is stored before any check
// that can fail, because finish() reports through it.
void WebSocketTransport::Impl::start(ResolvedConnection resolved, TransportEventSink events)
{
    if (closing || started)
        return;
    started = true;
    sink = std::move(events);
    // The loop belongs to this object, so a shared pointer in its callback would form a cycle and
    // neither would ever be freed.
    loop->onIdle = [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->flushReceived();
    };
    connection = std::move(resolved);
    const auto address = parseAddress(connection.url);
    if (!address) {
        finish(TransportEvent::failed(ConnectionError::invalidURL(connection.url).description()));
        return;
    }
    // Names and values go into the request as they are. A line break inside a value would end the
    // header there and turn the rest into another one, so the attempt fails before anything is
    // sent.
    for (const auto& header : connection.headers) {
        std::optional<RequestError> unsafe;
        // The view is given its length of 3 because a plain literal would end at the zero
        // character and leave it out of the search.
        if (!isHTTPToken(header.name))
            unsafe = RequestError::invalidHeaderName(header.name);
        else if (header.value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            unsafe = RequestError::invalidHeaderValue(header.name);
        if (unsafe) {
            finish(TransportEvent::failed(unsafe->description()));
            return;
        }
    }
    options = WebSocketSettings(connection.options);
    // The elapsed time shown on opening therefore includes the name lookup, the TCP connection and
    // TLS.
    startedAt = std::chrono::steady_clock::now();
    auto self = shared_from_this();
    if (address->secure) {
        tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
        error_code ignored;
        // An error here does not stop the attempt: if the certificates are missing and
        // verification is on, the TLS handshake fails and is reported then.
        tls->set_default_verify_paths(ignored);
        secure = std::make_unique<SecureSocket>(strand, *tls);
        asio::co_spawn(strand, run(self, *secure, *address), asio::detached);
    } else {
        plain = std::make_unique<PlainSocket>(strand);
        asio::co_spawn(strand, run(self, *plain, *address), asio::detached);
    }
}

// Takes the connection from the name lookup to the first read. `self` is not used by name, but it
// lives in the coroutine's frame and keeps this object alive across the waits; `address` is a copy
// because start() has long returned. After each wait `closing` is checked before the error, since
// an error that follows a close is only its consequence and must not be reported.
template<class Socket>
asio::awaitable<void> WebSocketTransport::Impl::run([[maybe_unused]] std::shared_ptr<Impl> self, Socket& socket, Address address)
{
    const auto timeout = handshakeRequestTimeout();
    // A local object that dropSocket() can't reach: a close during the lookup takes effect when
    // the lookup returns.
    asio::ip::tcp::resolver resolver(strand);
    auto [resolveError, endpoints] = co_await resolver.async_resolve(address.host, address.port, useTuple);
    if (closing)
        co_return;
    if (resolveError) {
        handshakeFailed(resolveError, nullptr);
        co_return;
    }
    auto& tcp = beast::get_lowest_layer(socket);
    // One deadline for the TCP connection, over all endpoints tried, and the TLS handshake
    // together. The name lookup before it is not counted.
    tcp.expires_after(timeout);
    auto [connectError, endpoint] = co_await tcp.async_connect(endpoints, useTuple);
    if (closing)
        co_return;
    if (connectError) {
        handshakeFailed(connectError, nullptr);
        co_return;
    }
    // Messages go out as they are sent, as in every WebSocket client, not held back to merge.
    error_code ignored;
    tcp.socket().set_option(asio::ip::tcp::no_delay(true), ignored);
    // Must be decided at compile time: the plain socket has no TLS layer, so this block would not
    // compile for it.
    if constexpr (std::is_same_v<Socket, SecureSocket>) {
        auto& stream = writeJoin(socket).next_layer();
        // The server name lets a host with several certificates pick the right one. TLS allows
        // only host names in that field, not IP addresses.
        if (!isIPAddress(address.host))
            SSL_set_tlsext_host_name(stream.native_handle(), address.host.c_str());
        // Both calls are needed: verify_peer checks the chain of certificates, and the callback
        // checks that the certificate was issued for this host.
        if (connection.settings.verifyTLS) {
            stream.set_verify_mode(asio::ssl::verify_peer);
            stream.set_verify_callback(asio::ssl::host_name_verification(address.host));
        } else {
            stream.set_verify_mode(asio::ssl::verify_none);
        }
        auto [tlsError] = co_await stream.async_handshake(asio::ssl::stream_base::client, useTuple);
        if (closing)
            co_return;
        if (tlsError) {
            handshakeFailed(tlsError, nullptr);
            co_return;
        }
    }
    // Beast keeps its own time-outs from here on; the TCP layer must not time out too.
    tcp.expires_never();
    // Limits the handshake only. There is no idle limit and Beast sends no pings of its own,
    // because pingLoop() watches the connection when an interval is set.
    socket.set_option(websocket::stream_base::timeout {timeout, websocket::stream_base::none(), false});
    // A larger message ends the read with message_too_big, which receiveFailed() reports as a
    // final failure.
    socket.read_message_max(static_cast<std::uint64_t>(options.maxMessageBytes()));
    // Beast calls this later, while it builds the request, so the headers and the cookies are
    // captured as copies.
    socket.set_option(websocket::stream_base::decorator(
        [headers = connection.headers, cookie = client.cookieHeader(connection.url)](websocket::request_type& request) {
            // Every header is added, none replaces another: repeated names all go out.
            for (const auto& header : headers)
                if (!isHandshakeField(header.name))
                    request.insert(header.name, header.value);
            if (!cookie.empty())
                request.insert(http::field::cookie, cookie);
        }));
    // A plain `this` is enough, as the socket that holds the callback belongs to this object; a
    // shared pointer would form a cycle. Beast calls it while a read is running. The pong's
    // payload is not compared, so any pong counts.
    socket.control_callback([this](websocket::frame_type kind, beast::string_view) {
        if (kind == websocket::frame_type::pong)
            pingPending = false;
    });
    websocket::response_type response;
    auto [handshakeError] = co_await socket.async_handshake(response, address.hostHeader, address.target, useTuple);
    if (closing)
        co_return;
    // Beast fills the response only when one was read; its checks of the answer then fail
    // with errors of its own category. Any other error means no answer arrived.
    const bool answered = !handshakeError || handshakeError.category() == websocket::make_error_code(websocket::error::upgrade_declined).category();
    if (answered) {
        // A refusal can set cookies too, so they are stored before the error is handled.
        const auto cookies = setCookieValues(response);
        if (!cookies.empty())
            client.storeCookies(connection.url, cookies);
    }
    if (handshakeError) {
        handshakeFailed(handshakeError, answered ? &response : nullptr);
        co_return;
    }
    // The order matters: reportOpen() sets `opened`, without which startWriting() does nothing,
    // and the sink learns of the opening before the first message can arrive.
    reportOpen(response);
    startWriting();
    // The coroutine ends here. From now on the handlers of the reads and writes keep this object
    // alive.
    loop->run([this, &socket] { readNext(socket); });
}

void WebSocketTransport::Impl::reportOpen(const websocket::response_type& response)
{
    opened = true;
    const int status = static_cast<int>(response.result_int());
    HandshakeResponse handshake {status, headersOf(response), std::nullopt};
    std::vector<std::string> details {statusLine(status), elapsedText(startedAt)};
    // Only the first subprotocol field is shown; a server picks at most one.
    for (const auto& header : handshake.headers)
        if (KelvorPlatform::asciiEqualIgnoringCase(header.name, "Sec-WebSocket-Protocol")) {
            details.push_back(tr("subprotocol %1", {KelvorPlatform::markedName(header.value)}));
            break;
        }
    yield(TransportEvent::opened(std::move(details), std::move(handshake)));
    // Zero or less turns the pings off.
    if (options.pingInterval > 0)
        asio::co_spawn(strand, pingLoop(shared_from_this(), options.pingInterval), asio::detached);
}

// Starts one read, whose completion goes to readDone(), which calls back here: so there is never
// more than one read at a time. The shared pointer in the handler keeps the object, and with it
// the socket, alive until the read ends.
template<class Socket>
void WebSocketTransport::Impl::readNext(Socket& socket)
{
    socket.async_read(readBuffer, asio::bind_executor(loop->executor(), [self = shared_from_this(), &socket](
                                                                            const error_code& error, std::size_t size) {
                          self->readDone(socket, error, size);
                      }));
}

template<class Socket>
void WebSocketTransport::Impl::readDone(Socket& socket, const error_code& error, std::size_t size)
{
    // Returning without a new read ends the chain. A message that arrives after the close is
    // dropped.
    if (closing)
        return;
    if (error) {
        // Beast knows the reason only for a close frame it accepted; the watch below it supplies
        // the code for one that Beast rejected.
        receiveFailed(error, socket.reason(), socket.next_layer().closeCode());
        return;
    }
    // async_read completes with a whole message, not a single frame, and a flat buffer keeps it in
    // one block, so the pointer and `size` cover all of it.
    const auto* bytes = static_cast<const std::uint8_t*>(readBuffer.cdata().data());
    if (socket.got_text())
        received.push_back(TransportEvent::received(ConnectionPayload::text(std::string(reinterpret_cast<const char*>(bytes), size))));
    else
        received.push_back(TransportEvent::received(ConnectionPayload::binary(KelvorPlatform::Bytes(bytes, bytes + size))));
    // async_read appends to what the buffer holds, so without this the next message would start
    // with the old one. `bytes` must not be used after this line.
    readBuffer.clear();
    // One large message should not keep its memory for the rest of the connection.
    if (readBuffer.capacity() > largeBufferBytes)
        readBuffer.shrink_to_fit();
    readNext(socket);
}

// Each round checks the previous ping and then queues the next. With an interval of 20, the first
// ping is queued at 20 s; if no pong has come by 40 s, the connection ends. The time counts from
// queueing, so a wait behind other messages in the outbox is part of it.
asio::awaitable<void> WebSocketTransport::Impl::pingLoop([[maybe_unused]] std::shared_ptr<Impl> self, double interval)
{
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(interval));
    for (;;) {
        pingTimer.expires_after(period);
        // The result is not needed: whoever cancels this timer has set `closing` before.
        co_await pingTimer.async_wait(useTuple);
        if (closing)
            co_return;
        if (pingPending) {
            // 1006 is the protocol's code for a connection that ended without a close frame; it is
            // never sent over the wire.
            finish(TransportEvent::closed({1006, WebSocketTransport::pingLossText(interval), true, std::nullopt, {}}));
            co_return;
        }
        pingPending = true;
        // An item without a payload is a ping; it takes its turn behind the messages already
        // waiting.
        outbox.push_back(Outgoing {});
        startWriting();
    }
}

// Without a response the text comes from the error, otherwise from the server's status. A first
// attempt that was refused goes on to the probe, which reports later.
void WebSocketTransport::Impl::handshakeFailed(const error_code& error, const websocket::response_type* response)
{
    if (closing)
        return;
    const int status = response ? static_cast<int>(response->result_int()) : 0;
    // With 101 the server agreed to switch but its answer failed one of Beast's checks, so the
    // error says more than the status.
    if (status == 0 || status == 101) {
        finish(TransportEvent::failed(WebSocketTransport::failureText(error)));
        return;
    }
    const bool redirect = status >= 300 && status <= 399;
    auto text = (redirect ? tr("The server answered with a redirect · ") : tr("The server refused the connection · ")) + statusLine(status);
    // Client errors other than 408 and 429 will not change on a retry; leave the others to
    // the reconnect settings.
    const bool final = status >= 300 && status <= 499 && status != 408 && status != 429;
    HandshakeResponse handshake {status, headersOf(*response), std::nullopt};
    // Only the first attempt is worth a probe; retries report the refusal at once.
    if (connection.attempt != 0) {
        finish(TransportEvent::failed(std::move(text), {}, std::move(handshake), final));
        return;
    }
    // `closing` stays false here, because the attempt is still to be reported when the probe ends,
    // and the caller may close it until then.
    dropSocket();
    probeRefusal(std::move(text), std::move(handshake), final);
}

// Asks the server what it answers to a plain request to the same address, so that the log
// shows the page behind a refused handshake. Redirects are not followed; the certificate is
// treated as in the handshake.
void WebSocketTransport::Impl::probeRefusal(std::string text, HandshakeResponse handshake, bool final)
{
    auto url = probeURL(connection.url);
    if (!url) {
        finish(TransportEvent::failed(std::move(text), {}, std::move(handshake), final));
        return;
    }
    ResolvedRequest request;
    request.method = "GET";
    request.url = *url;
    request.headers = connection.headers;
    // The same upgrade fields as in the handshake, so that a server that looks at them can answer
    // as it did before. The key is new: 16 random bytes, 24 characters in Base64.
    std::vector<HTTPHeader> upgrade {{"Upgrade", "websocket"},
                                     {"Connection", "Upgrade"},
                                     {"Sec-WebSocket-Version", "13"},
                                     {"Sec-WebSocket-Key", KelvorPlatform::base64Encoded(KelvorPlatform::secureRandomBytes(16))}};
    // Removes the user's own copies of these fields first, so that none goes out twice.
    std::erase_if(request.headers, [&](const HTTPHeader& header) {
        return std::any_of(upgrade.begin(), upgrade.end(),
                           [&](const HTTPHeader& own) { return KelvorPlatform::asciiEqualIgnoringCase(header.name, own.name); });
    });
    request.headers.insert(request.headers.end(), upgrade.begin(), upgrade.end());
    request.followRedirects = false;
    request.verifyTLS = connection.settings.verifyTLS;
    request.timeout = 5;
    // The copies of `completed` share the text and the response through this pointer, which also
    // lets the const lambda move them out.
    auto state = std::make_shared<std::pair<std::string, HandshakeResponse>>(std::move(text), std::move(handshake));
    auto self = shared_from_this();
    // Runs on the strand. The refusal is reported whether or not the probe brought a body, unless
    // the connection was closed in the meantime.
    auto completed = [self, state, final](std::optional<std::string> body) {
        self->probeTimer.cancel();
        if (self->closing)
            return;
        state->second.body = std::move(body);
        self->finish(TransportEvent::failed(std::move(state->first), {}, std::move(state->second), final));
    };
    // The callback touches none of the connection's state; it only prepares the body and posts the
    // rest to the strand.
    auto send = client.send(request, [self, completed](std::exception_ptr error, HTTPResponse response) {   // an io thread
        std::optional<std::string> body;
        // After an error, or if the server now accepts the upgrade, there is no page to show and
        // the body stays empty.
        if (!error && response.statusCode != 101)
            body = WebSocketTransport::refusalBodyText(response.body);
        asio::post(self->strand, [completed, body = std::move(body)]() mutable { completed(std::move(body)); });
    });
    // The time-out of a request counts only silence; the probe gives up after 5 s in all.
    probeTimer.expires_after(std::chrono::seconds(5));
    // An error means the timer was cancelled, because the probe has answered or the connection was
    // closed. Only a real expiry cancels the request.
    probeTimer.async_wait([send](const error_code& error) {
        if (!error)
            send->cancel();
    });
}

// Sorts the end of the reads into four cases: a close frame from the server, a close frame with an
// unreadable reason, a message over the limit, and anything else, which counts as a lost
// connection with code 1006.
void WebSocketTransport::Impl::receiveFailed(const error_code& error, const websocket::close_reason& reason,
                                             std::optional<int> watchedCode)
{
    if (closing)
        return;
    if (error == websocket::error::closed) {
        // A close frame without a code reads as 1005, as the protocol names it.
        const int code = reason.code == websocket::close_code::none ? 1005 : static_cast<int>(reason.code);
        std::optional<std::string> text;
        if (!reason.reason.empty())
            text = std::string(reason.reason.data(), reason.reason.size());
        finish(TransportEvent::closed({code, std::move(text), false, std::nullopt, {}}));
        return;
    }
    // Beast rejects such a frame and gives no reason, so the code comes from the close watch. If
    // the watch saw none, the end is reported as 1006 below.
    if (error == websocket::error::bad_close_payload && watchedCode) {
        // The server closed with a reason that is not UTF-8: its code, without the reason.
        finish(TransportEvent::closed({*watchedCode, std::nullopt, false, std::nullopt, {}}));
        return;
    }
    if (error == websocket::error::message_too_big) {
        // The last argument makes the failure final, like `final` in handshakeFailed().
        finish(TransportEvent::failed(WebSocketTransport::tooLargeText(options.maxMessageSize), {}, std::nullopt, true));
        return;
    }
    finish(TransportEvent::closed({1006, WebSocketTransport::lossText(error), true, std::nullopt, {}}));
}

// The one way an attempt ends by itself: the first caller reports, every later one is ignored.
void WebSocketTransport::Impl::finish(TransportEvent event)
{
    if (closing)
        return;
    // Set before the event goes out, so that whatever the sink sets off already finds the attempt
    // over. The sink is removed only after it has the last event, and the socket is closed last:
    // the operations this ends then see `closing` and stay quiet.
    closing = true;
    yield(std::move(event));
    sink.reset();
    pingTimer.cancel();
    failOutbox();
    dropSocket();
}

// Refused before the start and after the end. In between the message is queued, even during the
// handshake, and `done` is settled when it is written or the connection ends.
void WebSocketTransport::Impl::enqueue(ConnectionPayload payload, KelvorPlatform::Resolver<void> done)
{
    if (!started || closing) {
        done.fail(std::make_exception_ptr(notConnected()));
        return;
    }
    outbox.push_back(Outgoing {std::move(payload), std::move(done)});
    startWriting();
}

// Messages sent before the handshake ends wait in the queue until it opens.
void WebSocketTransport::Impl::startWriting()
{
    // When a chain of writes is already running, it will reach the new item by itself, so nothing
    // is started here.
    if (writing || !opened || closing || outbox.empty())
        return;
    writing = true;
    withSocket([&](auto& socket) { writeNext(socket); });
}

// One write at a time (Beast allows no more): each completion starts the next.
template<class Socket>
void WebSocketTransport::Impl::writeNext(Socket& socket)
{
    // The end of the chain. After a close, completeWrite() may have set one more write aside since
    // the lists were emptied, so they are emptied again.
    if (closing || outbox.empty()) {
        writing = false;
        failOutbox();
        return;
    }
    // Moved into `current` before the write starts, because the buffers below point into its
    // payload and copy nothing.
    current = std::move(outbox.front());
    outbox.pop_front();
    // With more waiting, this write's bytes may go out together with the next one's.
    if (!outbox.empty())
        writeJoin(socket).holdNext();
    // async_ping() passes only an error and async_write() also a size; the default argument lets
    // one handler serve both. completeWrite() has to come first, as writeNext() puts the next item
    // into `current`. After an error nothing counts as held, so the writes set aside fail together
    // with this one.
    auto wrote = [self = shared_from_this(), &socket](const error_code& error, std::size_t = 0) {
        self->completeWrite(error, !error && writeJoin(socket).holding());
        self->writeNext(socket);
    };
    if (!current->payload) {
        socket.async_ping({}, asio::bind_executor(loop->executor(), std::move(wrote)));
    } else if (current->payload->kind() == ConnectionPayload::Kind::text) {
        // The stream keeps its mode from one message to the next, so it is set before each write.
        socket.text(true);
        socket.async_write(asio::buffer(current->payload->textValue()), asio::bind_executor(loop->executor(), std::move(wrote)));
    } else {
        socket.binary(true);
        socket.async_write(asio::buffer(current->payload->binaryValue()), asio::bind_executor(loop->executor(), std::move(wrote)));
    }
}

// A write whose bytes still wait is settled with the write that sends them.
void WebSocketTransport::Impl::completeWrite(const error_code& error, bool held)
{
    // Suppose A, B and C are written and the bytes of A and B are held: both go to `joined`, and
    // when C is sent, A, B and C are settled in this order with C's result.
    auto item = std::move(*current);
    current.reset();
    if (held) {
        joined.push_back(std::move(item));
        return;
    }
    // Taken out first, so that whatever settle() sets off finds `joined` empty.
    auto waiting = std::move(joined);
    joined.clear();
    for (auto& earlier : waiting)
        settle(std::move(earlier), error);
    settle(std::move(item), error);
}

void WebSocketTransport::Impl::settle(Outgoing item, const error_code& error)
{
    // A waiting sender hears of its write after the messages read before it ended, as before.
    if (item.done)
        flushReceived();
    // Only a waiting sender hears of success; for a ticket nothing is reported here.
    if (!error)
        return item.done ? (*item.done)() : void();
    // After a close the error is merely the effect of closing the socket, so the sender is told
    // that there is no connection.
    const auto failure = closing ? notConnected() : ConnectionError::invalidMessage(WebSocketTransport::lossText(error));
    if (item.done)
        item.done->fail(std::make_exception_ptr(failure));
    else if (item.ticket)
        reportUnsent(*item.ticket, failure.description());
}

// Goes through yield(), so it comes after the messages received before it, and is dropped once the
// sink is gone.
void WebSocketTransport::Impl::reportUnsent(std::uint64_t ticket, const std::string& text)
{
    yield(TransportEvent::sent({TransportEvent::Sent::Outcome {ticket, {}, text}}));
}

// On the strand: moves the payloads queued from other threads into the write queue, in order.
void WebSocketTransport::Impl::takeQueued()
{
    // The swap keeps the lock short and leaves the queue empty, so the next call of queue() posts
    // again.
    std::vector<std::pair<ConnectionPayload, std::uint64_t>> taken;
    {
        std::lock_guard lock(queuedMutex);
        taken.swap(queued);
    }
    for (auto& [payload, ticket] : taken) {
        // queue() returns nothing, so a payload that can't be sent is reported through its ticket,
        // where send() would throw.
        if (const auto refusal = unsendable(payload))
            reportUnsent(ticket, refusal->description());
        else if (!started || closing)
            reportUnsent(ticket, notConnected().description());
        else
            outbox.push_back(Outgoing {std::move(payload), std::nullopt, ticket});
    }
    // Called once after the whole batch, so that writeNext() sees the messages still waiting and
    // can send them together.
    startWriting();
}

// `joined` holds the older items and goes first. The write in flight is left alone, since its
// buffer is still in use; completeWrite() settles it. Items with a ticket are dropped without an
// event: when an attempt ends, the sink is removed before this runs.
void WebSocketTransport::Impl::failOutbox()
{
    auto waiting = std::move(joined);
    joined.clear();
    std::move(outbox.begin(), outbox.end(), std::back_inserter(waiting));
    outbox.clear();
    for (auto& item : waiting)
        if (item.done)
            item.done->fail(std::make_exception_ptr(notConnected()));
}

// Closes the socket without a close frame; pending operations end with an error.
void WebSocketTransport::Impl::dropSocket()
{
    // Only the lowest layer is closed. The socket object stays, as the handlers of the operations
    // this ends still refer to it.
    withSocket([](auto& socket) { beast::get_lowest_layer(socket).close(); });
}

// The sink goes first, so a close that the caller asked for produces no event, and messages not
// yet delivered are dropped.
void WebSocketTransport::Impl::closeByCaller(KelvorPlatform::Resolver<void> done)
{
    // Has to be read before the next line overwrites it.
    const bool ended = closing;
    closing = true;
    sink.reset();
    pingTimer.cancel();
    probeTimer.cancel();
    failOutbox();
    // When the attempt has ended or never opened, there is no session to say goodbye to, so the
    // caller is answered at once.
    if (ended || !opened) {
        dropSocket();
        done();
        return;
    }
    // Close 1000, then wait up to a second for the server's close frame before dropping.
    auto self = shared_from_this();
    // Limits the wait for a server that never answers the close frame; dropping the socket also
    // ends the pending async_close.
    closeTimer.expires_after(std::chrono::seconds(1));
    closeTimer.async_wait([self, done](const error_code&) {
        self->dropSocket();
        done();
    });
    withSocket([&](auto& socket) {
        socket.async_close(websocket::close_code::normal, [self, done](const error_code&) {
            self->closeTimer.cancel();
            self->dropSocket();
            done();
        });
    });
}

// The end when the transport is destroyed: nobody waits for a result, so no close frame is sent
// and every timer is cancelled.
void WebSocketTransport::Impl::abandon()
{
    closing = true;
    sink.reset();
    pingTimer.cancel();
    probeTimer.cancel();
    closeTimer.cancel();
    failOutbox();
    dropSocket();
}

// Takes the shared pointer instead of using `this`, so the task can still finish after the
// transport itself is gone.
KelvorPlatform::Task<void> WebSocketTransport::closeOnStrand(std::shared_ptr<Impl> impl)
{
    co_await KelvorPlatform::fromCallback<void>([impl](KelvorPlatform::Resolver<void> done) {
        asio::post(impl->strand, [impl, done] { impl->closeByCaller(done); });
    });
}

// The payload lives in this coroutine's frame, which is why the callback may refer to it; from
// there it moves on to the strand. The task ends when `done` is settled, which is after the write
// and not when the message is queued.
KelvorPlatform::Task<void> WebSocketTransport::sendOnStrand(std::shared_ptr<Impl> impl, ConnectionPayload payload)
{
    co_await KelvorPlatform::fromCallback<void>([impl, &payload](KelvorPlatform::Resolver<void> done) {
        asio::post(impl->strand, [impl, payload = std::move(payload), done]() mutable { impl->enqueue(std::move(payload), done); });
    });
}

WebSocketTransport::WebSocketTransport(KelvorPlatform::IoRuntime& runtime, HTTPClient& client)
    : m_impl(std::make_shared<Impl>(runtime.context(), client))
{
}

// Doesn't wait: the posted handler holds the shared pointer, so the state lives on until abandon()
// and the operations it ends are through.
WebSocketTransport::~WebSocketTransport()
{
    asio::post(m_impl->strand, [impl = m_impl] { impl->abandon(); });
}

// Returns at once. An invalid URL or header is therefore reported through `events`, not to the
// caller.
void WebSocketTransport::open(ResolvedConnection connection, TransportEventSink events)
{
    asio::post(m_impl->strand, [impl = m_impl, connection = std::move(connection), events = std::move(events)]() mutable {
        impl->start(std::move(connection), std::move(events));
    });
}

// Not a coroutine itself, so a payload of the wrong kind throws at the call, before there is a
// task to await.
KelvorPlatform::Task<void> WebSocketTransport::send(ConnectionPayload payload)
{
    if (auto refusal = unsendable(payload))
        throw std::move(*refusal);
    return sendOnStrand(m_impl, std::move(payload));
}

// Only the call that finds the queue empty posts to the strand: three calls before the strand gets
// its turn make one post, and takeQueued() takes all three. The check and the insertion must share
// one lock, or a payload could be left without a post.
void WebSocketTransport::queue(ConnectionPayload payload, std::uint64_t ticket)
{
    bool first = false;
    {
        std::lock_guard lock(m_impl->queuedMutex);
        first = m_impl->queued.empty();
        m_impl->queued.emplace_back(std::move(payload), ticket);
    }
    if (first)
        asio::post(m_impl->strand, [impl = m_impl] { impl->takeQueued(); });
}

KelvorPlatform::Task<void> WebSocketTransport::close()
{
    return closeOnStrand(m_impl);
}

std::string WebSocketTransport::failureText(const error_code& error)
{
    const auto& category = error.category();
    if (category == asio::error::get_ssl_category() || category == asio::ssl::error::get_stream_category())
        return tr("The server’s certificate couldn’t be verified. You can turn off verification in Settings.");
    // Has to come before the next check: this error belongs to the HTTP category too and would be
    // reported as a wrong answer instead of a lost connection.
    if (error == http::error::end_of_stream)
        return HTTPError(HTTPError::Kind::networkConnectionLost).description();
    // The error codes are made only to reach their categories, so that every error of Beast's
    // WebSocket and HTTP parts gives this text.
    if (category == websocket::make_error_code(websocket::error::upgrade_declined).category()
        || category == http::make_error_code(http::error::bad_version).category())
        return tr("The server didn’t answer as a WebSocket server.");
    if (error == asio::error::host_not_found || error == asio::error::host_not_found_try_again || error == asio::error::no_data
        || error == asio::error::no_recovery)
        return HTTPError(HTTPError::Kind::cannotFindHost).description();
    if (error == asio::error::connection_refused)
        return HTTPError(HTTPError::Kind::cannotConnectToHost).description();
    if (error == asio::error::timed_out || error == beast::error::timeout)
        return HTTPError(HTTPError::Kind::timedOut).description();
    if (error == asio::error::network_unreachable || error == asio::error::host_unreachable || error == asio::error::network_down)
        return HTTPError(HTTPError::Kind::notConnectedToInternet).description();
    if (error == asio::error::connection_reset || error == asio::error::connection_aborted || error == asio::error::eof
        || error == asio::error::broken_pipe || error == asio::error::not_connected)
        return HTTPError(HTTPError::Kind::networkConnectionLost).description();
    return HTTPError(HTTPError::Kind::other, error.message()).description();
}

std::string WebSocketTransport::lossText(const error_code& error)
{
    // The truncated TLS stream has to be caught here, because failureText() would take it for a
    // certificate problem by its category.
    if (error == asio::error::eof || error == asio::error::connection_reset || error == asio::error::broken_pipe
        || error == asio::error::not_connected || error == asio::ssl::error::stream_truncated)
        return tr("The server ended the connection without a close frame.");
    return failureText(error);
}

// Writes the number as the locale does, for example 1,5 in German; a null locale means ICU's
// default. If ICU fails, the number is written with a decimal point.
std::string WebSocketTransport::tooLargeText(double megabytes, const char* locale)
{
    std::string number;
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, locale, nullptr, &status);
    if (U_SUCCESS(status)) {
        UChar buffer[64];
        // When the buffer is too small, ICU sets an error status and returns the length it would
        // need, so both are checked before the buffer is read.
        const int32_t length = unum_formatDouble(format, megabytes, buffer, 64, nullptr, &status);
        if (U_SUCCESS(status) && length <= 64)
            number = KelvorPlatform::fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), static_cast<std::size_t>(length)));
    }
    if (format)
        unum_close(format);
    if (number.empty()) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, megabytes);
        number.assign(buffer, result.ptr);
    }
    return tr("A message was larger than %1 MB, the largest set in Settings.", {number});
}

// 20.7 is shown as 20, but 0.5 as 0.5, because cutting off the fraction below one second would
// show 0.
std::string WebSocketTransport::pingLossText(double interval)
{
    char buffer[64];
    std::to_chars_result result;
    if (interval < 1)
        result = std::to_chars(buffer, buffer + sizeof buffer, interval, std::chars_format::fixed, 1);
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, std::trunc(interval), std::chars_format::fixed, 0);
    return tr("No answer to the ping within %1 s.", {std::string(buffer, result.ptr)});
}

// Gives nothing for an empty body, the start of the page for text, and only the size for anything
// else.
std::optional<std::string> WebSocketTransport::refusalBodyText(std::span<const std::uint8_t> body)
{
    if (body.empty())
        return std::nullopt;
    const bool cut = body.size() > refusalBodyLimit;
    std::string_view head(reinterpret_cast<const char*>(body.data()), std::min(body.size(), refusalBodyLimit));
    // A character split by the cut is left out, so a long page stays text.
    if (cut)
        head = head.substr(0, withoutCutCharacter(head));
    // Counts the whole body, not just the part that was kept.
    if (!KelvorPlatform::isValidUTF8(head))
        return tr("%1 bytes, not text", {std::to_string(body.size())});
    return std::string(head) + (cut ? "\n…" : "");
}

// A stable sort, so that repeated names such as Set-Cookie keep the order in which they were
// passed in.
std::vector<HTTPHeader> WebSocketTransport::sortedHeaders(std::vector<HTTPHeader> headers)
{
    std::stable_sort(headers.begin(), headers.end(),
                     [](const HTTPHeader& a, const HTTPHeader& b) { return KelvorPlatform::caseInsensitiveLess(a.name, b.name); });
    return headers;
}

} // namespace TrevixKit
