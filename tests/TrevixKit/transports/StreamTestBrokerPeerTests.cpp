// The test broker launcher: it must start with the listeners and options a test asks for,
// since the stream and MQTT peer tests rely on it.
#include <tests/support/MosquittoPeer.h>
#include <tests/support/PeerProcess.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace asio = boost::asio;
using KtTest::MosquittoListener;
using KtTest::MosquittoPeer;

// MQTT 5 CONNECT with clean start, keep-alive 60 and client id "kt".
const std::vector<unsigned char> mqtt5ConnectPacket{0x10, 15, 0, 4, 'M', 'Q', 'T', 'T', 5, 0x02, 0, 60, 0, 0, 2, 'k', 't'};

// Works for a plain socket and a TLS stream alike, as long as the stream is connected and, for
// TLS, past its handshake. It returns the CONNACK without its two header bytes: index 0 holds the
// flags, index 1 the reason code, then the properties. The length is read as one byte, which MQTT
// allows up to 127. Read and write errors are thrown.
template<class Stream>
std::string exchangeConnect(Stream& stream)
{
    asio::write(stream, asio::buffer(mqtt5ConnectPacket));
    unsigned char header[2];
    asio::read(stream, asio::buffer(header));
    EXPECT_EQ(header[0], 0x20) << "CONNACK expected";
    std::string rest(header[1], '\0');
    asio::read(stream, asio::buffer(rest));
    return rest;
}

// A macro rather than a function because `FAIL` and `GTEST_SKIP` return from the function they
// stand in, which has to be the test itself. Under CI a missing broker fails the test instead of
// skipping it.
#define REQUIRE_BROKER()                                                        \
    do {                                                                        \
        if (!MosquittoPeer::available()) {                                      \
            if (KtTest::underCI())                                              \
                FAIL() << "mosquitto is not installed";                         \
            GTEST_SKIP() << "mosquitto is not installed";                       \
        }                                                                       \
    } while (0)

TEST(TestBroker, ServesPlainTLSAndWebSocketListenersWithTheGivenOptions)
{
    REQUIRE_BROKER();
    // Ports are numbered in the order of the listeners. `max_qos` belongs to the second listener
    // alone, while the last argument applies to the whole broker.
    MosquittoPeer broker({MosquittoListener{}, MosquittoListener{.tls = true, .lines = {"max_qos 1"}},
                          MosquittoListener{.websockets = true, .lines = {}}},
                         {"max_packet_size 2048"});
    ASSERT_NE(broker.port(0), broker.port(1));
    ASSERT_NE(broker.port(1), broker.port(2));

    asio::io_context io;
    asio::ip::tcp::socket plain(io);
    plain.connect({asio::ip::address_v4::loopback(), broker.port(0)});
    const std::string plainAck = exchangeConnect(plain);
    ASSERT_GE(plainAck.size(), 2u);
    EXPECT_EQ(plainAck[1], 0) << "connection accepted";
    // The broker-wide limit is announced: Maximum Packet Size 2048.
    EXPECT_NE(plainAck.find(std::string("\x27\x00\x00\x08\x00", 5)), std::string::npos);
    // max_qos was set on the TLS listener only.
    EXPECT_EQ(plainAck.find(std::string("\x24\x01", 2)), std::string::npos);

    asio::ssl::context context(asio::ssl::context::tls_client);
    // The broker's certificate is self-signed, so verification would end the handshake.
    context.set_verify_mode(asio::ssl::verify_none);
    asio::ssl::stream<asio::ip::tcp::socket> secure(io, context);
    secure.next_layer().connect({asio::ip::address_v4::loopback(), broker.port(1)});
    secure.handshake(asio::ssl::stream_base::client);
    const std::string secureAck = exchangeConnect(secure);
    ASSERT_GE(secureAck.size(), 2u);
    EXPECT_EQ(secureAck[1], 0);
    // Property 0x24 is Maximum QoS, here 1, from the TLS listener's own option.
    EXPECT_NE(secureAck.find(std::string("\x24\x01", 2)), std::string::npos);
}

TEST(TestBroker, StopClosesItsPortsAndRemovesItsFolder)
{
    REQUIRE_BROKER();
    std::filesystem::path config;
    {
        MosquittoPeer broker;
        // Copied out so that the folder can be looked up after the broker object is gone.
        config = broker.configFile();
        EXPECT_TRUE(std::filesystem::exists(config));
        const unsigned short port = broker.port();
        broker.stop();
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        boost::system::error_code error;
        // The overload with an error code turns the expected refusal into a value to compare
        // instead of an exception.
        socket.connect({asio::ip::address_v4::loopback(), port}, error);
        EXPECT_EQ(error, asio::error::connection_refused);
    }
    EXPECT_FALSE(std::filesystem::exists(config.parent_path()));
}

TEST(TestBroker, ABadOptionIsReportedInsteadOfHanging)
{
    REQUIRE_BROKER();
    // The second argument is written as broker options, so mosquitto meets an unknown one at
    // startup, and the constructor has to throw.
    EXPECT_THROW(MosquittoPeer({MosquittoListener{}}, {"no_such_option 1"}), std::runtime_error);
}

} // namespace
