/*
 * Drives a connection session through connecting, sending, receiving, losing and ending, on a
 * clock that moves only when a test advances it. The session asks a factory for a new transport
 * for each attempt; the transport reports back through a sink, and its events are applied when the
 * executor runs. So a test puts events in the sink, runs the executor, and only then reads state,
 * log and counters. EchoTransport answers by itself after a delay, while FakeTransport leaves
 * every answer to the test. The last tests use the echo without a session.
 */
#include <TrevixKit/connections/ConnectionBuilder.h>
#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/connections/ConnectionSession.h>
#include <TrevixKit/connections/EchoTransport.h>
#include <platform/ManualExecutor.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace TrevixKit;
using namespace std::chrono_literals;
using KelvorPlatform::ManualExecutor;
using State = ConnectionSession::State;
using Kind = LogEntry::Kind;

namespace {

// Records what the session asks of it; the test plays the server through the sink.
class FakeTransport final : public ConnectionTransport {
public:
    // Reports nothing by itself, so an attempt stays unanswered until the test uses the sink. That
    // is how the time-outs are brought about.
    void open(ResolvedConnection connection, TransportEventSink events) override
    {
        opened = std::move(connection);
        sink = std::move(events);
    }
    KelvorPlatform::Task<void> send(ConnectionPayload) override
    {
        // A failure here comes after the session has already accepted the message, so it ends up
        // in the log and not in the result of the session's own send.
        if (failSends)
            throw ConnectionError::invalidMessage("Not connected.");
        co_return;
    }
    KelvorPlatform::Task<void> close() override
    {
        // Counted and not just noted, so a test can tell that the session closed a transport once,
        // or not at all.
        ++closes;
        co_return;
    }
    // Empty until the session calls open.
    std::optional<ResolvedConnection> opened;
    TransportEventSink sink;
    int closes = 0;
    bool failSends = false;
};

// Skips the builder, so a test sets just the settings it is about and the rest get their defaults.
ResolvedConnection resolved(std::map<std::string, JSONValue> settings = {}, Connection::Kind kind = Connection::Kind::websocket)
{
    return ResolvedConnection(kind, "ws://echo.test/a", {}, ConnectionSettings(settings));
}

// The order of the members matters. The session is declared last and so destroyed first, while the
// executor and the lists its callbacks use still exist.
struct Fixture {
    ManualExecutor executor;
    std::vector<std::shared_ptr<EchoTransport>> echoes;
    std::vector<ConnectionSummary> summaries;
    std::shared_ptr<ConnectionSession> session = ConnectionSession::make(executor, [this](Connection::Kind) {
        // Every attempt adds an echo, so echoes[1] is the first retry and the size of the list
        // tells how many attempts there were.
        auto echo = std::make_shared<EchoTransport>(executor, 1s);
        echoes.push_back(echo);
        return echo;
    });
    Fixture()
    {
        // The callback holds the address of this fixture, which therefore must stay where it is.
        session->onEnd = [this](const ConnectionSummary& summary) { summaries.push_back(summary); };
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        for (const auto& entry : session->log().entries)
            result.push_back(entry.text);
        return result;
    }
    // Needs at least one entry, so it is used only after connect has written to the log.
    const LogEntry& last() const { return session->log().entries.back(); }
};

} // namespace

TEST(DurationText, WholeSecondsMinutesAndHours)
{
    struct Row {
        double seconds;
        std::string text;
    };
    // Fractions are cut off, not rounded: 59.9 is still 59 s. From an hour on the seconds are left
    // out: 7260 = 2 * 3600 + 60 gives "2 h 1 min". Negative values and NaN become 0 s.
    for (const auto& [seconds, text] : {Row {59.9, "59 s"}, Row {60, "1 min 0 s"}, Row {3599, "59 min 59 s"},
                                         Row {7260, "2 h 1 min"}, Row {-5, "0 s"}, Row {NAN, "0 s"}}) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(durationText(seconds), text);
    }
    EXPECT_EQ(millisecondsText(500), "500 ms");
    // Rounding up would give 1000 ms, a value that is written in seconds.
    EXPECT_EQ(millisecondsText(999.9), "999 ms");
    EXPECT_EQ(millisecondsText(5000), "5 s");
}

TEST(ConnectionSession, ConnectsSendsAndReceivesThroughTheEchoTransport)
{
    Fixture f;
    int opens = 0;
    // A reopening adds 100, so a total of 1 proves both that there was one opening and that it was
    // told as the first.
    f.session->onOpen = [&](const ResolvedConnection&, bool again) { opens += again ? 100 : 1; };
    std::vector<std::int64_t> receivedIDs;
    f.session->onReceived = [&](const ConnectionPayload&, std::int64_t id) { receivedIDs.push_back(id); };

    f.session->connect(resolved());
    // The state changes inside connect, before the executor has run.
    EXPECT_EQ(f.session->state(), State::connecting());
    EXPECT_TRUE(f.session->isActive());
    // The echo opens after one second. Stopping a millisecond short of it shows that the delay is
    // kept.
    f.executor.advance(999ms);
    EXPECT_FALSE(f.session->isOpen());
    f.executor.advance(1ms);
    ASSERT_TRUE(f.session->isOpen());
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(f.texts(), (std::vector<std::string> {"Connecting to ws://echo.test/a\u2026", "Connected to ws://echo.test/a"}));
    EXPECT_EQ(f.last().details, (std::vector<std::string> {"Test connection: every message comes back"}));
    EXPECT_EQ(f.echoes[0]->isOpen(), true);

    EXPECT_TRUE(f.session->send(ConnectionPayload::text("hello")));
    // send only accepts the message; the delivery runs on the executor, and the counter is read
    // after that.
    f.executor.runUntilIdle();
    EXPECT_EQ(f.session->sent(), 1);
    f.executor.advance(500ms);
    EXPECT_EQ(f.session->received(), 1);
    EXPECT_EQ(f.last().kind, Kind::received);
    EXPECT_EQ(f.last().text, "hello");
    // The callback gets the id of the log entry, so a listener can find the message in the log.
    EXPECT_EQ(receivedIDs, (std::vector<std::int64_t> {f.last().id}));

    // A Socket.IO emit asking for an acknowledgement: the detail, the echo and the Ack.
    SocketIOEmit emit {"ping", {SocketIOArgument::makeJSON("1")}, 0.5};
    EXPECT_TRUE(f.session->send(ConnectionPayload::event(emit)));
    EXPECT_EQ(f.last().details, (std::vector<std::string> {"Ack requested \u00B7 500 ms"}));
    // Both answers arrive in this step, the echoed event and then the Ack, which takes the counter
    // from 1 to 3. The Ack is the last entry and holds the arguments as "[1]".
    f.executor.advance(500ms);
    EXPECT_EQ(f.last().label, MessageLabel::ack("ping"));
    EXPECT_EQ(f.last().text, "[1]");
    EXPECT_EQ(f.session->received(), 3);

    // A listener that rejects the event keeps it out of the log and the counters.
    f.session->listens = [](const std::string& name) { return name != "ping"; };
    // Without this an Ack would come back too and add an entry of its own, whatever the listener
    // says about the event.
    emit.ackTimeout.reset();
    f.session->send(ConnectionPayload::event(emit));
    // Taken after send, because sending writes an entry itself; what is compared is only what the
    // echo adds.
    const auto before = f.session->log().entries.size();
    f.executor.advance(500ms);
    EXPECT_EQ(f.session->log().entries.size(), before);
    EXPECT_EQ(f.session->received(), 3);
}

TEST(ConnectionSession, ReconnectsAfterTheDelayAndCountsFromTheLastOpening)
{
    Fixture f;
    f.session->connect(resolved());
    // The connection opens at 1 s and is lost at 11 s. Both moments matter for the times checked
    // at the end.
    f.executor.advance(1s);
    f.executor.advance(10s);
    f.echoes[0]->loseConnection();
    f.executor.runUntilIdle();
    ASSERT_EQ(f.session->state().kind, State::Kind::reconnecting);
    EXPECT_EQ(f.session->state().attempt, 1);
    EXPECT_EQ(f.session->state().tries, 5);
    // The time of the next try is set only during the wait; once the try starts, the state has
    // none.
    EXPECT_TRUE(f.session->state().next);
    EXPECT_EQ(f.last().text, "Connection lost \u00B7 1006");
    EXPECT_EQ(f.last().kind, Kind::error);

    // The delay before a retry is 3 seconds by default, and no transport is made until it has
    // passed completely.
    f.executor.advance(2999ms);
    EXPECT_EQ(f.echoes.size(), 1u);
    f.executor.advance(1ms);
    EXPECT_EQ(f.echoes.size(), 2u);
    EXPECT_EQ(f.session->state(), State::reconnecting(1, 5, std::nullopt));
    EXPECT_EQ(f.last().text, "Try 1 of 5\u2026");
    // The echo counts itself open as soon as the session has asked it to open. The session waits
    // for the opened event, one second later.
    EXPECT_EQ(f.echoes[1]->isOpen(), true);
    f.executor.advance(1s);
    EXPECT_EQ(f.last().text, "Connected again on try 1 of 5");
    EXPECT_TRUE(f.session->isOpen());

    // 125 s after the second opening gives the "2 min 5 s" in the log.
    f.executor.advance(125s);
    f.session->disconnect();
    f.executor.runUntilIdle();
    EXPECT_EQ(f.last().text, "Closed by you after 2 min 5 s");
    EXPECT_EQ(f.session->state(), State::closed(ConnectionEnding::byYou()));
    EXPECT_FALSE(f.echoes[1]->isOpen());   // closed by the session
    ASSERT_EQ(f.summaries.size(), 1u);
    // The clock stands at 140 s and the first opening was at 1 s, which makes 139. The log line
    // counts from the last opening instead, so the two figures differ on purpose.
    EXPECT_EQ(f.summaries[0].duration, 1 + 10 + 3 + 1 + 125 - 1);   // from the first opening
    EXPECT_EQ(f.summaries[0].ending, ConnectionEnding::byYou());
}

TEST(ConnectionSession, GivesUpAfterTheTriesAndTimesOutHandshakes)
{
    ManualExecutor executor;
    std::vector<std::shared_ptr<FakeTransport>> fakes;
    auto session = ConnectionSession::make(executor, [&](Connection::Kind) {
        fakes.push_back(std::make_shared<FakeTransport>());
        return fakes.back();
    });
    std::vector<ConnectionSummary> summaries;
    session->onEnd = [&](const ConnectionSummary& summary) { summaries.push_back(summary); };

    // reconnectTries 1: lost after opening, the one retry times out, then it stops.
    session->connect(resolved({{"reconnectTries", 1}}));
    // The event is only queued by the sink; the session changes when the executor runs.
    fakes[0]->sink(TransportEvent::opened({}));
    executor.runUntilIdle();
    // The true marks the connection as lost, which is what starts a retry. The same event with
    // false is a closing by the server.
    fakes[0]->sink(TransportEvent::closed({std::nullopt, std::nullopt, true, std::nullopt, {}}));
    executor.runUntilIdle();
    EXPECT_EQ(session->state().attempt, 1);
    EXPECT_EQ(session->state().tries, 1);
    executor.advance(3s);
    ASSERT_EQ(fakes.size(), 2u);
    // The transport is told which retry it belongs to, counting from 1.
    EXPECT_EQ(fakes[1]->opened->attempt, 1);
    executor.advance(10s);   // the default handshake time-out
    const auto& entries = session->log().entries;
    // The try that timed out is logged first and giving up after it, so the reason is the last
    // entry but one.
    EXPECT_EQ(entries[entries.size() - 2].text, "No answer within 10 s.");
    EXPECT_EQ(entries.back().text, "Stopped trying after 1 tries");
    // The connection had been open, so it ends as lost and not with the time-out of the retry.
    EXPECT_EQ(session->state(), State::closed(ConnectionEnding::lost()));
    // The session closes a transport that never answered, since nothing else would end it.
    EXPECT_EQ(fakes[1]->closes, 1);
    // One summary covers the opening and all retries.
    ASSERT_EQ(summaries.size(), 1u);

    // A first attempt that times out is never retried; its summary has duration 0.
    session->connect(resolved({{"handshakeTimeout", 2}}));
    executor.advance(2s);
    EXPECT_EQ(session->log().entries.back().text, "No answer within 2 s.");
    EXPECT_EQ(session->state(), State::closed(ConnectionEnding::failed("No answer within 2 s.")));
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[1].duration, 0);

    // Events of a replaced attempt are never applied.
    session->connect(resolved({{"handshakeTimeout", 0}}));
    // Holds on to the transport after the session has let it go, so that a late event can still be
    // sent through its sink.
    auto stale = fakes.back();
    executor.advance(1h);   // no time-out with 0
    EXPECT_EQ(session->state(), State::connecting());
    session->disconnect();
    // The log says "Cancelled" because nothing had opened yet, although the state is the same as
    // for an ordinary disconnect.
    EXPECT_EQ(session->log().entries.back().text, "Cancelled");
    // An opened event that was still applied would bring back a session the user has ended.
    stale->sink(TransportEvent::opened({}));
    executor.runUntilIdle();
    EXPECT_EQ(session->state(), State::closed(ConnectionEnding::byYou()));
}

TEST(ConnectionSession, RefusalsServerClosesAndDeliveryFailures)
{
    ManualExecutor executor;
    std::vector<std::shared_ptr<FakeTransport>> fakes;
    // The return type must be written out, since nullptr and a pointer to FakeTransport don't give
    // one common type.
    auto session = ConnectionSession::make(executor, [&](Connection::Kind kind) -> std::shared_ptr<ConnectionTransport> {
        if (kind == Connection::Kind::mqtt)
            return nullptr;
        fakes.push_back(std::make_shared<FakeTransport>());
        return fakes.back();
    });

    // A factory that has no transport for the kind ends the attempt within connect itself, so the
    // executor need not run.
    session->connect(resolved({}, Connection::Kind::mqtt));
    EXPECT_EQ(session->log().entries.back().text, "This version can\u2019t connect MQTT yet.");
    EXPECT_EQ(session->state(), State::closed(ConnectionEnding::failed("This version can\u2019t connect MQTT yet.")));

    // A refused first attempt ends, reconnect on or not, and keeps the server's answer.
    const HandshakeResponse refusal {401, {{"WWW-Authenticate", "Bearer"}}, "no"};
    session->connect(resolved());
    // Reconnecting is only for connections that have been open. A refusal of the first attempt is
    // final, and the answer is kept both on the session and on the log entry.
    fakes.back()->sink(TransportEvent::failed("Refused", {"detail"}, refusal));
    executor.runUntilIdle();
    EXPECT_EQ(session->refusal(), refusal);
    EXPECT_EQ(session->state().ending, ConnectionEnding::failed("Refused"));
    EXPECT_EQ(session->log().entries.back().response, refusal);

    // Open, a failed delivery, then the server closes.
    session->connect(resolved());
    // A new attempt forgets the refusal of the one before.
    EXPECT_FALSE(session->refusal());
    // Before the opened event send returns false and counts nothing, which is why the counter
    // below is 1 and not 2.
    EXPECT_FALSE(session->send(ConnectionPayload::text("too early")));
    fakes.back()->sink(TransportEvent::opened({}));
    executor.runUntilIdle();
    fakes.back()->failSends = true;
    // True means accepted, not delivered. The failure follows as a log entry and the message stays
    // counted as sent.
    EXPECT_TRUE(session->send(ConnectionPayload::text("x")));
    executor.runUntilIdle();
    EXPECT_EQ(session->log().entries.back().text, "Couldn\u2019t send: Not connected.");
    EXPECT_EQ(session->sent(), 1);
    fakes.back()->sink(TransportEvent::closed({1000, "bye", false, std::nullopt, {}}));
    executor.runUntilIdle();
    EXPECT_EQ(session->log().entries.back().text, "Closed by the server \u00B7 1000 \u00B7 \u201Cbye\u201D");
    EXPECT_EQ(fakes.back()->closes, 0);   // it reported its own closing
    EXPECT_FALSE(session->isActive());
}

// Observers hear of a burst of received messages once, with everything already in place; a
// change of another kind inside the burst comes after the messages before it, in order.
TEST(ConnectionSession, ReceivedBurstsAreToldOnceAndInOrderWithOtherChanges)
{
    ManualExecutor executor;
    std::shared_ptr<FakeTransport> fake;
    auto session = ConnectionSession::make(executor, [&](Connection::Kind) {
        fake = std::make_shared<FakeTransport>();
        return fake;
    });
    session->connect(resolved());
    fake->sink(TransportEvent::opened({}));
    executor.runUntilIdle();
    ASSERT_TRUE(session->isOpen());

    // The observers are connected after the opening, so the list holds only what the bursts cause.
    std::vector<std::string> heard;
    // Writes down the counters as they are at the moment of the call, which shows whether the
    // changes were in place before the observers heard of them.
    session->receivedChanged.connect([&] {
        heard.push_back("received " + std::to_string(session->received()) + " of log "
                        + std::to_string(session->log().entries.size()));
    });
    session->logChanged.connect([&] { heard.push_back("log " + session->log().entries.back().text); });
    session->stateChanged.connect([&] { heard.push_back("state"); });
    std::vector<std::int64_t> ids;
    session->onReceived = [&](const ConnectionPayload&, std::int64_t id) { ids.push_back(id); };

    // All five are queued before the executor runs, which is what makes them one burst.
    for (int i = 0; i < 5; ++i)
        fake->sink(TransportEvent::received(ConnectionPayload::text("m" + std::to_string(i))));
    executor.runUntilIdle();
    // The log has 7 entries: the two lines about connecting and the five messages. The counter is
    // told before the log.
    EXPECT_EQ(heard, (std::vector<std::string> {"received 5 of log 7", "log m4"}));
    EXPECT_EQ(ids.size(), 5u);
    const auto& entries = session->log().entries;
    EXPECT_EQ(entries[2].text, "m0");
    EXPECT_EQ(entries[6].text, "m4");
    EXPECT_EQ(entries[2].date, entries[6].date);   // one clock read for the burst

    heard.clear();
    fake->sink(TransportEvent::received(ConnectionPayload::text("a")));
    fake->sink(TransportEvent::note(Kind::event, "note", {}));
    fake->sink(TransportEvent::received(ConnectionPayload::text("b")));
    fake->sink(TransportEvent::closed({1000, "bye", false, std::nullopt, {}}));
    fake->sink(TransportEvent::received(ConnectionPayload::text("after the end")));
    executor.runUntilIdle();
    // The note makes the session tell of "a" first, and the closing does the same for "b". That is
    // why the log is at 8 and then at 10, with the note between them. The message behind the
    // closing is dropped, so the counter stays at 7.
    EXPECT_EQ(heard, (std::vector<std::string> {"received 6 of log 8", "log a", "log note", "received 7 of log 10",
                                                "log b", "log Closed by the server \u00B7 1000 \u00B7 \u201Cbye\u201D",
                                                "state"}));
    EXPECT_EQ(session->received(), 7);

    // A handler that ends the session inside a burst still tells what came before.
    session->connect(resolved());
    fake->sink(TransportEvent::opened({}));
    executor.runUntilIdle();
    heard.clear();
    // Calls disconnect from inside the session's own handling of a burst, so the session must cope
    // with its state changing between two messages.
    session->onReceived = [&](const ConnectionPayload& payload, std::int64_t) {
        if (payload.textValue() == "stop")
            session->disconnect();
    };
    fake->sink(TransportEvent::received(ConnectionPayload::text("stop")));
    fake->sink(TransportEvent::received(ConnectionPayload::text("dropped")));
    executor.runUntilIdle();
    ASSERT_GE(heard.size(), 2u);
    // The ending adds one more entry after this notice, hence the - 1. The received counter is
    // back at 1 because a new connection starts it again.
    EXPECT_EQ(heard[0], "received 1 of log " + std::to_string(session->log().entries.size() - 1));
    EXPECT_EQ(heard[1], "log stop");
    EXPECT_EQ(session->received(), 1);
    EXPECT_NE(session->log().entries.back().text, "dropped");
}

TEST(ConnectionSession, ReleasedSessionClosesItsTransport)
{
    ManualExecutor executor;
    std::weak_ptr<EchoTransport> weakEcho;
    std::shared_ptr<EchoTransport> echo;
    {
        // The session lives only in this block. The outer pointer keeps the echo alive so that it
        // can still be asked afterwards.
        auto session = ConnectionSession::make(executor, [&](Connection::Kind) {
            echo = std::make_shared<EchoTransport>(executor, 1s);
            return echo;
        });
        session->connect(resolved());
        executor.advance(1s);
        ASSERT_TRUE(session->isOpen());
        // Leaves a delivery under way when the session goes, so the work still queued must cope
        // without it.
        EXPECT_TRUE(session->send(ConnectionPayload::text("in flight")));
    }
    executor.runUntilIdle();
    executor.advance(1s);
    EXPECT_FALSE(echo->isOpen());
}

TEST(ConnectionSession, SecretValuesAreMaskedInTheAddressItLogs)
{
    ManualExecutor executor;
    auto session = ConnectionSession::make(executor, [&](Connection::Kind) {
        return std::make_shared<EchoTransport>(executor, 1s);
    });
    std::string summaryURL;
    session->onEnd = [&](const ConnectionSummary& summary) { summaryURL = summary.url; };
    VariableContext variables;
    variables.environment = {KeyValue("token", "s3cr3t-value", std::nullopt, true, "secret")};
    const Connection connection(Connection::Kind::websocket, "ws://echo.test/feed?key={{token}}");
    const auto r = ConnectionBuilder::resolve(connection, std::nullopt, variables);
    // The transport needs the real value, so masking can't happen in the address itself: the
    // resolved connection holds both forms.
    EXPECT_EQ(r.url, "ws://echo.test/feed?key=s3cr3t-value");

    session->connect(r);
    executor.advance(1s);
    session->disconnect();
    // Goes through every entry, since the lines for connecting, connected and closed could each
    // carry the address.
    for (const auto& entry : session->log().entries)
        EXPECT_EQ(entry.text.find("s3cr3t-value"), std::string::npos) << entry.text;
    EXPECT_EQ(session->log().entries.front().text, "Connecting to ws://echo.test/feed?key={{token}}\u2026");
    EXPECT_EQ(summaryURL, "ws://echo.test/feed?key={{token}}");
}

TEST(EchoTransport, MQTTPublishesComeBackOnSwitchedOnTopics)
{
    ManualExecutor executor;
    auto echo = std::make_shared<EchoTransport>(executor, 2s);
    std::vector<TransportEvent> events;
    auto r = resolved({}, Connection::Kind::mqtt);
    r.mqtt = MQTTConnect();
    // Both filters match a/b, so a copy for each matching filter would show up as a second event.
    r.mqtt->subscriptions = {{"a/#", 0}, {"a/+", 1}};
    echo->open(r, TransportEventSink(executor, [&](TransportEvent event) { events.push_back(std::move(event)); }));
    executor.advance(2s);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<TransportEvent::Opened>(events[0].value).details,
              (std::vector<std::string> {"Test connection: messages on the topics switched on come back"}));
    EXPECT_EQ(std::get<TransportEvent::Note>(events[1].value).text, "Subscribed to a/#, a/+");

    // Finishes the send first and then moves the clock, because the echo comes back only after a
    // delay.
    const auto publish = [&](std::string topic) {
        KelvorPlatform::runToCompletion(executor,
                                        echo->send(ConnectionPayload::publish(MQTTPublish(std::move(topic), {'x'}, 1, false))));
        executor.advance(1s);
    };
    publish("a/b");
    EXPECT_EQ(events.size(), 3u);   // once, however many filters match
    EXPECT_EQ(std::get<TransportEvent::Received>(events[2].value).details, (std::vector<std::string> {"QoS 1"}));
    // No subscription matches c, so the publish succeeds but nothing returns.
    publish("c");
    EXPECT_EQ(events.size(), 3u);
    // The new list applies while the connection is open, without opening it again.
    KelvorPlatform::runToCompletion(executor, echo->updateSubscriptions({{"c", 0}}));
    publish("c");
    EXPECT_EQ(events.size(), 4u);

    echo->closeByServer(1000, "done");
    executor.runUntilIdle();
    const auto& closed = std::get<TransportEvent::Closed>(events.back().value).closure;
    EXPECT_EQ(closed, (TransportClosure {1000, "done", false, std::nullopt, {}}));
    try {
        KelvorPlatform::runToCompletion(executor, echo->send(ConnectionPayload::text("late")));
        // Reached only if send doesn't throw; without it the test would pass when the error is
        // missing.
        FAIL();
    } catch (const ConnectionError& error) {
        EXPECT_EQ(error.description(), "Not connected.");
    }
}

TEST(EchoTransport, ClosingBeforeTheDelayDropsTheConnectedEvent)
{
    ManualExecutor executor;
    auto echo = std::make_shared<EchoTransport>(executor, 2s);
    int events = 0;
    echo->open(resolved(), TransportEventSink(executor, [&](TransportEvent) { ++events; }));
    executor.advance(1s);
    // Closes one second into a delay of two. The clock then moves well past it, so an opening
    // still waiting would be counted.
    KelvorPlatform::runToCompletion(executor, echo->close());
    executor.advance(5s);
    EXPECT_EQ(events, 0);
    echo->loseConnection();   // not open: nothing
    executor.runUntilIdle();
    EXPECT_EQ(events, 0);
}
