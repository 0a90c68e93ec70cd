// Sends through the real HTTP client and script runner to the test server on loopback.
#include "../support/ModelFixtures.h"

#include <tests/support/HTTPTestServer.h>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <unistd.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Collection;
using TrevixKit::Event;
using TrevixKit::Item;
using TrevixKit::KeyValue;
using TrevixKit::VariableEnvironment;

namespace {

Event scriptEvent(Event::Listen listen, std::string text)
{
    return Event(std::move(listen), std::move(text));
}

// Each level adds its letter to a local variable, so the URL shows the order they ran in.
std::string appending(const std::string& letter)
{
    // The variable is unset on the first run, so the empty string stands in for it. Running C,
    // then F, then R gives "C", "CF" and "CFR"; any other order would show in the URL.
    return "pm.variables.set('order', (pm.variables.get('order') || '') + '" + letter + "');";
}

std::string bodyText(const TrevixKit::HTTPResponse& response)
{
    return std::string(response.body.begin(), response.body.end());
}

// A loopback port nothing listens on: bound once, then released.
unsigned short closedPort()
{
    // The address below is zeroed, so the bind asks for port 0 and the system picks a free one,
    // which getsockname then reports.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port comes back in network byte order and has to be converted before it can be written
    // into a URL.
    return ntohs(address.sin_port);
}

class AppModelSend : public ::testing::Test {
protected:
    // Builds a request that needs every level to resolve: "order" comes from the scripts, "g" from
    // the globals, "e" from the environment and "cv" from the collection. A level left out would
    // show as a wrong value in the echoed URL.
    void SetUp() override
    {
        Item request = requestItem("get-echo", "Echo", "{{base}}/echo?order={{order}}&g={{g}}&e={{e}}&c={{cv}}");
        request.events = {scriptEvent(Event::Listen::prerequest(), appending("R")),
                          scriptEvent(Event::Listen::test(),
                                 "for (let i = 0; i < 9; i++) pm.test('status ' + i, function () { pm.expect(pm.response.code).to.equal(200); });"
                                 "pm.test('auth', function () { pm.expect(pm.response.text()).to.include('Bearer tok-1'); });"
                                 "pm.environment.set('seen', 'yes');")};
        // The folder holds the request by value, so the request's events have to be set before
        // this line.
        Item folder = folderItem("folder", "Admin", {request});
        folder.events = {scriptEvent(Event::Listen::prerequest(), appending("F"))};
        // The bearer token sits on the folder and is itself a variable of the environment, so the
        // header needs both inheritance and resolving.
        folder.auth = TrevixKit::Auth("bearer");
        folder.auth->parameters["bearer"] = {TrevixKit::Auth::Attribute("token", KelvorJSON::JSONValue("{{token}}"), "string")};
        // The encoded %3D stands for "=", so the cookie has the name "session" and the value
        // "abc".
        Item cookie = requestItem("set-cookie", "Set cookie", "{{base}}/set-cookie?c=session%3Dabc");
        Item refused = requestItem("refused", "Refused", "http://127.0.0.1:" + std::to_string(closedPort()) + "/");
        Collection collection("Shop", {folder, cookie, refused}, "c-shop");
        collection.events = {scriptEvent(Event::Listen::prerequest(), appending("C"))};
        // The server's port is known only at run time, so its address is passed in as a variable
        // that the requests use as {{base}}.
        collection.variables = {KeyValue("cv", "collection-value"), KeyValue("base", server.url(""))};
        harness.seed(collection);
        harness.seedEnvironment(VariableEnvironment("Local", {KeyValue("e", "env-value"), KeyValue("token", "tok-1")}, "env-1", "environment"));
        AppModel& model = harness.start();
        model.globals.modify([](VariableEnvironment& g) { g.values = {KeyValue("g", "global-value")}; });
        model.setActiveEnvironmentID("env-1");
    }

    // Opening an item also selects its tab, which is why the selected tab is the one returned.
    std::shared_ptr<RequestTab> open(const std::string& itemID)
    {
        harness.model().openItem(itemID, "c-shop");
        return harness.model().selectedTab()->requestTab();
    }

    // Sends the tab and waits, in real time, for the send to end.
    void send(const std::shared_ptr<RequestTab>& tab)
    {
        harness.model().sendOpenTab(tab);
        // The task is checked for presence before its state is read. A failed assertion here ends
        // only this helper, and the test itself goes on.
        ASSERT_TRUE(harness.executor.runUntil([&] { return tab->task.get() && tab->task->value().isDone(); }, 60s));
        // Work queued by the finished send, if there is any, runs here before a test looks at the
        // results.
        harness.executor.runUntilIdle();
    }

    // The server is declared before the harness, so it is destroyed after it and is still there
    // while the model shuts down.
    KtTest::HTTPTestServer server;
    ModelHarness harness;
};

} // namespace

TEST_F(AppModelSend, ARequestInAFolderSendsWithEveryScope)
{
    AppModel& model = harness.model();
    auto tab = open("get-echo");
    send(tab);

    // On a failed send the failure sentence is printed with the assertion, since the state alone
    // would not tell why.
    ASSERT_TRUE(tab->state->isReceived()) << (tab->state->failure() ? *tab->state->failure() : "");
    const std::string echoed = bodyText(*tab->state->response());
    // The scripts ran collection, folder, request; every scope's variable was resolved.
    EXPECT_TRUE(std::regex_search(echoed, std::regex("^GET /echo\\?order=CFR&g=global-value&e=env-value&c=collection-value\r?\n")))
        << echoed;
    EXPECT_NE(echoed.find("Authorization: Bearer tok-1"), std::string::npos) << echoed;
    // Nine tests come from the loop in the request's script and one from the check of the bearer
    // header.
    ASSERT_EQ(tab->tests->size(), 10u);
    for (const auto& test : tab->tests.get())
        EXPECT_EQ(test.passed, true) << test.name;
    EXPECT_TRUE(tab->scriptErrors->empty());
    ASSERT_TRUE(tab->sent.get());
    // The tab keeps the URL with its values filled in, not the template with placeholders.
    EXPECT_EQ(tab->sent->value().url, server.url("/echo?order=CFR&g=global-value&e=env-value&c=collection-value"));

    // The dots and the question mark are escaped to match literally, while the duration is left
    // open because it differs from run to run.
    const std::regex line("GET http://127\\.0\\.0\\.1:" + std::to_string(server.port()) + "/echo\\?\\S+ 200 · \\d+ ms");
    const auto networkLine = std::find_if(model.console->begin(), model.console->end(),
                                          [](const auto& l) { return l.level == TrevixKit::ConsoleLine::Level::network; });
    // The iterator must be checked before it is dereferenced, because a console without a network
    // line gives end().
    ASSERT_NE(networkLine, model.console->end());
    EXPECT_TRUE(std::regex_match(networkLine->message, line)) << networkLine->message;

    // The value the test script set is kept on this computer, not in the shared environment.
    EXPECT_EQ(model.localValues->valuesFor("env-1").at("seen"), "yes");
    EXPECT_FALSE(TrevixKit::KeyValue::valueOf("seen", model.environments->front().values));

    ASSERT_EQ(model.history->size(), 1u);
    EXPECT_EQ(model.history->front().name, "Echo");
    EXPECT_EQ(model.history->front().statusCode, 200);
    const auto historyFile = harness.space.dataFolder() / "history.json";
    // The history is written 400 ms after the send: at 399 ms there must be no file, and one more
    // millisecond brings it. The entry in memory is there at once.
    harness.advance(399ms);
    EXPECT_FALSE(std::filesystem::exists(historyFile));
    harness.advance(1ms);
    ASSERT_TRUE(std::filesystem::exists(historyFile));
    EXPECT_NE(harness.home.read(historyFile).find("\"Echo\""), std::string::npos);
}

TEST_F(AppModelSend, TheServersCookieGoesBackNextTime)
{
    // The first send stores the cookie in the running model. The second is a different tab and
    // item, so a cookie in its echo shows that cookies are shared between requests.
    send(open("set-cookie"));
    auto echo = open("get-echo");
    send(echo);
    ASSERT_TRUE(echo->state->isReceived());
    EXPECT_NE(bodyText(*echo->state->response()).find("Cookie: session=abc"), std::string::npos);
}

TEST_F(AppModelSend, ARefusedPortFailsWithTheClientsSentence)
{
    AppModel& model = harness.model();
    auto tab = open("refused");
    send(tab);
    ASSERT_TRUE(tab->state->isFailed());
    const std::string message = *tab->state->failure();
    EXPECT_FALSE(message.empty());
    ASSERT_FALSE(model.console->empty());
    EXPECT_EQ(model.console->back().level, TrevixKit::ConsoleLine::Level::error);
    // The console line joins the method, the resolved URL and the same sentence the tab shows, so
    // the two cannot drift apart.
    EXPECT_EQ(model.console->back().message, "GET " + tab->sent->value().url + " – " + message);
    ASSERT_EQ(model.history->size(), 1u);
    // A refused connection still makes a history entry, but with no status code and no duration,
    // since no response arrived.
    EXPECT_FALSE(model.history->front().statusCode);
    EXPECT_FALSE(model.history->front().duration);
}

TEST_F(AppModelSend, ACancelDuringTheTestScriptAddsNoEntry)
{
    AppModel& model = harness.model();
    auto tab = open("get-echo");
    // The events are replaced on the tab alone. The script sets a variable and then loops without
    // end, so the send can finish only if the script is stopped.
    tab->events.set({scriptEvent(Event::Listen::test(), "pm.environment.set('late', '1'); while (true) {}")});
    model.sendOpenTab(tab);
    // The network line is logged just before the test script starts.
    ASSERT_TRUE(harness.executor.runUntil([&] { return !model.console->empty(); }, 60s));
    // The task is copied before the cancel, so the wait below follows this send whatever the tab
    // holds afterwards.
    const TaskRef running = *tab->task.get();
    tab->cancelSend();
    // Cancelling empties the state at once, before the script has stopped. The same check after
    // the wait shows that the late end of the send does not bring a result back.
    EXPECT_TRUE(tab->state->isEmpty());
    // The script is stopped through its flag and the send ends without a trace.
    ASSERT_TRUE(harness.executor.runUntil([&] { return running.isDone(); }, 60s));
    harness.executor.runUntilIdle();
    EXPECT_TRUE(tab->state->isEmpty());
    EXPECT_TRUE(model.history->empty());
    // The script set "late" before it began to loop, yet a cancelled send keeps none of its
    // variable changes.
    EXPECT_TRUE(model.localValues->valuesFor("env-1").empty());
}

TEST_F(AppModelSend, SkippingAndUnbuildableRequests)
{
    AppModel& model = harness.model();
    auto tab = open("get-echo");
    tab->events.set({scriptEvent(Event::Listen::prerequest(), "pm.environment.set('skipped', 'yes'); pm.execution.skipRequest();")});
    send(tab);
    EXPECT_TRUE(tab->state->isSkipped());
    // Skipping stops the request but not the script's effects: the variable it set before the skip
    // is kept, while no history entry is made.
    EXPECT_EQ(model.localValues->valuesFor("env-1").at("skipped"), "yes");
    EXPECT_TRUE(model.history->empty());

    auto blank = std::make_shared<RequestTab>("Untitled Request", RequestTab::blankRequest(), TrevixKit::ProtocolProfileBehavior(),
                                              std::vector<Event> {});
    model.openTab(Tab::request(blank));
    // The console already has lines from the earlier send, so the check below compares sizes
    // instead of expecting an empty console.
    const auto lines = model.console->size();
    send(blank);
    ASSERT_TRUE(blank->state->isFailed());
    EXPECT_FALSE(blank->state->failure()->empty());
    // A request that cannot be built fails in the tab only; it leaves no line in the console and
    // no entry in the history.
    EXPECT_EQ(model.console->size(), lines);
    EXPECT_TRUE(model.history->empty());

    // A pre-request script that throws: the error is told, the request still goes out.
    tab->events.set({scriptEvent(Event::Listen::prerequest(), "pm.environment.set('before', '1'); throw new Error('boom');")});
    send(tab);
    EXPECT_TRUE(tab->state->isReceived());
    ASSERT_EQ(tab->scriptErrors->size(), 1u);
    EXPECT_NE(tab->scriptErrors->front().find("boom"), std::string::npos);
    // The variable was set before the throw, and an error later in the script does not undo it.
    EXPECT_EQ(model.localValues->valuesFor("env-1").at("before"), "1");
}

TEST_F(AppModelSend, ASecondSendCancelsTheFirst)
{
    AppModel& model = harness.model();
    auto tab = open("get-echo");
    model.sendOpenTab(tab);
    // This keeps hold of the first task, because the second send puts its own task in the tab.
    const auto first = tab->task.get();
    model.sendOpenTab(tab);
    EXPECT_TRUE(tab->state->isSending());
    // Both tasks must end before the history is read; otherwise a late first send could still add
    // an entry after the check.
    ASSERT_TRUE(harness.executor.runUntil([&] { return tab->task->value().isDone() && first->isDone(); }, 60s));
    harness.executor.runUntilIdle();
    EXPECT_TRUE(tab->state->isReceived());
    // Two sends were started but only the second leaves an entry, so the cancelled one is not
    // recorded.
    EXPECT_EQ(model.history->size(), 1u);
}
