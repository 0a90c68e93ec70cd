// The WebSocket transport's texts, its close-frame reader and what it does without a server.
#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/transports/WebSocketCloseWatch.h>
#include <TrevixKit/transports/WebSocketTransport.h>
#include <platform/IoRuntime.h>
#include <platform/ThreadExecutor.h>
#include <tests/TrevixKit/transports/WebSocketTestEvents.h>

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/websocket/error.hpp>

#include <gtest/gtest.h>

#include <thread>

using namespace TrevixKit;
using namespace std::chrono_literals;
namespace asio = boost::asio;

namespace {

TEST(WebSocketTransportText, TooLargeNamesTheSettingInTheLocalesNumberFormat)
{
    // The number is a std::string, not a literal, because the expected sentence below is built by
    // joining it to two literals with +.
    struct Row {
        double megabytes;
        const char* locale;
        std::string number;
    };
    const Row rows[] = {
        {16, "en_US", "16"},
        {1.5, "en_US", "1.5"},
        {5000, "en_US", "5,000"},   // the setting, not the 4,096 MB cap
        {1.5, "de_DE", "1,5"},
        {5000, "de_DE", "5.000"},
    };
    for (const auto& [megabytes, locale, number] : rows) {
        SCOPED_TRACE(locale);
        EXPECT_EQ(WebSocketTransport::tooLargeText(megabytes, locale),
                  "A message was larger than " + number + " MB, the largest set in Settings.");
    }
}

TEST(WebSocketTransportText, PingLossReadsTheIntervalAsTheUserSetIt)
{
    EXPECT_EQ(WebSocketTransport::pingLossText(30), "No answer to the ping within 30 s.");
    EXPECT_EQ(WebSocketTransport::pingLossText(2.5), "No answer to the ping within 2 s.");   // whole part from 1 s on
    // Below one second the fraction stays, because the whole part of 0.5 would read as 0 s.
    EXPECT_EQ(WebSocketTransport::pingLossText(0.5), "No answer to the ping within 0.5 s.");
}

// Turns text into body bytes one for one. The view carries the length of a std::string, so the
// sizes around the 65536 limit below are exact.
KelvorPlatform::Bytes bytesOf(std::string_view text)
{
    return KelvorPlatform::Bytes(text.begin(), text.end());
}

TEST(WebSocketTransportText, RefusalBody)
{
    EXPECT_EQ(WebSocketTransport::refusalBodyText({}), std::nullopt);
    EXPECT_EQ(WebSocketTransport::refusalBodyText(bytesOf("<h1>No</h1>")), "<h1>No</h1>");
    // 65536 bytes is the largest body shown whole. One byte more is cut back to 65536 and gets a
    // line break and an ellipsis.
    EXPECT_EQ(WebSocketTransport::refusalBodyText(bytesOf(std::string(65536, 'a'))), std::string(65536, 'a'));
    EXPECT_EQ(WebSocketTransport::refusalBodyText(bytesOf(std::string(65537, 'a'))), std::string(65536, 'a') + "\n…");
    // The byte 0xFF never occurs in UTF-8, so this body is no text. The count given is the full
    // 70000, not the length after the cut.
    EXPECT_EQ(WebSocketTransport::refusalBodyText(KelvorPlatform::Bytes(70000, 0xFF)), "70000 bytes, not text");
    // 0xC3 opens a two-byte character that never ends. The body is only 4 bytes long, so no cut
    // explains the broken end and it doesn't count as text.
    EXPECT_EQ(WebSocketTransport::refusalBodyText(bytesOf("ok \xC3")), "4 bytes, not text");
    // A character the cut splits is left out; the page is still text.
    const std::string page = std::string(65535, 'a') + "é" + std::string(100, 'b');
    // The é takes bytes 65536 and 65537 of the page, so a cut after 65536 bytes would keep only
    // its first half. Dropping that half leaves 65535 letters before the ellipsis.
    EXPECT_EQ(WebSocketTransport::refusalBodyText(bytesOf(page)), std::string(65535, 'a') + "\n…");
}

TEST(WebSocketTransportText, HeadersSortByNameIgnoringCaseKeepingEqualNamesInOrder)
{
    const auto sorted = WebSocketTransport::sortedHeaders(
        {{"x-b", "1"}, {"Upgrade", "websocket"}, {"X-B", "2"}, {"connection", "Upgrade"}, {"x-a", "3"}});
    // A plain byte order would put "Upgrade" and "X-B" ahead of "connection", since capitals come
    // first in ASCII. "x-b" and "X-B" count as equal names, so they keep the order they arrived
    // in, 1 before 2.
    EXPECT_EQ(sorted, (std::vector<HTTPHeader> {
                          {"connection", "Upgrade"}, {"Upgrade", "websocket"}, {"x-a", "3"}, {"x-b", "1"}, {"X-B", "2"}}));
}

TEST(WebSocketTransportText, ErrorsMapToTheSentencesOfTheHTTPClient)
{
    namespace websocket = boost::beast::websocket;
    namespace http = boost::beast::http;
    const std::string certificate = "The server’s certificate couldn’t be verified. You can turn off verification in Settings.";
    const std::string notWebSocket = "The server didn’t answer as a WebSocket server.";
    const std::string noCloseFrame = "The server ended the connection without a close frame.";
    // Each error goes through both functions: failure is the text from failureText, loss the one
    // from lossText. They differ for stream_truncated, eof, connection_reset, broken_pipe and
    // not_connected, where lossText speaks of the missing close frame.
    struct Row {
        boost::system::error_code error;
        std::string failure;
        std::string loss;
    };
    const Row rows[] = {
        {asio::error::connection_refused, "Could not connect to the server: the connection was refused.",
         "Could not connect to the server: the connection was refused."},
        {asio::error::host_not_found, "Could not resolve the host. Check the URL and your connection.",
         "Could not resolve the host. Check the URL and your connection."},
        {asio::error::timed_out, "The server didn’t answer in time.", "The server didn’t answer in time."},
        {boost::beast::error::timeout, "The server didn’t answer in time.", "The server didn’t answer in time."},
        {asio::ssl::error::stream_truncated, certificate, noCloseFrame},
        {boost::system::error_code(0x14090086, asio::error::get_ssl_category()), certificate, certificate},
        {websocket::error::bad_sec_accept, notWebSocket, notWebSocket},
        {http::error::bad_version, notWebSocket, notWebSocket},
        {asio::error::eof, "The connection was lost while the request was running.", noCloseFrame},
        {asio::error::connection_reset, "The connection was lost while the request was running.", noCloseFrame},
        {asio::error::broken_pipe, "The connection was lost while the request was running.", noCloseFrame},
        {asio::error::not_connected, "The connection was lost while the request was running.", noCloseFrame},
    };
    for (const auto& [error, failure, loss] : rows) {
        SCOPED_TRACE(error.message());
        EXPECT_EQ(WebSocketTransport::failureText(error), failure);
        EXPECT_EQ(WebSocketTransport::lossText(error), loss);
    }
}

// The server's bytes after the upgrade answer: frames of `opcode` with `payload`.
std::string frame(std::uint8_t opcode, std::string_view payload)
{
    // 0x80 is the bit for a final fragment, so each frame is a whole message; text, opcode 1,
    // starts with 0x81. The length byte that follows has its top bit clear, as frames from a
    // server are not masked.
    std::string bytes(1, static_cast<char>(0x80 | opcode));
    if (payload.size() < 126) {
        bytes += static_cast<char>(payload.size());
    } else if (payload.size() < 65536) {
        // 126 in the length byte says that a 16-bit length follows, high byte first. A payload of
        // 300 bytes gives 126, 0x01, 0x2C.
        bytes += static_cast<char>(126);
        bytes += static_cast<char>(payload.size() >> 8);
        bytes += static_cast<char>(payload.size() & 0xFF);
    } else {
        bytes += static_cast<char>(127);
        // After 127 the length takes eight bytes, highest first: 70000 ends in 0x01, 0x11, 0x70.
        // The size is widened before the shift because shifting a 32-bit size_t by 56 would be
        // undefined.
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes += static_cast<char>((static_cast<std::uint64_t>(payload.size()) >> shift) & 0xFF);
    }
    return bytes + std::string(payload);
}

TEST(WebSocketCloseScanner, FindsTheCloseCodeBehindTheHeadAndMessagesOfEveryLength)
{
    const std::string head = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n";
    // The binary payloads are filled with 0x88, the very byte a close frame starts with, so a
    // scanner that searched for it instead of skipping payloads by length would stop too early.
    // The three messages use all three length forms. The first close frame holds 0x03E9, which is
    // 1001, and a reason that isn't UTF-8; the second holds 0x03E8, which is 1000.
    const std::string stream = head + frame(1, "hi") + frame(2, std::string(300, '\x88')) + frame(2, std::string(70000, '\x88'))
        + frame(9, "") + frame(8, std::string("\x03\xE9\xFF\xFE", 4)) + frame(8, std::string("\x03\xE8", 2));
    // Steps of one byte split the head, each length field and the close code across calls, steps
    // of 7 split them unevenly, and the last step feeds all at once. The scanner has to keep its
    // place between calls for the result to be the same.
    for (std::size_t step : {std::size_t(1), std::size_t(7), stream.size()}) {
        SCOPED_TRACE(step);
        WebSocketCloseScanner scanner;
        for (std::size_t at = 0; at < stream.size(); at += step)
            scanner.feed(reinterpret_cast<const std::uint8_t*>(stream.data() + at), std::min(step, stream.size() - at));
        EXPECT_EQ(scanner.closeCode(), 1001);   // the first close frame counts
    }
    // A close frame may have no payload at all. There is no code to read then, so the result is
    // empty rather than 0.
    WebSocketCloseScanner empty;
    const auto bare = head + frame(8, "");
    empty.feed(reinterpret_cast<const std::uint8_t*>(bare.data()), bare.size());
    EXPECT_EQ(empty.closeCode(), std::nullopt);
}

// Without any server: the address check and the refusals of send.
struct WebSocketTransportOffline : ::testing::Test {
    KelvorPlatform::IoRuntime runtime;
    HTTPClient client;
    KelvorPlatform::ThreadExecutor executor;

    // Waits for the send to end and turns its outcome into text, so that a test can compare it in
    // one line. An exception that isn't a KelvorPlatform::Error passes through and fails the test.
    std::string sendError(WebSocketTransport& transport, ConnectionPayload payload)
    {
        try {
            KelvorPlatform::blockOn(executor, transport.send(std::move(payload)));
        } catch (const KelvorPlatform::Error& error) {
            return error.description();
        }
        // No refusal reads like this, so a send that goes through shows up as a mismatch.
        return "<sent>";
    }
};

TEST_F(WebSocketTransportOffline, AnAddressThatDoesNotParseFailsOnceWithoutTraffic)
{
    // The first has no scheme, the second a scheme that isn't for WebSockets, and the third no
    // host.
    for (std::string url : {"not a url", "ftp://127.0.0.1/", "ws://"}) {
        SCOPED_TRACE(url);
        auto transport = std::make_shared<WebSocketTransport>(runtime, client);
        KtTest::TransportEvents events(executor);
        transport->open(ResolvedConnection(Connection::Kind::websocket, url, {}, {}), events.sink);
        ASSERT_TRUE(events.waitFor(1));
        // waitFor returns once the first event is there. The pause gives a second one time to
        // arrive, so that the count below can notice it.
        std::this_thread::sleep_for(50ms);
        ASSERT_EQ(events.count(), 1u);
        const auto failed = events.at<TransportEvent::Failed>(0);
        // The event may be of another kind, so this check has to come before failed is
        // dereferenced.
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->text, ConnectionError::invalidURL(url).description());
        EXPECT_FALSE(failed->final);
        EXPECT_TRUE(failed->details.empty());
        EXPECT_FALSE(failed->response);
    }
}

TEST_F(WebSocketTransportOffline, UnsafeHeadersAreRefusedBeforeConnecting)
{
    auto transport = std::make_shared<WebSocketTransport>(runtime, client);
    KtTest::TransportEvents events(executor);
    // The line break in the value would end the X-A header and start a second one in the upgrade
    // request. The address itself is well formed, so it gives no reason to fail.
    transport->open(ResolvedConnection(Connection::Kind::websocket, "ws://127.0.0.1:1/", {{"X-A", "one\r\nInjected: yes"}}, {}),
                    events.sink);
    ASSERT_TRUE(events.waitFor(1));
    const auto failed = events.at<TransportEvent::Failed>(0);
    ASSERT_TRUE(failed);
    // A refused connection would be a Failed event too. Only the header's name in the text shows
    // that the header was the reason.
    EXPECT_NE(failed->text.find("X-A"), std::string::npos) << failed->text;
}

TEST_F(WebSocketTransportOffline, SendRefusesWhatAWebSocketCannotCarry)
{
    auto transport = std::make_shared<WebSocketTransport>(runtime, client);
    EXPECT_EQ(sendError(*transport, ConnectionPayload::text("x")), "Not connected.");   // never opened
    // This transport isn't connected either, yet the answer names the payload's kind: that check
    // comes before the one for a connection.
    EXPECT_EQ(sendError(*transport, ConnectionPayload::event(SocketIOEmit {})), "Only Socket.IO connections send events.");
    EXPECT_EQ(sendError(*transport, ConnectionPayload::publish(MQTTPublish {})), "Only MQTT connections publish to topics.");
    EXPECT_EQ(sendError(*transport, ConnectionPayload::grpc(GRPCMessage {})), "Only gRPC calls send protobuf messages.");
    // Closing has to finish even though open was never called; blockOn would otherwise keep the
    // test waiting.
    KelvorPlatform::blockOn(executor, transport->close());
    KelvorPlatform::blockOn(executor, transport->close());   // twice is fine
    EXPECT_EQ(sendError(*transport, ConnectionPayload::text("x")), "Not connected.");
}

} // namespace
