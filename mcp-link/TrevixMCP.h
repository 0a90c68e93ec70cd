#pragma once
// The names and texts that the application and the kelvortrevix-mcp program must agree on.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorPlatform {
class UserDefaults;
}

namespace TrevixMCP {

inline constexpr std::string_view version = "0.1.0";
inline constexpr std::string_view aiAccessKey = "aiAccess";
inline constexpr std::string_view accessOffText =
    "AI access is off. Turn it on in KelvorTrevix \u203a Settings \u203a AI, then try again.";
inline constexpr std::string_view termsChangedText =
    "KelvorTrevix's terms of use have changed. Open KelvorTrevix and accept them, then try again.";
inline constexpr std::string_view instructions =
    "KelvorTrevix is an API client on this computer. These tools use the space and environment open in its "
    "window. Start with list_requests to find a request's id, then get_request or send_request. GET, HEAD and "
    "OPTIONS go at once; other methods wait up to 50 seconds for the user's OK in KelvorTrevix. Secret values "
    "never reach you: they show as {{name}}, or [hidden] when written in a request. For one send you may change "
    "query parameters, the body and variables that aren't secret, never the server.";

// One tool that AI apps may call.
struct Tool {
    std::string name;
    std::string title;
    std::string description;
    std::string inputSchema;   // a JSON Schema object, as JSON text
    bool readOnly = true;      // changes nothing and sends nothing

    bool operator==(const Tool&) const = default;
};

// list_requests, get_request, list_variables, send_request, in that order.
const std::vector<Tool>& tools();

// Whether the application answers a call of this tool in one turn of its main thread, waiting
// for nothing: get_request and list_variables read one request or the variables in force, and
// an unknown name is refused. list_requests walks the whole space away from that thread, and
// send_request waits for the response and perhaps the user.
bool answeredAtOnce(std::string_view tool);

// The AI link socket of the application with this identifier: mcp.sock in its data folder
// (~/.local/share/<identifier>), taken from HOME alone so that the application and a bridge
// started by an AI app with a stripped environment agree. Creates nothing.
std::string socketPath(std::string_view bundleIdentifier);

// The terms of use in force; an acceptance counts only for this version.
inline constexpr std::string_view currentTermsVersion = "2026-12-02";
inline constexpr std::string_view termsAcceptedVersionKey = "termsAcceptedVersion";
inline constexpr std::string_view termsAcceptedAtKey = "termsAcceptedAt";

// Whether these defaults record an acceptance of the current terms. Only reads; a defaults
// file that is missing, unreadable or malformed reads as empty, so it counts as not accepted.
bool termsAccepted(const KelvorPlatform::UserDefaults&);
// Records an acceptance of the current terms at that moment: the version as text and the
// moment as ISO 8601 text in UTC. Throws the defaults' FileError when the file cannot be
// written (the values are kept in memory either way).
void recordTermsAcceptance(KelvorPlatform::UserDefaults&, std::chrono::system_clock::time_point at);
// Whether these defaults have AI access switched on (absent: off). Only reads.
bool accessIsOn(const KelvorPlatform::UserDefaults&);

} // namespace TrevixMCP
