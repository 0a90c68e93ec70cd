// Address reading and error sentences of the byte-stream transport (no network).
#include <TrevixKit/transports/StreamTransport.h>

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <optional>
#include <string>

using TrevixKit::StreamTransport;
namespace asio = boost::asio;
using boost::system::error_code;

namespace {

using Target = StreamTransport::Target;

struct TargetCase {
    const char* url;
    std::optional<Target> expected;
};

TEST(StreamTransportTarget, ReadsHostPortAndSecurity)
{
    const TargetCase cases[] = {
        {"mqtt://broker.example", Target{"broker.example", 1883, false}},
        {"mqtts://broker.example", Target{"broker.example", 8883, true}},
        {"SSL://broker.example:99", Target{"broker.example", 99, true}},
        {"Tls://broker.example", Target{"broker.example", 8883, true}},
        {"MQTTS://10.0.0.1", Target{"10.0.0.1", 8883, true}},
        {"ws://broker.example", Target{"broker.example", 1883, false}},
        {"https://broker.example", Target{"broker.example", 1883, false}},
        {"broker.example:1884", Target{"broker.example", 1884, false}},
        {"mqtt://broker.example:70000", Target{"broker.example", 65535, false}},
        {"mqtt://broker.example:123456789012345678901234567890", Target{"broker.example", 65535, false}},
        {"mqtt://broker.example:0", Target{"broker.example", 0, false}},
        {"mqtt://broker.example:", Target{"broker.example", 1883, false}},
        {"mqtt://user:secret@broker.example:1885/path?q=1#f", Target{"broker.example", 1885, false}},
        {"mqtt://[::1]:1886", Target{"::1", 1886, false}},
        {"mqtt://m%41il.example", Target{"m%41il.example", 1883, false}},
        {"", std::nullopt},
        {"mqtt://", std::nullopt},
        {"mqtt://:1883", std::nullopt},
        {"mqtt://user@", std::nullopt},
        {"mqtt://broker.example:port", std::nullopt},
        {"mqtt://bro ker.example", std::nullopt},
        {"mqtt://[not-an-address]", std::nullopt},
        {"mqtt://{{host}}:1883", std::nullopt},
    };
    for (const auto& test : cases)
        EXPECT_EQ(StreamTransport::target(test.url), test.expected) << test.url;
}

TEST(StreamTransportTarget, AddressTextIsHostAndPort)
{
    EXPECT_EQ((Target{"127.0.0.1", 1883, false}).text(), "127.0.0.1:1883");
}

TEST(StreamTransportText, NamesTheNegotiatedTLSVersion)
{
    EXPECT_EQ(StreamTransport::tlsVersionName(TLS1_VERSION), "TLS 1.0");
    EXPECT_EQ(StreamTransport::tlsVersionName(TLS1_1_VERSION), "TLS 1.1");
    EXPECT_EQ(StreamTransport::tlsVersionName(TLS1_2_VERSION), "TLS 1.2");
    EXPECT_EQ(StreamTransport::tlsVersionName(TLS1_3_VERSION), "TLS 1.3");
    EXPECT_EQ(StreamTransport::tlsVersionName(SSL3_VERSION), "TLS");
    EXPECT_EQ(StreamTransport::tlsVersionName(0x0305), "TLS");
    EXPECT_EQ(StreamTransport::tlsVersionName(DTLS1_2_VERSION), "TLS");
}

TEST(StreamTransportText, MapsNetworkErrorsToSentences)
{
    const std::string ended = "The broker ended the connection.";
    const std::string unreachable = "The network can\u2019t reach the broker. Check your connection.";
    const struct {
        error_code error;
        const char* address;
        std::string expected;
    } cases[] = {
        {asio::error::broken_pipe, "h:1", ended},
        {asio::error::connection_reset, "h:1", ended},
        {asio::error::not_connected, "h:1", ended},
        {asio::error::eof, "", ended},
        {asio::ssl::error::stream_truncated, "", ended},
        {asio::error::network_down, "h:1", unreachable},
        {asio::error::network_unreachable, "h:1", unreachable},
        {asio::error::host_unreachable, "h:1", unreachable},
        {asio::error::timed_out, "h:1", "The connection timed out."},
        {asio::error::connection_refused, "127.0.0.1:1883",
         "Nothing answers on 127.0.0.1:1883: the connection was refused. Check the address and the port."},
        {asio::error::connection_refused, "", "The connection was refused."},
        {asio::error::host_not_found, "nowhere.invalid:1883", "Couldn\u2019t find \u201Cnowhere.invalid\u201D. Check the address."},
        {asio::error::host_not_found_try_again, "nowhere.invalid:8883",
         "Couldn\u2019t find \u201Cnowhere.invalid\u201D. Check the address."},
        {asio::error::host_not_found, "", "Couldn\u2019t find \u201C\u201D. Check the address."},
        // Anything else: the C library's message.
        {error_code(EACCES, boost::system::system_category()), "h:1", "Permission denied"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(StreamTransport::errorText(test.error, test.address), test.expected) << test.error.message();
}

error_code sslError(int reason)
{
    return error_code(static_cast<int>(ERR_PACK(ERR_LIB_SSL, 0, reason)), asio::error::get_ssl_category());
}

TEST(StreamTransportText, MapsHandshakeErrorsToSentences)
{
    EXPECT_EQ(StreamTransport::handshakeErrorText(sslError(SSL_R_CERTIFICATE_VERIFY_FAILED), "h:1",
                                                  X509_V_ERR_HOSTNAME_MISMATCH),
              "The broker\u2019s certificate couldn\u2019t be verified (hostname mismatch). You can turn off verification in Settings.");
    EXPECT_EQ(StreamTransport::handshakeErrorText(sslError(SSL_R_CERTIFICATE_VERIFY_FAILED), "h:1",
                                                  X509_V_ERR_CERT_HAS_EXPIRED),
              "The broker\u2019s certificate couldn\u2019t be verified (certificate has expired). You can turn off verification in Settings.");

    // The peer hung up on the hello, or answered with something that is not TLS.
    const std::pair<error_code, std::string> closedCases[] = {
        {asio::error::eof, "End of file"},
        {asio::ssl::error::stream_truncated, "stream truncated"},
        {asio::error::connection_reset, "Connection reset by peer"},
        {sslError(SSL_R_WRONG_VERSION_NUMBER), "wrong version number"},
    };
    for (const auto& [error, message] : closedCases)
        EXPECT_EQ(StreamTransport::handshakeErrorText(error, "h:1", X509_V_OK),
                  "The TLS handshake failed (" + message + "). Is this a TLS port? Plain MQTT uses mqtt://.");

    EXPECT_EQ(StreamTransport::handshakeErrorText(sslError(SSL_R_NO_PROTOCOLS_AVAILABLE), "h:1", X509_V_OK),
              "The TLS handshake failed: no protocols available.");
    // OpenSSL has no text for it: the number.
    EXPECT_EQ(StreamTransport::handshakeErrorText(error_code(0x7ffff, asio::error::get_ssl_category()), "h:1", X509_V_OK),
              "The TLS handshake failed: 524287.");
    // Not a TLS error: the network sentence.
    EXPECT_EQ(StreamTransport::handshakeErrorText(asio::error::timed_out, "h:1", X509_V_OK), "The connection timed out.");
}

} // namespace
