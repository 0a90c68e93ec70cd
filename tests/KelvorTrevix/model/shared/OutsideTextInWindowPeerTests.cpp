// The console's line about a sent request hides a secret variable's characters, while the
// request that reaches the server on loopback carries them; a server's own words in our
// sentences stay isolated.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <tests/support/HTTPTestServer.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::KeyValue;

// Checks two paths on which text crosses the window's edge, each through a real model and a server
// on loopback. The first sends a request, then compares the request line the server echoes, which
// must hold the secret values, with the console line, which must hold dots. The second lets a peer
// process end a connection with a reason of its own and reads that reason back from the session's
// ending and from the console. Both drive the model's executor until the work is done and then
// until it is idle, and read results only after that.
TEST(OutsideTextInWindow, ConsoleLogsTheSentURLWithSecretsAsDots)
{
    KtTest::HTTPTestServer server;
    ModelHarness harness;
    harness.seed(TrevixKit::Collection(
        "Shop", {requestItem("r1", "Echo", "{{base}}/echo?p={{token}}&t={{token}}&s={{spaced}}&plain={{plain}}")}, "c1"));
    harness.seedEnvironment(TrevixKit::VariableEnvironment(
        "Local",
        {KeyValue("base", server.url("")), KeyValue("token", "s3cr3t-value", std::nullopt, true, "secret"),
         KeyValue("spaced", "a b/c", std::nullopt, true, "secret"), KeyValue("plain", "shown-value")},
        "env-1", "environment"));
    AppModel& model = harness.start();
    model.setActiveEnvironmentID("env-1");
    model.openItem("r1", "c1");
    const auto tab = model.selectedTab()->requestTab();
    model.sendOpenTab(tab);
    // The task is tested for null before its value is read, since the wait can poll before there
    // is one. A timeout ends the test here.
    ASSERT_TRUE(harness.executor.runUntil([&] { return tab->task.get() && tab->task->value().isDone(); }, 60s));
    harness.executor.runUntilIdle();

    ASSERT_TRUE(tab->state->isReceived()) << (tab->state->failure() ? *tab->state->failure() : "");
    const auto& body = tab->state->response()->body;
    const std::string echoed(body.begin(), body.end());
    // The space travels as %20 while the slash stays as it is, so the five characters of "a b/c"
    // take seven in the URL.
    EXPECT_NE(echoed.find("GET /echo?p=s3cr3t-value&t=s3cr3t-value&s=a%20b/c&plain=shown-value"), std::string::npos) << echoed;

    const auto line = std::find_if(model.console->begin(), model.console->end(),
                                   [](const auto& l) { return l.level == TrevixKit::ConsoleLine::Level::network; });
    ASSERT_NE(line, model.console->end());
    // One dot for each character of the value, not of its encoded form: 12 for "s3cr3t-value" and
    // 5 for "a b/c".
    const std::string twelve = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
    const std::string five = "\u2022\u2022\u2022\u2022\u2022";
    const std::string shown = "GET " + server.url("/echo?p=" + twelve + "&t=" + twelve + "&s=" + five + "&plain=shown-value") + " 200 ";
    // With position 0, rfind can match only at the start, so this is a prefix test. What follows
    // the status is left open.
    EXPECT_EQ(line->message.rfind(shown, 0), 0u) << line->message;
    EXPECT_EQ(line->message.find("s3cr3t"), std::string::npos) << line->message;
}

// A WebSocket server's close reason and a gRPC server's status message, both holding a
// right-to-left override, reach the connection's ending and the console with the override as
// a mark: it can't turn the reason or the words of ours that follow it around.
TEST(OutsideTextInWindow, APeersReasonShowsItsMarksInTheEndingAndTheConsole)
{
    namespace fs = std::filesystem;
    using Kind = TrevixKit::Connection::Kind;
    using StateKind = TrevixKit::ConnectionSession::State::Kind;
    const fs::path peers = fs::path(KT_SOURCE_DIR) / "tests/peers";
    if (!KtTest::programExists("node") || !KtTest::programExists("protoc") || !fs::exists(peers / "node_modules/ws")
        || !fs::exists(peers / "node_modules/@grpc/grpc-js")) {
        // Both branches leave the test, so the code below can count on node and the packages.
        if (KtTest::underCI())
            FAIL() << "node, protoc and the npm packages of tests/peers are needed (scripts/setup.sh)";
        GTEST_SKIP() << "node, protoc or the npm packages of tests/peers are missing";
    }
    // Here the override is one character of three UTF-8 bytes. The string below spells it as six
    // visible ones, a backslash first.
    const std::string reversed = "gone \u202Eyawa";
    const std::string shownReason = "gone \\u202Eyawa";
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> arguments;
        Kind kind;
        // Takes the port as an argument because each case gets its own inside the loop.
        std::function<void(TrevixKit::Connection&, unsigned short)> aim;
    };
    const Case cases[] = {
        {"WebSocket close reason", "ws-server.js", {}, Kind::websocket,
         [](TrevixKit::Connection& c, unsigned short port) {
             // %E2%80%AE is the percent-encoded UTF-8 of U+202E, so this is the same reason as in
             // `reversed`.
             c.url.setRaw("ws://127.0.0.1:" + std::to_string(port) + "/close?code=4001&reason=gone%20%E2%80%AEyawa");
         }},
        {"gRPC status message", "grpc-server.js", {"both"}, Kind::grpc,
         [&](TrevixKit::Connection& c, unsigned short port) {
             c.url.setRaw("http://127.0.0.1:" + std::to_string(port));
             c.service = "peer.Echo";
             c.method = "Fail";
             // Puts the override raw into the JSON string, giving {"count":5,"text":"gone
             // ...yawa"}.
             c.message.text = R"({"count":5,"text":")" + reversed + "\"}";
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const unsigned short port = KtTest::freeLoopbackPort();
        std::vector<std::string> command {"node", (peers / test.script).string(), std::to_string(port)};
        command.insert(command.end(), test.arguments.begin(), test.arguments.end());
        // Declared before the harness, so it is destroyed after it: the peer outlives the model
        // that talks to it.
        KtTest::PeerProcess peer(command);
        // Connecting before the peer listens could be refused, and the ending would then not carry
        // its reason.
        ASSERT_TRUE(peer.waitForPort(port));
        ModelHarness harness;
        AppModel& model = harness.start();
        model.newConnectionTab(test.kind);
        const auto tab = model.selectedTab()->connectionTab();
        tab->editConnection([&](TrevixKit::Connection& c) {
            test.aim(c, port);
            // Without reconnecting, the peer's ending stays the last thing that happens to the
            // session.
            c.setSetting(TrevixKit::JSONValue(false), "reconnect");
        });
        model.connect(tab);
        ASSERT_TRUE(harness.executor.runUntil([&] { return tab->session()->state().kind == StateKind::closed; }, 60s));
        harness.executor.runUntilIdle();

        const auto& ending = tab->session()->state().ending;
        ASSERT_TRUE(ending);
        EXPECT_NE(ending->text().find("\u201C" + shownReason + "\u201D"), std::string::npos) << ending->text();
        // The console's line about the ending, and no line with the reason bare.
        std::string lines;
        for (const auto& line : *model.console)
            lines += line.message + "\n";
        EXPECT_NE(lines.find("\u201C" + shownReason + "\u201D"), std::string::npos) << lines;
        // The leading space finds a raw reason set into a line without the opening quote.
        EXPECT_EQ(lines.find(" " + reversed), std::string::npos) << lines;
    }
}
