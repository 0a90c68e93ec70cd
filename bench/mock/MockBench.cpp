// The mock's request rate under wrk (2 threads, 64 connections, 5 s, a mix of example, sample,
// parameter and 404 paths) against a realistic OpenAPI 3.1 document of 100 operations, next to a
// bare Asio + llhttp server that answers a fixed body of the same size. Each server runs in a
// process of its own (this binary, started again), so their peak memory is their own.
#include <mock/MockServer.h>
#include <platform/IoRuntime.h>
#include <platform/Process.h>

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
#include <sstream>
#include <string>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr std::size_t ioThreads = 2;

// 100 operations on 75 paths, behind the server base path /api.
std::string documentText()
{
    std::ostringstream out;
    out << R"({"openapi":"3.1.0","info":{"title":"Bench","version":"1"},"servers":[{"url":"http://localhost/api"}],)"
        << R"("components":{"schemas":{"Item":{"type":"object","required":["id","name"],"properties":{)"
        << R"("id":{"type":"integer","format":"int64"},"name":{"type":"string","minLength":3},"tags":{"type":"array","items":{"type":"string"},"maxItems":3},)"
        << R"("created":{"type":"string","format":"date-time"},"email":{"type":"string","format":"email"},"price":{"type":"number","minimum":0}}}}},)"
        << R"("paths":{)";
    for (int index = 0; index < 25; ++index) {
        if (index)
            out << ",";
        out << R"("/r)" << index << R"(/items":{"get":{"parameters":[{"name":"limit","in":"query","schema":{"type":"integer","maximum":100}}],)"
            << R"("responses":{"200":{"description":"list","content":{"application/json":{"schema":{"type":"array","items":{"$ref":"#/components/schemas/Item"}},)"
            << R"("example":[{"id":1,"name":"Rex","tags":["a","b"]},{"id":2,"name":"Tom","tags":[]},{"id":3,"name":"Ada","tags":["c"]}]}}},"404":{"description":"no"}}},)"
            << R"("post":{"requestBody":{"content":{"application/json":{"schema":{"$ref":"#/components/schemas/Item"}}}},)"
            << R"("responses":{"201":{"description":"made","content":{"application/json":{"schema":{"$ref":"#/components/schemas/Item"}}}}}}},)";
        out << R"("/r)" << index << R"(/items/{id}":{"get":{"parameters":[{"name":"id","in":"path","required":true,"schema":{"type":"integer"}}],)"
            << R"("responses":{"200":{"description":"one","headers":{"X-Rate-Limit":{"schema":{"type":"integer"},"example":100}},)"
            << R"("content":{"application/json":{"schema":{"$ref":"#/components/schemas/Item"}}}},"404":{"description":"no"}}}},)";
        out << R"("/r)" << index << R"(/search":{"get":{"parameters":[{"name":"q","in":"query","required":true,"schema":{"type":"string"}},)"
            << R"({"name":"offset","in":"query","schema":{"type":"integer","minimum":0}}],)"
            << R"("responses":{"200":{"description":"found","content":{"application/json":{"examples":{"few":{"value":{"total":2,"items":[1,2]}},)"
            << R"("none":{"value":{"total":0,"items":[]}}}}}}}}})";
    }
    out << "}}";
    return out.str();
}

const char* const luaScript = R"(local paths = {
  "/api/r3/items", "/api/r7/items/42", "/api/r9/search?q=cat&offset=2", "/api/r12/items?limit=5",
  "/api/r21/items/7?__code=404", "/api/r5/search?q=x&__example=none", "/api/nowhere", "/api/r18/items"
}
local index = 0
request = function()
  index = index % #paths + 1
  return wrk.format("GET", paths[index])
end
)";

// Waits until the parent closes our standard input.
void waitForParent()
{
    char byte;
    while (::read(0, &byte, 1) > 0) {
    }
}

int serveMock(const std::string& file)
{
    KelvorPlatform::IoRuntime io(ioThreads);
    auto server = TrevixMock::MockServer::make(io, file, std::nullopt, {}, {}, nullptr);
    server->start(0);
    std::cout << *server->port() << std::endl;
    waitForParent();
    server->close();
    return 0;
}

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
    static const llhttp_settings_t settings = [] {
        llhttp_settings_t made;
        llhttp_settings_init(&made);
        made.on_message_complete = onComplete;
        return made;
    }();
    BareConnection connection;
    llhttp_init(&connection.parser, HTTP_REQUEST, &settings);
    connection.parser.data = &connection;
    char buffer[16384];
    for (;;) {
        auto [error, count] = co_await socket.async_read_some(asio::buffer(buffer), asio::as_tuple(asio::use_awaitable));
        if (error || llhttp_execute(&connection.parser, buffer, count) != HPE_OK)
            co_return;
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
        auto [error, socket] = co_await acceptor.async_accept(asio::make_strand(acceptor.get_executor()), asio::as_tuple(asio::use_awaitable));
        if (error)
            co_return;
        socket.set_option(tcp::no_delay(true));
        asio::co_spawn(socket.get_executor(), serveBareConnection(std::move(socket), answer), asio::detached);
    }
}

int serveBare(std::size_t bodySize)
{
    KelvorPlatform::IoRuntime io(ioThreads);
    auto answer = std::make_shared<const std::string>("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                                      std::to_string(bodySize) + "\r\n\r\n" + std::string(bodySize, 'x'));
    tcp::acceptor acceptor(io.context(), tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
    acceptor.listen(256);
    asio::co_spawn(acceptor.get_executor(), acceptBare(acceptor, answer), asio::detached);
    std::cout << acceptor.local_endpoint().port() << std::endl;
    waitForParent();
    asio::post(acceptor.get_executor(), [&] { acceptor.close(); });
    return 0;
}

struct Measured {
    double requestsPerSecond = 0;
    double p99Milliseconds = 0;
    long peakKiB = 0;
};

std::optional<std::string> readLine(int fd)
{
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1) {
        if (c == '\n')
            return line;
        line += c;
    }
    return std::nullopt;
}

long peakResidentKiB(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

double milliseconds(const std::string& number, const std::string& unit)
{
    const double value = std::stod(number);
    if (unit == "us")
        return value / 1000;
    if (unit == "s")
        return value * 1000;
    return value;
}

std::optional<Measured> measure(const std::string& self, std::vector<std::string> serverArguments, const std::string& script)
{
    KelvorPlatform::Process::Options options;
    options.program = self;
    options.arguments = std::move(serverArguments);
    auto child = KelvorPlatform::Process::start(options);
    auto port = readLine(child->output());
    if (!port)
        return std::nullopt;
    const std::string url = "http://127.0.0.1:" + *port;

    KelvorPlatform::Process::Options wrk;
    wrk.program = "wrk";
    wrk.arguments = {"--latency", "-t2", "-c64", "-d5s", "-s", script, url};
    wrk.timeLimit = std::chrono::seconds(60);
    const auto result = KelvorPlatform::Process::run(wrk);
    Measured measured;
    measured.peakKiB = peakResidentKiB(child->pid());
    std::smatch match;
    const std::string& text = result.standardOutput;
    if (std::regex_search(text, match, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        measured.requestsPerSecond = std::stod(match[1]);
    if (std::regex_search(text, match, std::regex(R"(\n\s+99%\s+([0-9.]+)(us|ms|s)\b)")))
        measured.p99Milliseconds = milliseconds(match[1], match[2]);
    if (measured.requestsPerSecond <= 0) {
        std::cerr << "wrk gave no rate:\n" << text << result.standardError << "\n";
        return std::nullopt;
    }
    return measured;
}

// The body size of the example answer, to give the bare server the same.
std::size_t exampleBodySize(const std::string& file)
{
    auto responder = TrevixMock::MockResponder(Davazure::OpenAPIDocument::read(file));
    Davazure::SeededRandom random(1);
    return responder.respond({"GET", "/api/r3/items", {}, {}}, {}, random).body.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--serve-mock")
        return serveMock(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--serve-bare")
        return serveBare(std::stoul(argv[2]));

    char folderPattern[] = "/tmp/kt-bench-mock-XXXXXX";
    if (!::mkdtemp(folderPattern))
        return 0;
    const std::string folder = folderPattern;
    const std::string file = folder + "/bench.json";
    const std::string script = folder + "/paths.lua";
    std::ofstream(file) << documentText();
    std::ofstream(script) << luaScript;

    char self[4096];
    const auto length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 0;
    self[length] = '\0';

    if (::access("/usr/bin/wrk", X_OK) != 0) {
        std::printf("wrk is missing: no measurement\n");
        return 0;
    }
    const auto mock = measure(self, {"--serve-mock", file}, script);
    const auto bare = measure(self, {"--serve-bare", std::to_string(exampleBodySize(file))}, script);
    std::filesystem::remove_all(folder);
    if (!mock || !bare) {
        std::printf("a measurement failed\n");
        return 0;
    }
    std::printf("mock: %.0f requests/s, p99 %.2f ms, peak RSS %ld KiB\n", mock->requestsPerSecond, mock->p99Milliseconds, mock->peakKiB);
    std::printf("bare Asio + llhttp: %.0f requests/s, p99 %.2f ms, peak RSS %ld KiB\n", bare->requestsPerSecond, bare->p99Milliseconds,
                bare->peakKiB);
    std::printf("ratio: mock_request_rate = %.3f (target >= 0.5)\n", mock->requestsPerSecond / bare->requestsPerSecond);
    return 0;
}
