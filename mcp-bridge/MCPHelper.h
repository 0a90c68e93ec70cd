#pragma once
// The kelvortrevix-mcp program: its context, its tool calls and its main routine.
#include <mcp-link/MCPLink.h>

#include <platform/CancelToken.h>
#include <platform/Error.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace MCPHelper {

class ContextError final : public KelvorPlatform::Error {
public:
    enum class Kind { notInsideTheApp, badArguments };
    static ContextError notInsideTheApp(const std::string& path);
    static ContextError badArguments(std::string message) { return ContextError(Kind::badArguments, std::move(message)); }
    Kind kind() const { return m_kind; }
    std::string description() const override { return m_text; }

private:
    ContextError(Kind kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}
    Kind m_kind;
    std::string m_text;
};

// What every tool call reads; made once at start.
struct Context {
    std::string socketPath;
    // Asked at each call: a change of the defaults takes effect for the next call. The terms
    // are asked right after access, and read from what that look at the defaults found.
    std::function<bool()> accessIsOn;
    std::function<bool()> termsAccepted;
    // Opens the application in the background; throws an Error when it cannot. Absent when
    // the program must not open it.
    std::function<void()> launchApp;
    std::chrono::milliseconds launchWait {20000};
    std::chrono::milliseconds retryPause {100};
    std::string appVersion;

    // Reads the options ("--socket" path, "--defaults" suite name or file path with "/",
    // "--no-launch") and finds the installation the program belongs to: the application's
    // binary "kelvortrevix" beside it (build tree), or in ../../bin when it lies in
    // libexec/kelvortrevix. Throws ContextError.
    static Context make(const std::vector<std::string>& arguments, const std::string& executablePath);
};

// The defaults file a "--defaults" value names: a path when it holds "/", else the suite's
// defaults.json under ~/.config.
std::filesystem::path defaultsFile(const std::string& suite);

// The name the application shows for the AI app: the client's title, "Claude Desktop" for
// its local agent mode, else the client's name.
std::string clientDisplayName(const std::string& name, const std::optional<std::string>& title);

// The AI app's name, written by initialize and read by every tool call.
class ClientName {
public:
    std::string get() const
    {
        std::lock_guard lock(m_lock);
        return m_name;
    }
    void set(std::string name)
    {
        std::lock_guard lock(m_lock);
        m_name = std::move(name);
    }

private:
    mutable std::mutex m_lock;
    std::string m_name = "An AI app";
};

struct ToolResult {
    std::string text;
    bool isError = false;
    bool operator==(const ToolResult&) const = default;
};

// The tests before a call goes over the link: a tool of the catalogue, AI access on, the terms
// accepted. The result to give when one fails.
std::optional<ToolResult> refusal(const std::string& name, const Context& context);

// A call that found nothing listening: opens the application when the context may and calls
// until it listens, else the text for a closed application.
ToolResult launchAndCall(const MCPLink::Call& call, const Context& context, const KelvorPlatform::CancelToken& cancel);

// The result of a call that failed with this error (link, cancellation, launch).
ToolResult errorResult(const std::exception_ptr& failure);

// One tool call: the catalogue, access and terms tests, then the call over the link, opening
// the application when nothing listens and the context may. Every outcome is a result.
// `arguments` is the compact JSON text of the call's arguments object.
ToolResult handleCall(const std::string& name, const std::string& arguments, const Context& context,
                      const std::string& client, const KelvorPlatform::CancelToken& cancel);

// Calls until the application listens, every retryPause, for launchWait at most.
MCPLink::Answer callUntilReady(const MCPLink::Call& call, const Context& context, const KelvorPlatform::CancelToken& cancel);

// The program: returns its exit status (64 bad context, 1 server not started, 0 end of input).
int run(const std::vector<std::string>& arguments, const std::string& executablePath, int input, int output, int error);

} // namespace MCPHelper
