// The byte-stream transport against a real broker (mosquitto) and small loopback listeners.
#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/transports/StreamTransport.h>
#include <platform/IoRuntime.h>
#include <platform/ThreadExecutor.h>
#include <tests/support/MosquittoPeer.h>
#include <tests/support/PeerProcess.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
using KelvorPlatform::Bytes;
using KtTest::MosquittoListener;
using KtTest::MosquittoPeer;
using TrevixKit::ConnectionError;
using TrevixKit::ConnectionPayload;
using TrevixKit::ResolvedConnection;
using TrevixKit::StreamTransport;
using TrevixKit::TransportEvent;

// MQTT 3.1.1 CONNECT with clean session, keep-alive 60 and client id "kt", and its CONNACK.
const Bytes mqtt311ConnectPacket{0x10, 14, 0, 4, 'M', 'Q', 'T', 'T', 4, 0x02, 0, 60, 0, 2, 'k', 't'};
// Packet type 0x20, two more bytes, no session present, return code 0 for accepted. The tests
// compare the bytes they receive with this whole packet.
const Bytes acceptedConnack{0x20, 2, 0, 0};

// Events as the session would get them, on its executor.
class Recorder {
public:
    // The callback keeps a pointer to this recorder, so the recorder has to outlive the transport
    // that holds the sink. Events arrive on the executor while the test thread reads, hence the
    // lock.
    TrevixKit::TransportEventSink sink(KelvorPlatform::Executor& executor)
    {
        return TrevixKit::TransportEventSink(executor, [this](TransportEvent event) {
            std::lock_guard lock(m_mutex);
            m_events.push_back(std::move(event));
            m_changed.notify_all();
        });
    }
    // Waits until `count` events arrived; gives a copy of all of them.
    std::vector<TransportEvent> waitFor(std::size_t count, std::chrono::milliseconds limit = 10s)
    {
        // Running out of time isn't an error here: the caller gets what has arrived, possibly less
        // than `count`, and has to check the size before using an index.
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, limit, [&] { return m_events.size() >= count; });
        return m_events;
    }
    // Waits until the bytes received add up to at least `size`; gives them.
    Bytes waitForBytes(std::size_t size, std::chrono::milliseconds limit = 10s)
    {
        Bytes bytes;
        std::unique_lock lock(m_mutex);
        // Each wake-up joins the bytes anew, since one answer may be split over several events.
        // `bytes` keeps the last result, so after a timeout the comparison shows what did arrive.
        m_changed.wait_for(lock, limit, [&] {
            bytes = receivedBytes();
            return bytes.size() >= size;
        });
        return bytes;
    }
    std::vector<TransportEvent> events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    // Call it with `m_mutex` held. It must not lock by itself, because `waitForBytes` already owns
    // the mutex, which isn't recursive.
    Bytes receivedBytes() const
    {
        Bytes bytes;
        for (const auto& event : m_events)
            if (const auto* received = std::get_if<TransportEvent::Received>(&event.value))
                bytes.insert(bytes.end(), received->payload.binaryValue().begin(), received->payload.binaryValue().end());
        return bytes;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<TransportEvent> m_events;
};

// One loopback connection served by `serve` on its own thread.
class OneShotListener {
public:
    // Port 0 lets the system choose a free port. The acceptor is listening before the thread
    // starts, and `port` is set by then, so a client can connect as soon as the constructor
    // returns.
    explicit OneShotListener(std::function<void(tcp::socket&)> serve) : m_acceptor(m_io, {asio::ip::address_v4::loopback(), 0})
    {
        port = m_acceptor.local_endpoint().port();
        m_thread = std::thread([this, serve = std::move(serve)] {
            tcp::socket socket(m_io);
            boost::system::error_code error;
            m_acceptor.accept(socket, error);
            m_accepted = true;
            if (!error)
                serve(socket);
        });
    }
    // The thread uses this object's members and must be joined before they go; destroying a
    // `std::thread` that is still joinable ends the process. `serve` therefore has to return for
    // the destructor to finish.
    ~OneShotListener()
    {
        if (!m_accepted) {
            // Unblocks the accept.
            tcp::socket nudge(m_io);
            boost::system::error_code ignored;
            nudge.connect({asio::ip::address_v4::loopback(), port}, ignored);
            m_thread.join();
        } else {
            m_thread.join();
        }
    }
    unsigned short port = 0;

private:
    asio::io_context m_io;
    tcp::acceptor m_acceptor;
    std::atomic<bool> m_accepted{false};
    std::thread m_thread;
};

// Reads until the other side closes.
Bytes readAll(tcp::socket& socket)
{
    Bytes bytes;
    std::uint8_t chunk[4096];
    boost::system::error_code error;
    // An error ends the loop, be it the orderly end of the stream or a reset. What was read before
    // it is kept.
    while (!error) {
        const std::size_t count = socket.read_some(asio::buffer(chunk), error);
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    return bytes;
}

// Each test gets a fresh transport, recorder and executor. `open` just starts the attempt; its
// result arrives in `recorder`, so tests wait there before they go on. `run` and `send` block
// until the transport's task has ended and turn its error into a string, where an empty one means
// success.
class StreamTransportPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked for the whole fixture, so the tests that use a loopback listener instead of the
        // broker are skipped with the rest.
        if (!MosquittoPeer::available()) {
            if (KtTest::underCI())
                FAIL() << "mosquitto is not installed";
            GTEST_SKIP() << "mosquitto is not installed";
        }
    }

    void open(const std::string& url, bool verifyTLS = true)
    {
        ResolvedConnection connection;
        connection.kind = TrevixKit::Connection::Kind::mqtt;
        connection.url = url;
        // Equal to the real address here. The test with a password in its address fills in the
        // connection itself to keep the two apart.
        connection.displayURL = url;
        connection.settings.verifyTLS = verifyTLS;
        transport->open(connection, recorder.sink(executor));
    }

    // Runs a task of the transport on the session's executor and waits for its end; gives
    // its error's sentence, empty when it succeeded.
    std::string run(KelvorPlatform::Task<void> task)
    {
        // Shared with the callback because this function can give up after 10 s while the task
        // still runs; the late result then still has a promise to go to.
        auto promise = std::make_shared<std::promise<std::string>>();
        auto result = promise->get_future();
        KelvorPlatform::spawn(executor, std::move(task), [promise](KelvorPlatform::Outcome<void> outcome) {
            try {
                // Rethrows the task's error, if it had one, so that the catch below can take its
                // sentence.
                outcome.get();
                promise->set_value("");
            } catch (const KelvorPlatform::Error& error) {
                promise->set_value(error.description());
            }
        });
        // The placeholder text differs from the empty string and from the sentences tests expect,
        // so a task that hangs fails the comparison instead of blocking the run.
        if (result.wait_for(10s) != std::future_status::ready)
            return "<no answer>";
        return result.get();
    }

    std::string send(Bytes bytes) { return run(transport->send(ConnectionPayload::binary(std::move(bytes)))); }

    // These three give a pointer into the event, or null for another kind. The event must stay
    // alive while the pointer is used, which is why tests keep the returned list in a variable
    // before they look at details.
    static const TransportEvent::Opened* opened(const TransportEvent& event) { return std::get_if<TransportEvent::Opened>(&event.value); }
    static const TransportEvent::Failed* failed(const TransportEvent& event) { return std::get_if<TransportEvent::Failed>(&event.value); }
    static const TransportEvent::Closed* closed(const TransportEvent& event) { return std::get_if<TransportEvent::Closed>(&event.value); }

    // Declared in this order so that the transport goes first and the recorder last.
    Recorder recorder;
    KelvorPlatform::IoRuntime runtime{2};
    KelvorPlatform::ThreadExecutor executor;
    std::shared_ptr<StreamTransport> transport = std::make_shared<StreamTransport>(runtime);
};

void expectElapsed(const std::string& line)
{
    EXPECT_TRUE(line.ends_with(" ms")) << line;
    // The shortest valid line is one digit and the unit, as in "0 ms", which is 4 characters.
    EXPECT_GE(line.size(), 4u) << line;
}

TEST_F(StreamTransportPeerTest, PlainConnectionCarriesBytesBothWays)
{
    MosquittoPeer broker;
    open("mqtt://127.0.0.1:" + std::to_string(broker.port()));
    auto events = recorder.waitFor(1);
    ASSERT_FALSE(events.empty());
    const auto* opening = opened(events[0]);
    ASSERT_TRUE(opening);
    ASSERT_EQ(opening->details.size(), 2u);
    EXPECT_EQ(opening->details[0], "TCP");
    expectElapsed(opening->details[1]);
    // A byte stream has no HTTP handshake, so there is no response to hand on.
    EXPECT_FALSE(opening->response);

    EXPECT_EQ(send(mqtt311ConnectPacket), "");
    EXPECT_EQ(recorder.waitForBytes(acceptedConnack.size()), acceptedConnack);
    for (const auto& event : recorder.events())
        if (const auto* received = std::get_if<TransportEvent::Received>(&event.value)) {
            // Bytes are passed on bare: label, size and details, which Socket.IO messages fill,
            // stay empty.
            EXPECT_TRUE(received->details.empty());
            EXPECT_FALSE(received->label);
            EXPECT_FALSE(received->size);
        }

    // Closing by the caller ends the stream without an ending event.
    EXPECT_EQ(run(transport->close()), "");
    // A second close has to succeed quietly as well.
    EXPECT_EQ(run(transport->close()), "");
    const std::size_t count = recorder.events().size();
    // Leaves time for a late ending event to show up; the count must not change.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(recorder.events().size(), count);
    EXPECT_EQ(send(mqtt311ConnectPacket), "Not connected.");
}

TEST_F(StreamTransportPeerTest, TLSWithoutVerificationOpensAndCarriesBytes)
{
    MosquittoPeer broker({MosquittoListener{.tls = true, .lines = {}}});
    // Three schemes that all mean TLS, two of them with capitals, since the case of a scheme
    // doesn't matter.
    for (const char* scheme : {"mqtts", "SSL", "Tls"}) {
        SCOPED_TRACE(scheme);
        Recorder attempt;
        // A transport and recorder per scheme, so that one attempt's events can't be taken for
        // another's.
        auto secure = std::make_shared<StreamTransport>(runtime);
        ResolvedConnection connection;
        connection.url = std::string(scheme) + "://127.0.0.1:" + std::to_string(broker.port());
        connection.settings.verifyTLS = false;
        secure->open(connection, attempt.sink(executor));
        auto events = attempt.waitFor(1);
        ASSERT_FALSE(events.empty());
        const auto* opening = opened(events[0]);
        ASSERT_TRUE(opening) << (failed(events[0]) ? failed(events[0])->text : "");
        // mosquitto and our OpenSSL agree on the newest version.
        EXPECT_EQ(opening->details.at(0), "TLS 1.3");
        expectElapsed(opening->details.at(1));

        EXPECT_EQ(run(secure->send(ConnectionPayload::binary(mqtt311ConnectPacket))), "");
        EXPECT_EQ(attempt.waitForBytes(acceptedConnack.size()), acceptedConnack);
        EXPECT_EQ(run(secure->close()), "");
        // Let go while `attempt` still exists, because the sink points into it.
        secure.reset();
    }
}

TEST_F(StreamTransportPeerTest, HandshakeFailuresHaveTheirSentences)
{
    MosquittoPeer broker({MosquittoListener{}, MosquittoListener{.tls = true, .lines = {}}});
    const struct {
        std::string url;
        // The first case fails on the certificate and needs verification on. The second turns it
        // off, so that its failure can come only from the handshake with a plain port.
        bool verify;
        std::string expected;
    } cases[] = {
        // The test certificate is self-signed, so no system root vouches for it.
        {"mqtts://127.0.0.1:" + std::to_string(broker.port(1)), true,
         "The broker\u2019s certificate couldn\u2019t be verified (self-signed certificate). You can turn off verification in Settings."},
        // TLS against the plain port: the broker hangs up on the hello.
        {"mqtts://127.0.0.1:" + std::to_string(broker.port(0)), false,
         "). Is this a TLS port? Plain MQTT uses mqtt://."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.url);
        Recorder attempt;
        auto stream = std::make_shared<StreamTransport>(runtime);
        ResolvedConnection connection;
        connection.url = test.url;
        connection.settings.verifyTLS = test.verify;
        stream->open(connection, attempt.sink(executor));
        auto events = attempt.waitFor(1);
        ASSERT_EQ(events.size(), 1u);
        const auto* failure = failed(events[0]);
        ASSERT_TRUE(failure);
        // Compares the end of the sentence, because in the second case the text before the bracket
        // depends on how the handshake broke off.
        EXPECT_TRUE(failure->text.ends_with(test.expected)) << failure->text;
        EXPECT_TRUE(failure->details.empty());
        // Not final, although the certificate case would fail the same way again with the same
        // settings.
        EXPECT_FALSE(failure->final);
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(attempt.events().size(), 1u) << "one ending event only";
    }
}

TEST_F(StreamTransportPeerTest, RefusedPortFailsBeforeOpening)
{
    // A loopback port nobody listens on, so the system refuses at once and the first event is
    // already the failure.
    const unsigned short port = KtTest::freeLoopbackPort();
    open("mqtt://127.0.0.1:" + std::to_string(port));
    auto events = recorder.waitFor(1);
    ASSERT_EQ(events.size(), 1u);
    const auto* failure = failed(events[0]);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, "Nothing answers on 127.0.0.1:" + std::to_string(port) +
                                 ": the connection was refused. Check the address and the port.");
    EXPECT_FALSE(failure->final);
}

TEST_F(StreamTransportPeerTest, InvalidAddressFailsWithoutConnectingAndHidesSecrets)
{
    ResolvedConnection connection;
    // User and password but no host, so the address can't be used. The error has to be built from
    // `displayURL`, where the password is masked.
    connection.url = "mqtt://user:s3cret@";
    connection.displayURL = "mqtt://user:\u2022\u2022\u2022@";
    transport->open(connection, recorder.sink(executor));
    auto events = recorder.waitFor(1);
    ASSERT_EQ(events.size(), 1u);
    const auto* failure = failed(events[0]);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, ConnectionError::invalidURL(connection.displayURL).description());
    EXPECT_EQ(failure->text.find("s3cret"), std::string::npos);
    EXPECT_FALSE(failure->final);
}

TEST_F(StreamTransportPeerTest, BrokerDroppingTheConnectionIsALoss)
{
    MosquittoPeer broker;
    open("mqtt://127.0.0.1:" + std::to_string(broker.port()));
    ASSERT_TRUE(opened(recorder.waitFor(1).at(0)));
    // A CONNECT without its body is malformed; the broker hangs up.
    EXPECT_EQ(send({0x10, 0x00}), "");
    auto events = recorder.waitFor(2);
    ASSERT_EQ(events.size(), 2u);
    const auto* ending = closed(events[1]);
    ASSERT_TRUE(ending);
    // A raw stream has no close code, so that field is empty. The end came from the other side
    // without being asked for, which makes it a loss.
    EXPECT_EQ(ending->closure, (TrevixKit::TransportClosure{std::nullopt, "The broker ended the connection.", true, std::nullopt, {}}));
    EXPECT_EQ(send(mqtt311ConnectPacket), "Not connected.");
}

TEST_F(StreamTransportPeerTest, BytesBeforeTheEndArriveInBoundedChunksFirst)
{
    // More than two reads' worth, then the end.
    Bytes sent(600000);
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    // The lambda refers to `sent`, which is declared first and so outlives the listener and its
    // thread.
    OneShotListener peer([&](tcp::socket& socket) {
        asio::write(socket, asio::buffer(sent));
        socket.close();
    });
    open("mqtt://127.0.0.1:" + std::to_string(peer.port));
    ASSERT_TRUE(opened(recorder.waitFor(1).at(0)));
    EXPECT_EQ(recorder.waitForBytes(sent.size()), sent);

    // The ending comes after every chunk.
    std::vector<TransportEvent> events;
    // The last bytes may be recorded a moment before the ending, so the list is polled for up to
    // 100 × 20 ms, or 2 s. It isn't empty, since Opened is already in it.
    for (int i = 0; i < 100; ++i) {
        events = recorder.events();
        if (closed(events.back()))
            break;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(closed(events.back()));
    EXPECT_EQ(closed(events.back())->closure.reason, "The broker ended the connection.");
    EXPECT_TRUE(closed(events.back())->closure.lost);
    // Leaves out the first event, Opened, and the last, Closed. What lies between has to be
    // received bytes, in chunks of 1 to `maximumReadSize`.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        const auto* received = std::get_if<TransportEvent::Received>(&events[i].value);
        ASSERT_TRUE(received) << "event " << i;
        EXPECT_GE(received->payload.binaryValue().size(), 1u);
        EXPECT_LE(received->payload.binaryValue().size(), StreamTransport::maximumReadSize);
    }
}

TEST_F(StreamTransportPeerTest, SendsKeepTheirOrder)
{
    std::promise<Bytes> arrived;
    // The promise is kept once `readAll` returns, which takes the end of the stream; until the
    // transport closes, `arrived` stays open.
    OneShotListener peer([&](tcp::socket& socket) { arrived.set_value(readAll(socket)); });
    open("mqtt://127.0.0.1:" + std::to_string(peer.port));
    ASSERT_TRUE(opened(recorder.waitFor(1).at(0)));

    // Many sends in flight at once, of sizes that take several writes each.
    Bytes expected;
    std::vector<std::future<std::string>> results;
    for (int i = 0; i < 60; ++i) {
        // Sizes grow from 1 byte to 241,842, about 7 MB in all. Each chunk is filled with its own
        // index, so a chunk that overtakes another changes the result.
        Bytes chunk(static_cast<std::size_t>(1 + i * 4099), static_cast<std::uint8_t>(i));
        // Copied before the chunk is moved into the payload below.
        expected.insert(expected.end(), chunk.begin(), chunk.end());
        auto promise = std::make_shared<std::promise<std::string>>();
        results.push_back(promise->get_future());
        // Started without waiting for the one before, unlike `send`, so that many writes are
        // pending together.
        KelvorPlatform::spawn(executor, transport->send(ConnectionPayload::binary(std::move(chunk))),
                              [promise](KelvorPlatform::Outcome<void> outcome) {
                                  try {
                                      outcome.get();
                                      promise->set_value("");
                                  } catch (const std::exception& error) {
                                      promise->set_value(error.what());
                                  }
                              });
    }
    // The close below must come after every send has reported success.
    for (auto& result : results) {
        ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(result.get(), "");
    }
    EXPECT_EQ(run(transport->close()), "");
    auto bytes = arrived.get_future();
    ASSERT_EQ(bytes.wait_for(10s), std::future_status::ready);
    // Compared as a single bool, so a failure prints the sentence instead of the bytes.
    EXPECT_TRUE(bytes.get() == expected) << "bytes arrived out of order or incomplete";
}

// Queued writes, without a task each, keep their order; a payload it can't carry comes back
// as its ticket's sentence and the others still go.
TEST_F(StreamTransportPeerTest, QueuedWritesKeepTheirOrderAndRefusalsComeBackWithTheirTicket)
{
    std::promise<Bytes> arrived;
    OneShotListener peer([&](tcp::socket& socket) { arrived.set_value(readAll(socket)); });
    open("mqtt://127.0.0.1:" + std::to_string(peer.port));
    ASSERT_TRUE(opened(recorder.waitFor(1).at(0)));
    ASSERT_TRUE(transport->queuesSends());

    Bytes expected;
    for (int i = 0; i < 60; ++i) {
        // A payload that can't be carried is put in the middle of the queue. Ticket 100 lies
        // outside the 0 to 59 of the others, so the outcome can be traced to it.
        if (i == 30)
            transport->queue(ConnectionPayload::text("CONNECT"), 100);
        Bytes chunk(static_cast<std::size_t>(1 + i * 4099), static_cast<std::uint8_t>(i));
        expected.insert(expected.end(), chunk.begin(), chunk.end());
        transport->queue(ConnectionPayload::binary(std::move(chunk)), static_cast<std::uint64_t>(i));
    }
    // Opened and one Sent are all that is expected: the refusal is reported with its ticket, while
    // the 60 writes that go through give no outcome.
    const auto events = recorder.waitFor(2);
    ASSERT_EQ(events.size(), 2u);
    const auto* sent = std::get_if<TransportEvent::Sent>(&events[1].value);
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->outcomes.size(), 1u);
    EXPECT_EQ(sent->outcomes[0].ticket, 100u);
    EXPECT_EQ(sent->outcomes[0].error, "Only bytes go on this connection.");
    // A send with a task after them goes after them.
    EXPECT_EQ(send({0xAB}), "");
    expected.push_back(0xAB);
    EXPECT_EQ(run(transport->close()), "");
    auto bytes = arrived.get_future();
    ASSERT_EQ(bytes.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(bytes.get() == expected) << "bytes arrived out of order or incomplete";
    // Still the same two events: neither the finished writes nor the close added one.
    EXPECT_EQ(recorder.events().size(), 2u);
}

TEST_F(StreamTransportPeerTest, SendsAreRefusedUntilOpenAndCloseWhileConnectingYieldsNothing)
{
    // Accepts but never answers the TLS hello, so the attempt stays in its handshake.
    OneShotListener silent([](tcp::socket& socket) { readAll(socket); });

    EXPECT_EQ(send(mqtt311ConnectPacket), "Not connected.");   // before open
    open("mqtts://127.0.0.1:" + std::to_string(silent.port), false);
    // Long enough for the TCP connection to stand, while the TLS handshake can't finish.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(send(mqtt311ConnectPacket), "Not connected.");   // while connecting
    // The kind of payload is checked before the state, so text gets this sentence even though the
    // connection isn't open yet.
    EXPECT_EQ(run(transport->send(ConnectionPayload::text("hello"))), "Only bytes go on this connection.");

    EXPECT_EQ(run(transport->close()), "");
    std::this_thread::sleep_for(300ms);
    // Closing in the middle of the handshake cancels the attempt silently, with neither Opened nor
    // Failed.
    EXPECT_TRUE(recorder.events().empty());
}

TEST_F(StreamTransportPeerTest, TextIsRefusedOnAnOpenConnection)
{
    MosquittoPeer broker;
    open("mqtt://127.0.0.1:" + std::to_string(broker.port()));
    ASSERT_TRUE(opened(recorder.waitFor(1).at(0)));
    // The same sentence as while connecting: being open doesn't change what can be carried.
    EXPECT_EQ(run(transport->send(ConnectionPayload::text("CONNECT"))), "Only bytes go on this connection.");
}

TEST_F(StreamTransportPeerTest, DroppingTheTransportClosesItsConnection)
{
    std::promise<Bytes> arrived;
    OneShotListener peer([&](tcp::socket& socket) { arrived.set_value(readAll(socket)); });
    open("mqtt://127.0.0.1:" + std::to_string(peer.port));
    ASSERT_TRUE(opened(recorder.waitFor(1).at(0)));
    // Releases the test's reference without calling `close`. The listener's `readAll` returns only
    // when the stream ends, so the promise being kept proves that the socket was closed.
    transport.reset();
    // The peer sees the end of the stream.
    auto bytes = arrived.get_future();
    EXPECT_EQ(bytes.wait_for(10s), std::future_status::ready);
}

} // namespace
