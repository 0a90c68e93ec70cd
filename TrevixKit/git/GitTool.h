#pragma once
#include <TrevixKit/git/GitOutput.h>
#include <platform/Bytes.h>
#include <platform/CancelToken.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// Which git to run and what every run of it gets on top of the base environment. A plain
// value, copied freely between tasks.
struct GitTool {
    std::filesystem::path executable;
    std::map<std::string, std::string> environment;   // added last, overriding everything else
    std::vector<std::string> settings;                // each passed as "-c" and the setting, in order
    // Network steps set it: a run that receives nothing this long (no output, no progress and
    // no open question) ends with GitStalled.
    std::optional<std::chrono::milliseconds> idleLimit;
    // True while a question of this tool's git waits for its answer (any thread); keeps an idle
    // run alive.
    std::function<bool()> isAsking;

    using Progress = std::function<void(std::string_view piece)>;

    // Where git is looked for, in order.
    static const std::vector<std::filesystem::path>& candidatePaths();
    // The first candidate that is an executable regular file; none when git is missing (the
    // user is told to install it with the system's package manager).
    static std::optional<std::filesystem::path> findExecutable();

    // The variables that select a repository, an index or a config of their own. An inherited
    // one (a hook's GIT_DIR, say) would redirect every run, so runs never inherit them.
    static const std::vector<std::string>& localEnvironmentVariables();

    // The complete environment of a run: this process's own, without the variables above and
    // GIT_CONFIG_KEY_n/GIT_CONFIG_VALUE_n, with PATH prefixed by "/usr/local/bin:", English
    // messages (C.UTF-8), no terminal prompts, literal pathspecs, no optional locks; then
    // `environment`.
    std::map<std::string, std::string> processEnvironment() const;
    // "-c", "core.quotepath=off", then "-c" and each setting, then the arguments.
    std::vector<std::string> argumentList(const std::vector<std::string>& arguments) const;

    // Runs git in `folder` and waits for it; blocking, call through onWorker. `input`, when
    // given, is git's standard input (else it reads nothing); `progress` gets the pieces of
    // standard error between carriage returns and line feeds as they arrive, on the calling
    // thread. At most one git runs in one folder at a time: a run waits for the one before.
    // Cancelling the token ends git's whole process group (SIGTERM, then SIGKILL) and throws
    // CancellationError whatever git's status. Throws ProcessError when git cannot start,
    // GitStalled past the idle limit, and GitFailure for a non-zero status when `check` is on.
    GitOutput run(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                  const std::optional<KelvorPlatform::Bytes>& input, bool check, const Progress& progress,
                  const KelvorPlatform::CancelToken& cancel) const;
    // The common form: no input, no progress.
    GitOutput run(const std::vector<std::string>& arguments, const std::filesystem::path& folder, bool check,
                  const KelvorPlatform::CancelToken& cancel) const
    {
        return run(arguments, folder, std::nullopt, check, {}, cancel);
    }
};

} // namespace TrevixKit
