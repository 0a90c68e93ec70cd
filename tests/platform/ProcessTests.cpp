/*
 * Runs real programs and checks how they are started, fed, read, limited and ended. Most tests
 * fill in an options object, let the blocking run call finish and inspect its result; the last one
 * starts a child whose pipes the test handles itself. Outputs are made larger than a pipe holds
 * where a wrong order of reading and writing would hang. Tests of early ending use programs that
 * sleep for 30 seconds and require the run to be over within 10. They need a Unix system with the
 * usual command-line tools, and one reads /proc.
 */
#include <platform/Process.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace KelvorPlatform;
using namespace std::chrono_literals;

namespace {

// The script is handed to the shell as one argument, so its quoting and variables are interpreted
// there and nowhere earlier.
Process::Options shell(std::string script)
{
    Process::Options options;
    options.program = "/bin/sh";
    options.arguments = {"-c", std::move(script)};
    return options;
}

Process::Options program(std::string name, std::vector<std::string> arguments = {})
{
    Process::Options options;
    options.program = std::move(name);
    options.arguments = std::move(arguments);
    return options;
}

// Returns the reason a start failed. A program that does start is recorded as a test failure, and
// the value returned then is one that no caller here expects.
ProcessError::Kind launchFailure(const Process::Options& options)
{
    try {
        Process::run(options);
    } catch (const ProcessError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "started " << options.program;
    return ProcessError::Kind::launchFailed;
}

} // namespace

TEST(Process, ExitStatus)
{
    struct Row { Process::Options options; std::optional<int> code, signal; };
    // Exactly one of code and signal is set in each row. In the last one the shell kills itself,
    // so there is a signal and no exit code.
    const Row rows[] = {
        {program("true"), 0, std::nullopt},
        {program("/bin/false"), 1, std::nullopt},
        {shell("exit 7"), 7, std::nullopt},
        {shell("kill -9 $$"), std::nullopt, SIGKILL},
    };
    for (const auto& [options, code, signal] : rows) {
        SCOPED_TRACE(options.program + (options.arguments.empty() ? "" : " " + options.arguments.back()));
        const auto result = Process::run(options);
        EXPECT_EQ(result.exitCode, code);
        EXPECT_EQ(result.terminationSignal, signal);
        EXPECT_EQ(result.succeeded(), code == 0);
    }
}

TEST(Process, ArgumentsAreNeverInterpretedByAShell)
{
    // printf repeats its format for each further argument, so the bars show where every argument
    // ended. Any shell in between would have split, expanded or run parts of them.
    const auto result = Process::run(program("printf", {"%s|", "a b", "$HOME", "'; rm -rf x", "*"}));
    EXPECT_EQ(result.standardOutput, "a b|$HOME|'; rm -rf x|*|");
}

TEST(Process, DrainsBothOutputsTogether)
{
    // Far more than a pipe buffer on each stream, interleaved: reading one stream at a time deadlocks.
    const auto result = Process::run(shell(
        "i=0; while [ $i -lt 3 ]; do "
        "head -c 700000 /dev/zero | tr '\\0' e >&2; head -c 500000 /dev/zero | tr '\\0' o; i=$((i+1)); done"));
    // Three rounds of 700000 and 500000 bytes make the 2100000 and 1500000 expected below.
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardError, std::string(2100000, 'e'));
    EXPECT_EQ(result.standardOutput, std::string(1500000, 'o'));
}

TEST(Process, StandardErrorChunksArriveWhileTheProgramRuns)
{
    // The second line is written only after the first one has reached the callback.
    const std::string fifo = "/tmp/kt-process-fifo-" + std::to_string(::getpid());
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto options = shell("printf 'one\\r' >&2; read line < " + fifo + "; printf 'two\\n' >&2; echo out");
    std::string seen;
    options.onStandardError = [&](std::string_view chunk) {
        seen += chunk;
        // This matches only once, after the first chunk, since the text has grown by the next. If
        // chunks were delivered only at the end, the script would wait on the fifo forever and the
        // run would never return.
        if (seen == "one\r") {
            // Opening a fifo for writing blocks until a reader has it open, which the script's
            // read provides.
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            (void)!::write(fd, "go\n", 3);
            ::close(fd);
        }
    };
    const auto result = Process::run(options);
    ::unlink(fifo.c_str());
    EXPECT_EQ(seen, "one\rtwo\n");
    EXPECT_EQ(result.standardError, "one\rtwo\n");
    EXPECT_EQ(result.standardOutput, "out\n");
}

TEST(Process, StandardInputIsWrittenWhileOutputIsRead)
{
    std::string input;
    // About 3 MB is far more than a pipe holds. cat stops reading once its output is full, so
    // writing all the input before reading anything would deadlock.
    for (int i = 0; input.size() < 3'000'000; ++i)
        input += "line " + std::to_string(i) + "\n";
    auto options = program("cat");
    options.standardInput = input;
    const auto result = Process::run(options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput.size(), input.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both texts of 3 MB.
    EXPECT_TRUE(result.standardOutput == input);

    // A program that never reads its input still ends cleanly (EPIPE, not SIGPIPE).
    auto ignoring = program("true");
    ignoring.standardInput = std::string(1'000'000, 'x');
    EXPECT_EQ(Process::run(ignoring).exitCode, 0);
    struct sigaction current {};
    ::sigaction(SIGPIPE, nullptr, &current);
    // Running a process leaves SIGPIPE ignored in the calling process; a write to a closed pipe
    // then returns an error instead of ending it.
    EXPECT_EQ(current.sa_handler, SIG_IGN);
}

TEST(Process, ChildGetsDefaultSigpipe)
{
    // If our ignored SIGPIPE leaked into the child, `yes` would report a write error.
    const auto result = Process::run(shell("yes | head -c 3"));
    EXPECT_EQ(result.standardOutput, "y\ny");
    EXPECT_EQ(result.standardError, "");
}

TEST(Process, Environment)
{
    ::setenv("KT_PROCESS_KEPT", "kept", 1);
    ::setenv("KT_PROCESS_GONE", "gone", 1);
    ::setenv("GIT_DIR", "/somewhere", 1);
    // The form ${NAME-unset} prints "unset" only for a variable that does not exist, so one merely
    // set to empty would not pass as removed.
    auto options = shell("printf '%s|%s|%s|%s' \"$KT_PROCESS_KEPT\" \"${KT_PROCESS_GONE-unset}\" \"${GIT_DIR-unset}\" \"$LC_ALL\"");
    options.environment.unset = {"KT_PROCESS_GONE"};
    options.environment.unsetPrefixes = {"GIT_"};
    options.environment.set = {{"LC_ALL", "C.UTF-8"}};
    EXPECT_EQ(Process::run(options).standardOutput, "kept|unset|unset|C.UTF-8");

    auto cleared = program("/usr/bin/env");
    cleared.environment.inherit = false;
    cleared.environment.set = {{"ONLY", "this one"}};
    // env prints its entire environment, so this single line shows that nothing was inherited.
    EXPECT_EQ(Process::run(cleared).standardOutput, "ONLY=this one\n");
}

TEST(Process, WorkingDirectoryAndProcessGroup)
{
    auto options = program("/bin/pwd");
    options.workingDirectory = "/usr/share";
    EXPECT_EQ(Process::run(options).standardOutput, "/usr/share\n");

    // /proc/self/stat: field 1 is the pid, field 5 the process group.
    const auto stat = Process::run(program("cat", {"/proc/self/stat"})).standardOutput;
    // The program name in field 2 stands in parentheses and may itself contain spaces, so parsing
    // starts after the last one. Skipping two characters lands on the state, followed by the
    // parent and the group.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string state, parent, group;
    fields >> state >> parent >> group;
    // stoi stops at the first space and so reads the pid. Its equality with the group means the
    // child leads a group of its own, which lets a signal reach its descendants without hitting
    // the test.
    EXPECT_EQ(std::to_string(std::stoi(stat)), group);
    EXPECT_NE(group, std::to_string(::getpgrp()));
}

TEST(Process, DescriptorsDoNotLeak)
{
    // Deliberately without O_CLOEXEC, at a number the shell itself would not use.
    const int opened = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(opened, 0);
    ASSERT_EQ(::dup2(opened, 47), 47);
    ::close(opened);
    const auto result = Process::run(shell("for f in /proc/$$/fd/*; do printf ' %s ' \"${f##*/}\"; done"));
    ::close(47);
    // Finding descriptor 2 proves that the listing worked, without which the absence of 47 would
    // mean nothing. The spaces around each number prevent a match inside a longer one.
    EXPECT_NE(result.standardOutput.find(" 2 "), std::string::npos) << result.standardOutput;
    EXPECT_EQ(result.standardOutput.find(" 47 "), std::string::npos) << result.standardOutput;
}

TEST(Process, CancelReachesTheWholeGroup)
{
    // The background sleep keeps the pipes open: only a group-wide signal ends the run early.
    std::atomic<bool> cancel = false;
    std::thread canceller([&] {
        std::this_thread::sleep_for(200ms);
        cancel = true;
    });
    const auto started = std::chrono::steady_clock::now();
    const auto result = Process::run(shell("sleep 30 & sleep 30"), [&] { return cancel.load(); });
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_TRUE(result.wasCancelled);
    EXPECT_EQ(result.terminationSignal, SIGTERM);
    EXPECT_FALSE(result.succeeded());
}

TEST(Process, TaskTokenCancelsTheRun)
{
    KelvorPlatform::CancelToken token;
    // The thread holds its own copy of the token, and cancelling that copy must still stop the
    // run, so copies share one state.
    std::thread canceller([token] {
        std::this_thread::sleep_for(200ms);
        token.cancel();
    });
    const auto started = std::chrono::steady_clock::now();
    const auto result = Process::run(program("sleep", {"30"}), token);
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_TRUE(result.wasCancelled);
}

TEST(Process, CancelledBeforeTheStartRunsNothing)
{
    char pattern[] = "/tmp/kt-process-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string marker = std::string(pattern) + "/ran";
    // The predicate is true from the first question on, so the program must not be started at all:
    // there is no exit code and the marker file is never made.
    const auto result = Process::run(program("touch", {marker}), [] { return true; });
    EXPECT_TRUE(result.wasCancelled);
    EXPECT_FALSE(result.exitCode.has_value());
    EXPECT_EQ(::access(marker.c_str(), F_OK), -1);
    ::rmdir(pattern);
}

TEST(Process, TimeLimitEscalatesToKill)
{
    // An ignored signal stays ignored in the programs the shell starts, so sleep survives SIGTERM
    // too. The run can end only by SIGKILL, 300 ms after the 2 s limit.
    auto options = shell("trap '' TERM; echo started; sleep 30");
    // Long enough for a loaded machine to reach the trap before the limit strikes.
    options.timeLimit = 2s;
    options.gracePeriod = 300ms;
    const auto started = std::chrono::steady_clock::now();
    const auto result = Process::run(options);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.wasCancelled);
    EXPECT_EQ(result.terminationSignal, SIGKILL);
    EXPECT_EQ(result.standardOutput, "started\n");
}

TEST(Process, BackgroundDescendantDoesNotHoldTheRunOpen)
{
    const auto started = std::chrono::steady_clock::now();
    // The sleep inherits the output pipe, so waiting for end of file would take 30 seconds. The
    // run must end soon after the shell exits and still return what was printed.
    const auto result = Process::run(shell("sleep 30 & echo done"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "done\n");
}

TEST(Process, LaunchFailures)
{
    EXPECT_EQ(launchFailure(program("/nonexistent/tool")), ProcessError::Kind::programNotFound);
    EXPECT_EQ(launchFailure(program("kt-no-such-program-anywhere")), ProcessError::Kind::programNotFound);
    // This file exists but has no execute permission, which must be told apart from a program that
    // is not there.
    EXPECT_EQ(launchFailure(program("/etc/hostname")), ProcessError::Kind::notExecutable);
    auto options = program("true");
    options.workingDirectory = "/nonexistent/folder";
    // The program itself can be found, so the error has to name the folder as the cause.
    EXPECT_EQ(launchFailure(options), ProcessError::Kind::workingFolderMissing);

    try {
        Process::run(program("/nonexistent/tool"));
    } catch (const ProcessError& error) {
        EXPECT_EQ(error.description(), "The program “/nonexistent/tool” could not be found.");
    }
}

TEST(Process, StartedChildTalksThroughItsPipesAndEndsWithItsOwner)
{
    // exec turns the shell into sleep under the same pid, so the pid checked below is that of the
    // program still running.
    auto child = Process::start(shell("read line; echo \"got $line\"; exec sleep 60"));
    ASSERT_TRUE(child);
    ASSERT_EQ(::write(child->input(), "hi\n", 3), 3);
    std::string answer;
    char buffer[64];
    // A read may return only part of the line, so the pieces are collected until the newline. A
    // count of zero would mean the child closed its output early.
    while (answer.find('\n') == std::string::npos) {
        const ssize_t count = ::read(child->output(), buffer, sizeof buffer);
        ASSERT_GT(count, 0);
        answer.append(buffer, static_cast<std::size_t>(count));
    }
    EXPECT_EQ(answer, "got hi\n");
    // The owner's end kills the program and reaps it.
    const pid_t pid = child->pid();
    child.reset();
    // Signal 0 only asks whether the process exists. A killed child that was not waited for would
    // still count as existing, so a failure here shows it was reaped as well.
    EXPECT_NE(::kill(pid, 0), 0);

    EXPECT_THROW(Process::start(program("/no/such/program")), ProcessError);
}
