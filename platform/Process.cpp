/*
 * Starts child programs with posix_spawn and manages them in one of two ways. A one-shot run feeds
 * the input, collects both outputs and checks the deadlines in a single poll loop on the calling
 * thread, then reaps the child and reports how it ended. The other way returns an object that owns
 * the process id and two pipe ends, and whose destructor kills and reaps. Both go through the same
 * spawn routine, which makes each child the leader of its own process group, so that signals sent
 * to the negated id reach its descendants in that group too.
 */
#include <platform/Process.h>

#include <platform/Translate.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace KelvorPlatform {

using SteadyClock = std::chrono::steady_clock;

// How long output is still collected after the program itself has exited.
constexpr std::chrono::milliseconds lingerAfterExit {500};

// The disposition holds for the whole process, so setting it once is enough. Writing to a child
// that has closed its input then fails with EPIPE, which the loop in run handles, instead of
// ending this process.
void ignoreSigpipe()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGPIPE, &action, nullptr);
    });
}

ProcessError::ProcessError(Kind kind, std::string program, int errnoValue)
    : m_kind(kind)
    , m_program(std::move(program))
    , m_errno(errnoValue)
{
}

std::string ProcessError::description() const
{
    std::string text;
    switch (m_kind) {
    case Kind::programNotFound:
        text = tr("The program “%1” could not be found.");
        break;
    case Kind::notExecutable:
        text = tr("The program “%1” is not executable.");
        break;
    case Kind::workingFolderMissing:
        text = tr("The working folder “%1” doesn't exist.");
        break;
    case Kind::launchFailed:
        text = tr("The program “%1” could not be started: %2.");
        // "%2" is filled in before "%1", so a program name that itself contains "%2" is not
        // mistaken for the placeholder. Searching for the markers lets a translation put them in
        // either order.
        if (auto at = text.find("%2"); at != std::string::npos)
            text.replace(at, 2, std::strerror(m_errno));
        break;
    }
    if (auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, m_program);
    return text;
}

namespace {

// Owns both ends of a pipe and closes them on every path, exceptions included. An end that is
// closed or taken becomes -1, so closing it again does nothing, and a taken end belongs to the
// caller.
class Pipe {
public:
    explicit Pipe(const std::string& program)
    {
        // O_CLOEXEC is set as the pipe is made, leaving no gap in which another thread could start
        // a program that inherits it. A stray copy of a write end would keep end of file from
        // arriving.
        if (::pipe2(m_fds, O_CLOEXEC) != 0)
            throw ProcessError(ProcessError::Kind::launchFailed, program, errno);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    int readEnd() const { return m_fds[0]; }
    int writeEnd() const { return m_fds[1]; }
    void closeRead() { closeOne(m_fds[0]); }
    void closeWrite() { closeOne(m_fds[1]); }
    int takeRead() { return std::exchange(m_fds[0], -1); }
    int takeWrite() { return std::exchange(m_fds[1], -1); }

private:
    static void closeOne(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int m_fds[2] = {-1, -1};
};

// The order of the steps decides conflicts: inherited variables first, then removals by name and
// by prefix, then the explicit settings. Unsetting the prefix "LC_" while setting LC_ALL to "C"
// therefore leaves LC_ALL=C as the only variable with that prefix.
std::vector<std::string> buildEnvironment(const Process::Environment& environment)
{
    std::map<std::string, std::string> variables;
    if (environment.inherit) {
        for (char** entry = environ; entry && *entry; ++entry) {
            std::string_view text(*entry);
            // Split at the first "=", since a value may contain more of them: "A=b=c" is the
            // variable A with the value "b=c".
            const auto equals = text.find('=');
            if (equals == std::string_view::npos)
                continue;
            variables.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
        }
    }
    for (const auto& name : environment.unset)
        variables.erase(name);
    for (const auto& prefix : environment.unsetPrefixes)
        std::erase_if(variables, [&](const auto& variable) { return variable.first.starts_with(prefix); });
    for (const auto& [name, value] : environment.set)
        variables[name] = value;
    std::vector<std::string> entries;
    entries.reserve(variables.size());
    for (const auto& [name, value] : variables)
        entries.push_back(name + "=" + value);
    return entries;
}

// The result points into the strings, so the vector must stay alive and unchanged until the spawn
// call returns. The closing null pointer is how argv and envp mark their end.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (auto& string : strings)
        result.push_back(string.data());
    result.push_back(nullptr);
    return result;
}

// Spawn attributes and file actions, destroyed on every path.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    SpawnSetup()
    {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

void setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Reads what is there; false at end of file or on error. Each piece read goes to `chunk` too.
bool drain(int fd, std::string& into, const std::function<void(std::string_view)>& chunk = {})
{
    char buffer[65536];
    // Reads until the pipe is empty, which only a non-blocking descriptor reports, as EAGAIN. On a
    // blocking one this loop would stall waiting for more output.
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            into.append(buffer, static_cast<std::size_t>(count));
            if (chunk)
                chunk(std::string_view(buffer, static_cast<std::size_t>(count)));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        return false;
    }
}

// Starts the program with the three descriptors as its standard streams, in its own
// process group; throws ProcessError.
pid_t spawnProgram(const Process::Options& options, int standardInput, int standardOutput, int standardError)
{
    SpawnSetup setup;
    // dup2 clears close-on-exec on 0, 1 and 2; everything above is closed in the child, so
    // descriptors other libraries opened without O_CLOEXEC never leak into it.
    posix_spawn_file_actions_adddup2(&setup.actions, standardInput, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, standardOutput, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, standardError, STDERR_FILENO);
    // The actions run in the order they were added, so this must follow the three dup2 calls: it
    // closes the descriptors they copy from.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    if (options.workingDirectory)
        posix_spawn_file_actions_addchdir_np(&setup.actions, options.workingDirectory->c_str());

    // Own process group (so cancelling reaches grandchildren), no blocked signals, and
    // default dispositions: ignored signals (our SIGPIPE) would otherwise survive exec.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&setup.attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&setup.attributes, &signals);
    // Group 0 means a new group whose id is the child's own process id, which is what makes
    // kill(-pid) work.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    // The mask, the default signals and the group set above take effect only through these flags.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argumentStrings;
    argumentStrings.reserve(options.arguments.size() + 1);
    argumentStrings.push_back(options.program);
    argumentStrings.insert(argumentStrings.end(), options.arguments.begin(), options.arguments.end());
    auto argv = pointers(argumentStrings);
    auto environmentStrings = buildEnvironment(options.environment);
    auto envp = pointers(environmentStrings);

    pid_t pid = -1;
    // A name without a slash is searched for in this process's own PATH, not in the PATH of the
    // environment built for the child.
    const bool searchPath = options.program.find('/') == std::string::npos;
    const int spawnError = searchPath
        ? ::posix_spawnp(&pid, options.program.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data())
        : ::posix_spawn(&pid, options.program.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
    // posix_spawn returns the error number instead of setting errno. A failure in the child before
    // the program runs, such as in a file action, is returned here as well.
    if (spawnError != 0) {
        if (spawnError == ENOENT || spawnError == ENOTDIR)
            throw ProcessError(ProcessError::Kind::programNotFound, options.program, spawnError);
        if (spawnError == EACCES || spawnError == ENOEXEC || spawnError == EISDIR)
            throw ProcessError(ProcessError::Kind::notExecutable, options.program, spawnError);
        throw ProcessError(ProcessError::Kind::launchFailed, options.program, spawnError);
    }

    return pid;
}

} // namespace

Process::Result Process::run(const Options& options, const std::function<bool()>& isCancelled)
{
    ignoreSigpipe();

    // Checked before the spawn, because a failed change of folder in the child would come back as
    // ENOENT, which spawnProgram reports as a missing program.
    if (options.workingDirectory) {
        struct stat info {};
        if (::stat(options.workingDirectory->c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            throw ProcessError(ProcessError::Kind::workingFolderMissing, options.workingDirectory->string());
    }

    // Cancelled before the start: no process is created, and the result carries only the flag.
    if (isCancelled && isCancelled()) {
        Result result;
        result.wasCancelled = true;
        return result;
    }

    Pipe input(options.program);
    Pipe output(options.program);
    Pipe error(options.program);

    const pid_t pid = spawnProgram(options, input.readEnd(), output.writeEnd(), error.writeEnd());
    // The child has its own copies by now. Holding the write ends here would keep the outputs from
    // ever reaching end of file, and holding the read end would hide that the child stopped
    // reading.
    input.closeRead();
    output.closeWrite();
    error.closeWrite();
    // Only this process's ends change. The child's ends are separate open file descriptions and
    // keep blocking, as programs expect.
    setNonBlocking(input.writeEnd());
    setNonBlocking(output.readEnd());
    setNonBlocking(error.readEnd());

    Result result;
    std::size_t written = 0;
    // With nothing to send, the child must see end of file at once, or a program that reads its
    // input would wait.
    if (options.standardInput.empty())
        input.closeWrite();

    const auto started = SteadyClock::now();
    auto lastActivity = started;
    std::optional<SteadyClock::time_point> terminatedAt;
    bool outputOpen = true;
    bool errorOpen = true;
    bool killed = false;
    int status = 0;
    bool reaped = false;
    std::optional<SteadyClock::time_point> exitedAt;

    // Asks the whole group to end, once. Every limit check first tests terminatedAt, so at most
    // one of wasCancelled, timedOut and idledOut is set: the first cause found.
    auto terminate = [&] {
        if (!terminatedAt) {
            ::kill(-pid, SIGTERM);
            terminatedAt = SteadyClock::now();
        }
    };

    // Runs until both outputs reach end of file, not until the program exits, so that output still
    // in the pipes is collected. The linger limit and a failing poll are the other ways out.
    while (outputOpen || errorOpen) {
        const auto now = SteadyClock::now();
        // Doesn't block. Once the child is reaped its id must not be waited for again, which the
        // flag ensures here and after the loop.
        if (!reaped && ::waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            exitedAt = now;
        }
        // A background descendant may hold the pipes open long after the program ended.
        if (exitedAt && now - *exitedAt >= lingerAfterExit)
            break;
        if (!terminatedAt && isCancelled && isCancelled()) {
            result.wasCancelled = true;
            terminate();
        }
        if (!terminatedAt && options.timeLimit && now - started >= *options.timeLimit) {
            result.timedOut = true;
            terminate();
        }
        if (options.idleLimit && !terminatedAt && !reaped) {
            // Time the program spends waiting for something outside doesn't count as idle: the
            // clock restarts on each pass. Otherwise only new output restarts it; input taken by
            // the program does not.
            if (options.isWaitingOutside && options.isWaitingOutside())
                lastActivity = now;
            if (now - lastActivity >= *options.idleLimit) {
                result.idledOut = true;
                terminate();
            }
        }
        // The group ignored SIGTERM for the grace period. SIGKILL can't be caught, so one is
        // enough.
        if (terminatedAt && !killed && now - *terminatedAt >= options.gracePeriod) {
            ::kill(-pid, SIGKILL);
            killed = true;
        }

        // Wake up for the next deadline or cancellation check.
        auto wait = std::chrono::milliseconds(-1);
        // Keeps the shortest wait; -1 stands for none yet. Candidates are raised to at least 0,
        // since a deadline already past would give a negative number, which poll takes as waiting
        // for ever.
        auto limitWait = [&](std::chrono::milliseconds candidate) {
            candidate = std::max(candidate, std::chrono::milliseconds(0));
            wait = wait.count() < 0 ? candidate : std::min(wait, candidate);
        };
        // isCancelled can only be asked, it can't wake poll, so it is asked again after at most 25
        // ms.
        if (isCancelled && !terminatedAt)
            limitWait(std::chrono::milliseconds(25));
        // The exit may go unseen by poll while a descendant still holds the pipes, hence a look at
        // least every 50 ms.
        if (!reaped)
            limitWait(std::chrono::milliseconds(50));
        else
            limitWait(std::chrono::ceil<std::chrono::milliseconds>(*exitedAt + lingerAfterExit - now));
        // Rounded up: with 0.4 ms left, rounding down would give 0 and spin through the loop until
        // the deadline.
        if (options.timeLimit && !terminatedAt)
            limitWait(std::chrono::ceil<std::chrono::milliseconds>(started + *options.timeLimit - now));
        if (options.idleLimit && !terminatedAt)
            limitWait(std::chrono::ceil<std::chrono::milliseconds>(lastActivity + *options.idleLimit - now));
        if (terminatedAt && !killed)
            limitWait(std::chrono::ceil<std::chrono::milliseconds>(*terminatedAt + options.gracePeriod - now));

        pollfd fds[3];
        nfds_t count = 0;
        // Closed pipes are left out of the array, so positions shift from pass to pass; -1 marks a
        // pipe that isn't watched.
        int outputIndex = -1, errorIndex = -1, inputIndex = -1;
        if (outputOpen) {
            outputIndex = static_cast<int>(count);
            fds[count++] = {output.readEnd(), POLLIN, 0};
        }
        if (errorOpen) {
            errorIndex = static_cast<int>(count);
            fds[count++] = {error.readEnd(), POLLIN, 0};
        }
        if (input.writeEnd() >= 0) {
            inputIndex = static_cast<int>(count);
            fds[count++] = {input.writeEnd(), POLLOUT, 0};
        }
        const int ready = ::poll(fds, count, static_cast<int>(wait.count()));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            terminate();   // cannot watch the pipes any more: end the run
            ::kill(-pid, SIGKILL);
            break;
        }
        const auto received = result.standardOutput.size() + result.standardError.size();
        // Any event counts, not just POLLIN: when the writer is gone, poll may report only
        // POLLHUP, and the read is what finds end of file.
        if (outputIndex >= 0 && fds[outputIndex].revents)
            outputOpen = drain(output.readEnd(), result.standardOutput);
        if (errorIndex >= 0 && fds[errorIndex].revents)
            errorOpen = drain(error.readEnd(), result.standardError, options.onStandardError);
        if (result.standardOutput.size() + result.standardError.size() != received)
            lastActivity = SteadyClock::now();
        if (inputIndex >= 0 && fds[inputIndex].revents) {
            if (fds[inputIndex].revents & (POLLERR | POLLHUP)) {
                input.closeWrite();   // the child closed its end without reading everything
            } else {
                // A write may take only part of the data. If 65536 of 100000 bytes go, written
                // becomes 65536 and the next pass continues from there.
                const ssize_t sent = ::write(input.writeEnd(), options.standardInput.data() + written,
                                             options.standardInput.size() - written);
                if (sent > 0)
                    written += static_cast<std::size_t>(sent);
                else if (sent < 0 && errno != EAGAIN && errno != EINTR)
                    input.closeWrite();   // EPIPE
                // Closing the pipe is what tells the child that its input is complete.
                if (written == options.standardInput.size())
                    input.closeWrite();
            }
        }
    }
    // Must come before the blocking wait below: a child still reading its input would otherwise
    // never see the end of it, and both sides would wait.
    input.closeWrite();

    while (!reaped && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A process ends either by exiting or by a signal, so only the matching field is filled in.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.terminationSignal = WTERMSIG(status);
    return result;
}

Process::Child::~Child()
{
    for (int fd : {m_input, m_output}) {
        if (fd >= 0)
            ::close(fd);
    }
    // Killing comes before waiting, so the wait is not left to the program's own pace, and reaping
    // leaves no zombie. The test matters, as kill with an id of 0 would signal this process's own
    // group.
    if (m_pid > 0) {
        ::kill(-m_pid, SIGKILL);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

// Only sends the signal; reaping is left to the destructor. Until then the system can't give the
// process id to another process.
void Process::Child::kill()
{
    if (m_pid > 0)
        ::kill(-m_pid, SIGKILL);
}

std::unique_ptr<Process::Child> Process::start(const Options& options)
{
    ignoreSigpipe();
    Pipe input(options.program);
    Pipe output(options.program);
    // The child's error output is discarded.
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0)
        throw ProcessError(ProcessError::Kind::launchFailed, options.program, errno);
    pid_t pid = -1;
    // This descriptor is a plain int with no owner, so it has to be closed by hand on both paths;
    // the pipes close themselves.
    try {
        pid = spawnProgram(options, input.readEnd(), output.writeEnd(), nowhere);
    } catch (...) {
        ::close(nowhere);
        throw;
    }
    ::close(nowhere);
    auto child = std::unique_ptr<Child>(new Child());
    child->m_pid = pid;
    // Taking these two ends leaves the Pipe destructors only the child's ends to close, which lets
    // end of file come through later. Unlike in run, the ends stay blocking.
    child->m_input = input.takeWrite();
    child->m_output = output.takeRead();
    return child;
}

} // namespace KelvorPlatform
