/*
 * Runs git as a child process in a controlled environment and turns the result into a GitOutput or
 * an exception. run() builds the options, waits until no other run is going on in the same folder,
 * starts the process, and then checks for cancellation, stalling and failure in that order. The
 * folder gate is shared by all GitTool objects in the program.
 */
#include <TrevixKit/git/GitTool.h>

#include <TrevixKit/git/GitErrors.h>
#include <TrevixKit/git/GitFailure.h>
#include <platform/Process.h>
#include <platform/Text.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <unistd.h>

extern char** environ;

namespace TrevixKit {

namespace fs = std::filesystem;
using KelvorPlatform::CancelToken;

namespace {

// Folders with a git run going on. A run in a folder waits until the folder is free, so one
// repository (whose runs are all made in its top folder) has at most one git process.
class FolderGate {
public:
    // Gives its key back when it goes, also when the run throws. It can't be copied, since a
    // second copy would release a folder that another run may hold by then.
    class Hold {
    public:
        Hold(FolderGate& gate, std::string key) : m_gate(gate), m_key(std::move(key)) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { m_gate.release(m_key); }

    private:
        FolderGate& m_gate;
        std::string m_key;
    };

    std::string enter(const fs::path& folder, const CancelToken& cancel)
    {
        std::error_code error;
        // Resolves links and dots, so that different spellings of one folder share a key.
        auto canonical = fs::weakly_canonical(folder, error);
        std::string key = error ? folder.lexically_normal().string() : canonical.string();
        // The cancel callback only wakes the waiters; the flag is read under the lock. It is
        // registered before the lock is taken: a token cancelled already calls it at once.
        auto registration = cancel.onCancel([this] {
            // Without the lock a cancellation could fall between a waiter's check and its sleep,
            // and the wake-up would be lost.
            std::lock_guard wake(m_mutex);
            m_freed.notify_all();
        });
        std::unique_lock lock(m_mutex);
        m_freed.wait(lock, [&] { return cancel.isCancelled() || !m_busy.contains(key); });
        if (cancel.isCancelled())
            throw KelvorPlatform::CancellationError();
        m_busy.insert(key);
        return key;
    }

private:
    void release(const std::string& key)
    {
        std::lock_guard lock(m_mutex);
        m_busy.erase(key);
        // Waiters may want different folders, so waking just one could pick one whose folder is
        // still busy.
        m_freed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::set<std::string> m_busy;
};

FolderGate& folderGate()
{
    // Never destroyed: a worker pool finishes its jobs while a program's statics go, and a git
    // run still leaves the gate then.
    static FolderGate* gate = new FolderGate;
    return *gate;
}

// Matches numbered names, which a fixed list can't hold: GIT_CONFIG_KEY_0 matches, GIT_CONFIG_KEY_
// and GIT_CONFIG_KEY_A don't.
bool isConfigPairVariable(std::string_view name)
{
    for (std::string_view prefix : {"GIT_CONFIG_KEY_", "GIT_CONFIG_VALUE_"}) {
        if (!name.starts_with(prefix) || name.size() == prefix.size())
            continue;
        const auto digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") == std::string_view::npos)
            return true;
    }
    return false;
}

// One chunk of standard error into progress pieces: split at CR and LF, empty pieces dropped.
void reportProgress(std::string_view chunk, const GitTool::Progress& progress)
{
    // git redraws a progress line by ending it with CR, so "10%", CR, "20%", CR makes two calls. A
    // piece points into text and is valid only during its call.
    const auto text = KelvorPlatform::repairedUTF8(chunk);
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find_first_of("\r\n", start);
        const auto piece = std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty())
            progress(piece);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

} // namespace

const std::vector<fs::path>& GitTool::candidatePaths()
{
    static const std::vector<fs::path> paths = {"/usr/local/bin/git", "/usr/bin/git"};
    return paths;
}

std::optional<fs::path> GitTool::findExecutable()
{
    for (const auto& path : candidatePaths()) {
        std::error_code error;
        if (fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return std::nullopt;
}

const std::vector<std::string>& GitTool::localEnvironmentVariables()
{
    // What "git rev-parse --local-env-vars" prints (git 2.39); a test compares the two.
    static const std::vector<std::string> names = {
        "GIT_ALTERNATE_OBJECT_DIRECTORIES", "GIT_CONFIG", "GIT_CONFIG_PARAMETERS", "GIT_CONFIG_COUNT",
        "GIT_OBJECT_DIRECTORY", "GIT_DIR", "GIT_WORK_TREE", "GIT_IMPLICIT_WORK_TREE", "GIT_GRAFT_FILE",
        "GIT_INDEX_FILE", "GIT_NO_REPLACE_OBJECTS", "GIT_REPLACE_REF_BASE", "GIT_PREFIX", "GIT_INTERNAL_SUPER_PREFIX",
        "GIT_SHALLOW_FILE", "GIT_COMMON_DIR",
    };
    return names;
}

std::map<std::string, std::string> GitTool::processEnvironment() const
{
    std::map<std::string, std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        const auto equals = text.find('=');
        if (equals != std::string_view::npos)
            variables.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    // An inherited GIT_DIR or GIT_INDEX_FILE could turn the run away from the repository in its
    // folder.
    for (const auto& name : localEnvironmentVariables())
        variables.erase(name);
    std::erase_if(variables, [](const auto& variable) { return isConfigPairVariable(variable.first); });
    variables.erase("LANGUAGE");

    const auto path = variables.find("PATH");
    variables["PATH"] = "/usr/local/bin:" + (path != variables.end() ? path->second : std::string("/usr/bin:/bin:/usr/sbin:/sbin"));
    // With these four, git fails instead of asking for a password on the terminal, writes
    // untranslated messages, takes a*.json as a name and not a pattern, and skips optional work
    // that needs a lock.
    variables["GIT_TERMINAL_PROMPT"] = "0";
    variables["LC_ALL"] = "C.UTF-8";
    variables["GIT_LITERAL_PATHSPECS"] = "1";
    variables["GIT_OPTIONAL_LOCKS"] = "0";
    // Comes last, so these values win over the ones set above and can bring back a removed name.
    for (const auto& [name, value] : environment)
        variables[name] = value;
    return variables;
}

std::vector<std::string> GitTool::argumentList(const std::vector<std::string>& arguments) const
{
    // The -c options must stand before the subcommand. quotepath=off keeps non-ASCII paths from
    // being escaped; git lets the later of two equal settings win, so settings can override it.
    std::vector<std::string> list = {"-c", "core.quotepath=off"};
    for (const auto& setting : settings) {
        list.push_back("-c");
        list.push_back(setting);
    }
    list.insert(list.end(), arguments.begin(), arguments.end());
    return list;
}

GitOutput GitTool::run(const std::vector<std::string>& arguments, const fs::path& folder,
                       const std::optional<KelvorPlatform::Bytes>& input, bool check, const Progress& progress,
                       const CancelToken& cancel) const
{
    KelvorPlatform::Process::Options options;
    options.program = executable.string();
    options.arguments = argumentList(arguments);
    options.environment.inherit = false;
    options.environment.set = processEnvironment();
    options.workingDirectory = folder;
    if (input)
        options.standardInput.assign(input->begin(), input->end());
    if (progress)
        options.onStandardError = [&progress](std::string_view chunk) { reportProgress(chunk, progress); };
    options.idleLimit = idleLimit;
    options.isWaitingOutside = isAsking;

    auto& gate = folderGate();
    // Held until run() ends, so a progress callback must not start a run in the same folder and
    // wait for it. The idle limit goes to the process only and does not cover the wait here.
    FolderGate::Hold hold(gate, gate.enter(folder, cancel));
    auto result = KelvorPlatform::Process::run(options, cancel);
    // Comes before the status check, since a stopped process would otherwise look like a git
    // failure. A cancellation after git has finished also throws, so the command may have taken
    // effect.
    if (result.wasCancelled || cancel.isCancelled())
        throw KelvorPlatform::CancellationError();
    if (result.idledOut)
        throw GitStalled(arguments, *idleLimit);

    GitOutput output;
    // A process ended by a signal has no exit code: signal 9 gives status 9. With neither, -1
    // keeps it from passing for success.
    output.status = result.exitCode ? *result.exitCode : result.terminationSignal.value_or(-1);
    output.data.assign(result.standardOutput.begin(), result.standardOutput.end());
    output.errors = KelvorPlatform::repairedUTF8(result.standardError);
    // Some git commands explain a failure on standard output, so both texts go into the exception.
    // With check off, the caller must look at status itself.
    if (check && output.status != 0)
        throw GitFailure(arguments, output.status, output.errors + output.text());
    return output;
}

} // namespace TrevixKit
