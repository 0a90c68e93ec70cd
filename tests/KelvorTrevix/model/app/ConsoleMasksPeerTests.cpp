// The console's lines about a send or a connection hide the credentials the request carried,
// an API key its authorization put in the query or a header typed with a credential's name,
// as they hide secret variables: one dot per character, while the server gets them.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/app/ConsoleRows.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <TrevixKit/execution/RequestBuilder.h>
#include <TrevixKit/execution/SentCredentials.h>
#include <TrevixKit/model/Auth.h>
#include <tests/support/HTTPTestServer.h>
#include <tests/support/PeerProcess.h>

#include <platform/Base64.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::KeyValue;

namespace {

TrevixKit::Auth apiKey(const std::string& key, const std::string& value, const std::string& in)
{
    TrevixKit::Auth auth("apikey");
    const std::pair<std::string, std::string> attributes[] = {{"key", key}, {"value", value}, {"in", in}};
    for (const auto& [name, text] : attributes)
        auth.parameters["apikey"].emplace_back(name, TrevixKit::JSONValue(text), "string");
    return auth;
}

std::string consoleText(const AppModel& model)
{
    std::string lines;
    for (const auto& line : *model.console)
        lines += line.message + "\n";
    return lines;
}

} // namespace

// Sent to a server on loopback, and to a port where nothing answers: the request line and the
// failure line show dots where each credential was. Every secret also stands in the address, so
// a row fails as soon as the masking it needs is gone: the console's lines carry only the URL.
TEST(ConsoleMasks, TheAuthsKeyInTheRequestAndFailureLines)
{
    KtTest::HTTPTestServer server;
    const auto closed = KtTest::freeLoopbackPort();
    const std::string authority = "127.0.0.1:" + std::to_string(server.port());
    struct Case {
        const char* name;
        std::string url;
        TrevixKit::Auth auth;
        std::vector<KeyValue> headers;
        std::string shown;   // the start of the console line
        bool reaches;
        std::string sent;    // what the server must have got, when it answers
    };
    const std::string plain = "http://127.0.0.1:" + std::to_string(closed);
    const Case cases[] = {
        {"key in the query", server.url("/echo?page=2"), apiKey("api_key", "QUERYSECRET", "query"), {},
         "GET " + server.url("/echo?page=2&api_key=" + dots(11)) + " 200 ", true, "api_key=QUERYSECRET"},
        {"key under a name of the user's own", server.url("/echo"), apiKey("k", "QUERYSECRET", "query"), {},
         "GET " + server.url("/echo?k=" + dots(11)) + " 200 ", true, "k=QUERYSECRET"},
        {"a secret-named query pair", server.url("/echo?access_token=TYPEDTOKEN"), TrevixKit::Auth("noauth"), {},
         "GET " + server.url("/echo?access_token=" + dots(10)) + " 200 ", true, "access_token=TYPEDTOKEN"},
        {"a typed credential header whose value the address repeats", server.url("/echo?ref=HEADERSECRET"),
         TrevixKit::Auth("noauth"), {KeyValue("X-Api-Key", "HEADERSECRET")},
         "GET " + server.url("/echo?ref=" + dots(12)) + " 200 ", true, "X-Api-Key: HEADERSECRET"},
        {"the address's own password, sent as Basic auth", "http://bob:URLPASSWORD@" + authority + "/echo",
         TrevixKit::Auth("noauth"), {}, "GET http://bob:" + dots(11) + "@" + authority + "/echo 200 ", true,
         "Authorization: Basic " + KelvorPlatform::base64Encoded("bob:URLPASSWORD")},
        {"nothing answers", plain + "/x", apiKey("k", "QUERYSECRET", "query"), {},
         "GET " + plain + "/x?k=" + dots(11) + " \u2013 ", false, ""},
        {"nothing answers an address with a password", "http://bob:URLPASSWORD@127.0.0.1:" + std::to_string(closed) + "/x",
         TrevixKit::Auth("noauth"), {}, "GET http://bob:" + dots(11) + "@127.0.0.1:" + std::to_string(closed) + "/x \u2013 ",
         false, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ModelHarness harness;
        auto item = requestItem("r1", "Keyed", test.url);
        item.request->auth = test.auth;
        item.request->headers = test.headers;
        harness.seed(TrevixKit::Collection("Shop", {item}, "c1"));
        AppModel& model = harness.start();
        model.openItem("r1", "c1");
        const auto tab = model.selectedTab()->requestTab();
        model.sendOpenTab(tab);
        ASSERT_TRUE(harness.executor.runUntil([&] { return tab->task.get() && tab->task->value().isDone(); }, 60s));
        harness.executor.runUntilIdle();
        if (test.reaches) {
            ASSERT_TRUE(tab->state->isReceived()) << (tab->state->failure() ? *tab->state->failure() : "");
            const auto& body = tab->state->response()->body;
            const std::string echoed(body.begin(), body.end());
            EXPECT_NE(echoed.find(test.sent), std::string::npos) << echoed;
        }
        const std::string lines = consoleText(model);
        EXPECT_NE(lines.find(test.shown), std::string::npos) << lines;
        for (const char* secret : {"QUERYSECRET", "TYPEDTOKEN", "HEADERSECRET", "URLPASSWORD"})
            EXPECT_EQ(lines.find(secret), std::string::npos) << lines;
    }
}

// A WebSocket connection whose authorization puts the key in its address: the console's line
// about its ending shows the address with dots.
TEST(ConsoleMasks, TheAuthsKeyInAConnectionsLines)
{
    const auto closed = KtTest::freeLoopbackPort();
    ModelHarness harness;
    AppModel& model = harness.start();
    model.newConnectionTab(TrevixKit::Connection::Kind::websocket);
    const auto tab = model.selectedTab()->connectionTab();
    tab->editConnection([&](TrevixKit::Connection& c) {
        c.url.setRaw("ws://127.0.0.1:" + std::to_string(closed) + "/live");
        c.auth = apiKey("api_key", "QUERYSECRET", "query");
        c.setSetting(TrevixKit::JSONValue(false), "reconnect");
    });
    model.connect(tab);
    using StateKind = TrevixKit::ConnectionSession::State::Kind;
    ASSERT_TRUE(harness.executor.runUntil([&] { return tab->session()->state().kind == StateKind::closed; }, 60s));
    harness.executor.runUntilIdle();
    const std::string lines = consoleText(model);
    EXPECT_NE(lines.find("/live?api_key=" + dots(11)), std::string::npos) << lines;
    EXPECT_EQ(lines.find("QUERYSECRET"), std::string::npos) << lines;
}

namespace {

bool consoleMaskPeersAvailable()
{
    const std::string modules = std::string(KT_SOURCE_DIR) + "/tests/peers/node_modules/";
    return KtTest::programExists("node") && std::filesystem::exists(modules + "ws")
        && std::filesystem::exists(modules + "socket.io");
}

// Every line of the tab's own log, its details included.
std::string consoleMaskLogText(const ConnectionTab& tab)
{
    std::string lines;
    for (const auto& entry : tab.session()->log().entries) {
        lines += entry.text + "\n";
        for (const auto& detail : entry.details)
            lines += "  " + detail + "\n";
    }
    return lines;
}

} // namespace

// Live connections whose credentials stand in their address: an API key the authorization adds
// under a name of the user's own, and the address's own password. The console's connect, close
// and failure lines and the tab's own log show dots, against real ws and socket.io servers, a
// server that refuses and a port where nothing answers.
TEST(ConsoleMasks, TheCredentialsInAConnectionsAddress)
{
    if (!consoleMaskPeersAvailable()) {
        if (KtTest::underCI())
            FAIL() << "node and the npm ws and socket.io packages are needed (scripts/setup.sh)";
        GTEST_SKIP() << "node or an npm peer package is missing";
    }
    const std::string peers = std::string(KT_SOURCE_DIR) + "/tests/peers/";
    const auto wsPort = KtTest::freeLoopbackPort();
    KtTest::PeerProcess ws({"node", peers + "ws-server.js", std::to_string(wsPort)});
    const auto ioPort = KtTest::freeLoopbackPort();
    KtTest::PeerProcess io({"node", peers + "socketio-server.js", std::to_string(ioPort)});
    const auto guardedPort = KtTest::freeLoopbackPort();
    KtTest::PeerProcess guarded({"node", peers + "socketio-server.js", std::to_string(guardedPort), "guarded"});
    ASSERT_TRUE(ws.waitForPort(wsPort));
    ASSERT_TRUE(io.waitForPort(ioPort));
    ASSERT_TRUE(guarded.waitForPort(guardedPort));
    const std::string closed = std::to_string(KtTest::freeLoopbackPort());

    using Kind = TrevixKit::Connection::Kind;
    using StateKind = TrevixKit::ConnectionSession::State::Kind;
    const auto at = [](unsigned short port) { return "127.0.0.1:" + std::to_string(port); };
    const TrevixKit::Auth none("noauth");
    struct Case {
        const char* name;
        Kind kind;
        std::string url;
        TrevixKit::Auth auth;
        std::string shown;   // how the address stands in every line that names it
        bool opens;
    };
    const Case cases[] = {
        {"WebSocket, key in the query", Kind::websocket, "ws://" + at(wsPort) + "/echo", apiKey("k", "QUERYSECRET", "query"),
         "ws://" + at(wsPort) + "/echo?k=" + dots(11), true},
        {"WebSocket refused by the server", Kind::websocket, "ws://" + at(wsPort) + "/refuse?status=403",
         apiKey("k", "QUERYSECRET", "query"), "/refuse?status=403&k=" + dots(11), false},
        {"WebSocket, nothing answers", Kind::websocket, "ws://127.0.0.1:" + closed + "/live", apiKey("k", "QUERYSECRET", "query"),
         "/live?k=" + dots(11), false},
        {"WebSocket, the address's password", Kind::websocket, "ws://bob:URLPASSWORD@" + at(wsPort) + "/echo", none,
         "ws://bob:" + dots(11) + "@" + at(wsPort) + "/echo", true},
        {"Socket.IO, key in the query", Kind::socketio, "http://" + at(ioPort) + "/chat", apiKey("k", "QUERYSECRET", "query"),
         "http://" + at(ioPort) + "/chat?k=" + dots(11), true},
        {"Socket.IO refused by the server", Kind::socketio, "http://" + at(guardedPort) + "/chat",
         apiKey("k", "QUERYSECRET", "query"), "/chat?k=" + dots(11), false},
        {"Socket.IO, nothing answers", Kind::socketio, "http://127.0.0.1:" + closed + "/chat", apiKey("k", "QUERYSECRET", "query"),
         "/chat?k=" + dots(11), false},
        {"Socket.IO, the address's password", Kind::socketio, "http://bob:URLPASSWORD@" + at(ioPort) + "/chat", none,
         "http://bob:" + dots(11) + "@" + at(ioPort) + "/chat", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ModelHarness harness;
        AppModel& model = harness.start();
        model.newConnectionTab(test.kind);
        const auto tab = model.selectedTab()->connectionTab();
        tab->editConnection([&](TrevixKit::Connection& c) {
            c.url.setRaw(test.url);
            c.auth = test.auth;
            c.setSetting(TrevixKit::JSONValue(false), "reconnect");
        });
        model.connect(tab);
        ASSERT_TRUE(harness.executor.runUntil([&] {
            const auto kind = tab->session()->state().kind;
            return kind == StateKind::open || kind == StateKind::closed;
        }, 60s));
        EXPECT_EQ(tab->session()->state().kind == StateKind::open, test.opens) << consoleMaskLogText(*tab);
        model.endAllConnections();
        ASSERT_TRUE(harness.executor.runUntil([&] { return tab->session()->state().kind == StateKind::closed; }, 60s));
        harness.executor.runUntilIdle();

        const std::string lines = consoleText(model);
        const std::string log = consoleMaskLogText(*tab);
        // The connect line (when it opened) and the close or failure line name the address.
        const auto first = lines.find(test.shown);
        ASSERT_NE(first, std::string::npos) << lines;
        if (test.opens)
            EXPECT_NE(lines.find(test.shown, first + 1), std::string::npos) << lines;
        EXPECT_NE(log.find(test.shown), std::string::npos) << log;
        for (const char* secret : {"QUERYSECRET", "URLPASSWORD"}) {
            EXPECT_EQ(lines.find(secret), std::string::npos) << lines;
            EXPECT_EQ(log.find(secret), std::string::npos) << log;
        }
    }
}

// The one rule the console shares with the AI link and the redirect rule: what a built request
// carries as a credential, and how the console shows each.
TEST(ConsoleMasks, TheCredentialsOfABuiltRequest)
{
    TrevixKit::VariableContext context;
    context.environment = {KeyValue("token", "s3cr3t-value", std::nullopt, true, "secret")};
    TrevixKit::Request stored("GET", "http://h/items?api_key=k3y-in-query&limit=2&q={{token}}",
                              {KeyValue("X-Access-Token", "typed-access"), KeyValue("Private-Token", "typed-private"),
                               KeyValue("X-Trace", "not-a-credential")});
    const auto request = TrevixKit::RequestBuilder::build(stored, apiKey("X-Key", "auth-header-key", "header"),
                                                          TrevixKit::ProtocolProfileBehavior {}, context,
                                                          TrevixKit::RequestSettings {0, true, true, "KelvorTrevix/0"});
    const auto values = TrevixKit::SentCredentials::values(request);
    for (const char* value : {"k3y-in-query", "typed-access", "typed-private", "auth-header-key"})
        EXPECT_NE(std::ranges::find(values, std::string(value)), values.end()) << value;
    EXPECT_EQ(std::ranges::find(values, std::string("not-a-credential")), values.end());
    EXPECT_EQ(std::ranges::find(values, std::string("2")), values.end());

    EXPECT_EQ(consoleRequestLine(request.method, request.url, " 200 \u00B7 typed-access", context, values),
              "GET http://h/items?api_key=" + dots(12) + "&limit=2&q=" + dots(12) + " 200 \u00B7 " + dots(12));
}
