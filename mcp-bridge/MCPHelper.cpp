#include <mcp-bridge/MCPHelper.h>

#include <mcp-bridge/AppLaunch.h>
#include <mcp-link/TrevixMCP.h>

#include <platform/AppPaths.h>
#include <platform/UserDefaults.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace MCPHelper {

namespace fs = std::filesystem;
using KelvorPlatform::CancelToken;
using KelvorPlatform::CancellationError;

ContextError ContextError::notInsideTheApp(const std::string& path)
{
    return ContextError(Kind::notInsideTheApp, "kelvortrevix-mcp runs from inside the KelvorTrevix installation, not from " + path +
                                                   ". Use the path that KelvorTrevix \u203a Settings \u203a AI shows.");
}

namespace {

fs::path resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer))
        return buffer;
    return path;
}

bool isProgram(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The application's binary of the installation this program lies in.
std::optional<fs::path> applicationBeside(const fs::path& program)
{
    const fs::path folder = program.parent_path();
    fs::path app;
    if (folder.filename() == "kelvortrevix" && folder.parent_path().filename() == "libexec")
        app = folder.parent_path().parent_path() / "bin" / "kelvortrevix";
    else
        app = folder / "kelvortrevix";
    if (!isProgram(app))
        return std::nullopt;
    return app;
}

// Waits for the pause unless the token is cancelled first; true when it was.
bool pauseCancelled(std::chrono::milliseconds pause, const CancelToken& cancel)
{
    auto state = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto registration = cancel.onCancel([state] {
        std::lock_guard lock(state->first);
        state->second.notify_all();
    });
    std::unique_lock lock(state->first);
    return state->second.wait_for(lock, pause, [&cancel] { return cancel.isCancelled(); });
}

ToolResult errorResult(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError&) {
        return {"Cancelled.", true};
    } catch (const MCPLink::LinkError& error) {
        if (error.kind() == MCPLink::LinkError::Kind::noApp)
            return {"KelvorTrevix didn't answer after opening. Check that it's open and that Settings \u203a AI is on, then try again.", true};
        return {"Couldn't reach KelvorTrevix: " + error.description() + ".", true};
    } catch (const KelvorPlatform::Error& error) {
        return {"Couldn't reach KelvorTrevix: " + error.description() + ".", true};
    } catch (const std::exception& error) {
        return {std::string("Couldn't reach KelvorTrevix: ") + error.what() + ".", true};
    }
}

} // namespace

fs::path defaultsFile(const std::string& suite)
{
    if (suite.find('/') != std::string::npos)
        return suite;
    return KelvorPlatform::AppPaths::homeFolder() / ".config" / suite / "defaults.json";
}

Context Context::make(const std::vector<std::string>& arguments, const std::string& executablePath)
{
    std::optional<std::string> socket;
    std::optional<std::string> suite;
    bool launching = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        if (argument == "--socket" || argument == "--defaults") {
            auto& target = argument == "--socket" ? socket : suite;
            if (i + 1 == arguments.size()) {
                target.reset();   // an option without its value counts as not given
                break;
            }
            target = arguments[++i];
        } else if (argument == "--no-launch") {
            launching = false;
        } else {
            throw ContextError::badArguments("Unknown argument " + argument + ". kelvortrevix-mcp takes no arguments.");
        }
    }

    const fs::path program = resolved(executablePath);
    const auto app = applicationBeside(program);
    const std::optional<std::string> identifier =
        app ? std::optional<std::string>(KelvorPlatform::bundleIdentifier) : std::nullopt;

    Context context;
    if (socket)
        context.socketPath = *socket;
    else if (identifier)
        context.socketPath = TrevixMCP::socketPath(*identifier);
    else
        throw ContextError::notInsideTheApp(program.string());
    if (!suite && !identifier)
        throw ContextError::notInsideTheApp(program.string());
    const fs::path defaults = defaultsFile(suite ? *suite : *identifier);

    context.appVersion = app ? std::string(KT_APP_VERSION) : std::string(TrevixMCP::version);
    if (launching && app)
        context.launchApp = makeLauncher(*app);
    // Read afresh at each call: switching AI access off takes effect for the next call.
    context.accessIsOn = [defaults] {
        KelvorPlatform::UserDefaults store(defaults, KelvorPlatform::UserDefaults::Access::readOnly);
        return TrevixMCP::accessIsOn(store);
    };
    context.termsAccepted = [defaults] {
        KelvorPlatform::UserDefaults store(defaults, KelvorPlatform::UserDefaults::Access::readOnly);
        return TrevixMCP::termsAccepted(store);
    };
    return context;
}

std::string clientDisplayName(const std::string& name, const std::optional<std::string>& title)
{
    if (title && !title->empty())
        return *title;
    if (name.starts_with("local-agent-mode-"))
        return "Claude Desktop";
    return name;
}

MCPLink::Answer callUntilReady(const MCPLink::Call& call, const Context& context, const CancelToken& cancel)
{
    const auto deadline = std::chrono::steady_clock::now() + context.launchWait;
    for (;;) {
        try {
            return MCPLink::call(call, context.socketPath, cancel);
        } catch (const MCPLink::LinkError& error) {
            if (error.kind() != MCPLink::LinkError::Kind::noApp || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        if (pauseCancelled(context.retryPause, cancel))
            throw CancellationError();
    }
}

ToolResult handleCall(const std::string& name, const std::string& arguments, const Context& context,
                      const std::string& client, const CancelToken& cancel)
{
    const auto& tools = TrevixMCP::tools();
    if (std::none_of(tools.begin(), tools.end(), [&name](const TrevixMCP::Tool& tool) { return tool.name == name; }))
        return {"KelvorTrevix has no tool named " + name + ".", true};
    if (!context.accessIsOn())
        return {std::string(TrevixMCP::accessOffText), true};
    if (!context.termsAccepted())
        return {std::string(TrevixMCP::termsChangedText), true};

    const MCPLink::Call call {name, arguments, client};
    try {
        try {
            const auto answer = MCPLink::call(call, context.socketPath, cancel);
            return {answer.text, answer.isError};
        } catch (const MCPLink::LinkError& error) {
            if (error.kind() != MCPLink::LinkError::Kind::noApp)
                throw;
            if (!context.launchApp)
                return {"KelvorTrevix isn't open. Open it, then try again.", true};
        }
        context.launchApp();
        const auto answer = callUntilReady(call, context, cancel);
        return {answer.text, answer.isError};
    } catch (...) {
        return errorResult(std::current_exception());
    }
}

} // namespace MCPHelper
