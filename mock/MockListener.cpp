#include <mock/MockListener.h>

#include <mock/MockPreferences.h>
#include <mock/MockProblem.h>
#include <mock/MockServerError.h>
#include <mock/MockWorkers.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <array>
#include <condition_variable>
#include <mutex>
#include <string_view>

namespace TrevixMock {

namespace asio = boost::asio;
using asio::ip::tcp;
using Strand = asio::strand<asio::io_context::executor_type>;
using WorkerStrand = asio::strand<asio::thread_pool::executor_type>;

namespace {

// Puts the error code into the awaited result instead of throwing it, so the loops below can end
// or retry on an ordinary test.
constexpr auto tupled = asio::as_tuple(asio::use_awaitable);

bool isTokenCharacter(char c)
{
    static constexpr std::string_view tchar = "!#$%&'*+-.^_`|~0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return tchar.find(c) != std::string_view::npos;
}

bool isConnectionManaged(std::string_view name)
{
    // frame writes Content-Length and Connection itself, and the body goes out unchunked. A copy
    // of these headers from the answer could contradict that, and the client would misjudge where
    // the body ends.
    for (std::string_view managed : {"content-length", "transfer-encoding", "connection", "keep-alive", "upgrade", "trailer", "te"})
        if (sameHeaderName(name, managed))
            return true;
    return false;
}

// Control characters become spaces (CR LF cannot end a header early), then the ends are trimmed.
std::string cleanedValue(std::string_view value)
{
    std::string cleaned(value);
    for (auto& c : cleaned) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the < 0x20 test;
        // the cast keeps UTF-8 text whole. A CR LF pair turns into two spaces.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            c = ' ';
    }
    return std::string(trimmedHorizontalSpace(cleaned));
}

std::vector<MockHeader> writableHeaders(const std::vector<MockHeader>& headers)
{
    std::vector<MockHeader> written;
    for (const auto& header : headers) {
        if (header.name.empty() || isConnectionManaged(header.name))
            continue;
        // A name with a space, colon or line break would break the header block, so the whole
        // header is dropped, not repaired.
        if (!std::all_of(header.name.begin(), header.name.end(), isTokenCharacter))
            continue;
        written.push_back({header.name, cleanedValue(header.value)});
    }
    return written;
}

bool isBusyError(const boost::system::error_code& error)
{
    // Conditions that can pass once other sockets or files close. ENFILE, the system-wide file
    // limit, has no asio name, so its number is compared.
    return error == asio::error::no_descriptors || error == asio::error::no_buffer_space || error == asio::error::no_memory ||
           error.value() == ENFILE;
}

} // namespace

std::string statusLinePhrase(int status)
{
    // The array size must follow the table: with too few entries the rest would be filled with
    // code 0 and an empty phrase, and too many don't compile. Codes not listed go to reasonPhrase.
    static constexpr std::array<std::pair<int, std::string_view>, 60> phrases{{
        {100, "Continue"},
        {101, "Switching Protocols"},
        {102, "Processing"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {207, "Multi-Status"},
        {208, "Already Reported"},
        {226, "IM Used"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Payload Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {418, "I'm a teapot"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Entity"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"},
        {508, "Loop Detected"},
        {510, "Not Extended"},
        {511, "Network Authentication Required"},
    }};
    for (const auto& [code, phrase] : phrases)
        if (code == status)
            return std::string(phrase);
    return reasonPhrase(status);
}

struct Connection;

// The listener, the accept loop and each connection hold this block by shared_ptr, so a loop that
// ends late can still count itself down.
struct MockListener::Shared : std::enable_shared_from_this<MockListener::Shared> {
    Shared(asio::io_context& context, Respond respond, Record record)
        : context(context), acceptStrand(asio::make_strand(context)), acceptor(acceptStrand), respond(std::move(respond)),
          record(std::move(record))
    {
    }

    asio::io_context& context;
    Strand acceptStrand;
    tcp::acceptor acceptor;
    Respond respond;
    Record record;

    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;   // the accept loop and the connections still serving
    bool stopping = false;
    // Weak, because each connection holds this block: strong pointers here would form a cycle and
    // keep ended connections and their sockets alive.
    std::vector<std::weak_ptr<Connection>> connections;

    void finished()   // any thread
    {
        std::lock_guard lock(mutex);
        --running;
        ended.notify_all();
    }
};

// One connection, served on a strand of the mock workers: parsing, checking, building and framing
// happen there, while the socket belongs to the io context, whose threads only wait for the
// socket and report it ready. So a slow answer holds a worker, never an io thread.
struct Connection : std::enable_shared_from_this<Connection> {
    explicit Connection(tcp::socket socket, std::shared_ptr<MockListener::Shared> shared)
        : socket(std::move(socket)), shared(std::move(shared)), strand(asio::make_strand(mockWorkers()))
    {
    }

    tcp::socket socket;
    std::shared_ptr<MockListener::Shared> shared;
    WorkerStrand strand;   // everything that touches the connection runs here
    // Emitted on the strand, in turn with the coroutine, since the signal does no locking of its
    // own.
    asio::cancellation_signal cancel;
    MockRequestReader reader;
    std::chrono::system_clock::time_point headDate;
    int readsWithoutWait = 0;

    std::string version() const
    {
        return "HTTP/" + std::to_string(reader.versionMajor()) + "." + std::to_string(reader.versionMinor());
    }
};

namespace {

// Counts a loop as running until its frame goes: at its end, or when the I/O context is
// destroyed with the loop still suspended, where no completion handler would ever run and a
// stop waiting for the count would hang the quit.
class Running {
public:
    // The count must already include this loop: the constructor doesn't raise it, while the
    // destructor lowers it.
    explicit Running(std::shared_ptr<MockListener::Shared> shared) : m_shared(std::move(shared)) {}
    // Moving empties the source pointer, so of the objects a Running passes through on its way
    // into the coroutine frame, just the last one counts down.
    Running(Running&&) noexcept = default;
    Running& operator=(Running&&) = delete;
    ~Running()
    {
        if (m_shared)
            m_shared->finished();
    }

private:
    std::shared_ptr<MockListener::Shared> m_shared;
};

// The worker reads and writes the socket itself, and asks the io threads only to tell when the
// socket is ready: a completion handed from an io thread back to a worker costs more than the
// read or write it reports. The socket is non-blocking.
asio::awaitable<std::pair<boost::system::error_code, std::size_t>> readSome(std::shared_ptr<Connection> connection,
                                                                            asio::mutable_buffer buffer)
{
    for (;;) {
        boost::system::error_code error;
        const auto count = connection->socket.read_some(buffer, error);
        if (error != asio::error::would_block && error != asio::error::try_again) {
            // A client that keeps bytes coming never lets the read wait: now and then the
            // connection goes to the back of the workers' queue, so it can't keep a worker.
            if (++connection->readsWithoutWait >= 16) {
                connection->readsWithoutWait = 0;
                // Posting suspends the coroutine and queues it again behind other work. The
                // sixteenth read in a row without a wait gets here; a real wait resets the count,
                // as it frees the worker anyway.
                co_await asio::post(connection->strand, asio::use_awaitable);
            }
            co_return std::pair {error, count};
        }
        connection->readsWithoutWait = 0;
        auto [waitError] = co_await connection->socket.async_wait(tcp::socket::wait_read, tupled);
        if (waitError)
            co_return std::pair {waitError, std::size_t {0}};
    }
}

asio::awaitable<boost::system::error_code> writeAll(std::shared_ptr<Connection> connection, std::vector<asio::const_buffer> buffers)
{
    // The buffers are views: the caller's memory must stay put until the await ends. An empty
    // buffer, such as the body of a HEAD answer, is skipped by the inner loop.
    for (auto buffer : buffers) {
        while (buffer.size() > 0) {
            boost::system::error_code error;
            const auto count = connection->socket.write_some(buffer, error);
            if (error == asio::error::would_block || error == asio::error::try_again) {
                auto [waitError] = co_await connection->socket.async_wait(tcp::socket::wait_write, tupled);
                if (waitError)
                    co_return waitError;
                continue;
            }
            if (error)
                co_return error;
            // The kernel may take just a part: of 20000 bytes with 8000 written, the view moves on
            // to the last 12000.
            buffer += count;
        }
    }
    co_return boost::system::error_code {};
}

// Sends what is left, then reads (and drops) what the client still sends for a moment, so the
// kernel does not reset the connection under an answer the client has not read yet.
asio::awaitable<void> closeGently(std::shared_ptr<Connection> connection)
{
    boost::system::error_code ignored;
    connection->socket.shutdown(tcp::socket::shutdown_send, ignored);
    asio::steady_timer deadline(connection->socket.get_executor(), std::chrono::seconds(1));
    // Bounds the drain to one second: closing the socket makes the pending read below fail. The
    // handler runs on the strand, so it doesn't race with the coroutine, and holds the connection
    // weakly, so a waiting timer doesn't keep it alive.
    deadline.async_wait(asio::bind_executor(connection->strand, [weak = std::weak_ptr(connection)](const boost::system::error_code& error) {
        if (auto alive = weak.lock(); alive && !error) {
            boost::system::error_code unused;
            alive->socket.close(unused);
        }
    }));
    std::array<char, 16384> scratch;
    for (;;) {
        auto [error, count] = co_await connection->socket.async_read_some(asio::buffer(scratch), tupled);
        if (error)
            break;
    }
    // The timer may have fired already with its handler queued; that handler then closes a closed
    // socket, which does nothing.
    deadline.cancel();
    connection->socket.close(ignored);
}

// An answer ready to write.
struct Framed {
    std::string head;
    Bytes body;
};

// Frames the answer and records it.
Framed frame(const std::string& version, MockRequest request, std::int64_t bodySize, bool keepAlive,
             std::chrono::system_clock::time_point date, std::chrono::steady_clock::time_point start, MockResponse response,
             const MockListener::Record& record)
{
    // These statuses carry no body, so they get no Content-Length either. HEAD differs: for a
    // 120-byte body it sends Content-Length: 120 and no bytes. The length has to be taken before
    // the body is moved out below.
    const bool withoutBody = response.status < 200 || response.status == 204 || response.status == 304;
    auto headers = writableHeaders(response.headers);
    if (!withoutBody)
        headers.push_back({"Content-Length", std::to_string(response.body.size())});
    if (!keepAlive)
        headers.push_back({"Connection", "close"});
    Framed framed;
    if (!withoutBody && request.method != "HEAD")
        framed.body = std::move(response.body);

    framed.head = version + " " + std::to_string(response.status) + " " + statusLinePhrase(response.status) + "\r\n";
    for (const auto& header : headers)
        framed.head += header.name + ": " + header.value + "\r\n";
    framed.head += "\r\n";

    MockListener::Exchange exchange;
    request.body = MockCall::keptBody(request.body);
    exchange.request = std::move(request);
    exchange.requestBodySize = bodySize;
    exchange.date = date;
    // The time from `start` to the framed answer. Sending isn't included, and the exchange is
    // recorded even if the write fails later.
    exchange.duration = std::chrono::steady_clock::now() - start;
    exchange.status = response.status;
    exchange.headers = std::move(headers);
    exchange.outcome = std::move(response.outcome);
    exchange.operation = std::move(response.operation);
    // Assigned, not moved: writeAnswer still has to send framed.body. For HEAD and bodiless
    // statuses the record holds an empty body, as on the wire.
    exchange.body = framed.body;
    record(std::move(exchange));
    return framed;
}

// Writes the answer; false when the connection is to close.
asio::awaitable<bool> writeAnswer(std::shared_ptr<Connection> connection, MockRequest request, std::int64_t bodySize, bool keepAlive,
                                  std::chrono::system_clock::time_point date, std::chrono::steady_clock::time_point start,
                                  MockResponse response)
{
    const auto framed = frame(connection->version(), std::move(request), bodySize, keepAlive, date, start, std::move(response),
                              connection->shared->record);
    const auto error = co_await writeAll(connection, {asio::buffer(framed.head), asio::buffer(framed.body)});
    co_return !error && keepAlive;
}

MockResponse tooLarge(std::int64_t bodySize)
{
    // Serves both refusals: the early one passes the declared length, the later one the size the
    // reader reports.
    MockResponse response;
    response.status = 413;
    response.headers.push_back({"Content-Type", problemContentType});
    response.body = problemDocument(413, std::nullopt,
                                    "The mock takes request bodies up to 32 MB; this one has " + std::to_string(bodySize) + " bytes.");
    response.outcome.value = MockOutcome::TooLarge{MockListener::bodyLimit};
    return response;
}

asio::awaitable<void> serve(std::shared_ptr<Connection> connection, Running)
{
    auto& reader = connection->reader;
    // Bytes received but not yet consumed by the reader. A client may send several requests at
    // once; the rest stays here and is fed again before the socket is read.
    std::string pending;
    std::array<char, 65536> chunk;
    for (;;) {
        const auto step = reader.feed(pending);
        pending.erase(0, step.consumed);
        switch (step.event) {
        case MockRequestReader::Event::needMore: {
            auto [error, count] = co_await readSome(connection, asio::buffer(chunk));
            if (error) {
                boost::system::error_code ignored;
                connection->socket.close(ignored);
                co_return;
            }
            pending.append(chunk.data(), count);
            break;
        }
        case MockRequestReader::Event::failed: {
            // Static, so the view stays valid across the await. This answer bypasses frame and so
            // isn't recorded: parsing failed, and there is no request to show.
            static constexpr std::string_view badRequest = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            co_await writeAll(connection, {asio::buffer(badRequest)});
            co_await closeGently(connection);
            co_return;
        }
        case MockRequestReader::Event::head: {
            connection->headDate = std::chrono::system_clock::now();
            if (!reader.expectsContinue())
                break;
            // A body of exactly bodyLimit passes. Without a declared length, as with a chunked
            // body, the size is tested once the request is complete.
            if (auto length = reader.declaredLength(); length && *length > MockListener::bodyLimit) {
                // Refused before the client sends the body; the connection closes after it.
                const auto start = std::chrono::steady_clock::now();
                auto request = reader.request();
                co_await writeAnswer(connection, std::move(request), *length, false, connection->headDate, start, tooLarge(*length));
                co_await closeGently(connection);
                co_return;
            }
            const auto interim = connection->version() + " 100 Continue\r\n\r\n";
            if (co_await writeAll(connection, {asio::buffer(interim)}))
                co_return;
            break;
        }
        case MockRequestReader::Event::request: {
            const auto date = std::chrono::system_clock::now();
            const auto start = std::chrono::steady_clock::now();
            const auto bodySize = reader.bodySize();
            const bool keepAlive = reader.keepsAlive() && bodySize <= MockListener::bodyLimit;
            auto request = reader.takeRequest();
            MockResponse response;
            if (bodySize > MockListener::bodyLimit) {
                response = tooLarge(bodySize);
            } else {
                // The request is moved into respond, so what the record needs is copied
                // beforehand, with the body as keptBody returns it.
                MockRequest logged{request.method, request.target, request.headers, MockCall::keptBody(request.body)};
                try {
                    response = co_await connection->shared->respond(std::move(request));
                } catch (...) {
                    // No answer for this request: nothing written, nothing recorded.
                    boost::system::error_code ignored;
                    // co_await isn't allowed inside a handler, so closeGently can't be used here
                    // and the socket closes at once.
                    connection->socket.close(ignored);
                    co_return;
                }
                request = std::move(logged);
            }
            const bool keep = co_await writeAnswer(connection, std::move(request), bodySize, keepAlive, date, start, std::move(response));
            if (!keep) {
                co_await closeGently(connection);
                co_return;
            }
            break;
        }
        }
    }
}

asio::awaitable<void> acceptLoop(std::shared_ptr<MockListener::Shared> shared, Running)
{
    for (;;) {
        auto [error, socket] = co_await shared->acceptor.async_accept(shared->context, tupled);
        if (error) {
            // A stop closes the acceptor, which shows up here as either condition. An error that
            // concerns one attempt, such as a client gone before it was accepted, just sends the
            // loop round again.
            if (error == asio::error::operation_aborted || !shared->acceptor.is_open())
                co_return;
            if (isBusyError(error)) {
                // Out of descriptors: wait a little for connections to close, then accept again.
                asio::steady_timer pause(shared->acceptStrand, std::chrono::milliseconds(100));
                auto [waitError] = co_await pause.async_wait(tupled);
                // Closing the acceptor doesn't end this timer, so a stop during the pause is
                // noticed by the is_open test.
                if (waitError || !shared->acceptor.is_open())
                    co_return;
            }
            continue;
        }
        boost::system::error_code ignored;
        // Sends small answers at once instead of holding them back for the acknowledgement of
        // earlier data.
        socket.set_option(tcp::no_delay(true), ignored);
        // readSome and writeAll rely on this: on a blocking socket read_some would hold the worker
        // instead of reporting would_block.
        socket.non_blocking(true, ignored);
        auto connection = std::make_shared<Connection>(std::move(socket), shared);
        {
            std::lock_guard lock(shared->mutex);
            // Tested under the same lock in which stop sets it: either stop finds this connection
            // in the list, or the loop sees the flag. Otherwise a connection could slip in
            // between, and stop would wait for it without having closed it.
            if (shared->stopping)
                continue;   // the socket closes with the connection
            ++shared->running;
            // Drops the entries of ended connections at each accept; otherwise the list would grow
            // with every connection made.
            std::erase_if(shared->connections, [](const auto& weak) { return weak.expired(); });
            shared->connections.push_back(connection);
            // Spawned under the lock: a stop sees the connection only once its cancel slot is
            // in place. The completion holds the connection, whose signal the coroutine's
            // cancellation state lives in, until the coroutine has ended for good (a connection
            // served without a single wait ends with one more step after serve returns).
            asio::co_spawn(connection->strand, serve(connection, Running(shared)),
                           asio::bind_cancellation_slot(connection->cancel.slot(), [connection](std::exception_ptr) {}));
        }
    }
}

} // namespace

std::shared_ptr<MockListener> MockListener::start(asio::io_context& context, std::int64_t port, Respond respond, Record record)
{
    auto shared = std::make_shared<Shared>(context, std::move(respond), std::move(record));
    boost::system::error_code error;
    // The loopback address keeps other machines out. The cast expects a port from 0 to 65535; with
    // 0 the system chooses one, which local_endpoint reads back below.
    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
    // Each step runs only if those before it succeeded, so `error` keeps the first failure for the
    // throw below. The address option has to come before bind: it lets a restarted listener take a
    // port whose old connections still linger in TIME_WAIT.
    shared->acceptor.open(endpoint.protocol(), error);
    if (!error)
        shared->acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error)
        shared->acceptor.bind(endpoint, error);
    if (!error)
        shared->acceptor.listen(256, error);
    if (error) {
        boost::system::error_code ignored;
        shared->acceptor.close(ignored);
        if (error == asio::error::address_in_use)
            throw MockServerError::portInUse(port);
        throw MockServerError::cannotListen(error.message());
    }
    std::shared_ptr<MockListener> listener(new MockListener());
    const auto bound = shared->acceptor.local_endpoint(error).port();
    listener->m_port = !error && bound ? bound : static_cast<int>(port);
    listener->m_shared = shared;
    // Set before the spawn and without the lock, as no other thread knows the block yet. It stands
    // for the accept loop, whose Running lowers it.
    shared->running = 1;
    asio::co_spawn(shared->acceptStrand, acceptLoop(shared, Running(shared)), [](std::exception_ptr) {});
    return listener;
}

MockListener::~MockListener()
{
    stop();
}

void MockListener::stop()
{
    // The local pointer keeps the block alive through the wait. A later call finds m_shared empty
    // and returns.
    auto shared = m_shared;
    if (!shared)
        return;
    std::vector<std::weak_ptr<Connection>> connections;
    {
        std::lock_guard lock(shared->mutex);
        shared->stopping = true;
        // Moved out, so the posts below run without the lock, which finished and the accept loop
        // also need.
        connections = std::move(shared->connections);
    }
    // The accept loop uses the acceptor on this strand, so the close is posted there rather than
    // made from the calling thread.
    asio::post(shared->acceptStrand, [shared] {
        boost::system::error_code ignored;
        shared->acceptor.close(ignored);
    });
    for (const auto& weak : connections) {
        if (auto connection = weak.lock()) {
            // Runs in turn with serve on the connection's strand. The signal reaches awaits that
            // don't involve the socket, such as respond; the close ends waits for reading and
            // writing.
            asio::post(connection->strand, [connection] {
                connection->cancel.emit(asio::cancellation_type::terminal);
                boost::system::error_code ignored;
                connection->socket.close(ignored);
            });
        }
    }
    std::unique_lock lock(shared->mutex);
    // Passes once the frames of the accept loop and of the connections are gone; the predicate
    // also covers a count already at zero. A call from inside respond or record would wait for the
    // very connection it runs on and never return.
    shared->ended.wait(lock, [&] { return shared->running == 0; });
    m_shared.reset();
}

} // namespace TrevixMock
