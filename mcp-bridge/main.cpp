// kelvortrevix-mcp: started by AI apps; MCP on standard input and output, each tool call
// forwarded to KelvorTrevix over the AI link.
#include <mcp-bridge/MCPHelper.h>

#include <csignal>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Writes to a peer that has gone fail with EPIPE instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return MCPHelper::run(arguments, "/proc/self/exe", 0, 1, 2);
}
