// Arbitrary bytes as an AI app's settings file (Codex TOML, Claude Desktop JSON): no crash; an
// accepted Codex edit holds the entry (added) or none of it (removed), and adding twice is once.
#include <mcp-link/ClientSetup.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const TrevixMCP::ClientSetup entry {"kelvortrevix", "/usr/libexec/kelvortrevix/kelvortrevix-mcp"};
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)entry.codexState(text);
    try {
        const std::string added = entry.addingToCodex(text);
        if (entry.codexState(added) != TrevixMCP::ClientSetup::State::added || entry.addingToCodex(added) != added)
            std::abort();
    } catch (const TrevixMCP::ClientSetup::SetupError&) {
    }
    try {
        if (const auto removed = entry.removingFromCodex(text); removed && entry.codexState(*removed) != TrevixMCP::ClientSetup::State::missing)
            std::abort();
    } catch (const TrevixMCP::ClientSetup::SetupError&) {
    }
    const TrevixMCP::ClientSetup::Bytes bytes(data, data + size);
    (void)entry.claudeDesktopState(bytes);
    try {
        if (entry.claudeDesktopState(entry.addingToClaudeDesktop(bytes)) != TrevixMCP::ClientSetup::State::added)
            std::abort();
        (void)entry.removingFromClaudeDesktop(bytes);
    } catch (const TrevixMCP::ClientSetup::SetupError&) {
    }
    return 0;
}
