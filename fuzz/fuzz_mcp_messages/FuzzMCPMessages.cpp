// Arbitrary bytes as the lines an AI app sends kelvortrevix-mcp, and as an AI link line: no
// crash, and every message answered on one line. Tool calls are refused before any connection
// (AI access off), so nothing leaves the process.
#include <mcp-bridge/MCPServer.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        MCPHelper::Context context;
        context.socketPath = "/nonexistent/mcp.sock";
        context.accessIsOn = [] { return false; };
        context.termsAccepted = [] { return false; };
        context.appVersion = "0";
        MCPHelper::MCPServer server(std::move(context), sink);
        std::size_t start = 0;
        while (start <= text.size()) {
            auto end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            server.receive(text.substr(start, end - start));
            start = end + 1;
        }
    }
    if (const auto call = MCPLink::Call::decode(text))
        if (MCPLink::Call::decode(call->encode()) != call)
            std::abort();
    try {
        (void)MCPLink::Answer::decode(text);
    } catch (const KelvorPlatform::Error&) {
    }
    return 0;
}
