// A request whose check takes seconds (many patterns that backtrack) must not hold up the other
// connections of the mock, with one io thread as the application runs it.
#include <mock/MockServer.h>

#include "MockFixtures.h"

#include <platform/Process.h>
#include <tests/support/RawHTTPConnection.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace TrevixMock;
using namespace std::chrono_literals;
using KtTest::RawHTTPConnection;

namespace {

constexpr int slowProperties = 150;

// /pets answers an example at once; POST /slow checks every property against a pattern of its own
// that backtracks on its value until the pattern engine's time limit stops it.
std::string slowDocument()
{
    std::string properties;
    for (int index = 0; index < slowProperties; ++index) {
        if (index)
            properties += ",";
        properties += "\"p" + std::to_string(index) + "\":{\"type\":\"string\",\"pattern\":\"^(a|aa)+(z" + std::to_string(index) + ")?$\"}";
    }
    return R"({"openapi":"3.1.0","info":{"title":"Slow","version":"1"},"paths":{)"
           R"("/pets":{"get":{"responses":{"200":{"description":"pets","content":{"application/json":{"example":[{"id":1}]}}}}}},)"
           R"("/slow":{"post":{"requestBody":{"required":true,"content":{"application/json":{"schema":{"type":"object","properties":{)"
        + properties + R"(}}}}},"responses":{"201":{"description":"made"}}}}}})";
}

std::string slowRequest()
{
    std::string body = "{";
    for (int index = 0; index < slowProperties; ++index) {
        if (index)
            body += ",";
        body += "\"p" + std::to_string(index) + "\":\"" + std::string(60, 'a') + "!\"";
    }
    body += "}";
    return "POST /slow HTTP/1.1\r\nHost: mock\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size())
        + "\r\n\r\n" + body;
}

} // namespace

TEST(MockSlowAnswerPeer, ASlowCheckHoldsUpNoOtherConnection)
{
    KelvorPlatform::ignoreSigpipe();
    KelvorPlatform::IoRuntime io(1);
    MockTest::TempFolder folder;
    const auto file = folder.path() / "slow.json";
    std::ofstream(file) << slowDocument();
    MockSettings settings;
    settings.checkRequests = true;
    auto server = MockServer::make(io, file, folder.path(), settings, 0s, nullptr);
    server->start(0);
    const int port = *server->port();

    // Two slow requests at once: each takes a worker, neither the io thread.
    RawHTTPConnection slow(port);
    RawHTTPConnection slowToo(port);
    const auto started = std::chrono::steady_clock::now();
    slow.send(slowRequest());
    slowToo.send(slowRequest());
    std::this_thread::sleep_for(200ms);   // their checks are under way

    RawHTTPConnection quick(port);
    quick.send("GET /pets HTTP/1.1\r\nHost: mock\r\n\r\n");
    const auto answer = quick.readResponse(false, 60s);
    const auto quickAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);

    const auto checked = slow.readResponse(false, 60s);
    const auto slowAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(checked);
    ASSERT_TRUE(slowToo.readResponse(false, 60s));
    // The check took long enough to tell, and the GET did not wait for it.
    const auto slowTook = slowAt - started;
    ASSERT_GE(slowTook, 600ms) << "the check was too quick to show anything";
    EXPECT_LT(quickAt - started, slowTook / 2)
        << "the GET waited for the slow check: " << std::chrono::duration_cast<std::chrono::milliseconds>(quickAt - started).count()
        << " ms of " << std::chrono::duration_cast<std::chrono::milliseconds>(slowTook).count();
    server->close();
}
