#pragma once
#include <platform/CancelToken.h>
#include <platform/Error.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KelvorPlatform {

// Ignores SIGPIPE for the whole process, so writing to a closed pipe or socket is an
// EPIPE error and not a silent exit. Idempotent; any thread. Process::run calls it too.
void ignoreSigpipe();

class ProcessError final : public Error {
public:
    enum class Kind { programNotFound, notExecutable, workingFolderMissing, launchFailed };
    ProcessError(Kind, std::string program, int errnoValue = 0);
    Kind kind() const { return m_kind; }
    std::string description() const override;

private:
    Kind m_kind;
    std::string m_program;
    int m_errno;
};

// Runs a program with pipes, never through a shell.
class Process {
public:
    struct Environment {
        bool inherit = true;                          // start from this process's environment, else empty
        std::vector<std::string> unset;               // names removed from the inherited ones
        std::vector<std::string> unsetPrefixes;       // e.g. "GIT_" strips every GIT_* variable
        std::map<std::string, std::string> set;       // applied last
    };

    struct Options {
        // A path, or a bare name looked up on this process's PATH.
        std::string program;
        std::vector<std::string> arguments;           // argv[1...]; argv[0] is `program`
        Environment environment;
        std::optional<std::filesystem::path> workingDirectory;
        std::string standardInput;                    // written, then closed (empty: closed at once)
        std::optional<std::chrono::milliseconds> timeLimit;
        // Ends the run (as the time limit does) once the program has written nothing on either
        // output for this long. A slow program that is still writing is never cut off.
        std::optional<std::chrono::milliseconds> idleLimit;
        // Asked with the idle checks: true while the program waits on something outside its
        // outputs (a question it asked being answered), which counts as activity.
        std::function<bool()> isWaitingOutside;
        // After SIGTERM (cancel or time limit), how long before SIGKILL.
        std::chrono::milliseconds gracePeriod {2000};
        // Called on the running thread with each piece of standard error as it is read (the
        // pieces also go into Result::standardError). Progress texts of long runs come this way.
        std::function<void(std::string_view)> onStandardError;
    };

    struct Result {
        std::optional<int> exitCode;                  // when it exited
        std::optional<int> terminationSignal;         // when a signal ended it
        std::string standardOutput;
        std::string standardError;
        bool wasCancelled = false;
        bool timedOut = false;
        bool idledOut = false;
        bool succeeded() const { return exitCode == 0 && !wasCancelled && !timedOut && !idledOut; }
    };

    // Starts the program in its own process group and blocks until it has ended and both
    // of its outputs are drained (output that background descendants still write half a
    // second after the program exited is not waited for). When isCancelled() turns true (checked every few tens of
    // milliseconds), the time limit passes or the program stays silent past the idle limit, the
    // group gets SIGTERM, then SIGKILL after the grace period (cancelled before the start: nothing runs). Throws ProcessError when the
    // program cannot be started. Any thread.
    static Result run(const Options&, const std::function<bool()>& isCancelled = {});
    // A program left running, in its own process group, with a pipe to its standard input
    // and one from its standard output; its standard error goes nowhere. The owner talks to
    // it through the two descriptors (both close-on-exec) and ends it.
    class Child {
    public:
        ~Child();   // closes both pipes, kills the group and reaps the program
        Child(const Child&) = delete;
        Child& operator=(const Child&) = delete;
        int pid() const { return m_pid; }
        int input() const { return m_input; }     // written by the owner
        int output() const { return m_output; }   // read by the owner
        void kill();                              // SIGKILL to the group; the destructor reaps

    private:
        friend class Process;
        Child() = default;
        int m_pid = -1;
        int m_input = -1;
        int m_output = -1;
    };
    // Throws ProcessError when the program cannot be started. Uses `program`, `arguments`,
    // `environment` and `workingDirectory` of the options. Any thread.
    static std::unique_ptr<Child> start(const Options&);

    // The same, cancelled through a task's token (blocking work called through onWorker).
    static Result run(const Options& options, const CancelToken& cancel)
    {
        return run(options, [&cancel] { return cancel.isCancelled(); });
    }
};

} // namespace KelvorPlatform
