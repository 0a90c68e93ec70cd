// The bridge against the official MCP SDK client (npm @modelcontextprotocol/sdk), which starts
// it over stdio as an AI app does.
#include "BridgeSupport.h"

#include <mcp-link/TrevixMCP.h>

#include <json/JSONWriter.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <future>

namespace fs = std::filesystem;
using KelvorJSON::JSONArray;
using KelvorJSON::JSONObject;
using KelvorJSON::JSONValue;

namespace {

const std::string script = KT_SOURCE_DIR "/tests/peers/mcp-client.js";

bool sdkPresent()
{
    // Both are needed: node to run the script, and the SDK package installed beside it.
    return KtTest::programExists("node") && fs::exists(KT_SOURCE_DIR "/tests/peers/node_modules/@modelcontextprotocol/sdk/package.json");
}

// This is a macro because FAIL and GTEST_SKIP return from the function they stand in; inside a
// helper they would leave the helper and the test would run on. Under CI a missing SDK fails, so
// these tests can't drop out unnoticed.
#define REQUIRE_SDK()                                                                                                  \
    do {                                                                                                               \
        if (!sdkPresent()) {                                                                                           \
            if (KtTest::underCI())                                                                                     \
                FAIL() << "node or the MCP SDK is missing (scripts/setup.sh installs them)";                          \
            GTEST_SKIP() << "node or the MCP SDK is missing";                                                          \
        }                                                                                                              \
    } while (0)

// Runs the SDK client with a plan; gives its report.
JSONValue runClient(const BridgeTest::Home& home, JSONArray calls, JSONObject clientInfo = {{"name", "sdk-test"}, {"version", "1.0.0"}})
{
    // The script is told what to start, with which arguments and environment, and which calls to
    // make. HOME and both overrides point into the temporary home.
    JSONObject plan {{"command", BridgeTest::bridge},
                     {"args", JSONArray {"--socket", home.socketPath(), "--defaults", home.defaultsFile().string()}},
                     {"env", JSONObject {{"HOME", home.path.string()}, {"PATH", "/usr/bin:/bin"}}},
                     {"clientInfo", std::move(clientInfo)},
                     {"calls", std::move(calls)}};
    KelvorPlatform::Process::Options options;
    options.program = "node";
    // The whole plan travels as one command-line argument, so it must stay below the system's
    // limit for a single argument. Very large calls are tested through Session instead.
    options.arguments = {script, KelvorJSON::JSONWriter::write(plan)};
    options.timeLimit = std::chrono::seconds(120);
    const auto result = KelvorPlatform::Process::run(options);
    // An ASSERT can't be used in a function that returns a value, so after a failed run the output
    // is still parsed; the script's standard error is in the failure message.
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    return JSONValue::parse(result.standardOutput);
}

// Gives the text and the error flag of the call at this place in the plan. A call that failed in
// the client has no result to read, so its error is wrapped in a marked text that shows up in the
// comparison.
std::pair<std::string, bool> resultOf(const JSONValue& report, std::size_t index)
{
    const auto& entry = report.member("results")->asArray()->at(index);
    if (!*entry.member("ok")->asBool())
        return {"<failed: " + entry.member("error")->text() + ">", true};
    const auto& result = *entry.member("result");
    return {*result.member("content")->asArray()->at(0).member("text")->asString(), *result.member("isError")->asBool()};
}

// Builds one entry of the plan. Without arguments the key is left out, which is not the same
// request as one with an empty object.
JSONObject call(std::string name, std::optional<JSONValue> arguments = std::nullopt)
{
    JSONObject entry {{"name", std::move(name)}};
    if (arguments)
        entry.set("arguments", *arguments);
    return entry;
}

} // namespace

TEST(BridgeSDK, TheClientInitializesListsAndCallsEachTool)
{
    REQUIRE_SDK();
    BridgeTest::Home home;
    home.setDefaults(true, std::string(TrevixMCP::currentTermsVersion));
    BridgeTest::App app(home.socketPath());
    const auto report = runClient(home,
                                  JSONArray {call("list_requests"), call("get_request", JSONObject {{"request", "r/1"}}),
                                             call("list_variables", JSONObject {}),
                                             call("send_request", JSONObject {{"request", "r1"}, {"query", JSONObject {{"page", "2"}}}}),
                                             call("delete_everything")},
                                  JSONObject {{"name", "claude-code"}, {"title", "Claude Code"}, {"version", "2.0"}});
    EXPECT_EQ(*report.member("serverVersion")->member("name")->asString(), "kelvortrevix");
    EXPECT_EQ(*report.member("serverVersion")->member("title")->asString(), "KelvorTrevix");
    EXPECT_EQ(*report.member("instructions")->asString(), TrevixMCP::instructions);
    const auto& tools = *report.member("tools")->asArray();
    // The loop below reads indexes 0 to 3, so another count has to stop the test here.
    ASSERT_EQ(tools.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(*tools[i].member("name")->asString(), TrevixMCP::tools()[i].name);
        EXPECT_EQ(*tools[i].member("annotations")->member("readOnlyHint")->asBool(), TrevixMCP::tools()[i].readOnly);
    }
    // This call had no arguments and list_variables had an empty object, yet the application sees
    // {} for both. The last field is the client's title, which is preferred to its name.
    EXPECT_EQ(resultOf(report, 0), (std::pair<std::string, bool> {"list_requests|{}|Claude Code", false}));
    // The slash arrives plain, not as the \/ that JSONWriter writes by default.
    EXPECT_EQ(resultOf(report, 1), (std::pair<std::string, bool> {R"(get_request|{"request":"r/1"}|Claude Code)", false}));
    EXPECT_EQ(resultOf(report, 2), (std::pair<std::string, bool> {"list_variables|{}|Claude Code", false}));
    EXPECT_EQ(resultOf(report, 3), (std::pair<std::string, bool> {R"(send_request|{"request":"r1","query":{"page":"2"}}|Claude Code)", false}));
    // App's handler would have answered with the tool's name and bars, so this text shows that the
    // call was refused before it got there.
    EXPECT_EQ(resultOf(report, 4), (std::pair<std::string, bool> {"KelvorTrevix has no tool named delete_everything.", true}));
}

TEST(BridgeSDK, AccessOffTermsAndAClosedApplicationGiveTheirTexts)
{
    REQUIRE_SDK();
    BridgeTest::Home home;
    // Each use runs a new client and with it a new bridge, so the defaults written just before are
    // the ones that count. No App exists in this test: the first two texts therefore also show
    // that access and terms are checked before the missing server is noticed.
    auto first = [&] { return resultOf(runClient(home, JSONArray {call("list_requests")}), 0); };
    home.setDefaults(false, std::string(TrevixMCP::currentTermsVersion));
    EXPECT_EQ(first(), (std::pair<std::string, bool> {std::string(TrevixMCP::accessOffText), true}));
    home.setDefaults(true, "2025-01-01");
    EXPECT_EQ(first(), (std::pair<std::string, bool> {std::string(TrevixMCP::termsChangedText), true}));
    home.setDefaults(true, std::string(TrevixMCP::currentTermsVersion));
    EXPECT_EQ(first(), (std::pair<std::string, bool> {"KelvorTrevix isn't open. Open it, then try again.", true}));
}

TEST(BridgeSDK, AnAbortedCallHangsUpOnTheApplication)
{
    REQUIRE_SDK();
    BridgeTest::Home home;
    home.setDefaults(true, std::string(TrevixMCP::currentTermsVersion));
    std::promise<void> asked;
    std::mutex mutex;
    // A Reply destroyed unanswered ends its call as broken, so the pending one is stored here.
    // mutex and held are declared before app because app is destroyed first and its handler uses
    // both.
    std::vector<MCPLinkServer::Reply> held;
    BridgeTest::App app(home.socketPath(), [&](const MCPLink::Call& c, KelvorPlatform::CancelToken, MCPLinkServer::Reply reply) {
        if (c.tool == "send_request") {
            std::lock_guard lock(mutex);
            held.push_back(std::move(reply));   // waits for the user, who never answers
            return;
        }
        reply(MCPLink::Answer {"read", false});
    });
    JSONObject aborted = call("send_request", JSONObject {{"request", "r1"}});
    // The delay stands beside the tool's name and not among its arguments, so it is an instruction
    // to the client script and no part of the request.
    aborted.set("abortAfterMs", 1500);
    const auto report = runClient(home, JSONArray {aborted, call("list_requests")});
    EXPECT_EQ(resultOf(report, 1), (std::pair<std::string, bool> {"read", false}));   // other calls go on meanwhile
    EXPECT_FALSE(*report.member("results")->asArray()->at(0).member("ok")->asBool());
    // The hang-up reaches the application with some delay, so the token is polled.
    ASSERT_TRUE(BridgeTest::eventually([&] {
        const auto tokens = app.tokens();
        const auto calls = app.calls();
        // The two calls may arrive in either order, so the aborted one is found by its tool. Calls
        // and tokens are recorded together under one lock, so the same index belongs to the same
        // call.
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].tool == "send_request")
                return tokens[i].isCancelled();
        return false;
    }));
    std::lock_guard lock(mutex);
    // Answers a call that is already cancelled, so a late reply is exercised while the server
    // still exists.
    for (auto& reply : held)
        reply(MCPLink::Answer {"too late", false});
}
