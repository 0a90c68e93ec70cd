// The mock's request rate, its tail (wrk's p99) and its peak memory under wrk (2 threads, 64
// connections, 5 s, a mix of example, sample, parameter and 404 paths) against a realistic OpenAPI 3.1 document of 100 operations, next to a
// bare Asio + llhttp server that answers a fixed body of the same size. Each server runs in a
// process of its own (this binary, started again), so their peak memory is their own.
#include <bench/support/MockLoad.h>
#include <mock/MockServer.h>
#include <platform/IoRuntime.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <llhttp.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <string>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

using namespace KtBench::MockLoad;

// Waits until the parent closes our standard input.
void waitForParent()
{
    char byte;
    // Whatever arrives is thrown away. The loop ends when read returns 0 at end of input, or -1 on
    // an error, so a parent that exits also releases the child.
    while (::read(0, &byte, 1) > 0) {
    }
}

int serveMock(const std::string& file)
{
    KelvorPlatform::IoRuntime io(serverThreads);
    auto server = TrevixMock::MockServer::make(io, file, std::nullopt, {}, {}, nullptr);
    server->start(0);
    // The port is known only after start. Standard output to a pipe is fully buffered, so the
    // flush in endl is what gets the number out before the process blocks.
    std::cout << *server->port() << std::endl;
    waitForParent();
    server->close();
    return 0;
}

// The state of one connection. The parser's callback raises completed and the coroutine lowers it
// once per answer written.
struct BareConnection {
    llhttp_t parser;
    int completed = 0;
};

int onComplete(llhttp_t* parser)
{
    ++static_cast<BareConnection*>(parser->data)->completed;
    return 0;
}

asio::awaitable<void> serveBareConnection(tcp::socket socket, std::shared_ptr<const std::string> answer)
{
    // llhttp_init keeps a pointer to the settings, so they must outlive the parsers. One static
    // copy serves all the connections.
    static const llhttp_settings_t settings = [] {
        llhttp_settings_t made;
        llhttp_settings_init(&made);
        made.on_message_complete = onComplete;
        return made;
    }();
    BareConnection connection;
    llhttp_init(&connection.parser, HTTP_REQUEST, &settings);
    // This must follow llhttp_init, which clears the parser, data pointer included. onComplete
    // finds its connection through it.
    connection.parser.data = &connection;
    char buffer[16384];
    for (;;) {
        // as_tuple turns failures into values, so a client that hangs up ends the coroutine
        // through the error branch instead of an exception.
        auto [error, count] = co_await socket.async_read_some(asio::buffer(buffer), asio::as_tuple(asio::use_awaitable));
        if (error || llhttp_execute(&connection.parser, buffer, count) != HPE_OK)
            co_return;
        // One read may hold part of a request or several. With part of one, nothing is written and
        // the parser carries its state into the next read; with three complete requests, three
        // answers go out in order.
        for (; connection.completed > 0; --connection.completed) {
            auto [writeError, written] = co_await asio::async_write(socket, asio::buffer(*answer), asio::as_tuple(asio::use_awaitable));
            if (writeError)
                co_return;
        }
    }
}

asio::awaitable<void> acceptBare(tcp::acceptor& acceptor, std::shared_ptr<const std::string> answer)
{
    for (;;) {
        // A strand per socket keeps one connection's handlers from running at the same time, while
        // different connections can still spread over the runtime's threads.
        auto [error, socket] = co_await acceptor.async_accept(asio::make_strand(acceptor.get_executor()), asio::as_tuple(asio::use_awaitable));
        if (error)
            co_return;
        // With Nagle's algorithm off, small answers are not held back, which would otherwise show
        // up in the p99.
        socket.set_option(tcp::no_delay(true));
        asio::co_spawn(socket.get_executor(), serveBareConnection(std::move(socket), answer), asio::detached);
    }
}

int serveBare(std::size_t bodySize)
{
    KelvorPlatform::IoRuntime io(serverThreads);
    // Head and body are joined once into a constant string that the connections share, so
    // answering costs one write and no formatting. A bodySize of 120 gives "Content-Length: 120"
    // and 120 letters.
    auto answer = std::make_shared<const std::string>("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                                      std::to_string(bodySize) + "\r\n\r\n" + std::string(bodySize, 'x'));
    // Port 0 lets the system pick a free port, which is read back from the acceptor below.
    tcp::acceptor acceptor(io.context(), tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
    acceptor.listen(256);
    asio::co_spawn(acceptor.get_executor(), acceptBare(acceptor, answer), asio::detached);
    std::cout << acceptor.local_endpoint().port() << std::endl;
    waitForParent();
    asio::post(acceptor.get_executor(), [&] { acceptor.close(); });
    return 0;
}

// A p99 or peak of 0 means the figure was not found. main leaves out the ratios that would divide
// by it.
struct Measured {
    double requestsPerSecond = 0;
    double p99Milliseconds = 0;
    long peakKiB = 0;
};

long peakResidentKiB(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // A line such as "VmHWM:   20480 kB" gives 20480: strtol skips the blanks after the
    // six-character label and stops at the unit.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

double milliseconds(const std::string& number, const std::string& unit)
{
    // Examples: 850 with "us" gives 0.85, 1.2 with "s" gives 1200, and "ms" passes through
    // unchanged.
    const double value = std::stod(number);
    if (unit == "us")
        return value / 1000;
    if (unit == "s")
        return value * 1000;
    return value;
}

std::optional<Measured> measure(const std::string& self, std::vector<std::string> serverArguments, const std::string& script)
{
    auto server = startServer(self, std::move(serverArguments));
    if (!server)
        return std::nullopt;
    const auto result = runWrk(script, server->port, {"--latency"});
    Measured measured;
    // The peak is read while the server handle is still held, because /proc/<pid>/status lasts
    // only as long as the process.
    measured.peakKiB = peakResidentKiB(server->child->pid());
    measured.requestsPerSecond = requestRate(result);
    // A rate of zero counts as a failed measurement, so main can divide by the bare rate without a
    // check.
    if (measured.requestsPerSecond <= 0)
        return std::nullopt;
    std::smatch match;
    if (std::regex_search(result.standardOutput, match, std::regex(R"(\n\s+99%\s+([0-9.]+)(us|ms|s)\b)")))
        measured.p99Milliseconds = milliseconds(match[1], match[2]);
    return measured;
}

// The body size of the example answer, to give the bare server the same.
std::size_t exampleBodySize(const std::string& file)
{
    auto responder = TrevixMock::MockResponder(Davazure::OpenAPIDocument::read(file));
    // The fixed seed keeps the draws the same from run to run.
    Davazure::SeededRandom random(1);
    return responder.respond({"GET", "/api/r3/items", {}, {}}, {}, random).body.size();
}

} // namespace

int main(int argc, char** argv)
{
    // The child modes come before Run. A child started with one of these flags must serve, not
    // begin a benchmark of its own.
    if (argc == 3 && std::string(argv[1]) == "--serve-mock")
        return serveMock(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--serve-bare")
        return serveBare(std::stoul(argv[2]));

    const Run run("mock");
    if (!run.ready)
        return 0;
    const auto mock = measure(run.self, {"--serve-mock", run.document}, run.script);
    // The body size is worked out here in the parent, so reading the document does not add to the
    // bare server's peak memory.
    const auto bare = measure(run.self, {"--serve-bare", std::to_string(exampleBodySize(run.document))}, run.script);
    if (!mock || !bare) {
        std::printf("a measurement failed\n");
        return 0;
    }
    std::printf("mock: %.0f requests/s, p99 %.2f ms, peak RSS %ld KiB\n", mock->requestsPerSecond, mock->p99Milliseconds, mock->peakKiB);
    std::printf("bare Asio + llhttp: %.0f requests/s, p99 %.2f ms, peak RSS %ld KiB\n", bare->requestsPerSecond, bare->p99Milliseconds,
                bare->peakKiB);
    std::printf("ratio: mock_request_rate = %.3f (target >= 0.5)\n", mock->requestsPerSecond / bare->requestsPerSecond);
    if (bare->p99Milliseconds > 0)
        std::printf("ratio: mock_p99_vs_bare = %.2f (target <= 3)\n", mock->p99Milliseconds / bare->p99Milliseconds);
    if (bare->peakKiB > 0)
        std::printf("ratio: mock_peak_rss_vs_bare = %.2f (target <= 2)\n", static_cast<double>(mock->peakKiB) / static_cast<double>(bare->peakKiB));
    return 0;
}
