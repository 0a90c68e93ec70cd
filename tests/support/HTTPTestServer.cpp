/*
 * Runs an HTTP/1.1 server inside the test process, on two threads that share one io_context. An
 * accept loop starts a coroutine for each connection, which does the TLS handshake if asked and
 * then hands the stream to serve. That function reads a request's fields first, because the route
 * decides how the body is read, and passes the request on to count or answer. Both return whether
 * the connection may carry another request, and a false ends the loop. Simple routes fill in a
 * response object, while streaming ones write their own bytes and return early.
 */
#include <tests/support/HTTPTestServer.h>
#include <tests/support/TestCertificate.h>
#include <platform/Base64.h>
#include <platform/PercentEncoding.h>
#include <platform/Process.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

namespace KtTest {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;

namespace {

// With this token an operation returns its error code as a value instead of throwing, so a peer
// that goes away is handled by an ordinary test of ec.
constexpr auto tuple = asio::as_tuple(use_awaitable);

// Decodes "%41+b" to "A b". A '%' without two hex digits after it is copied as it stands, so "5%"
// stays "5%".
std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = i + 2 < text.size() ? KelvorPlatform::hexDigitValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? KelvorPlatform::hexDigitValue(text[i + 2]) : -1;
        if (text[i] == '%' && high >= 0 && low >= 0) {
            out.push_back(static_cast<char>(high * 16 + low));
            // The loop's own increment passes the '%', so this only has to pass the two digits.
            i += 2;
        } else {
            out.push_back(text[i] == '+' ? ' ' : text[i]);
        }
    }
    return out;
}

// Splits on '&' and '=' before decoding, so an encoded "%26" in a value doesn't start a new pair:
// "a=1%262&b" gives a = "1&2" and b = "". Equal keys keep their order in the multimap, which
// /set-cookie relies on.
std::multimap<std::string, std::string> queryOf(std::string_view target)
{
    std::multimap<std::string, std::string> query;
    const auto mark = target.find('?');
    if (mark == std::string_view::npos)
        return query;
    std::string_view rest = target.substr(mark + 1);
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const auto pair = rest.substr(0, amp);
        const auto eq = pair.find('=');
        query.emplace(percentDecoded(pair.substr(0, eq)),
                      eq == std::string_view::npos ? std::string() : percentDecoded(pair.substr(eq + 1)));
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
    return query;
}

// The fallback stands in for a missing key only: "n=" is present, so it yields an empty string.
std::string first(const std::multimap<std::string, std::string>& query, const std::string& key,
                  std::string fallback = {})
{
    const auto found = query.find(key);
    return found == query.end() ? fallback : found->second;
}

std::string gzipped(const std::string& plain)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the output can take, so the single Z_FINISH call below
    // can complete without a loop; the string is then cut to what was written.
    std::string out(deflateBound(&stream, plain.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Starting at an offset lets a body be built in pieces that join up: pattern(25, 3) is "zab".
std::string pattern(std::size_t from, std::size_t count)
{
    std::string text(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        text[i] = patternByte(from + i);
    return text;
}

using Request = http::request<http::string_body>;

// async_write finishes only when all bytes are sent or an error occurs. The bytes are held by
// reference, so callers await this within the expression that builds them, which keeps a temporary
// string alive.
template<typename Stream>
awaitable<bool> writeRaw(Stream& stream, const std::string& bytes)
{
    auto [ec, n] = co_await asio::async_write(stream, asio::buffer(bytes), tuple);
    co_return !ec;
}

// For routes that write their body themselves. Each extra line must bring its own "\r\n", since
// the empty line that ends the head is added straight after. HTTP/1.1 keeps connections by
// default, so only closing needs a field.
std::string rawHead(const Request& request, std::size_t length, std::string_view extra = {})
{
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                       std::to_string(length) + "\r\n";
    head += extra;
    if (!request.keep_alive())
        head += "Connection: close\r\n";
    return head + "\r\n";
}

// One request through `git http-backend` as a CGI program; the whole answer, head and body.
std::string gitBackend(const HTTPTestServer::Options& options, const Request& request, std::string_view target)
{
    const auto authorization = request[http::field::authorization];
    if (authorization != "Basic " + KelvorPlatform::base64Encoded(options.gitUser + ":" + options.gitPassword)) {
        const std::string body = "sign in";
        return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"git\"\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    // The caller has checked that the path starts with "/git/". Cutting at 4 keeps the second
    // slash: "/git/a.git/info/refs?x=1" gives PATH_INFO "/a.git/info/refs" and QUERY_STRING "x=1".
    const auto mark = target.find('?');
    KelvorPlatform::Process::Options cgi;
    cgi.program = "git";
    cgi.arguments = {"http-backend"};
    // GIT_HTTP_EXPORT_ALL serves repositories that lack git's export marker file, and a set
    // REMOTE_USER is what makes http-backend accept pushes by default.
    cgi.environment.set = {
        {"GIT_PROJECT_ROOT", options.gitRoot},
        {"GIT_HTTP_EXPORT_ALL", "1"},
        {"PATH_INFO", std::string(target.substr(4, mark == std::string_view::npos ? std::string_view::npos : mark - 4))},
        {"QUERY_STRING", mark == std::string_view::npos ? std::string() : std::string(target.substr(mark + 1))},
        {"REQUEST_METHOD", std::string(request.method_string())},
        {"CONTENT_TYPE", std::string(request[http::field::content_type])},
        {"CONTENT_LENGTH", std::to_string(request.body().size())},
        {"HTTP_CONTENT_ENCODING", std::string(request[http::field::content_encoding])},
        {"GIT_PROTOCOL", std::string(request["Git-Protocol"])},
        {"REMOTE_USER", options.gitUser},
        {"REMOTE_ADDR", "127.0.0.1"},
    };
    // If the tests themselves run under git, for example from a hook, these inherited variables
    // would point the backend at the wrong repository.
    cgi.environment.unsetPrefixes = {"GIT_DIR", "GIT_INDEX_FILE", "GIT_WORK_TREE"};
    cgi.standardInput = request.body();
    cgi.timeLimit = std::chrono::seconds(120);
    const auto result = KelvorPlatform::Process::run(cgi);
    // CGI output: header lines, an empty line, the body; "Status:" gives the status line.
    const auto& output = result.standardOutput;
    auto end = output.find("\r\n\r\n");
    std::size_t skip = 4;
    if (end == std::string::npos) {
        end = output.find("\n\n");
        skip = 2;
    }
    // Without an end to the header block there is nothing to pass on, as when git printed nothing,
    // so the client gets a 500.
    if (end == std::string::npos)
        return "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n";
    std::string status = "200 OK";
    std::string head;
    std::size_t start = 0;
    // With "\r\n\r\n" the end index lies on the last header's '\r', and the next '\n' is beyond
    // it, so the line end is clamped to the index. Otherwise the last header would be read past
    // the block.
    while (start < end) {
        auto lineEnd = output.find('\n', start);
        if (lineEnd == std::string::npos || lineEnd > end)
            lineEnd = end;
        std::string line = output.substr(start, lineEnd - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // "Status: 404 Not Found" becomes "404 Not Found": 7 is the length of "Status:", and the
        // spaces after it are skipped. Without such a line the status stays "200 OK".
        if (line.rfind("Status:", 0) == 0)
            status = line.substr(line.find_first_not_of(' ', 7));
        else if (!line.empty())
            head += line + "\r\n";
        start = lineEnd + 1;
    }
    const std::string body = output.substr(end + skip);
    return "HTTP/1.1 " + status + "\r\n" + head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Shared by all servers in the process and created on first use. Its two threads let at most two
// backend runs go on at once; further ones wait.
asio::thread_pool& backendPool()
{
    static asio::thread_pool pool(2);
    return pool;
}

// The parameters are taken by value so that the coroutine owns its copies while it runs on another
// thread. The call inside blocks that thread until git ends.
awaitable<std::string> runBackend(HTTPTestServer::Options options, Request request, std::string target)
{
    co_return gitBackend(options, request, target);
}

// Answers one request; false when the connection must end.
template<typename Stream>
awaitable<bool> answer(Stream& stream, Request& request, const HTTPTestServer::Options& options)
{
    const std::string target(request.target());
    const std::string path = target.substr(0, target.find('?'));
    const auto query = queryOf(target);
    auto executor = co_await asio::this_coro::executor;

    http::response<http::string_body> response{http::status::ok, request.version()};
    response.keep_alive(request.keep_alive());
    response.set(http::field::content_type, "text/plain");

    if (!options.gitRoot.empty() && path.rfind("/git/", 0) == 0) {
        // The backend runs on a pool of its own, so a long pack does not hold an io thread.
        const auto raw = co_await asio::co_spawn(backendPool(), runBackend(options, request, target), use_awaitable);
        // co_spawn resumes this coroutine on the connection's own executor, so the stream is
        // written from there and not from the backend pool.
        co_return co_await writeRaw(stream, raw) && request.keep_alive();
    }
    if (path == "/echo") {
        std::string text = std::string(request.method_string()) + " " + target + "\r\n";
        for (const auto& field : request)
            text += std::string(field.name_string()) + ": " + std::string(field.value()) + "\r\n";
        response.body() = text + "\r\n" + request.body();
    } else if (path.rfind("/status/", 0) == 0) {
        const auto code = static_cast<unsigned>(std::stoi(path.substr(8)));
        response.result(code);
        // 1xx, 204 and 304 carry no body: one sent anyway would be read as the start of the next response.
        if (code >= 200 && code != 204 && code != 304)
            response.body() = "status " + path.substr(8);
    } else if (path == "/redirect") {
        asio::steady_timer timer(executor, std::chrono::milliseconds(std::stoi(first(query, "ms", "0"))));
        co_await timer.async_wait(tuple);
        response.result(static_cast<unsigned>(std::stoi(first(query, "code", "302"))));
        // With loop=1 the location is the full target, query included, so the next request asks
        // for the same redirect, delay and code again.
        response.set(http::field::location, first(query, "loop") == "1" ? target : first(query, "to"));
        response.body() = "moved";
    } else if (path == "/set-cookie") {
        // insert adds a field beside those of the same name; set would leave only the last cookie.
        for (auto [at, end] = query.equal_range("c"); at != end; ++at)
            response.insert(http::field::set_cookie, at->second);
        response.body() = "ok";
    } else if (path == "/slow") {
        asio::steady_timer timer(executor, std::chrono::milliseconds(std::stoi(first(query, "ms", "0"))));
        co_await timer.async_wait(tuple);
        response.body() = "slow";
    } else if (path == "/drip") {
        const auto count = std::stoul(first(query, "n", "0"));
        const auto delay = std::chrono::milliseconds(std::stoi(first(query, "ms", "0")));
        // The head goes out before the first delay, so the client knows the length and then waits
        // for the body. With n=3 and ms=10 it gets "a", "b" and "c" over at least 30 ms.
        if (!co_await writeRaw(stream, rawHead(request, count)))
            co_return false;
        for (std::size_t i = 0; i < count; ++i) {
            asio::steady_timer timer(executor, delay);
            co_await timer.async_wait(tuple);
            if (!co_await writeRaw(stream, pattern(i, 1)))
                co_return false;
        }
        co_return request.keep_alive();
    } else if (path == "/bytes") {
        const auto count = std::stoull(first(query, "n", "0"));
        if (!co_await writeRaw(stream, rawHead(request, count)))
            co_return false;
        constexpr std::size_t block = 64 * 1024;   // a multiple of 26, so every block starts at 'a'
        // 65536 % 26 is 16, so the chunk holds 65520 bytes, exactly 2520 alphabets. Sending it
        // over and over therefore matches patternByte at every position.
        static const std::string chunk = pattern(0, block - block % 26);
        for (std::size_t sent = 0; sent < count;) {
            const auto size = std::min<std::size_t>(chunk.size(), count - sent);
            auto [ec, n] = co_await asio::async_write(stream, asio::buffer(chunk.data(), size), tuple);
            if (ec)
                co_return false;
            sent += size;
        }
        co_return request.keep_alive();
    } else if (path == "/gzip") {
        // Here n is the plain size; the Content-Length sent is that of the compressed bytes.
        const auto body = gzipped(pattern(0, std::stoul(first(query, "n", "0"))));
        if (!co_await writeRaw(stream, rawHead(request, body.size(), "Content-Encoding: gzip\r\n") + body))
            co_return false;
        co_return request.keep_alive();
    } else if (path == "/gzip-zeros") {
        // Compressed as it goes, so a body of gigabytes costs the server almost nothing.
        auto remaining = std::stoull(first(query, "n", "0"));
        // The compressed size isn't known before the end, so the body is chunked instead of having
        // a Content-Length.
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                           "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n";
        if (!request.keep_alive())
            head += "Connection: close\r\n";
        if (!co_await writeRaw(stream, head + "\r\n"))
            co_return false;
        static const std::vector<Bytef> zeros(1 << 20);
        std::vector<Bytef> out(64 * 1024);
        z_stream zip{};
        deflateInit2(&zip, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        // Frees zlib's state on every way out, including the early returns after a failed write.
        struct End {
            z_stream& zip;
            ~End() { deflateEnd(&zip); }
        } end{zip};
        // Each pass feeds up to 1 MiB, and the one that uses up the rest asks for Z_FINISH: 2.5
        // MiB takes three passes. With n=0 the first pass finishes at once and still yields a
        // valid empty gzip stream.
        for (int flush = Z_NO_FLUSH; flush != Z_FINISH;) {
            const auto take = std::min<unsigned long long>(remaining, zeros.size());
            remaining -= take;
            flush = remaining == 0 ? Z_FINISH : Z_NO_FLUSH;
            zip.next_in = const_cast<Bytef*>(zeros.data());
            zip.avail_in = static_cast<uInt>(take);
            // A full output buffer may mean that more is pending, so deflate is called again until
            // it leaves room.
            do {
                zip.next_out = out.data();
                zip.avail_out = static_cast<uInt>(out.size());
                deflate(&zip, flush);
                const auto produced = out.size() - zip.avail_out;
                // A chunk of size zero would end the chunked body early. deflate can well produce
                // nothing while it is still gathering input; continue then goes on to the loop's
                // condition.
                if (produced == 0)
                    continue;
                std::ostringstream size;
                // Chunk sizes are hexadecimal: a full buffer of 65536 bytes is announced as
                // "10000".
                size << std::hex << produced;
                const std::string chunk = size.str() + "\r\n" + std::string(out.begin(), out.begin() + produced) + "\r\n";
                if (!co_await writeRaw(stream, chunk))
                    co_return false;
            } while (zip.avail_out == 0 || zip.avail_in > 0);
        }
        co_return co_await writeRaw(stream, "0\r\n\r\n") && request.keep_alive();
    } else if (path == "/long-header") {
        const std::string value(std::stoul(first(query, "n", "0")), 'h');
        if (!co_await writeRaw(stream, rawHead(request, 2, "X-Long: " + value + "\r\n") + "ok"))
            co_return false;
        co_return request.keep_alive();
    } else if (path == "/headers") {
        // Drops the Content-Type set at the top, so that the three fields are added in the order
        // of the calls below.
        response.clear();
        response.set("x-b", "1");
        response.set(http::field::content_type, "text/plain");
        response.set("accept-ranges", "bytes");
        response.body() = "h";
    } else {
        response.result(http::status::not_found);
        response.body() = "not found";
    }
    // Sets the length fields from the body, once it is final. Routes that wrote their own bytes
    // have returned before this point.
    response.prepare_payload();
    auto [ec, n] = co_await http::async_write(stream, response, tuple);
    co_return !ec && request.keep_alive();
}

// /count: reads the body a block at a time, holding none of it, and says what came.
template<typename Stream>
awaitable<bool> count(Stream& stream, boost::beast::flat_buffer& buffer, http::request_parser<http::empty_body>& header)
{
    // Takes over the fields already parsed and changes only the way the body is stored. The header
    // parser has been moved from and must not be used again.
    http::request_parser<http::buffer_body> parser(std::move(header));
    parser.body_limit(boost::none);
    std::vector<char> block(1 << 20);
    std::uint64_t bytes = 0;
    std::uint64_t nonzero = 0;
    std::string head;
    std::string tail;
    while (!parser.is_done()) {
        // The parser writes into this block and lowers size to the room left, so both must be set
        // again before each read. A full block is reported as need_buffer, which here just means
        // to go round again.
        parser.get().body().data = block.data();
        parser.get().body().size = block.size();
        auto [ec, n] = co_await http::async_read(stream, buffer, parser, tuple);
        if (ec && ec != http::error::need_buffer)
            co_return false;
        const auto got = block.size() - parser.get().body().size;
        bytes += got;
        // Gigabytes of zeros pass through libc's compare (the tests build without optimizing).
        static const std::vector<char> zeros(1 << 20);
        if (std::memcmp(block.data(), zeros.data(), got) != 0)
            nonzero += static_cast<std::uint64_t>(std::count_if(block.data(), block.data() + got, [](char c) { return c != 0; }));
        if (head.size() < 512)
            head.append(block.data(), std::min<std::size_t>(got, 512 - head.size()));
        // Adds at most the last 512 bytes of this read, then trims from the front. Two reads of
        // 300 bytes make 600, of which the first 88 are dropped, so a tail spread over several
        // reads is still right.
        tail.append(block.data() + (got > 512 ? got - 512 : 0), std::min<std::size_t>(got, 512));
        if (tail.size() > 512)
            tail.erase(0, tail.size() - 512);
    }
    const auto& request = parser.get();
    std::string text = std::string(request.method_string()) + " " + std::string(request.target()) + "\n";
    // A chunked request has no Content-Length, so this line then ends after "length ".
    text += "length " + std::string(request[http::field::content_length]) + "\n";
    text += "bytes " + std::to_string(bytes) + "\nnonzero " + std::to_string(nonzero) + "\n";
    text += "head " + head + "\ntail " + tail;
    const bool keepAlive = request.keep_alive();
    std::string raw = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) + "\r\n";
    if (!keepAlive)
        raw += "Connection: close\r\n";
    co_return co_await writeRaw(stream, raw + "\r\n" + text) && keepAlive;
}

// The buffer lives outside the loop because a read can bring in more than was asked for: the start
// of the body, or of the next request. A new buffer for each request would lose those bytes.
template<typename Stream>
awaitable<void> serve(Stream& stream, const HTTPTestServer::Options& options)
{
    boost::beast::flat_buffer buffer;
    for (;;) {
        // The fields first: the route decides how the body is read. The parser checks the
        // length a body announces against its limit as it reads the fields.
        http::request_parser<http::empty_body> header;
        header.body_limit(boost::none);
        auto [ec, n] = co_await http::async_read_header(stream, buffer, header, tuple);
        if (ec)
            co_return;
        const auto target = header.get().target();
        // Testing for "/count?" as well as the exact path keeps a route such as "/counter" out.
        // The target is a view into the header, so it is used before the parser is moved on.
        if (target == "/count" || target.starts_with("/count?")) {
            if (!co_await count(stream, buffer, header))
                co_return;
            continue;
        }
        constexpr std::uint64_t bodyLimit = 256 * 1024 * 1024;
        // An announced length over 256 MiB ends the connection without an answer. A chunked body
        // announces none and counts as 0 here; the limit set on the parser below catches it while
        // reading.
        if (header.content_length().value_or(0) > bodyLimit)
            co_return;
        http::request_parser<http::string_body> parser(std::move(header));
        parser.body_limit(bodyLimit);
        std::tie(ec, n) = co_await http::async_read(stream, buffer, parser, tuple);
        if (ec)
            co_return;
        auto request = parser.release();
        if (!co_await answer(stream, request, options))
            co_return;
    }
}

} // namespace

// Works byte by byte: a space becomes "%20" and '+' becomes "%2B", so percentDecoded, which reads
// a bare '+' as a space, gives back the original text.
std::string queryEncoded(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // A char may be negative, which std::isalnum doesn't allow and which would make the shift
        // below index outside the table.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

// io must be declared before acceptor, which is built from it. Both threads use this state: the
// counters are atomic, while options and port are set before the threads start and only read
// afterwards.
struct HTTPTestServer::Impl {
    Options options;
    asio::io_context io;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    tcp::acceptor acceptor{io};
    std::atomic<std::size_t> connections{0};
    std::atomic<std::size_t> openConnections{0};
    unsigned short port = 0;
    std::vector<std::thread> threads;

    awaitable<void> accept()
    {
        for (;;) {
            auto [ec, socket] = co_await acceptor.async_accept(tuple);
            if (ec)
                co_return;
            ++connections;
            // Small writes, such as the single bytes of /drip, go out at once instead of being
            // held back to be merged.
            socket.set_option(tcp::no_delay(true));
            asio::co_spawn(acceptor.get_executor(), connection(std::move(socket)), asio::detached);
        }
    }

    awaitable<void> connection(tcp::socket socket)
    {
        ++openConnections;
        // Lowers the count however the coroutine ends, also after a failed handshake or an
        // exception.
        struct Closed {
            std::atomic<std::size_t>& count;
            ~Closed() { --count; }
        } closed{openConnections};
        if (!options.tls) {
            co_await serve(socket, options);
            // The peer may have closed already, so an error from the shutdown is expected and
            // dropped.
            boost::system::error_code ignored;
            socket.shutdown(tcp::socket::shutdown_both, ignored);
            co_return;
        }
        asio::ssl::stream<tcp::socket> stream(std::move(socket), tls);
        auto [ec] = co_await stream.async_handshake(asio::ssl::stream_base::server, tuple);
        if (!ec)
            co_await serve(stream, options);
    }
};

HTTPTestServer::HTTPTestServer() : HTTPTestServer(Options{}) {}

HTTPTestServer::HTTPTestServer(Options options) : m_impl(std::make_unique<Impl>())
{
    m_impl->options = std::move(options);
    if (m_impl->options.tls) {
        const auto& certificate = TestCertificate::shared();
        m_impl->tls.use_certificate_chain_file(certificate.certificateFile);
        m_impl->tls.use_private_key_file(certificate.keyFile, asio::ssl::context::pem);
    }
    // Port 0 lets the system pick a free one, which is why the real number is read back after
    // bind.
    const tcp::endpoint endpoint(asio::ip::make_address(m_impl->options.address), 0);
    m_impl->acceptor.open(endpoint.protocol());
    m_impl->acceptor.bind(endpoint);
    m_impl->acceptor.listen();
    m_impl->port = m_impl->acceptor.local_endpoint().port();
    // Spawned before the threads start, because run returns at once when an io_context has no
    // work. The socket is listening by now, so a client can connect as soon as the constructor
    // returns.
    asio::co_spawn(m_impl->io, m_impl->accept(), asio::detached);
    for (int i = 0; i < 2; ++i)
        m_impl->threads.emplace_back([this] { m_impl->io.run(); });
}

HTTPTestServer::~HTTPTestServer()
{
    // Stopping makes run return without waiting for open connections. The threads must be joined
    // before Impl is destroyed, since they still use its io_context.
    m_impl->io.stop();
    for (auto& thread : m_impl->threads)
        thread.join();
}

unsigned short HTTPTestServer::port() const { return m_impl->port; }

// The path is appended as given, so it has to start with '/', and its query values must already be
// encoded, for instance with queryEncoded.
std::string HTTPTestServer::url(std::string_view pathAndQuery) const
{
    return std::string(m_impl->options.tls ? "https://" : "http://") + m_impl->options.address + ":" +
           std::to_string(port()) + std::string(pathAndQuery);
}

std::size_t HTTPTestServer::connectionCount() const { return m_impl->connections; }

std::size_t HTTPTestServer::openConnectionCount() const { return m_impl->openConnections; }

} // namespace KtTest
