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
// initialize, ping and tools/list are answered on the reading thread; each tools/call runs
// on a thread of its own, so a call waiting for the user does not hold up the others.
// Standard output carries protocol lines only.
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
    struct Running;
    void dispatch(const KelvorJSON::JSONValue& message);
    void startCall(const KelvorJSON::JSONValue& id, const KelvorJSON::JSONValue& params);
    void cancelCall(const KelvorJSON::JSONValue& params);
    void finishAll();
    void reapFinished();
    void respond(const KelvorJSON::JSONValue& id, KelvorJSON::JSONValue result);
    void fail(const KelvorJSON::JSONValue& id, int code, std::string message);
    void write(const KelvorJSON::JSONValue& message);

    Context m_context;
    ClientName m_clientName;
    KelvorJSON::JSONValue m_toolList;
    int m_output;
    std::mutex m_outputLock;
    std::mutex m_callsLock;
    std::list<std::shared_ptr<Running>> m_calls;
};

} // namespace MCPHelper
