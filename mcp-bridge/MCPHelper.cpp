/*
 * Works out at start where the application's socket, defaults file and binary are, then decides
 * whether a tool call may go out and turns answers and link failures into text results.
 * Context::make settles the paths once and packs the later checks into callbacks that share one
 * DefaultsWatch. handleCall runs refusal first, then tries the link once; only when nothing
 * listens does it go on to launchAndCall, which starts the application and lets callUntilReady
 * repeat the call. Access must be asked before the terms, because the terms answer reuses the
 * values the access check loaded.
 */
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

// Follows symbolic links, so a link in another folder still leads applicationBeside to the folder
// the program really lies in. When realpath fails, for example on a path that doesn't exist, the
// path comes back unchanged.
fs::path resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer))
        return buffer;
    return path;
}

bool isProgram(const fs::path& path)
{
    // Directories can pass the X_OK test too, so the regular-file test keeps a folder of the same
    // name from counting as the binary. stat follows links, so a link to a program counts.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The application's binary of the installation this program lies in.
std::optional<fs::path> applicationBeside(const fs::path& program)
{
    // For /opt/x/libexec/kelvortrevix/kelvortrevix-mcp the folder is /opt/x/libexec/kelvortrevix,
    // two parents up is /opt/x, and the result is /opt/x/bin/kelvortrevix. In any other layout the
    // binary must lie in the program's own folder.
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
    // The callback holds its own reference, so the mutex and condition variable live at least as
    // long as it does.
    auto state = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto registration = cancel.onCancel([state] {
        // Taking the mutex keeps the wake-up from falling between the waiter's check of the token
        // and its going to sleep, where it would be lost.
        std::lock_guard lock(state->first);
        state->second.notify_all();
    });
    std::unique_lock lock(state->first);
    // The token is tested before the first sleep, so one already cancelled gives true at once.
    return state->second.wait_for(lock, pause, [&cancel] { return cancel.isCancelled(); });
}

// The two settings a call needs from the defaults file, read again only when the file is
// another one or has changed (the application replaces it whole on every write).
class DefaultsWatch {
public:
    struct Values {
        bool accessIsOn = false;
        bool termsAccepted = false;
    };

    explicit DefaultsWatch(fs::path file) : m_file(std::move(file)) {}

    Values current()
    {
        struct stat info {};
        // Looked up before the file is read: if the application replaces the file in between, the
        // stored details are the old ones, differ at the next look and cause a fresh read.
        const bool present = ::stat(m_file.c_str(), &info) == 0;
        std::lock_guard lock(m_lock);
        // A file that was missing and still is counts as unchanged; one that appears or disappears
        // causes a new read.
        if (m_read && present == m_present && (!present || sameFile(info, m_info)))
            return m_values;
        KelvorPlatform::UserDefaults store(m_file, KelvorPlatform::UserDefaults::Access::readOnly);
        m_values = {TrevixMCP::accessIsOn(store), TrevixMCP::termsAccepted(store)};
        m_read = true;
        m_present = present;
        m_info = info;
        return m_values;
    }

    // What the last look found, without looking again; looks when none has been made.
    Values latest()
    {
        {
            std::lock_guard lock(m_lock);
            if (m_read)
                return m_values;
        }
        return current();
    }

private:
    static bool sameFile(const struct stat& a, const struct stat& b)
    {
        // Size alone would miss an edit that keeps the length, so the inode and both times down to
        // the nanosecond are compared too.
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
            a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
    }

    fs::path m_file;
    std::mutex m_lock;
    bool m_read = false;
    bool m_present = false;
    struct stat m_info {};
    Values m_values;
};

} // namespace

ToolResult errorResult(const std::exception_ptr& failure)
{
    try {
        // Rethrowing gives access to the type behind the pointer. Handlers are tried from the top,
        // so the more specific types must stay above the general ones.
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
            // A later use of an option replaces an earlier one, and "--socket a --socket" ends
            // with no socket at all.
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
    // The identifier fills in for missing options only when the application's binary was found.
    // Outside an installation both --socket and --defaults are therefore needed, else
    // notInsideTheApp is thrown.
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
    // Switching AI access off takes effect for the next call; the file is read again only
    // when it has changed.
    auto watch = std::make_shared<DefaultsWatch>(defaults);
    // Both callbacks own the watch through the shared pointer, so copies of the Context use the
    // same cached values and lock.
    context.accessIsOn = [watch] { return watch->current().accessIsOn; };
    // A call asks for access first, then for the terms: one look at the file serves both.
    context.termsAccepted = [watch] { return watch->latest().termsAccepted; };
    return context;
}

std::string clientDisplayName(const std::string& name, const std::optional<std::string>& title)
{
    // An empty title counts as none and falls through to the name.
    if (title && !title->empty())
        return *title;
    if (name.starts_with("local-agent-mode-"))
        return "Claude Desktop";
    return name;
}

MCPLink::Answer callUntilReady(const MCPLink::Call& call, const Context& context, const CancelToken& cancel)
{
    // With the default 20000 ms wait and 100 ms pause this allows at most about 200 tries. The
    // clock is steady, so setting the system time doesn't move the deadline.
    const auto deadline = std::chrono::steady_clock::now() + context.launchWait;
    for (;;) {
        try {
            return MCPLink::call(call, context.socketPath, cancel);
        } catch (const MCPLink::LinkError& error) {
            // The deadline is tested only after a failed try, so the call is made at least once
            // even with a wait of zero. Errors other than noApp end the loop at once.
            if (error.kind() != MCPLink::LinkError::Kind::noApp || std::chrono::steady_clock::now() >= deadline)
                throw;
        }
        if (pauseCancelled(context.retryPause, cancel))
            throw CancellationError();
    }
}

std::optional<ToolResult> refusal(const std::string& name, const Context& context)
{
    const auto& tools = TrevixMCP::tools();
    // The name is checked first, so an unknown tool is refused without a look at the defaults
    // file.
    if (std::none_of(tools.begin(), tools.end(), [&name](const TrevixMCP::Tool& tool) { return tool.name == name; }))
        return ToolResult {"KelvorTrevix has no tool named " + name + ".", true};
    if (!context.accessIsOn())
        return ToolResult {std::string(TrevixMCP::accessOffText), true};
    if (!context.termsAccepted())
        return ToolResult {std::string(TrevixMCP::termsChangedText), true};
    return std::nullopt;
}

ToolResult launchAndCall(const MCPLink::Call& call, const Context& context, const CancelToken& cancel)
{
    if (!context.launchApp)
        return {"KelvorTrevix isn't open. Open it, then try again.", true};
    // A failed start, a cancellation and a wait that ran out all arrive as exceptions and become
    // an error result here.
    try {
        context.launchApp();
        const auto answer = callUntilReady(call, context, cancel);
        return {answer.text, answer.isError};
    } catch (...) {
        return errorResult(std::current_exception());
    }
}

ToolResult handleCall(const std::string& name, const std::string& arguments, const Context& context,
                      const std::string& client, const CancelToken& cancel)
{
    if (auto refused = refusal(name, context))
        return *refused;
    const MCPLink::Call call {name, arguments, client};
    try {
        const auto answer = MCPLink::call(call, context.socketPath, cancel);
        return {answer.text, answer.isError};
    } catch (const MCPLink::LinkError& error) {
        // Only noApp goes on to the launch below; any other link error ends the call with its
        // text.
        if (error.kind() != MCPLink::LinkError::Kind::noApp)
            return errorResult(std::current_exception());
    } catch (...) {
        return errorResult(std::current_exception());
    }
    return launchAndCall(call, context, cancel);
}

} // namespace MCPHelper
