#include <grpc/GRPCChannel.h>
#include <grpc/GRPCFailure.h>
#include <grpc/RawMessages.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <platform/Base64.h>

#include <gtest/gtest.h>

using namespace TrevixGRPC;
using TrevixKit::ConnectionError;

namespace {

GRPCChannel channel(std::string_view address, std::optional<std::string> serverName = std::nullopt)
{
    return GRPCChannel::make(address, true, std::move(serverName), std::nullopt, 1024);
}

std::string errorText(std::string_view address)
{
    try {
        channel(address);
    } catch (const ConnectionError& error) {
        return error.description();
    }
    return "<made>";
}

KelvorPlatform::Bytes bytes(std::string_view text) { return {text.begin(), text.end()}; }

} // namespace

TEST(GRPCChannel, Addresses)
{
    struct Row { const char* address; const char* target; bool secure; };
    const Row rows[] = {
        {"grpc://api.test", "api.test:80", false},
        {"grpcs://api.test", "api.test:443", true},
        {"GRPCS://api.test:8443/ignored?x#y", "api.test:8443", true},   // scheme in capitals; path ignored
        {"http://127.0.0.1:50051", "127.0.0.1:50051", false},
        {"https://api.test", "api.test:443", true},
        {"grpc://[::1]:50051", "[::1]:50051", false},
    };
    for (const auto& [address, target, secure] : rows) {
        SCOPED_TRACE(address);
        const auto made = channel(address);
        EXPECT_EQ(made.target(), target);
        EXPECT_EQ(made.secure, secure);
    }
    EXPECT_EQ(channel("grpc://[::1]:1").host, "::1");
    EXPECT_EQ(errorText("ws://api.test"), "gRPC can’t use “ws://”. Use grpc://, grpcs://, http://, or https://.");
    EXPECT_EQ(errorText("grpc://"), "“grpc://” is not a valid address.");
    EXPECT_EQ(errorText("not a url"), "“not a url” is not a valid address.");
    EXPECT_EQ(errorText(""), "Enter an address to connect to.");
    EXPECT_EQ(errorText("grpc://api.test:99999"), "“grpc://api.test:99999” is not a valid address.");
}

TEST(GRPCChannel, ServerNameAndLimits)
{
    EXPECT_EQ(channel("grpc://a", "  grpc.test\t").serverName, "grpc.test");
    EXPECT_EQ(channel("grpc://a", "   ").serverName, std::nullopt);
    auto huge = channel("grpc://a");
    huge.maxMessageBytes = 64LL * 1024 * 1024 * 1024;
    EXPECT_EQ(huge.messageLimit(), INT_MAX);   // grpc's limits are ints
}

TEST(GRPCChannel, Metadata)
{
    const auto metadata = GRPCChannel::metadata({{"X-Token", "Abc"}, {"x-token", "2"}, {"Trace-Bin", "AAEC_w"}, {"e-bin", ""}});
    const GRPCMetadata expected {{"x-token", "Abc"}, {"x-token", "2"}, {"trace-bin", std::string("\x00\x01\x02\xff", 4)}, {"e-bin", ""}};
    EXPECT_EQ(metadata, expected);
    EXPECT_TRUE(GRPCChannel::metadata({}).empty());

    struct Row { const char* name; const char* value; const char* text; };
    const Row refused[] = {
        {"Data-Bin", "abcde", "Metadata “data-bin” ends in -bin, so its value must be Base64."},
        {"x y", "1", "Metadata “x y” isn’t a valid gRPC key: use lower-case letters, digits, “-”, “_” and “.”."},
        {":path", "/", "Metadata “:path” isn’t a valid gRPC key: use lower-case letters, digits, “-”, “_” and “.”."},
        {"", "1", "Metadata “” isn’t a valid gRPC key: use lower-case letters, digits, “-”, “_” and “.”."},
        {"x-line", "a\r\nb", "The value of metadata “x-line” has characters gRPC can’t send: use printable ASCII, or a "
                             "key ending in -bin with a Base64 value."},
        {"x-text", "caf\u00e9", "The value of metadata “x-text” has characters gRPC can’t send: use printable ASCII, "
                                "or a key ending in -bin with a Base64 value."},
    };
    for (const auto& [name, value, text] : refused) {
        SCOPED_TRACE(name);
        try {
            GRPCChannel::metadata({{name, value}});
            ADD_FAILURE() << "accepted";
        } catch (const ConnectionError& error) {
            EXPECT_EQ(error.kind(), ConnectionError::Kind::invalidMessage);
            EXPECT_EQ(error.description(), text);
        }
    }
}

TEST(GRPCChannel, LenientBase64)
{
    struct Row { const char* text; std::optional<std::string> decoded; };
    const Row rows[] = {
        {"aGVsbG8=", "hello"}, {"aGVsbG8", "hello"},   // closing "=" may be missing
        {"aGVs\n bG8=", "hello"},                       // white space dropped
        {"-_8", "\xfb\xff"}, {"+/8=", "\xfb\xff"},      // URL-safe and standard alphabets agree
        {"", ""},
        {"abcde", std::nullopt},                        // 1 modulo 4
        {"ab!d", std::nullopt}, {"a=bc", std::nullopt},
    };
    for (const auto& [text, decoded] : rows) {
        SCOPED_TRACE(text);
        const auto result = GRPCChannel::base64Data(text);
        if (decoded)
            EXPECT_EQ(result, bytes(*decoded));
        else
            EXPECT_EQ(result, std::nullopt);
    }
    EXPECT_EQ(KelvorPlatform::base64Encoded(std::string("\x00\x01\x02\xff", 4)), "AAEC/w==");
    const auto raw = bytes(std::string("\x00\x01\x02", 3));
    EXPECT_EQ(RawDeserializer::deserialize(RawSerializer::serialize(raw)), raw);
    EXPECT_TRUE(RawDeserializer::deserialize(RawSerializer::serialize({})).empty());
}

TEST(GRPCFailure, Classification)
{
    const auto plain = channel("grpc://127.0.0.1:50051");
    const auto secure = channel("grpcs://[::1]:50051");
    const auto named = channel("grpc://nowhere.invalid:50051");

    // Deadlines: below a second in milliseconds (rounded), else as a duration.
    auto deadline = GRPCFailure::classify(4, "Deadline Exceeded", {}, plain, 0.25, false);
    EXPECT_EQ(deadline.kind, GRPCFailure::Kind::status);
    EXPECT_EQ(deadline.message, "No answer within 250 ms (Deadline in Settings).");
    EXPECT_EQ(GRPCFailure::classify(4, "x", {}, plain, 10, false).message, "No answer within 10 s (Deadline in Settings).");
    EXPECT_EQ(GRPCFailure::classify(4, "x", {}, plain, 0, false).message, "x");

    EXPECT_EQ(GRPCFailure::classify(14, "connection refused", {}, plain, 1, true).kind, GRPCFailure::Kind::cancelled);
    // UNAVAILABLE with trailers is the server's status.
    EXPECT_EQ(GRPCFailure::classify(14, "Connection refused", {{"why", "busy"}}, plain, 1, false).kind,
              GRPCFailure::Kind::status);
    EXPECT_EQ(GRPCFailure::classify(14, "try later", {}, plain, 1, false).kind, GRPCFailure::Kind::status);

    // The name lookup row, without asking any resolver.
    EXPECT_EQ(GRPCFailure::connectionText("DNS resolution failed for nowhere.invalid:50051: UNAVAILABLE: "
                                          "Name or service not known", named),
              "Couldn’t find “nowhere.invalid”. Check the address.");
    EXPECT_EQ(GRPCFailure::classify(14, "failed to connect to all addresses; last error: UNKNOWN: ipv6:[::1]:50051: "
                                        "Failed to connect to remote host: Connection refused", {}, secure, 1, false).text,
              "Nothing answers on [::1]:50051: the connection was refused. Check the address and the port.");
    EXPECT_EQ(GRPCFailure::connectionText("Socket closed", secure),
              "The server on [::1]:50051 closed the connection during TLS.");
    EXPECT_EQ(GRPCFailure::connectionText("something else", plain), std::nullopt);
    // The rows grpc 1.51 writes, as seen from real peers.
    EXPECT_EQ(GRPCFailure::connectionText("failed to connect to all addresses; last error: UNKNOWN: ipv4:127.0.0.1:50051: "
                                          "Ssl handshake failed: SSL_ERROR_SSL: error:0A000086:SSL routines::certificate "
                                          "verify failed", plain),
              "The server’s certificate couldn’t be verified (certificate verify failed). You can turn off verification, "
              "or set the Server name, in Settings.");
    EXPECT_EQ(GRPCFailure::connectionText("last error: UNKNOWN: ipv4:127.0.0.1:50051: Peer name other.test is not in "
                                          "peer certificate", plain),
              "The server’s certificate couldn’t be verified (Peer name other.test is not in peer certificate). You can "
              "turn off verification, or set the Server name, in Settings.");
}
