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

#include <gtest/gtest.h>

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
// failure line show dots where the key was, whatever the key's query name.
TEST(ConsoleMasks, TheAuthsKeyInTheRequestAndFailureLines)
{
    KtTest::HTTPTestServer server;
    const auto closed = KtTest::freeLoopbackPort();
    struct Case {
        const char* name;
        std::string url;
        TrevixKit::Auth auth;
        std::vector<KeyValue> headers;
        std::string shown;   // the start of the console line
        bool reaches;
    };
    const std::string plain = "http://127.0.0.1:" + std::to_string(closed);
    const Case cases[] = {
        {"key in the query", server.url("/echo?page=2"), apiKey("api_key", "QUERYSECRET", "query"), {},
         "GET " + server.url("/echo?page=2&api_key=" + dots(11)) + " 200 ", true},
        {"key under a name of the user's own", server.url("/echo"), apiKey("k", "QUERYSECRET", "query"), {},
         "GET " + server.url("/echo?k=" + dots(11)) + " 200 ", true},
        {"a typed credential header and a secret-named query pair", server.url("/echo?access_token=TYPEDTOKEN"),
         TrevixKit::Auth("noauth"), {KeyValue("X-Api-Key", "HEADERSECRET")},
         "GET " + server.url("/echo?access_token=" + dots(10)) + " 200 ", true},
        {"nothing answers", plain + "/x", apiKey("api_key", "QUERYSECRET", "query"), {},
         "GET " + plain + "/x?api_key=" + dots(11) + " \u2013 ", false},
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
            EXPECT_TRUE(echoed.find("QUERYSECRET") != std::string::npos || echoed.find("TYPEDTOKEN") != std::string::npos) << echoed;
        }
        const std::string lines = consoleText(model);
        EXPECT_NE(lines.find(test.shown), std::string::npos) << lines;
        for (const char* secret : {"QUERYSECRET", "TYPEDTOKEN", "HEADERSECRET"})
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
