// The whole road an AI app takes: the official MCP SDK client (npm @modelcontextprotocol/sdk)
// starts the built kelvortrevix-mcp over stdio, which reaches a real application model over
// the AI link; its sends go to the loopback test server.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/ai/AILinkServer.h>
#include <mcp-link/TrevixMCP.h>

#include <json/JSONReader.h>
#include <json/JSONWriter.h>
#include <platform/IoRuntime.h>
#include <platform/Process.h>
#include <tests/support/HTTPTestServer.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using KelvorJSON::JSONArray;
using KelvorJSON::JSONObject;
using KelvorJSON::JSONValue;
using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::KeyValue;
using TrevixKit::VariableEnvironment;

namespace {

namespace fs = std::filesystem;

// Both paths are fixed when the tests are built: the script is taken from the source tree and the
// program from the build tree, so the bridge has to be built before these tests run.
const std::string clientScript = KT_SOURCE_DIR "/tests/peers/mcp-client.js";
const std::string bridgeProgram = KT_BINARY_DIR "/bin/kelvortrevix-mcp";

// Each of the three values could leak by its own way: from the active environment, from one that
// is not active, and from a header that holds the key as plain text. The first test looks for all
// of them in each result.
constexpr std::string_view environmentSecret = "tok-secret-123";
constexpr std::string_view otherSecret = "tok-prod-456";
constexpr std::string_view literalToken = "sk_live_51HxLiteralKey9";

// Three parties take part: the client process, the bridge it starts, and the model on the test's
// thread. The model answers only while runClient runs the executor.
class AppModelAISDK : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without node or the SDK the test fails under CI and is skipped elsewhere, so a broken
        // setup cannot pass there as a skip. Both ways leave SetUp early; googletest then leaves
        // out the test body but still calls TearDown.
        if (!KtTest::programExists("node") || !fs::exists(KT_SOURCE_DIR "/tests/peers/node_modules/@modelcontextprotocol/sdk/package.json")) {
            if (KtTest::underCI())
                FAIL() << "node or the MCP SDK is missing (scripts/setup.sh installs them)";
            GTEST_SKIP() << "node or the MCP SDK is missing";
        }
        // A folder with a request that has a literal key, a request using a secret variable,
        // and a live connection the tools cannot read.
        Item lookup = requestItem("lookup", "Lookup", "{{base}}/echo?page=1");
        lookup.request->headers = {KeyValue("Authorization", "Bearer {{token}}"), KeyValue("X-Api-Key", std::string(literalToken))};
        Item create = requestItem("create", "Create", "{{base}}/echo");
        create.request->method = "POST";
        // The tests only ask for this entry by its id; get_request has to turn it down as a
        // connection, so nothing needs to listen at its address.
        Item feed = connectionItem("feed", "Feed", TrevixKit::Connection(TrevixKit::Connection::Kind::websocket, "ws://127.0.0.1:9/feed"));
        Collection collection("Shop", {folderItem("orders", "Orders", {lookup, create}), feed}, "c-shop");
        collection.variables = {KeyValue("base", server.url(""))};
        harness.seed(collection);
        harness.seedEnvironment(VariableEnvironment("Staging", {KeyValue("token", std::string(environmentSecret), std::nullopt, true, "secret")},
                                                    "env-1", "environment"));
        harness.seedEnvironment(VariableEnvironment("Production", {KeyValue("token", std::string(otherSecret), std::nullopt, true, "secret")},
                                                    "env-2", "environment"));
        socket = (harness.home.path() / ".local/share/com.kelvor.kelvortrevix/mcp.sock").string();
        link = std::make_shared<AILinkServer>(runtime.context(), socket);
        harness.tweak = [this](AppModel::Services& services) { services.ai = link; };
        harness.terms->isAccepted = true;
        // What the bridge reads: the terms accepted here, AI access by the switch below.
        harness.home.defaults().setString(TrevixMCP::termsAcceptedVersionKey, TrevixMCP::currentTermsVersion);
        AppModel& model = harness.start();
        model.setActiveEnvironmentID("env-1");
        model.setAIAccess(true);
    }
    void TearDown() override
    {
        // link is still null when SetUp left early for want of node or the SDK.
        if (link)
            link->stop();
        runtime.stop();
    }

    // Runs the SDK client with these calls while the model's executor serves the link; gives
    // the client's report.
    JSONValue runClient(JSONArray calls)
    {
        // The whole plan travels as one JSON argument. The socket and the defaults file are named
        // outright and HOME is the harness's, so the bridge reads this test's settings. The title
        // in clientInfo, not the name, is what the history and the console show later.
        JSONObject plan {{"command", bridgeProgram},
                         {"args", JSONArray {"--socket", socket, "--defaults", harness.home.defaults().file().string(), "--no-launch"}},
                         {"env", JSONObject {{"HOME", harness.home.path().string()}, {"PATH", "/usr/bin:/bin"}}},
                         {"clientInfo", JSONObject {{"name", "claude-code"}, {"title", "Claude Code"}, {"version", "2.0"}}},
                         {"calls", std::move(calls)}};
        // The client runs on a thread of its own; the result is in before the executor's wait is
        // woken, so the wait never misses it.
        std::promise<KelvorPlatform::Process::Result> finished;
        auto running = finished.get_future();
        // The thread refers to a promise on this function's stack, which is sound because join()
        // below comes before the return. The plan is written out while the capture is made, on the
        // calling thread.
        std::thread client([this, &finished, plan = KelvorJSON::JSONWriter::write(plan)] {
            KelvorPlatform::Process::Options options;
            options.program = "node";
            options.arguments = {clientScript, plan};
            // This limit is shorter than the 180 seconds of the wait below, so a client that hangs
            // is ended by its own limit and reports back before the wait gives up.
            options.timeLimit = 120s;
            try {
                finished.set_value(KelvorPlatform::Process::run(options));
            } catch (...) {
                // A failure to run node must not leave the thread, as that would end the program.
                // It is thrown again by running.get() on the test's thread.
                finished.set_exception(std::current_exception());
            }
            harness.executor.post([] {});
        });
        EXPECT_TRUE(harness.executor.runUntil([&] { return running.wait_for(0s) == std::future_status::ready; }, 180s));
        client.join();
        const auto result = running.get();
        // Errors go to the other stream and appear here with a failed exit code. Standard output
        // must hold the JSON report and nothing else, since it is parsed whole.
        EXPECT_EQ(result.exitCode, 0) << result.standardError;
        return KelvorJSON::JSONReader::read(result.standardOutput);
    }

    KtTest::HTTPTestServer server;
    ModelHarness harness;
    KelvorPlatform::IoRuntime runtime {1};
    std::string socket;
    std::shared_ptr<AILinkServer> link;
};

JSONObject call(std::string name, JSONValue arguments)
{
    return JSONObject {{"name", std::move(name)}, {"arguments", std::move(arguments)}};
}

// The one text of a call's result and its error flag.
std::pair<std::string, bool> resultOf(const JSONValue& report, std::size_t index)
{
    // Results are found by the position of their call in the list given to runClient. at() throws
    // if the client reported fewer.
    const auto& entry = report.member("results")->asArray()->at(index);
    // A call that did not come through has ok false and no result to read. It is told apart by its
    // text, while a tool's own refusal has ok true and isError set.
    if (!*entry.member("ok")->asBool())
        return {"<failed: " + entry.member("error")->text() + ">", true};
    const auto& result = *entry.member("result");
    return {*result.member("content")->asArray()->at(0).member("text")->asString(), *result.member("isError")->asBool()};
}

} // namespace

TEST_F(AppModelAISDK, TheClientReadsAndSendsWithEverySecretHidden)
{
    // All five calls share one client session. The numbers given to resultOf below follow this
    // order, so a call put in between shifts those after it.
    const auto report = runClient(JSONArray {call("list_requests", JSONObject {}), call("get_request", JSONObject {{"request", "lookup"}}),
                                             call("list_variables", JSONObject {{"request", "lookup"}}),
                                             call("send_request", JSONObject {{"request", "lookup"}, {"query", JSONObject {{"page", "2"}}}}),
                                             call("get_request", JSONObject {{"request", "feed"}})});
    const auto& tools = *report.member("tools")->asArray();
    // An ASSERT, because the loop below indexes the expected tools by the same position; a list of
    // another length would make those comparisons meaningless.
    ASSERT_EQ(tools.size(), 4u);
    for (std::size_t i = 0; i < tools.size(); ++i) {
        // The client has to see the tools in the order of TrevixMCP::tools(), each with the same
        // read-only hint.
        EXPECT_EQ(*tools[i].member("name")->asString(), TrevixMCP::tools()[i].name);
        EXPECT_EQ(*tools[i].member("annotations")->member("readOnlyHint")->asBool(), TrevixMCP::tools()[i].readOnly);
    }

    const auto [list, listFailed] = resultOf(report, 0);
    ASSERT_FALSE(listFailed) << list;
    EXPECT_NE(list.find(R"("id":"lookup","name":"Lookup","method":"GET")"), std::string::npos) << list;
    EXPECT_NE(list.find("Orders"), std::string::npos) << list;

    // The saved request: the secret variable as its name, the literal key hidden.
    const auto [request, requestFailed] = resultOf(report, 1);
    ASSERT_FALSE(requestFailed) << request;
    const auto shown = KelvorJSON::JSONReader::read(request);
    EXPECT_EQ(*shown.member("environment")->asString(), "Staging");
    EXPECT_NE(request.find("Bearer {{token}}"), std::string::npos) << request;
    EXPECT_NE(request.find("[hidden]"), std::string::npos) << request;

    const auto [variables, variablesFailed] = resultOf(report, 2);
    ASSERT_FALSE(variablesFailed) << variables;
    EXPECT_NE(variables.find(R"({"name":"token","secret":true,"set":true,"from":"environment","used":true})"), std::string::npos) << variables;

    // A GET goes at once to the loopback server; its echo comes back with the values hidden.
    const auto [sent, sendFailed] = resultOf(report, 3);
    ASSERT_FALSE(sendFailed) << sent;
    const auto answer = KelvorJSON::JSONReader::read(sent);
    EXPECT_EQ(*answer.member("status")->asNumber(), 200.0);
    const std::string echoed = *answer.member("body")->member("text")->asString();
    // The echo shows what was really sent: page=2 from the call, although the saved request still
    // says page=1.
    EXPECT_NE(echoed.find("GET /echo?page=2\r\n"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("Authorization: Bearer {{token}}"), std::string::npos) << echoed;
    const auto& history = harness.model().history.get();
    ASSERT_EQ(history.size(), 1u);
    // Only one entry is expected although five calls were made, since reading tools leave no trace
    // in the history.
    EXPECT_EQ(history.front().sentBy, "Claude Code");
    EXPECT_EQ(history.front().changes, (std::vector<std::string> {"page: 1 \u2192 2"}));

    const auto [connection, connectionFailed] = resultOf(report, 4);
    EXPECT_TRUE(connectionFailed);
    // The refusal comes from the tool and not from a broken call, whose text would begin with the
    // failure mark of resultOf.
    EXPECT_EQ(connection.rfind("\u201C" "Feed\u201D is a WebSocket", 0), 0u) << connection;

    // No result holds a secret value of the space, of the request or of the response.
    for (std::size_t i = 0; i < report.member("results")->asArray()->size(); ++i) {
        // The refused call is searched as well, since an error text could carry a value just as an
        // answer could.
        const std::string text = resultOf(report, i).first;
        for (auto secret : {environmentSecret, otherSecret, literalToken})
            EXPECT_EQ(text.find(secret), std::string::npos) << "result " << i << " shows " << secret << ": " << text;
    }
    const auto& console = harness.model().console.get();
    EXPECT_NE(std::find_if(console.begin(), console.end(), [](const auto& line) { return line.message == "Claude Code asked for get_request."; }),
              console.end());
}

TEST_F(AppModelAISDK, SwitchingAccessOffRefusesTheNextCall)
{
    // The same call must succeed first; otherwise the refusal below could have another cause than
    // the switch.
    EXPECT_FALSE(resultOf(runClient(JSONArray {call("get_request", JSONObject {{"request", "lookup"}})}), 0).second);
    harness.model().setAIAccess(false);
    // Each runClient starts a new client and a new bridge, so this one finds access already off.
    // The pair compares the whole text and the error flag together.
    EXPECT_EQ(resultOf(runClient(JSONArray {call("get_request", JSONObject {{"request", "lookup"}})}), 0),
              (std::pair<std::string, bool> {std::string(TrevixMCP::accessOffText), true}));
}
