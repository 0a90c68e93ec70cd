/*
 * Tests the bridge as a process and, in a few places, the MCPHelper functions directly. Raw
 * JSON-RPC lines go in through runBridge when the whole input is known, or through Session when
 * later steps depend on earlier replies. How far a tool call gets depends on the defaults written
 * by Home and on whether an App listens on the socket, so tests set these up before they send.
 * Expected texts come from TrevixMCP where it has them.
 */
#include "BridgeSupport.h"

#include <mcp-bridge/MCPHelper.h>
#include <mcp-link/TrevixMCP.h>

#include <json/JSONValue.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <thread>
#include <sys/stat.h>

namespace fs = std::filesystem;
using BridgeTest::Home;
using BridgeTest::messages;
using BridgeTest::runBridge;
using KelvorJSON::JSONValue;

namespace {

// Follows the keys downwards and gives the string found there. A missing key makes at null for the
// rest of the way, and a value of another type, such as a numeric id, also gives <absent>, so a
// wrong reply shows up as a failed comparison and not as a crash.
std::string text(const JSONValue& value, std::initializer_list<const char*> path)
{
    const JSONValue* at = &value;
    for (const char* key : path) {
        at = at ? at->member(key) : nullptr;
    }
    return at && at->asString() ? *at->asString() : std::string("<absent>");
}

// The same walk as text, but it gives the node itself or null. The pointer leads into value, so
// the message must outlive it.
const JSONValue* find(const JSONValue& value, std::initializer_list<const char*> path)
{
    const JSONValue* at = &value;
    for (const char* key : path)
        at = at ? at->member(key) : nullptr;
    return at;
}

// The one text of a tools/call result and its error flag.
std::pair<std::string, bool> toolResult(const JSONValue& message)
{
    // A reply with an error has no result; the mark lets a test expect exactly that.
    const auto* result = message.member("result");
    if (!result)
        return {"<no result>", false};
    const auto& content = *result->member("content")->asArray();
    // More than one content item fails the test here, but the first is still returned because a
    // function with a return value can't use ASSERT.
    EXPECT_EQ(content.size(), 1u);
    EXPECT_EQ(text(content.at(0), {"type"}), "text");
    return {text(content.at(0), {"text"}), *result->member("isError")->asBool()};
}

// Joins raw text without escaping, so name must be plain and arguments must already be JSON. Empty
// arguments leave the key out: callLine(2, "list_requests") ends in
// "params":{"name":"list_requests"}}. The newline completes the message.
std::string callLine(int id, const std::string& name, const std::string& arguments = "")
{
    std::string line = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" + name + "\"";
    if (!arguments.empty())
        line += R"(,"arguments":)" + arguments;
    return line + "}}\n";
}

} // namespace

TEST(BridgeStartUp, WrongArgumentsAndAPlaceOutsideTheInstallationExit64)
{
    Home home;
    struct Row { std::vector<std::string> arguments; std::string error; };
    // The message names the bridge's path with links resolved, hence canonical. The bridge under
    // test lies in the build folder, which doesn't count as an installation.
    const std::string outside = "kelvortrevix-mcp: kelvortrevix-mcp runs from inside the KelvorTrevix installation, not from " +
                                fs::canonical(BridgeTest::bridge).string() + ". Use the path that KelvorTrevix \u203a Settings \u203a AI shows.\n";
    // Unknown arguments are reported before the place is looked at. One override alone doesn't
    // replace the installation; the rows with just a socket or just defaults still fail.
    const Row rows[] = {
        {{"--verbose"}, "kelvortrevix-mcp: Unknown argument --verbose. kelvortrevix-mcp takes no arguments.\n"},
        {{"--socket", "/tmp/s", "--defaults", "x", "extra"}, "kelvortrevix-mcp: Unknown argument extra. kelvortrevix-mcp takes no arguments.\n"},
        {{}, outside},
        {{"--socket", "/tmp/s"}, outside},
        {{"--defaults", "suite"}, outside},
        // An option without its value counts as not given, even after an earlier value.
        {{"--socket", "/tmp/s", "--defaults", "suite", "--socket"}, outside},
    };
    for (const auto& row : rows) {
        const auto result = runBridge(row.arguments, "", home.path);
        EXPECT_EQ(result.exitCode, 64);
        EXPECT_EQ(result.standardError, row.error);
        EXPECT_EQ(result.standardOutput, "");
    }
    // The empty input ends at once, so a bridge that accepts its arguments has nothing to do and
    // leaves with 0.
    const auto result = runBridge({"--socket", "/tmp/s", "--defaults", "suite"}, "", home.path);
    EXPECT_EQ(result.exitCode, 0);   // both overrides: runs without an installation until the input ends
    EXPECT_EQ(result.standardError, "");
}

TEST(BridgeStartUp, InsideAnInstallationItUsesTheApplicationsSocketAndDefaults)
{
    Home home;
    // An installation: <prefix>/bin/kelvortrevix and <prefix>/libexec/kelvortrevix/kelvortrevix-mcp,
    // reached through a link in another folder.
    const fs::path prefix = home.path / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "libexec/kelvortrevix");
    {
        std::ofstream app(prefix / "bin/kelvortrevix");
        // The application only has to exist as a program here, because App below does the
        // answering.
        app << "#!/bin/sh\nexit 0\n";
    }
    ::chmod((prefix / "bin/kelvortrevix").c_str(), 0755);
    // The bridge is copied and not linked, so that its resolved path lies inside the prefix.
    // Started through links/mcp, it has to resolve that link to find the installation around it.
    fs::copy_file(BridgeTest::bridge, prefix / "libexec/kelvortrevix/kelvortrevix-mcp");
    fs::create_directories(home.path / "links");
    fs::create_symlink(prefix / "libexec/kelvortrevix/kelvortrevix-mcp", home.path / "links/mcp");

    home.setDefaults(true, std::string(TrevixMCP::currentTermsVersion));
    BridgeTest::App app(home.socketPath());
    const std::string input = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"codex","version":"1"}}})" "\n" +
                              callLine(2, "list_requests");
    // No overrides are passed, so the bridge must work out the socket and the defaults file from
    // HOME and arrive at the same paths as Home.
    BridgeTest::Session session({}, home.path, (home.path / "links/mcp").string());
    session.send(input);
    EXPECT_EQ(text(session.receive(), {"result", "serverInfo", "version"}), "0.1.0");
    // The last field is the name from clientInfo, as that client gave no title.
    EXPECT_EQ(toolResult(session.receive()), (std::pair<std::string, bool> {"list_requests|{}|codex", false}));
    EXPECT_EQ(session.finish(), 0);
}

TEST(BridgeProtocol, JSONRPCErrorsPingAndVersions)
{
    Home home;
    const std::string input =
        "not json\n"
        "[1,2]\n"
        R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})" "\n"                                // before initialize: served
        R"({"jsonrpc":"2.0","id":"p","method":"ping"})" "\n"
        R"({"jsonrpc":"2.0","id":3,"method":"resources/list"})" "\n"
        R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":5}})" "\n"
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n"                       // no answer
        R"({"jsonrpc":"1.0","id":5,"method":"ping"})" "\n"
        R"({"jsonrpc":"2.0","id":6,"method":"initialize","params":{"protocolVersion":"2024-11-05","clientInfo":{"name":"x","version":"1"}}})" "\n"
        R"({"jsonrpc":"2.0","id":7,"method":"initialize","params":{"protocolVersion":"1999-01-01"}})" "\n"
        R"({"jsonrpc":"2.0","id":12345678901234567890,"method":"ping"})" "\r\n";
    // Nothing listens on this socket and no defaults file exists, so these replies come from the
    // bridge alone.
    const auto result = runBridge({"--socket", (home.path / "none.sock").string(), "--defaults", home.defaultsFile().string()}, input, home.path);
    ASSERT_EQ(result.exitCode, 0);
    // Reading the replies turns ids into numbers, and a double can't hold all twenty digits of the
    // last one. That id is therefore looked for in the raw output at the end.
    const auto replies = messages(result.standardOutput);
    // Eleven lines go in and the notification gets no answer, which leaves ten. From there on the
    // indexes shift: the eighth line, with version 1.0, is answered by replies[6].
    ASSERT_EQ(replies.size(), 10u) << result.standardOutput;
    // A reply without an error gives 0, which is none of the codes expected below.
    auto code = [](const JSONValue& reply) { return reply.member("error") ? *reply.member("error")->member("code")->asNumber() : 0.0; };
    // A line that can't be parsed has no id to repeat, so the reply carries null.
    EXPECT_EQ(code(replies[0]), -32700);
    EXPECT_TRUE(replies[0].member("id")->isNull());
    // Valid JSON that isn't a request object gets another code than text that isn't JSON.
    EXPECT_EQ(code(replies[1]), -32600);
    EXPECT_EQ(find(replies[2], {"result", "tools"})->asArray()->size(), 4u);
    EXPECT_EQ(text(replies[3], {"id"}), "p");
    EXPECT_TRUE(find(replies[3], {"result"})->asObject()->empty());
    EXPECT_EQ(code(replies[4]), -32601);
    // The method is known but the tool's name is a number, so the parameters are at fault and not
    // the method.
    EXPECT_EQ(code(replies[5]), -32602);
    EXPECT_EQ(code(replies[6]), -32600);
    // A version the bridge supports is given back unchanged; for the unknown 1999-01-01 it offers
    // 2025-11-25 instead of failing.
    EXPECT_EQ(text(replies[7], {"result", "protocolVersion"}), "2024-11-05");
    EXPECT_EQ(text(replies[8], {"result", "protocolVersion"}), "2025-11-25");
    // Every id comes back with its own digits.
    EXPECT_NE(result.standardOutput.find(R"("id":12345678901234567890,)"), std::string::npos);
}

TEST(BridgeProtocol, InitializeGivesTheServersIdentityAndTheToolsTheirHints)
{
    Home home;
    const std::string input =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"c","version":"1"}}})" "\n"
        R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{"cursor":"x"}})" "\n";
    const auto result = runBridge({"--socket", "/nonexistent/s", "--defaults", home.defaultsFile().string()}, input, home.path);
    const auto replies = messages(result.standardOutput);
    ASSERT_EQ(replies.size(), 2u);
    const auto& init = *replies[0].member("result");
    EXPECT_EQ(text(init, {"serverInfo", "name"}), "kelvortrevix");
    EXPECT_EQ(text(init, {"serverInfo", "title"}), "KelvorTrevix");
    EXPECT_EQ(text(init, {"serverInfo", "version"}), "0.1.0");
    EXPECT_EQ(text(init, {"instructions"}), TrevixMCP::instructions);
    EXPECT_EQ(init.member("capabilities")->serialized(), R"({"tools":{"listChanged":false}})");
    const auto& tools = *find(replies[1], {"result", "tools"})->asArray();
    ASSERT_EQ(tools.size(), 4u);
    // The cursor in the request changes nothing: all tools come in one page, so there is no next
    // one to name.
    EXPECT_EQ(find(replies[1], {"result", "nextCursor"}), nullptr);
    for (std::size_t i = 0; i < 4; ++i) {
        // The bridge must publish the tools in the order of this table, since they are compared
        // index by index.
        const auto& tool = TrevixMCP::tools()[i];
        SCOPED_TRACE(tool.name);
        EXPECT_EQ(text(tools[i], {"name"}), tool.name);
        EXPECT_EQ(text(tools[i], {"title"}), tool.title);
        EXPECT_EQ(text(tools[i], {"description"}), tool.description);
        // Both sides are compared as parsed values, so spacing in the schema's text doesn't
        // matter.
        EXPECT_EQ(*tools[i].member("inputSchema"), KelvorJSON::JSONValue::parse(tool.inputSchema));
        const auto* hints = tools[i].member("annotations");
        EXPECT_EQ(text(*hints, {"title"}), tool.title);
        EXPECT_EQ(hints->member("readOnlyHint")->asBool(), tool.readOnly);
        EXPECT_EQ(hints->member("openWorldHint")->asBool(), !tool.readOnly);
        // For a tool that only reads, the destructive hint must be absent altogether, not present
        // and false.
        EXPECT_EQ(hints->member("destructiveHint") != nullptr, !tool.readOnly);
        EXPECT_EQ(hints->member("idempotentHint"), nullptr);
    }
}

TEST(BridgeCalls, RefusalsComeInOrderAndNeverOpenTheApplication)
{
    Home home;
    const std::vector<std::string> arguments = {"--socket", home.socketPath(), "--defaults", home.defaultsFile().string()};
    // Runs one call in a bridge of its own. The session isn't finished, so its destructor kills
    // the bridge once the reply is read.
    auto only = [&](const std::string& line) {
        BridgeTest::Session session(arguments, home.path);
        session.send(line);
        return toolResult(session.receive());
    };
    // No defaults file: access off and terms not accepted; the name test still comes first.
    EXPECT_EQ(only(callLine(1, "List_Requests")), (std::pair<std::string, bool> {"KelvorTrevix has no tool named List_Requests.", true}));
    // Both conditions fail at this point and the access text is the one given, so access is
    // checked before the terms.
    EXPECT_EQ(only(callLine(1, "list_requests")), (std::pair<std::string, bool> {std::string(TrevixMCP::accessOffText), true}));
    home.setDefaults(true, "2020-01-01");
    EXPECT_EQ(only(callLine(1, "list_requests")), (std::pair<std::string, bool> {std::string(TrevixMCP::termsChangedText), true}));
    home.setDefaults(true, std::string(TrevixMCP::currentTermsVersion));
    // Not running and no installation to open: at once.
    EXPECT_EQ(only(callLine(1, "get_request", R"({"request":"r1"})")), (std::pair<std::string, bool> {"KelvorTrevix isn't open. Open it, then try again.", true}));
    // Arguments that aren't an object are refused as a bad request and not as a tool's failure, so
    // the reply has no result and toolResult gives its mark.
    EXPECT_EQ(only(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_requests","arguments":[1]}})" "\n").first, "<no result>");
}

TEST(BridgeCalls, AServerThatClosesUnansweredIsBrokenZero)
{
    Home home;
    home.setDefaults(true, std::string(TrevixMCP::currentTermsVersion));
    // The handler lets its Reply go unanswered, and the server then closes the connection. The
    // bridge has to turn this into an answer for the client instead of waiting on.
    BridgeTest::App app(home.socketPath(), [](const MCPLink::Call&, KelvorPlatform::CancelToken, MCPLinkServer::Reply) {});
    BridgeTest::Session session({"--socket", home.socketPath(), "--defaults", home.defaultsFile().string()}, home.path);
    session.send(callLine(9, "list_variables"));
    EXPECT_EQ(toolResult(session.receive()), (std::pair<std::string, bool> {"Couldn't reach KelvorTrevix: broken(0).", true}));
}

TEST(BridgeCalls, ClientNamesFromInitialize)
{
    // A title that isn't empty wins over the name.
    EXPECT_EQ(MCPHelper::clientDisplayName("claude-ai", std::string("Claude")), "Claude");
    // An empty title counts as none. The name local-agent-mode-x is then replaced by a readable
    // one, while an ordinary name further down passes unchanged.
    EXPECT_EQ(MCPHelper::clientDisplayName("local-agent-mode-x", std::string("")), "Claude Desktop");
    EXPECT_EQ(MCPHelper::clientDisplayName("local-agent-mode-x", std::nullopt), "Claude Desktop");
    EXPECT_EQ(MCPHelper::clientDisplayName("", std::nullopt), "");
    EXPECT_EQ(MCPHelper::clientDisplayName("codex-mcp-client", std::nullopt), "codex-mcp-client");
    EXPECT_EQ(MCPHelper::defaultsFile("a/b.json"), "a/b.json");
}

TEST(BridgeCalls, TheRetryAfterOpeningStopsAtTheDeadline)
{
    Home home;
    MCPHelper::Context context;
    context.socketPath = home.socketPath();
    context.accessIsOn = [] { return true; };
    context.termsAccepted = [] { return true; };
    std::atomic<int> opened {0};
    // Counts the launch but opens nothing, so every retry finds no server. With a pause of 20 ms
    // the call keeps trying until the 300 ms are over.
    context.launchApp = [&opened] { ++opened; };
    context.launchWait = std::chrono::milliseconds(300);
    context.retryPause = std::chrono::milliseconds(20);
    const auto result = MCPHelper::handleCall("list_requests", "{}", context, "c", {});
    // The application is opened once, however many retries follow.
    EXPECT_EQ(opened.load(), 1);
    EXPECT_EQ(result, (MCPHelper::ToolResult {"KelvorTrevix didn't answer after opening. Check that it's open and that Settings \u203a AI is on, then try again.", true}));

    // The application starts listening while the bridge retries: the call goes through.
    std::unique_ptr<BridgeTest::App> app;
    // The wait is generous because the call returns as soon as it gets an answer; the limit
    // matters only if the retry fails.
    context.launchWait = std::chrono::seconds(60);
    // The server comes into being inside handleCall, after the first attempt has failed, so the
    // answer can only come from a retry.
    context.launchApp = [&] { app = std::make_unique<BridgeTest::App>(home.socketPath()); };
    EXPECT_EQ(MCPHelper::handleCall("list_requests", "{}", context, "c", {}), (MCPHelper::ToolResult {"list_requests|{}|c", false}));

    context.launchApp = [] { throw KelvorPlatform::MessageError("no display"); };
    // The server must be gone before the next call, or the call would be answered without any
    // launch. The launch then throws, and its message becomes part of the tool's answer.
    app.reset();
    EXPECT_EQ(MCPHelper::handleCall("list_requests", "{}", context, "c", {}), (MCPHelper::ToolResult {"Couldn't reach KelvorTrevix: no display.", true}));
}

TEST(BridgeCalls, CancelledAndUnfinishedCallsGetNoResponseAndHangUp)
{
    Home home;
    home.setDefaults(true, std::string(TrevixMCP::currentTermsVersion));
    std::mutex mutex;
    // Keeps both calls pending, since a dropped Reply would end them. Declared before app, whose
    // handler still uses it until app is destroyed.
    std::vector<MCPLinkServer::Reply> held;
    BridgeTest::App app(home.socketPath(), [&](const MCPLink::Call&, KelvorPlatform::CancelToken, MCPLinkServer::Reply reply) {
        std::lock_guard lock(mutex);
        held.push_back(std::move(reply));
    });
    BridgeTest::Session session({"--socket", home.socketPath(), "--defaults", home.defaultsFile().string()}, home.path);
    session.send(callLine(1, "send_request", R"({"request":"a"})") + callLine(2, "send_request", R"({"request":"b"})"));
    // Both calls must have reached the application before one is cancelled; otherwise there might
    // be no token yet on which the hang-up could be seen.
    ASSERT_TRUE(BridgeTest::eventually([&] { return app.calls().size() == 2; }));
    session.send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1,"reason":"user"}})" "\n");
    ASSERT_TRUE(BridgeTest::eventually([&] { return app.tokens()[0].isCancelled() || app.tokens()[1].isCancelled(); }));
    const auto calls = app.calls();
    // The calls may arrive in either order, so the one with id 1 is found by its arguments. If b
    // came first, first is 1 and 1 - first is 0, the call that must go on.
    const std::size_t first = calls[0].arguments == R"({"request":"a"})" ? 0 : 1;
    EXPECT_TRUE(app.tokens()[first].isCancelled());
    EXPECT_FALSE(app.tokens()[1 - first].isCancelled());
    // The ping marks a point in the output: a reply to the cancelled call sent before it would be
    // received in its place.
    session.send(R"({"jsonrpc":"2.0","id":3,"method":"ping"})" "\n");
    EXPECT_EQ(session.receive().member("id")->asNumber(), 3.0);   // the ping's answer, and nothing for the cancelled call
    // The end of input hangs up the call still running, answers nothing more and exits 0.
    EXPECT_EQ(session.finish(), 0);
    // The bridge may be gone before the server has noticed the closed connection, so the token
    // gets time to change.
    EXPECT_TRUE(app.tokens()[1 - first].isCancelled() || BridgeTest::eventually([&] { return app.tokens()[1 - first].isCancelled(); }));
    std::lock_guard lock(mutex);
    // Both calls are cancelled by now, so these answers have no one left to reach.
    for (auto& reply : held)
        reply(MCPLink::Answer {"late", false});
}

TEST(BridgeCalls, OneSessionFollowsTheDefaultsAndCarriesLargeCallsBothWays)
{
    Home home;
    home.setDefaults(true, std::string(TrevixMCP::currentTermsVersion));
    BridgeTest::App app(home.socketPath());
    BridgeTest::Session session({"--socket", home.socketPath(), "--defaults", home.defaultsFile().string()}, home.path);
    session.send(callLine(1, "list_requests"));
    // No initialize was sent in this session, so the client has no name and a general one is used.
    EXPECT_EQ(toolResult(session.receive()), (std::pair<std::string, bool> {"list_requests|{}|An AI app", false}));
    // Each change of the file counts from the next call on.
    home.setDefaults(false, std::string(TrevixMCP::currentTermsVersion));
    // The same bridge process is still running, so it has to look at the defaults anew for this
    // call.
    session.send(callLine(2, "list_requests"));
    EXPECT_EQ(toolResult(session.receive()), (std::pair<std::string, bool> {std::string(TrevixMCP::accessOffText), true}));
    home.setDefaults(true, "2020-01-01");
    session.send(callLine(3, "list_requests"));
    EXPECT_EQ(toolResult(session.receive()), (std::pair<std::string, bool> {std::string(TrevixMCP::termsChangedText), true}));
    home.setDefaults(true, std::string(TrevixMCP::currentTermsVersion));
    // A call and an answer larger than a socket's buffer, while a short call overtakes them.
    const std::string body(4 << 20, 'b');
    // The body has 4 << 20, or 4,194,304, letters and has to pass through the pipes and the socket
    // in many pieces, both ways. The short call follows in the same send and must not be mixed
    // into it.
    session.send(callLine(4, "send_request", R"({"body":")" + body + R"("})") + callLine(5, "list_variables"));
    // The replies may come in either order, so they are filed by id and compared afterwards.
    std::map<double, std::pair<std::string, bool>> results;
    for (int i = 0; i < 2; ++i) {
        const auto message = session.receive();
        results[*message.member("id")->asNumber()] = toolResult(message);
    }
    // An id that never came would make the map add an empty pair, which fails this comparison.
    EXPECT_EQ(results[4], (std::pair<std::string, bool> {R"(send_request|{"body":")" + body + R"("}|An AI app)", false}));
    EXPECT_EQ(results[5], (std::pair<std::string, bool> {"list_variables|{}|An AI app", false}));
    EXPECT_EQ(session.finish(), 0);
}
