#pragma once
#include <mcp-bridge/MCPHelper.h>

#include <json/JSONValue.h>

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace MCPHelper {

// The MCP server of the program: JSON-RPC 2.0, one message per line, on two descriptors.
// One thread serves the input and every call's link socket: a tools/call is checked, connected
// and written where its line is read, and its answer is passed on when the application writes
// it, so a call waiting for the user holds up nothing else. Only a call that has to open the
// application waits on a thread of its own. Standard output carries protocol lines only.
class MCPServer {
public:
    MCPServer(Context context, int output);
    ~MCPServer();
    MCPServer(const MCPServer&) = delete;
    MCPServer& operator=(const MCPServer&) = delete;

    // Reads messages until the input ends, then cancels the calls still running, waits for
    // them and returns.
    void serve(int input);

    // One line of input.
    void receive(std::string_view line);

    static constexpr std::string_view newestProtocol = "2025-11-25";
    // A line this long without a line feed is answered as a parse error and dropped.
    static constexpr std::size_t lineLimit = std::size_t(64) << 20;

private:
    struct Linked;
    struct Running;
    void dispatch(const KelvorJSON::JSONValue& message);
    void startCall(const KelvorJSON::JSONValue& id, const KelvorJSON::JSONValue& params);
    void startLaunching(const KelvorJSON::JSONValue& id, MCPLink::Call call);
    void cancelCall(const KelvorJSON::JSONValue& params);
    // Moves a linked call on after its socket is ready; false once it has ended.
    bool serveLinked(Linked& call);
    void finishAll();
    void reapFinished();
    void respondTool(const KelvorJSON::JSONValue& id, const ToolResult& result);
    void respond(const KelvorJSON::JSONValue& id, KelvorJSON::JSONValue result);
    void fail(const KelvorJSON::JSONValue& id, int code, std::string message);
    void write(const KelvorJSON::JSONValue& message);

    Context m_context;
    ClientName m_clientName;
    KelvorJSON::JSONValue m_toolList;
    int m_output;
    std::mutex m_outputLock;
    std::list<Linked> m_linked;   // the serving thread's only
    std::mutex m_callsLock;
    std::list<std::shared_ptr<Running>> m_calls;
    std::string m_chunk;
};

} // namespace MCPHelper
