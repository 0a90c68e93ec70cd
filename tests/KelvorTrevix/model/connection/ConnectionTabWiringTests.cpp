// A connection tab wired to its host: the callbacks' weak links and neutral answers, the
// composed message and the MQTT topics following edits, the console lines and the history
// entry of each ending, and the gRPC hand-offs.
#include <KelvorTrevix/model/connection/ConnectionTabWiring.h>

#include <TrevixKit/connections/ConnectionBuilder.h>
#include <platform/ManualExecutor.h>
#include <tests/KelvorTrevix/model/support/ConnectionTestTransport.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace KelvorTrevix;
using namespace std::chrono_literals;
using TrevixKit::Connection;
using TrevixKit::ConnectionEnding;
using TrevixKit::ConnectionSummary;
using TrevixKit::TransportEvent;
using Level = TrevixKit::ConsoleLine::Level;
using Kind = TrevixKit::Connection::Kind;

namespace {

using KtTest::ScriptedTransport;

// The application model's side, recorded.
class RecordingHost final : public ConnectionTabHost {
public:
    std::shared_ptr<TrevixKit::ConnectionTransport> connectionTransport(Kind) override
    {
        ++transportsAsked;
        // Each transport is kept after it is handed out, so a test can play the server through its
        // sink and read what the session sent to it.
        transports.push_back(std::make_shared<ScriptedTransport>());
        return transports.back();
    }
    bool isV3(const std::string& collectionID) override { return v3Collections.contains(collectionID); }
    const TrevixKit::ConnectionMessage* storedConnectionMessage(const std::string& itemID, const std::string&) override
    {
        // The pointer leads into the map itself. Inserting other items leaves it valid, but saving
        // the same item overwrites the message it points to.
        if (auto found = stored.find(itemID); found != stored.end())
            return &found->second;
        return nullptr;
    }
    void saveConnectionMessage(const TrevixKit::ConnectionMessage& message, const std::string& itemID, const std::string&) override
    {
        // Creates the entry or replaces it, so a save works for an item that was not stored
        // before; the counter tells a repeated save from a single one.
        stored.insert_or_assign(itemID, message);
        ++saves;
    }
    // A host that writes each change at once, as it comes.
    void composedMessageChanged(const std::shared_ptr<ConnectionTab>& tab) override
    {
        ++changes;
        // The decision whether to write belongs to storeComposedMessage; when it does write, the
        // call comes back to saveConnectionMessage on this same host.
        storeComposedMessage(*tab, *this);
    }
    TrevixKit::VariableContext variableContext(const std::optional<std::string>&) override { return variables; }
    void log(Level level, std::string text) override { lines.push_back({level, std::move(text)}); }
    void addHistoryEntry(TrevixKit::HistoryEntry entry) override { history.push_back(std::move(entry)); }
    void grpcMessageReceived(const TrevixKit::GRPCMessage& message, std::int64_t entryID, ConnectionTab&) override
    {
        // Keeps the JSON text with the log entry's id, the pair a test needs to match a message to
        // its row in the session's log.
        received.emplace_back(message.json, entryID);
    }
    void grpcCallEnded(ConnectionTab&, TrevixKit::ConnectionSession::CallResult call, ConnectionEnding ending) override
    {
        endedCalls.emplace_back(call.path, ending);
    }

    int transportsAsked = 0;
    std::vector<std::shared_ptr<ScriptedTransport>> transports;
    // Collection IDs for which isV3 answers true; any other ID, the empty one included, counts as
    // not v3 until a test inserts it.
    std::set<std::string> v3Collections;
    std::map<std::string, TrevixKit::ConnectionMessage> stored;
    int saves = 0;
    int changes = 0;
    TrevixKit::VariableContext variables;
    std::vector<ConnectionConsoleLine> lines;
    std::vector<TrevixKit::HistoryEntry> history;
    std::vector<std::pair<std::string, std::int64_t>> received;
    std::vector<std::pair<std::string, ConnectionEnding>> endedCalls;
};

// A plain struct rather than a test fixture class, so a table-driven test can build a new executor
// and host for every row.
struct WiringFixture {
    KelvorPlatform::ManualExecutor executor;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();

    std::shared_ptr<ConnectionTab> make(std::string name, Connection connection)
    {
        // The tab's callbacks do not keep the host alive, so the fixture's own pointer is what
        // holds it; resetting that pointer is how a test makes the host go away.
        return makeConnectionTab(executor, host, std::move(name), std::move(connection), {});
    }
    // Resolves and connects as the application model does, then lets the server answer.
    void connect(ConnectionTab& tab, std::optional<TrevixKit::GRPCCall> call = std::nullopt)
    {
        // Variables are resolved here, at connect time, so a test may set them after making the
        // tab.
        auto resolved = TrevixKit::ConnectionBuilder::resolve(tab.connection().get(), std::nullopt, host->variables);
        // The call is put in by hand after resolving; for the other kinds it stays empty.
        resolved.grpc = std::move(call);
        tab.connectedWith.set(tab.connection().get());
        tab.session()->connect(std::move(resolved));
        // The factory has to run before server() is used. Without this step, server() would find
        // no transport on a first connection, or could still return the previous attempt's on a
        // later one.
        executor.runUntilIdle();
        // Plays the server's acceptance; the second run then delivers it, so the session is open
        // when this returns.
        server().sink(TransportEvent::opened({}));
        executor.runUntilIdle();
    }
    // The transport asked for most recently, whichever tab asked. At least one connection must
    // have been started, since back() on an empty vector is undefined.
    ScriptedTransport& server() { return *host->transports.back(); }
};

// Fills in the fields the end line is built from and leaves the others at their defaults.
ConnectionSummary summary(Kind kind, std::string url, double duration, int messages, ConnectionEnding ending)
{
    ConnectionSummary s;
    s.url = std::move(url);
    s.kind = kind;
    s.duration = duration;
    s.messages = messages;
    s.ending = std::move(ending);
    return s;
}

} // namespace

TEST(ConnectionTabTexts, EndLines)
{
    using Call = TrevixKit::ConnectionSession::CallResult;
    // A fixed start, with the current time passed in as an argument, keeps the durations exact and
    // independent of the real clock.
    const auto start = std::chrono::system_clock::time_point(1'000'000s);
    Call finished;
    // The path begins with a slash here, while the expected lines show chat.Chat/Say without it.
    finished.path = "/chat.Chat/Say";
    finished.startedAt = start;
    finished.endedAt = start + 250ms;
    Call running = finished;
    // Without an end time the duration runs up to the time passed in: 1500 ms after the start
    // gives 1.5 s.
    running.endedAt.reset();

    struct Row {
        const char* what;
        ConnectionSummary summary;
        std::optional<Call> call;
        ConnectionConsoleLine line;
    };
    // A gRPC row takes its duration from the call and not from the summary: the summary says 1
    // second, yet the line reads 250 ms. For the other kinds the summary counts, so 125 seconds
    // become 2 min 5 s. Failed and lost endings move the line to the error level.
    const Row rows[] = {
        {"closed by you", summary(Kind::websocket, "ws://h/chat", 125, 14, ConnectionEnding::byYou()), std::nullopt,
         {Level::network, "WebSocket \u201CChat\u201D ws://h/chat \u00B7 Closed by you \u00B7 2 min 5 s \u00B7 14 messages"}},
        {"never opened: no duration part", summary(Kind::mqtt, "mqtt://h", 0, 0, ConnectionEnding::failed("Refused.")), std::nullopt,
         {Level::error, "MQTT \u201CChat\u201D mqtt://h \u00B7 " + ConnectionEnding::failed("Refused.").text() + " \u00B7 0 messages"}},
        {"lost", summary(Kind::socketio, "http://h", 3, 1, ConnectionEnding::lost()), std::nullopt,
         {Level::error, "Socket.IO \u201CChat\u201D http://h \u00B7 Connection lost \u00B7 3 s \u00B7 1 message"}},
        {"gRPC OK", summary(Kind::grpc, "http://h", 1, 2, ConnectionEnding::call({0, std::nullopt})), finished,
         {Level::network, "gRPC \u201CChat\u201D chat.Chat/Say \u00B7 " + ConnectionEnding::call({0, std::nullopt}).text()
                              + " \u00B7 250 ms \u00B7 2 messages"}},
        {"gRPC failed, still running at the end", summary(Kind::grpc, "http://h", 0, 0, ConnectionEnding::call({14, "down"})), running,
         {Level::error, "gRPC \u201CChat\u201D chat.Chat/Say \u00B7 " + ConnectionEnding::call({14, "down"}).text()
                            + " \u00B7 1.5 s \u00B7 0 messages"}},
    };
    // The same time is passed for every row, but it matters just for the call that is still
    // running.
    for (const auto& [what, s, call, line] : rows)
        EXPECT_EQ(connectionEndLine(s, "Chat", call, start + 1500ms), line) << what;
}

TEST(ConnectionTabTexts, ShortDurationsAndMessageCounts)
{
    struct Row {
        double seconds;
        std::string text;
    };
    // The unit is chosen before rounding. 0.9996 is under one second, so it stays in milliseconds
    // and rounds to 1000 ms; 59.96 is under a minute and rounds to 60.0 s. Whole minutes begin at
    // exactly 60, and a negative duration is shown as 0 ms.
    for (const auto& [seconds, text] : {Row {0.25, "250 ms"}, Row {0.0004, "0 ms"}, Row {0.9996, "1000 ms"}, Row {1, "1.0 s"},
                                        Row {12.5, "12.5 s"}, Row {59.96, "60.0 s"}, Row {60, "1 min 0 s"}, Row {-2, "0 ms"}})
        EXPECT_EQ(shortDurationText(seconds), text) << seconds;
    EXPECT_EQ(messageCountText(0), "0 messages");
    // One is the sole count with a singular noun; zero takes the plural.
    EXPECT_EQ(messageCountText(1), "1 message");
    EXPECT_EQ(messageCountText(2), "2 messages");
}

TEST(ConnectionTabWiring, CallbacksGiveNeutralAnswersOnceTheHostIsGone)
{
    WiringFixture f;
    auto tab = f.make("Chat", Connection(Kind::socketio, "http://127.0.0.1:1"));
    tab->collectionID().set("c1");
    tab->itemID().set("i1");
    // First shows the real answers with the host present, so that the neutral ones below can't
    // pass merely because nothing was set up.
    f.host->v3Collections.insert("c1");
    EXPECT_TRUE(tab->isV3());
    tab->editConnection([](Connection& c) { c.events = {{"hidden", false}}; });
    // An event with its listening switched off is hidden while the tab exists to be asked.
    EXPECT_FALSE(tab->session()->listens("hidden"));

    // Drops the last strong reference, which destroys the host. The fixture's connect() can't be
    // used from here on, because it reads the host's variables and transports.
    f.host.reset();
    EXPECT_FALSE(tab->isV3());
    tab->editConnection([](Connection& c) { c.message.text = "nobody saves this"; });   // does nothing
    // Connects directly with an empty variable context. The factory callback finds no host, so the
    // session has to end by itself instead of waiting for a transport.
    tab->session()->connect(TrevixKit::ConnectionBuilder::resolve(tab->connection().get(), std::nullopt, {}));
    f.executor.runUntilIdle();
    EXPECT_EQ(tab->session()->state().kind, TrevixKit::ConnectionSession::State::Kind::closed) << "no transport to try";

    // The tab gone, a session kept alive by someone else shows every event.
    auto session = tab->session();
    tab.reset();
    // With no tab to ask, the answer falls back to listening, so the same event that was hidden
    // above is now shown.
    EXPECT_TRUE(session->listens("hidden"));
}

TEST(ConnectionTabWiring, TheFactoryIsAskedAtEveryAttempt)
{
    WiringFixture f;
    auto tab = f.make("Chat", Connection(Kind::websocket, "ws://127.0.0.1:1/"));
    // Making a tab creates no transport; that waits for the first connection.
    EXPECT_EQ(f.host->transportsAsked, 0);
    f.connect(*tab);
    tab->session()->disconnect();
    // Lets the disconnect finish, so the next connect starts from an ended session.
    f.executor.runUntilIdle();
    f.connect(*tab);
    EXPECT_EQ(f.host->transportsAsked, 2);
}

TEST(ConnectionTabWiring, TheComposedMessageIsSavedAtOnceOnlyInACollectionV3Item)
{
    // A save is expected when three things hold together: the tab belongs to a stored item, its
    // collection is v3, and the kind is not gRPC. Each failing row breaks one of them.
    struct Row {
        const char* what;
        Kind kind;
        bool stored;
        bool v3;
        bool saves;
    };
    const Row rows[] = {
        {"websocket item in v3", Kind::websocket, true, true, true},
        {"websocket item in v2.1", Kind::websocket, true, false, false},
        {"unsaved websocket tab", Kind::websocket, false, true, false},
        {"gRPC item in v3", Kind::grpc, true, true, false},
    };
    // A pane writes the whole connection; the composer's keys write the text alone.
    const std::pair<const char*, std::function<void(ConnectionTab&)>> ways[] = {
        {"whole", [](ConnectionTab& t) { t.editConnection([](Connection& c) { c.message.text = "typed"; }); }},
        {"text", [](ConnectionTab& t) { t.setMessageText("typed"); }},
    };
    for (const auto& [way, type] : ways) {
        for (const auto& [what, kind, stored, v3, saves] : rows) {
            SCOPED_TRACE(std::string(what) + ", " + way);
            // A new host per combination, so the save counter starts at zero.
            WiringFixture f;
            auto tab = f.make("Chat", Connection(kind, "ws://127.0.0.1:1/"));
            if (stored) {
                tab->collectionID().set("c1");
                tab->itemID().set("i1");
                // Stores the message as it was before typing, so that the edit makes a real
                // difference to write.
                f.host->stored.emplace("i1", tab->connection()->message);
            }
            // Also done for the unsaved tab, which shows that a v3 collection on its own is not
            // enough without an item.
            if (v3)
                f.host->v3Collections.insert("c1");
            type(*tab);
            EXPECT_EQ(f.host->saves, saves ? 1 : 0);
            if (saves) {
                EXPECT_EQ(f.host->stored.at("i1").text, "typed");
                // The stored message now equals the composed one, so the tab has nothing left to
                // save.
                EXPECT_FALSE(tab->isDirty());
            }
        }
    }

    // The stored message already equal: nothing to write.
    WiringFixture f;
    auto tab = f.make("Chat", Connection(Kind::websocket, "ws://127.0.0.1:1/"));
    tab->collectionID().set("c1");
    tab->itemID().set("i1");
    f.host->v3Collections.insert("c1");
    // Starts from the tab's own message and changes just the text, so that after the edit the two
    // are equal in every field and not in the text alone.
    auto typed = tab->connection()->message;
    typed.text = "same";
    f.host->stored.emplace("i1", typed);
    tab->editConnection([](Connection& c) { c.message.text = "same"; });
    EXPECT_EQ(f.host->saves, 0);
}

TEST(ConnectionTabWiring, TopicsReachTheSessionOnlyWhileItIsActive)
{
    WiringFixture f;
    f.host->variables.environment = {TrevixKit::KeyValue("room", "kitchen")};
    auto tab = f.make("Broker", Connection(Kind::mqtt, "mqtt://127.0.0.1:1"));
    // The variable and the trailing space are there to be resolved and trimmed later. No transport
    // exists yet, so this edit can't send an update.
    tab->editConnection([](Connection& c) { c.topics.push_back({"home/{{room}}/+ ", 1, true}); });   // idle: nothing live
    f.connect(*tab);
    ASSERT_EQ(f.host->transports.size(), 1u);
    // Switching a topic off during the connection is a live change, and it has to arrive as
    // exactly one update.
    tab->editConnection([](Connection& c) { c.topics[0].isEnabled = false; });
    f.executor.runUntilIdle();
    // One update and not two: the topic added while idle does not count as a live change.
    ASSERT_EQ(f.server().updates.size(), 1u);
    ASSERT_EQ(f.server().updates[0].size(), 1u);
    EXPECT_EQ(f.server().updates[0][0].filter, "home/kitchen/+") << "resolved and trimmed";
    EXPECT_EQ(f.server().updates[0][0].qos, 1);

    // A WebSocket tab's topic list means nothing live.
    auto socket = f.make("Socket", Connection(Kind::websocket, "ws://127.0.0.1:1/"));
    // Asks for a new transport, so server() below means the WebSocket tab's and no longer the
    // broker's.
    f.connect(*socket);
    socket->editConnection([](Connection& c) { c.topics.push_back({"x", 0, true}); });
    f.executor.runUntilIdle();
    EXPECT_TRUE(f.server().updates.empty());
}

TEST(ConnectionTabWiring, EachEndingWritesOneLineAndOneHistoryEntry)
{
    WiringFixture f;
    auto tab = f.make("Chat", Connection(Kind::websocket, "ws://127.0.0.1:1/{{path}}"));
    // Set after the tab was made, which works because {{path}} is resolved when connecting.
    f.host->variables.environment = {TrevixKit::KeyValue("path", "room")};
    f.connect(*tab);
    ASSERT_EQ(f.host->lines.size(), 1u);
    // The line shows the resolved address, since this variable is not a secret.
    EXPECT_EQ(f.host->lines[0], (ConnectionConsoleLine {Level::network, "WebSocket \u201CChat\u201D connected to ws://127.0.0.1:1/room"}));

    // Edited after connecting: the history keeps the connection as it was connected.
    tab->editConnection([](Connection& c) { c.url = TrevixKit::RequestURL("ws://127.0.0.1:1/edited"); });
    // 1000 is the normal WebSocket close code, so the ending is written at the network level and
    // the entry is not marked as failed.
    f.server().sink(TransportEvent::closed({1000, std::string("bye"), false, std::nullopt, {}}));
    f.executor.runUntilIdle();
    ASSERT_EQ(f.host->lines.size(), 2u);
    EXPECT_EQ(f.host->lines[1].level, Level::network);
    // Still the address that was connected, although the tab's own URL has been edited in the
    // meantime.
    EXPECT_TRUE(f.host->lines[1].text.starts_with("WebSocket \u201CChat\u201D ws://127.0.0.1:1/room \u00B7 ")) << f.host->lines[1].text;
    EXPECT_TRUE(f.host->lines[1].text.ends_with(" \u00B7 0 messages")) << f.host->lines[1].text;
    ASSERT_EQ(f.host->history.size(), 1u);
    EXPECT_EQ(f.host->history[0].name, "ws://127.0.0.1:1/{{path}}") << "an unsaved tab: the address as written";
    // The entry keeps the placeholder as written, unlike the console line, which shows its value.
    EXPECT_EQ(f.host->history[0].connection->url.raw, "ws://127.0.0.1:1/{{path}}");
    EXPECT_FALSE(f.host->history[0].failed);

    // A stored item's entry carries the tab's name, even an unsaved one; a lost connection
    // without reconnects is a failure.
    tab->itemID().set("i1");
    tab->name().set("Chat (edited)");
    // With reconnecting on, a lost connection could lead to another attempt; switched off, it ends
    // the connection and writes the entry.
    tab->editConnection([](Connection& c) { c.setSetting(TrevixKit::JSONValue(false), "reconnect"); });
    f.connect(*tab);
    // No close code and no reason arrive, in contrast to the orderly close above.
    f.server().sink(TransportEvent::closed({std::nullopt, std::nullopt, true, std::nullopt, {}}));
    f.executor.runUntilIdle();
    // The tab's second connection adds its own entry and leaves the first in place.
    ASSERT_EQ(f.host->history.size(), 2u);
    EXPECT_EQ(f.host->history[1].name, "Chat (edited)");
    EXPECT_TRUE(f.host->history[1].failed);
    EXPECT_EQ(f.host->lines.back().level, Level::error);
}

TEST(ConnectionTabWiring, GRPCMessagesAndCallEndsGoToTheHost)
{
    WiringFixture f;
    Connection connection(Kind::grpc, "http://127.0.0.1:1");
    connection.service = "chat.Chat";
    connection.method = "Listen";
    auto tab = f.make("Call", connection);
    TrevixKit::GRPCCall call;
    call.path = "/chat.Chat/Listen";
    call.kind = TrevixKit::GRPCCallKind::serverStreaming;
    // The call is handed to connect() because the fixture replaces whatever resolving put there.
    f.connect(*tab, call);
    EXPECT_TRUE(f.host->lines.empty()) << "a call start writes no console line";
    f.server().sink(TransportEvent::received(TrevixKit::ConnectionPayload::grpc({{}, "{\"n\":1}"})));
    f.executor.runUntilIdle();
    ASSERT_EQ(f.host->received.size(), 1u);
    EXPECT_EQ(f.host->received[0].first, "{\"n\":1}");
    // The host gets the id and not a position, so it can find the message in the session's log.
    EXPECT_EQ(f.host->received[0].second, tab->session()->log().entries.back().id) << "the id of the message's log entry";

    // Status 0 is OK in gRPC, so the ending counts as a success and its line stays at the network
    // level.
    f.server().sink(TransportEvent::closed({std::nullopt, std::nullopt, false, TrevixKit::GRPCStatus {0, std::nullopt}, {}}));
    f.executor.runUntilIdle();
    ASSERT_EQ(f.host->endedCalls.size(), 1u);
    // The host receives the path as sent, with its leading slash; the console line below drops it.
    EXPECT_EQ(f.host->endedCalls[0].first, "/chat.Chat/Listen");
    ASSERT_EQ(f.host->lines.size(), 1u);
    EXPECT_TRUE(f.host->lines[0].text.starts_with("gRPC \u201CCall\u201D chat.Chat/Listen \u00B7 ")) << f.host->lines[0].text;
    EXPECT_EQ(f.host->lines[0].level, Level::network);
    // The message itself adds no entry: a whole call, however many messages it streams, makes one.
    EXPECT_EQ(f.host->history.size(), 1u);
}
