/*
 * Runs a real mock server on a loopback port picked by the system and checks what a client sees,
 * through the curl program, the project's own HTTP client or raw sockets that can pipeline, stall
 * or leave answers unread. The fixture gives each test a private copy of the pet store document,
 * so a test may rewrite it while the server watches. Server events arrive through a callback that
 * stores them under a mutex and wakes waiting tests. A test must release that mutex before it
 * calls into the server, because the callback takes the same lock. Tests then compare the wire
 * output with the server's own log, counts and event history.
 */
#include <mock/MockServer.h>
#include <mock/MockText.h>

#include "MockFixtures.h"

#include <TrevixKit/execution/HTTPClient.h>
#include <platform/Process.h>
#include <tests/support/PeerProcess.h>
#include <tests/support/RawHTTPConnection.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>

using namespace TrevixMock;
using namespace std::chrono_literals;
using KtTest::RawHTTPConnection;
using testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

// Replaces the file's whole content. The stream closes on return, so the text is flushed by the
// time a caller renames the file or waits for the watcher. Binary mode keeps line endings as
// given.
void writeFile(const fs::path& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Gives an empty string when the file can't be opened, since the iterators then meet the end of
// the stream at once.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds a request without a body. Headers come without their line ending: get("/x", {"A: b"})
// gives the request line, Host, "A: b" and the blank line that ends the head. Results can be
// joined to pipeline several requests in one send.
std::string get(const std::string& target, const std::vector<std::string>& headers = {})
{
    std::string text = "GET " + target + " HTTP/1.1\r\nHost: mock\r\n";
    for (const auto& header : headers)
        text += header + "\r\n";
    return text + "\r\n";
}

class MockServerPeerTest : public ::testing::Test {
protected:
    // Leaves a running server behind. Port 0 lets the system choose a free port, so the real
    // number can be read only after start() has returned.
    void SetUp() override
    {
        // Some tests write to connections the server has closed. With SIGPIPE ignored such a write
        // fails with an error instead of ending the test process.
        KelvorPlatform::ignoreSigpipe();
        file = folder.path() / "specs" / "petstore.yaml";
        fs::create_directories(file.parent_path());
        original = readText(MockTest::fixture("petstore.yaml"));
        writeFile(file, original);
        server = MockServer::make(io, file, folder.path(), {}, 0s, [this](const MockEvent& event) {
            // The mutex is not recursive, so a test that held it during a server call that reports
            // an event on the same thread would lock up.
            std::lock_guard lock(mutex);
            events.push_back(event);
            changed.notify_all();
        });
        server->start(0);
        port = *server->port();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp threw, so the server may not exist yet.
        if (server)
            server->close();
        // The callback uses the mutex, the condition variable and the event list, which are
        // declared after the server and so would be destroyed before it. Releasing the server here
        // drops the fixture's reference while they still exist.
        server.reset();
    }

    // Returns false when curl is missing, and the caller then skips. Under CI it records a failure
    // as well, which outweighs the skip, so a build machine without curl can't pass quietly.
    bool needCurl()
    {
        if (KtTest::programExists("curl"))
            return true;
        if (KtTest::underCI())
            ADD_FAILURE() << "curl is missing";
        return false;
    }
    std::string url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(port) + target; }
    // curl's output: the head(s) and body with -i, or what -w/-o make of it.
    std::string curl(std::vector<std::string> arguments)
    {
        KelvorPlatform::Process::Options options;
        options.program = "curl";
        // Hides the progress meter but keeps error messages, which the exit code check below
        // prints on failure.
        options.arguments = {"-sS"};
        options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        options.timeLimit = 120s;
        auto result = KelvorPlatform::Process::run(options);
        // A 4xx answer still exits with 0 because -f isn't passed, so this catches transport
        // trouble and not refused requests.
        EXPECT_EQ(result.exitCode, 0) << result.standardError;
        return result.standardOutput;
    }
    // Splits curl -i output into the last head and the body.
    static std::pair<std::string, std::string> headAndBody(const std::string& output)
    {
        const auto end = output.find("\r\n\r\n");
        // The head loses the line ending of its last header, so a check for a header that may come
        // last must not expect "\r\n" after it. Without a blank line the whole output is the head;
        // the test for npos matters because npos + 4 wraps round to 3 and would return part of the
        // head as the body.
        return {output.substr(0, end), end == std::string::npos ? "" : output.substr(end + 4)};
    }

    // Looks through the whole history, so an event that came before the call satisfies it at once.
    // Returns false if the limit passes. The predicate runs with the mutex held and must not call
    // fileEventCount(), which locks it again.
    template<class Predicate>
    bool waitForEvent(Predicate predicate, std::chrono::milliseconds limit = 10s)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] {
            return std::any_of(events.begin(), events.end(), predicate);
        });
    }
    std::size_t fileEventCount()
    {
        std::lock_guard lock(mutex);
        return std::count_if(events.begin(), events.end(), [](const MockEvent& event) { return event.as<MockEvent::File>() != nullptr; });
    }

    // Declared first and so destroyed last: the runtime outlives the servers and connections of
    // the test that use it.
    KelvorPlatform::IoRuntime io{2};
    MockTest::TempFolder folder;
    fs::path file;
    // The document as first written, which tests edit in a copy or write back to repair the file.
    std::string original;
    std::shared_ptr<MockServer> server;
    int port = 0;
    std::mutex mutex;
    std::condition_variable changed;
    // Every event since the server was made, in order of arrival and never trimmed. Read it only
    // with the mutex held.
    std::vector<MockEvent> events;
};

TEST_F(MockServerPeerTest, CurlGetsAnswersFromExamplesAndSamples)
{
    if (!needCurl())
        GTEST_SKIP();
    // The length of 42 is the size of the indented JSON compared below, with line breaks and
    // spaces: 2 + 4 + 13 + 18 + 4 + 1 bytes.
    auto [head, body] = headAndBody(curl({"-i", url("/api/pets")}));
    EXPECT_THAT(head, testing::StartsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_THAT(head, HasSubstr("Content-Type: application/json\r\nX-Rate-Limit: 100\r\nContent-Length: 42"));
    EXPECT_EQ(body, "[\n  {\n    \"id\": 1,\n    \"name\": \"Rex\"\n  }\n]");

    // The Prefer header picks the status among the operation's answers. The body is only searched
    // for a name, as its value isn't fixed by this test.
    auto sample = headAndBody(curl({"-i", "-X", "POST", "-H", "Prefer: code=201", url("/pets")}));
    EXPECT_THAT(sample.first, testing::StartsWith("HTTP/1.1 201 Created"));
    EXPECT_THAT(sample.second, HasSubstr("\"name\": "));

    // The path asks for pet 4 but the body says 3: a named example is sent as it stands, with no
    // path values filled in.
    auto asked = headAndBody(curl({"-i", url("/api/pets/4?__example=dog")}));
    EXPECT_EQ(asked.second, "{\n  \"id\": 3,\n  \"name\": \"Rex\"\n}");
}

TEST_F(MockServerPeerTest, ProblemDocumentsArriveByteForByte)
{
    if (!needCurl())
        GTEST_SKIP();
    // One request with the answer it must get. An empty body means that the body's text isn't
    // compared, though its length still is.
    struct Row {
        std::vector<std::string> arguments;
        std::string statusLine;
        std::vector<std::string> headLines;
        std::string body;
    };
    MockSettings settings;
    // Request checks are switched on through setSettings() on the running server, which needs no
    // restart for them to apply.
    settings.checkRequests = true;
    server->setSettings(settings);
    const Row rows[] = {
        {{url("/api/nowhere")}, "HTTP/1.1 404 Not Found", {"Content-Type: application/problem+json"}, ""},
        {{"-X", "PUT", url("/api/pets")},
         "HTTP/1.1 405 Method Not Allowed",
         {"Allow: GET, POST"},
         "{\n  \"type\": \"about:blank\",\n  \"title\": \"Method Not Allowed\",\n  \"status\": 405,\n"
         "  \"detail\": \"PUT /api/pets isn't in the file; this path has GET, POST.\"\n}"},
        {{url("/api/secure")},
         "HTTP/1.1 401 Unauthorized",
         {"WWW-Authenticate: Bearer realm=\"mock\""},
         "{\n  \"type\": \"about:blank\",\n  \"title\": \"Unauthorized\",\n  \"status\": 401,\n"
         "  \"detail\": \"GET /api/secure needs bearerAuth: Authorization: Bearer \u2026. Any value works in the mock.\"\n}"},
        {{"-H", "Accept: text/html", url("/api/pets")},
         "HTTP/1.1 406 Not Acceptable",
         {},
         "{\n  \"type\": \"about:blank\",\n  \"title\": \"Not Acceptable\",\n  \"status\": 406,\n"
         "  \"detail\": \"GET /api/pets answers with application/json; the request accepts text/html.\",\n"
         "  \"available\": [\n    \"application/json\"\n  ]\n}"},
        {{"-H", "Content-Type: text/plain", "--data-binary", "x", url("/api/pets")}, "HTTP/1.1 415 Unsupported Media Type", {}, ""},
        {{"-H", "Content-Type: application/json", "--data-binary", "{\"id\":1}", url("/api/pets")},
         "HTTP/1.1 422 Unprocessable Entity",
         {},
         ""},
    };
    // Each problem answer must have its content type as the first header, right after the status
    // line.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.statusLine);
        auto arguments = row.arguments;
        // The rows are constant, so -i goes into a copy. It makes curl print the head that
        // headAndBody() splits off.
        arguments.insert(arguments.begin(), "-i");
        auto [head, body] = headAndBody(curl(arguments));
        EXPECT_THAT(head, testing::StartsWith(row.statusLine + "\r\nContent-Type: application/problem+json\r\n"));
        // These lines are matched with their line ending, so they can't be the last header of the
        // head.
        for (const auto& line : row.headLines)
            EXPECT_THAT(head, HasSubstr(line + "\r\n"));
        // Counts bytes, not characters: the ellipsis in the 401 text takes three bytes in UTF-8.
        // No line ending is expected here because this header may be the last one.
        EXPECT_THAT(head, HasSubstr("Content-Length: " + std::to_string(body.size())));
        if (!row.body.empty())
            EXPECT_EQ(body, row.body);
    }
}

TEST_F(MockServerPeerTest, HeadHasTheLengthAndNoBody)
{
    if (!needCurl())
        GTEST_SKIP();
    // With -I curl sends HEAD and prints just the head. The output isn't split, so the last header
    // still has its line ending. 42 is the length the GET body would have.
    auto head = curl({"-I", url("/api/pets")});
    EXPECT_THAT(head, HasSubstr("Content-Length: 42\r\n"));
    // The next answer on the connection follows the head at once: no body bytes in between.
    RawHTTPConnection connection(port);
    connection.send("HEAD /api/pets HTTP/1.1\r\n\r\n" + get("/api/nowhere"));
    auto first = connection.readResponse(true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->header("Content-Length"), "42");
    auto second = connection.readResponse();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 404);
}

TEST_F(MockServerPeerTest, NoContentAnswersCarryNoLengthOrBody)
{
    RawHTTPConnection connection(port);
    // Both requests go out together. If the 204 carried stray body bytes, they would be read as
    // the start of the second answer and its status would not be 200.
    connection.send("DELETE /api/pets/1 HTTP/1.1\r\n\r\n" + get("/api/pets"));
    auto deleted = connection.readResponse();
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->statusLine, "HTTP/1.1 204 No Content");
    EXPECT_FALSE(deleted->header("Content-Length"));
    EXPECT_FALSE(deleted->header("Content-Type"));
    auto next = connection.readResponse();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
}

TEST_F(MockServerPeerTest, CorsPreflightAndAnswerHeaders)
{
    if (!needCurl())
        GTEST_SKIP();
    // The path isn't in the document, yet the preflight gets 204 and not 404: it is answered
    // without a matching operation. The allowed method repeats the one the request asked for.
    auto [preflight, none] = headAndBody(curl({"-i", "-X", "OPTIONS", "-H", "Origin: https://page.example", "-H",
                                               "Access-Control-Request-Method: POST", url("/anything")}));
    EXPECT_THAT(preflight, testing::StartsWith("HTTP/1.1 204 No Content\r\nAccess-Control-Allow-Origin: https://page.example\r\n"
                                               "Access-Control-Allow-Credentials: true\r\nAccess-Control-Allow-Methods: POST\r\n"
                                               "Access-Control-Max-Age: 600\r\n"));
    // An ordinary answer keeps the document's own headers first and adds the CORS ones before the
    // length. The exposed list names X-Rate-Limit because a browser script could not read that
    // header otherwise.
    auto [head, body] = headAndBody(curl({"-i", "-H", "Origin: https://page.example", url("/api/pets")}));
    EXPECT_THAT(head, HasSubstr("X-Rate-Limit: 100\r\nAccess-Control-Allow-Origin: https://page.example\r\n"
                                "Access-Control-Allow-Credentials: true\r\nVary: Origin\r\nAccess-Control-Expose-Headers: X-Rate-Limit\r\n"
                                "Content-Length: 42"));
}

TEST_F(MockServerPeerTest, Http10AndConnectionCloseEndTheConnection)
{
    if (!needCurl())
        GTEST_SKIP();
    // HTTP/1.0 closes by default, so the server must say so although the request has no Connection
    // header. The raw request below asks for the close itself, under HTTP/1.1.
    EXPECT_THAT(curl({"-i", "--http1.0", url("/api/pets")}), HasSubstr("Connection: close\r\n"));
    RawHTTPConnection connection(port);
    connection.send(get("/api/pets", {"Connection: close"}));
    auto response = connection.readResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->header("Connection"), "close");
    EXPECT_TRUE(connection.closedByPeer());
}

TEST_F(MockServerPeerTest, SeveralURLsShareOneConnection)
{
    if (!needCurl())
        GTEST_SKIP();
    // num_connects counts the new connections made for each transfer: 1 for the first URL, 0 for
    // the second, which reuses it. Each -o serves one URL, hence two of them.
    EXPECT_EQ(curl({"-o", "/dev/null", "-o", "/dev/null", "-w", "%{http_code}:%{num_connects} ", url("/api/pets"), url("/api/nowhere")}),
              "200:1 404:0 ");
}

TEST_F(MockServerPeerTest, BodiesUpToTheLimitReachTheMockAndOneByteMoreGets413)
{
    if (!needCurl())
        GTEST_SKIP();
    const auto upload = folder.path() / "upload.bin";
    {
        std::ofstream out(upload, std::ios::binary);
        // 1 << 20 is 1048576 bytes, and 32 such blocks make 33554432, exactly the limit. The inner
        // scope closes the file before curl reads it.
        std::string block(1 << 20, 'b');
        for (int index = 0; index < 32; ++index)
            out << block;
    }
    auto accepted = curl({"-o", "/dev/null", "-w", "%{http_code}", "-H", "Expect: 100-continue", "--data-binary", "@" + upload.string(),
                          url("/api/pets")});
    EXPECT_EQ(accepted, "200");
    // One appended byte gives 33554433. The temporary stream is flushed and closed at the end of
    // the statement.
    std::ofstream(upload, std::ios::binary | std::ios::app) << 'x';
    auto refused = curl({"-o", "/dev/null", "-w", "%{http_code}", "--data-binary", "@" + upload.string(), url("/api/pets")});
    EXPECT_EQ(refused, "413");

    auto calls = server->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].requestBodySize, 33554432);
    // The log keeps a body only up to keptBodyLimit, while requestBodySize still tells the full
    // size.
    EXPECT_EQ(calls[0].request.body.size(), MockCall::keptBodyLimit);
    EXPECT_EQ(calls[1].requestBodySize, 33554433);
    EXPECT_EQ(calls[1].outcome, (MockOutcome{MockOutcome::TooLarge{33554432}}));
    // A body over the limit is refused without being matched to an operation, so the POST /pets
    // count checked below comes from the first upload.
    EXPECT_FALSE(calls[1].operation);
    EXPECT_EQ(calls[1].responseHeaders,
              (std::vector<MockHeader>{{"Content-Type", "application/problem+json"},
                                       {"Content-Length", std::to_string(calls[1].responseBodySize)},
                                       {"Connection", "close"}}));
    EXPECT_THAT(std::string(textOf(calls[1].responseBody)),
                HasSubstr("\"title\": \"Content Too Large\",\n  \"status\": 413,\n  \"detail\": \"The mock takes request bodies up to 32 MB; "
                          "this one has 33554433 bytes.\""));
    EXPECT_TRUE(server->counts().contains("POST /pets"));
}

// Covers both replies to a client that waits before sending its body: a final refusal, or an
// interim 100 followed by the real answer.
TEST_F(MockServerPeerTest, ContinueIsAnsweredBothWays)
{
    {
        RawHTTPConnection connection(port);
        // Only the head is sent. The refusal must rest on the declared length alone, since waiting
        // for the body would leave both sides stuck.
        connection.send("POST /api/pets HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 33554433\r\n\r\n");
        auto refused = connection.readResponse();
        ASSERT_TRUE(refused);
        // The status line says "Payload Too Large" while the problem body's title says "Content
        // Too Large". Both texts are checked, so changing one doesn't change the other.
        EXPECT_EQ(refused->statusLine, "HTTP/1.1 413 Payload Too Large");
        EXPECT_EQ(refused->header("Connection"), "close");
        EXPECT_TRUE(connection.closedByPeer());
    }
    {
        RawHTTPConnection connection(port);
        // The expectation must be found inside a comma-separated list and whatever its letter
        // case, even next to one the mock doesn't know.
        connection.send("POST /api/pets HTTP/1.1\r\nExpect: foo, 100-Continue\r\nContent-Length: 2\r\n\r\n");
        auto interim = connection.readResponse();
        ASSERT_TRUE(interim);
        EXPECT_EQ(interim->statusLine, "HTTP/1.1 100 Continue");
        connection.send("{}");
        auto answer = connection.readResponse();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }
    auto calls = server->calls();
    ASSERT_EQ(calls.size(), 2u);
    // For the refused call the logged size is the declared one, though no body byte arrived and
    // the kept body is empty.
    EXPECT_EQ(calls[0].requestBodySize, 33554433);
    EXPECT_TRUE(calls[0].request.body.empty());
    EXPECT_EQ(textOf(calls[1].request.body), "{}");
}

TEST_F(MockServerPeerTest, TheProjectsHTTPClientTalksToTheMock)
{
    TrevixKit::HTTPClient client;
    TrevixKit::ResolvedRequest request;
    request.method = "GET";
    request.url = url("/api/pets/7?__code=404");
    request.headers = {{"Origin", "https://page.example"}};
    std::promise<std::pair<std::exception_ptr, TrevixKit::HTTPResponse>> done;
    // The promise may be set before get_future() is called below; its shared state exists from
    // construction, so no result is lost.
    client.send(request, [&](std::exception_ptr error, TrevixKit::HTTPResponse response) { done.set_value({error, std::move(response)}); });
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
    auto [error, response] = future.get();
    // A null exception pointer means success, even for a 404: an HTTP error status is a response,
    // not an error of the client.
    ASSERT_FALSE(error) << TrevixKit::HTTPClient::message(error);
    EXPECT_EQ(response.statusCode, 404);
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "https://page.example");
    EXPECT_TRUE(response.body.empty());
}

TEST_F(MockServerPeerTest, PipelinedRequestsComeBackInOrder)
{
    RawHTTPConnection connection(port);
    // All four requests are in one send, so the server may already hold a later one while it
    // answers an earlier one. Clients match pipelined answers by position alone, so the order is
    // the contract. The DELETE has no Host header and must work too.
    connection.send(get("/api/pets") + get("/api/nowhere") + "DELETE /pets/1 HTTP/1.1\r\n\r\n" + get("/api/errors"));
    for (int expected : {200, 404, 204, 404}) {
        auto response = connection.readResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, expected);
    }
}

TEST_F(MockServerPeerTest, UnparsableRequestsGet400AndNoLoggedCall)
{
    // No request line at all, a header value of 66560 bytes, and a request line without a version.
    // All three get the same 400, the oversized head included.
    const std::string heads[] = {
        "GARBAGE\r\n\r\n",
        "GET /api/pets HTTP/1.1\r\nX-Big: " + std::string(65 * 1024, 'a') + "\r\n\r\n",
        "GET /api/pets\r\n\r\n",   // no version
    };
    for (const auto& head : heads) {
        RawHTTPConnection connection(port);
        connection.send(head);
        auto response = connection.readResponse();
        ASSERT_TRUE(response);
        EXPECT_EQ(response->status, 400);
        EXPECT_EQ(response->statusLine, "HTTP/1.1 400 Bad Request");
        EXPECT_EQ(response->header("Connection"), "close");
        EXPECT_TRUE(connection.closedByPeer());
    }
    // The log holds calls that could be parsed; these have no method and target to show.
    EXPECT_TRUE(server->calls().empty());
}

TEST_F(MockServerPeerTest, SlowClientsDoNotHoldUpOthers)
{
    // One client trickles its head, another never reads its answers.
    RawHTTPConnection trickling(port);
    trickling.send("GET /api/pe");
    RawHTTPConnection silent(port);
    std::string many;
    for (int index = 0; index < 3000; ++index)
        many += get("/api/pets");
    // Sending 3000 requests can block once the answers nobody reads have filled the socket
    // buffers, so it needs a thread of its own.
    std::thread writer([&] {
        // The stop below breaks this connection in the middle of a send. An exception that left
        // the thread function would end the whole process.
        try {
            silent.send(many);
        } catch (...) {
        }
    });
    RawHTTPConnection other(port);
    other.send(get("/api/pets"));
    auto answer = other.readResponse(false, 10s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // The head now completes in two more pieces, and the half request sent at the start must still
    // be intact after the other client was served.
    trickling.send("ts HTTP/1.1\r\n");
    trickling.send("\r\n");
    auto late = trickling.readResponse();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 200);
    server->stop();   // ends the silent connection, which unblocks its writer
    writer.join();
}

TEST_F(MockServerPeerTest, OnlyTheIPv4LoopbackAddressListens)
{
    // On Linux the whole 127 block is loopback, so a server bound to every interface would accept
    // this connection. The refusal shows that it is bound to a single address.
    EXPECT_THROW(RawHTTPConnection(port, "127.0.0.2"), boost::system::system_error);
}

TEST_F(MockServerPeerTest, DelayWaitsForEveryAnswerButPreflights)
{
    server->setDelay(1500ms);
    RawHTTPConnection connection(port);
    auto start = std::chrono::steady_clock::now();
    // A preflight is the browser's own question ahead of the real request, so it must come back
    // before the delay has passed.
    connection.send("OPTIONS /x HTTP/1.1\r\nOrigin: o\r\nAccess-Control-Request-Method: GET\r\n\r\n");
    ASSERT_TRUE(connection.readResponse());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    start = std::chrono::steady_clock::now();
    // Even the 404 for an unknown path has to wait the full delay.
    connection.send(get("/api/nowhere"));
    ASSERT_TRUE(connection.readResponse());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);

    // Stopping cancels an answer still waiting: nothing is written or logged for it.
    server->setDelay(30s);
    RawHTTPConnection waiting(port);
    waiting.send(get("/api/pets"));
    // Taken after the send without a race: a call is logged when it is answered, and this answer
    // is 30 seconds away.
    const auto logged = server->calls().size();
    // Gives the server time to read the request, so that the stop meets a waiting answer and not
    // an idle connection.
    std::this_thread::sleep_for(100ms);
    server->stop();
    EXPECT_TRUE(waiting.closedByPeer(5s));
    EXPECT_EQ(server->calls().size(), logged);
}

TEST_F(MockServerPeerTest, SavesChangeTheAnswersOnAnOpenConnection)
{
    RawHTTPConnection connection(port);
    connection.send(get("/api/pets"));
    auto before = connection.readResponse();
    ASSERT_TRUE(before);
    EXPECT_THAT(before->body, HasSubstr("Rex"));
    // Asks again every 50 ms for up to 10 seconds, because the watcher notices a save some time
    // after the write. Each turn reads its whole answer, which keeps the one connection in step. A
    // connection that gives no answer ends the search with false.
    auto answersWith = [&](const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            connection.send(get("/api/pets"));
            auto response = connection.readResponse();
            if (!response)
                return false;
            if (response->body.find(name) != std::string::npos)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };

    // Temp file + rename.
    auto renamed = original;
    // "name: Rex" is 9 characters long, so just this first match is swapped and the rest of the
    // document stays as it was.
    renamed.replace(renamed.find("name: Rex"), 9, "name: Max");
    writeFile(file.string() + ".tmp", renamed);
    // After the rename the path names a different file, as with editors that save this way. A
    // watch tied to the old file would miss this and later saves.
    fs::rename(file.string() + ".tmp", file);
    EXPECT_TRUE(answersWith("Max"));

    // A broken save keeps the last good document answering and reports the problem.
    writeFile(file, "openapi: [");
    // Without this wait the next check could pass before the broken text had been read. The event
    // must carry both the problem and the earlier document.
    EXPECT_TRUE(waitForEvent([](const MockEvent& event) {
        const auto* file = event.as<MockEvent::File>();
        return file && file->status.problem && file->status.document;
    }));
    EXPECT_TRUE(answersWith("Max"));

    // Delete + create.
    fs::remove(file);
    auto recreated = original;
    recreated.replace(recreated.find("name: Rex"), 9, "name: Ada");
    writeFile(file, recreated);
    EXPECT_TRUE(answersWith("Ada"));
    // A good read clears the problem left by the broken save.
    EXPECT_FALSE(server->fileStatus().problem);
}

TEST_F(MockServerPeerTest, AfterCloseChangesAreNotRead)
{
    const auto readAt = server->fileStatus().readAt;
    server->close();
    // Counted after close(), so events that came before or during it don't matter. Whatever
    // arrives later would raise the count.
    const auto events = fileEventCount();
    writeFile(file, "openapi: [");
    std::this_thread::sleep_for(800ms);   // well past the watcher's latency
    EXPECT_EQ(fileEventCount(), events);
    EXPECT_EQ(server->fileStatus().readAt, readAt);
    // reload() still reads; a start reads and watches again.
    server->reload();
    EXPECT_TRUE(server->fileStatus().problem);
    writeFile(file, original);
    server->start(0);
    EXPECT_FALSE(server->fileStatus().problem);
}

TEST_F(MockServerPeerTest, EventsComeInOrder)
{
    {
        // The lock ends with this block. start() and stop() below can raise events, whose callback
        // needs the mutex.
        std::lock_guard lock(mutex);
        ASSERT_GE(events.size(), 2u);
        ASSERT_TRUE(events[0].as<MockEvent::File>());
        EXPECT_TRUE(events[0].as<MockEvent::File>()->status.document);
        ASSERT_TRUE(events[1].as<MockEvent::State>());
        EXPECT_EQ(events[1].as<MockEvent::State>()->state, MockServerState::running(port));
    }
    server->start(port + 1);   // running: nothing happens
    EXPECT_EQ(server->port(), port);
    // The temporary connection closes right after sending, without reading an answer; the call
    // must be reported all the same.
    RawHTTPConnection(port).send(get("/api/pets"));
    EXPECT_TRUE(waitForEvent([](const MockEvent& event) { return event.as<MockEvent::Calls>() != nullptr; }));
    server->stop();
    // A second stop must add no event. That leaves two states in the history: running from SetUp
    // and stopped from the first stop.
    server->stop();
    std::lock_guard lock(mutex);
    EXPECT_EQ(events.back().as<MockEvent::State>()->state, MockServerState::stopped());
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const MockEvent& event) { return event.as<MockEvent::State>(); }), 2);
}

TEST_F(MockServerPeerTest, PortTakenOnlyOnIPv6IsInUse)
{
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    // IPV6_V6ONLY keeps this listener off IPv4, so binding the IPv4 port alone would succeed. Only
    // a start that also looks at IPv6 can find the port taken.
    int one = 1;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        GTEST_SKIP() << "no IPv6 loopback";
    }
    // The address was bound with port 0, so the number the system chose has to be read back.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const int taken = ntohs(address.sin6_port);
    auto other = MockServer::make(io, file, std::nullopt, {}, 0s, nullptr);
    try {
        other->start(taken);
        ADD_FAILURE() << "started on a port in use";
    } catch (const MockServerError& error) {
        EXPECT_EQ(error.kind(), MockServerError::Kind::portInUse);
        EXPECT_EQ(error.description(), "Port " + std::to_string(taken) + " is in use by another app.");
    }
    ::close(fd);
    // 70000 is above 65535, the highest port number, and must give the server's own error type
    // instead of being cut down to 16 bits.
    EXPECT_THROW(other->start(70000), MockServerError);
    other->close();
}

TEST_F(MockServerPeerTest, CallsFromManyConnectionsAreReportedOnceEachInTheirOrder)
{
    constexpr int connections = 8;
    constexpr int perConnection = 50;
    std::vector<std::thread> clients;
    for (int client = 0; client < connections; ++client)
        clients.emplace_back([this, client] {
            RawHTTPConnection connection(port);
            std::string requests;
            // Targets look like /api/pets?c=3&n=7: c names the connection and n the request's
            // place in it. The order check at the end takes them apart again.
            for (int index = 0; index < perConnection; ++index)
                requests += get("/api/pets?c=" + std::to_string(client) + "&n=" + std::to_string(index));
            connection.send(requests);
            for (int index = 0; index < perConnection; ++index)
                if (!connection.readResponse())
                    ADD_FAILURE() << "no answer";
        });
    for (auto& client : clients)
        client.join();
    // Answered calls count at once, reported or not.
    EXPECT_EQ(server->calls().size(), static_cast<std::size_t>(connections * perConnection));
    // Counts are kept under the document's path, /pets, though the requests used /api/pets.
    EXPECT_EQ(server->counts().at("GET /pets"), connections * perConnection);

    // Reads the events without locking, so the caller must hold the mutex. Both uses do:
    // wait_for() holds it whenever it runs its predicate.
    const auto reported = [this] {
        std::size_t count = 0;
        for (const auto& event : events)
            if (const auto* batch = event.as<MockEvent::Calls>())
                count += batch->calls.size();
        return count;
    };
    {
        // The block releases the mutex before stop(), whose event would otherwise wait for it.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return reported() >= connections * perConnection; }));
    }
    server->stop();
    std::lock_guard lock(mutex);
    EXPECT_EQ(reported(), static_cast<std::size_t>(connections * perConnection));
    // emplace() fails for an id already seen, which shows a call reported twice. With 400 distinct
    // ids, a first id of 1 and a last of 400 also prove that there is no gap.
    std::map<std::int64_t, std::string> targets;   // by id
    std::int64_t counted = 0;
    for (const auto& event : events)
        if (const auto* batch = event.as<MockEvent::Calls>()) {
            EXPECT_TRUE(std::is_sorted(batch->calls.begin(), batch->calls.end(),
                                       [](const MockCall& a, const MockCall& b) { return a.id < b.id; }));
            for (const auto& call : batch->calls)
                EXPECT_TRUE(targets.emplace(call.id, call.request.target).second) << "call " << call.id << " came twice";
            // The counts in a batch are increments and not running totals, so they add up to 400
            // over all batches.
            for (const auto& [operation, count] : batch->counts)
                counted += count;
        }
    EXPECT_EQ(counted, connections * perConnection);
    EXPECT_EQ(targets.begin()->first, 1);
    EXPECT_EQ(targets.rbegin()->first, connections * perConnection);
    // Within one connection, ids follow the order of its requests.
    std::map<std::string, int> lastIndex;
    // The map goes through the ids in ascending order. For each connection the index must start at
    // 0 and grow by exactly 1, while ids of different connections may interleave.
    for (const auto& [id, target] : targets) {
        const auto client = target.substr(0, target.find("&n="));
        const int index = std::stoi(target.substr(target.find("&n=") + 3));
        const auto found = lastIndex.find(client);
        EXPECT_TRUE(found == lastIndex.end() ? index == 0 : index == found->second + 1) << target;
        lastIndex[client] = index;
    }
    ASSERT_TRUE(events.back().as<MockEvent::State>());
    EXPECT_EQ(events.back().as<MockEvent::State>()->state, MockServerState::stopped());
}

TEST_F(MockServerPeerTest, AStopReportsEveryAnsweredCallBeforeItsState)
{
    RawHTTPConnection connection(port);
    connection.send(get("/api/pets") + get("/api/pets/1"));
    ASSERT_TRUE(connection.readResponse());
    ASSERT_TRUE(connection.readResponse());
    server->stop();   // at once, before the report's timer
    std::lock_guard lock(mutex);
    std::size_t reported = 0;
    bool stoppedSeen = false;
    for (const auto& event : events) {
        if (const auto* batch = event.as<MockEvent::Calls>()) {
            // Whoever follows the events can treat the stopped state as the end: calls answered
            // earlier have to arrive ahead of it.
            EXPECT_FALSE(stoppedSeen) << "calls reported after the stop";
            reported += batch->calls.size();
        }
        if (const auto* state = event.as<MockEvent::State>(); state && !state->state.isRunning())
            stoppedSeen = true;
    }
    EXPECT_EQ(reported, 2u);
    EXPECT_TRUE(stoppedSeen);
}

TEST_F(MockServerPeerTest, LogKeepsFiveHundredCallsAndCountsThemAll)
{
    RawHTTPConnection connection(port);
    // 6 batches of 100 make 600 calls. Each batch is read before the next is sent, so at most 100
    // answers are ever outstanding.
    for (int batch = 0; batch < 6; ++batch) {
        std::string requests;
        for (int index = 0; index < 100; ++index)
            requests += get("/api/pets");
        connection.send(requests);
        for (int index = 0; index < 100; ++index)
            ASSERT_TRUE(connection.readResponse());
    }
    auto calls = server->calls();
    ASSERT_EQ(calls.size(), 500u);
    // Of 600 calls the newest 500 remain, so the oldest 100 are gone and the log starts at id 101.
    // The count still includes them.
    EXPECT_EQ(calls.front().id, 101);
    EXPECT_EQ(calls.back().id, 600);
    EXPECT_EQ(server->counts().at("GET /pets"), 600);
    // Empties the log and the counts but doesn't restart the ids: the next call gets 601, so an id
    // isn't used twice.
    server->clearLog();
    EXPECT_TRUE(server->calls().empty());
    EXPECT_TRUE(server->counts().empty());
    connection.send(get("/pets?api_key=secret&limit=2", {"Authorization: Bearer abc"}));
    ASSERT_TRUE(connection.readResponse());
    calls = server->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].id, 601);
    // The shown text masks the api_key value and the bearer token with four bullets each, whatever
    // their length, and leaves limit=2 readable.
    EXPECT_THAT(MockText::requestText(calls[0]),
                testing::StartsWith("GET /pets?api_key=\u2022\u2022\u2022\u2022&limit=2 HTTP/1.1\nHost: mock\n"
                                    "Authorization: Bearer \u2022\u2022\u2022\u2022"));
}

TEST_F(MockServerPeerTest, ReleasingTheServerFreesItsPort)
{
    auto other = MockServer::make(io, file, std::nullopt, {}, 0s, nullptr);
    other->start(0);
    const int otherPort = *other->port();
    RawHTTPConnection open(otherPort);
    // Drops the last reference this test holds, with no stop() or close() first. Work still
    // pending on the runtime must not keep the server alive.
    other.reset();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool refused = false;
    // The port may be freed a little later on a runtime thread, so it is probed until a connection
    // is refused. A probe that connects means the server still listens.
    while (!refused && std::chrono::steady_clock::now() < deadline) {
        try {
            RawHTTPConnection probe(otherPort);
            std::this_thread::sleep_for(50ms);
        } catch (const boost::system::system_error&) {
            refused = true;
        }
    }
    EXPECT_TRUE(refused);
    // The connection opened before the release has to end as well, not just the listening socket.
    EXPECT_TRUE(open.closedByPeer(5s));
}

} // namespace
