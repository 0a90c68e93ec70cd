/*
 * Checks how GitTool builds the arguments and environment of a run, and how a run reports output,
 * failure, progress and cancellation. Tests that depend on exact output or timing put a shell
 * script in git's place through fakeGit; others run the system's git in a GitSandbox. Scripts
 * leave marker files in the sandbox root, which is also the folder they run in, so a test can see
 * what happened inside a run.
 */
#include "GitSandbox.h"

#include <TrevixKit/git/GitFailure.h>
#include <TrevixKit/git/GitTool.h>
#include <platform/Process.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace TrevixKit;
using KelvorPlatform::Bytes;
using KelvorPlatform::CancelToken;
namespace fs = std::filesystem;

namespace {

// Copies the whole view, NUL bytes included.
Bytes bytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// A stand-in "git": a shell script, so a test decides exactly what the program writes.
GitTool fakeGit(const KtTest::GitSandbox& sandbox, const std::string& body)
{
    // One fixed name per sandbox: a second call replaces the script of the first.
    const auto script = sandbox.root() / "fake-git";
    KtTest::GitSandbox::write(script, "#!/bin/sh\n" + body + "\n");
    ::chmod(script.c_str(), 0755);
    // A copy of the sandbox's tool with another executable, so the script runs with the sandbox's
    // HOME and git settings.
    GitTool tool = sandbox.tool();
    tool.executable = script;
    return tool;
}

} // namespace

TEST(GitOutput, Fields)
{
    struct Row { std::string_view data; std::vector<std::string> fields; };
    // Data with a NUL inside is given with its length, since a view made from the bare literal
    // would end at the first NUL: "a\0b\0" would be just "a".
    const Row rows[] = {
        {std::string_view("a\0b\0", 4), {"a", "b", ""}},   // a trailing NUL leaves a last empty piece
        {"", {""}},                                       // empty output is one empty piece
        {std::string_view("a\0\0b", 4), {"a", "", "b"}},   // empty pieces in the middle stay
        {"\xff", {"\xEF\xBF\xBD"}},                       // ill-formed bytes become U+FFFD
    };
    for (const auto& [data, fields] : rows) {
        GitOutput output;
        output.data = bytes(data);
        EXPECT_EQ(output.fields(), fields);
    }
    GitOutput output;
    output.data = bytes("x\xff\n");
    EXPECT_EQ(output.text(), "x\xEF\xBF\xBD\n");   // nothing trimmed
}

TEST(GitTool, ArgumentPrefixKeepsSettingsInOrder)
{
    GitTool tool;
    // The tool's own core.quotepath comes first. Git lets the last -c for a name win, so an entry
    // in settings can still override it.
    tool.settings = {"A=1", "B=2"};
    EXPECT_EQ(tool.argumentList({"status"}),
              (std::vector<std::string>{"-c", "core.quotepath=off", "-c", "A=1", "-c", "B=2", "status"}));
}

TEST(GitTool, EnvironmentOfARun)
{
    // These change the real environment of the test process until the test ends, and must be in
    // place before processEnvironment reads it.
    KtTest::ScopedVariable gitDir("GIT_DIR", "/somewhere/else/.git");
    KtTest::ScopedVariable index("GIT_INDEX_FILE", "/tmp/other-index");
    KtTest::ScopedVariable key("GIT_CONFIG_KEY_0", "core.hooksPath");
    KtTest::ScopedVariable value("GIT_CONFIG_VALUE_0", "/tmp/hooks");
    KtTest::ScopedVariable ssh("GIT_SSH_COMMAND", "ssh -v");
    KtTest::ScopedVariable language("LANGUAGE", "it");
    KtTest::ScopedVariable path("PATH", "/bin");

    GitTool tool;
    auto environment = tool.processEnvironment();
    // /usr/local/bin goes in front of the PATH that is already there, so "/bin" becomes
    // "/usr/local/bin:/bin".
    EXPECT_EQ(environment["PATH"], "/usr/local/bin:/bin");
    EXPECT_EQ(environment["LC_ALL"], "C.UTF-8");
    EXPECT_EQ(environment["GIT_TERMINAL_PROMPT"], "0");
    EXPECT_EQ(environment["GIT_LITERAL_PATHSPECS"], "1");
    EXPECT_EQ(environment["GIT_OPTIONAL_LOCKS"], "0");
    EXPECT_EQ(environment["GIT_SSH_COMMAND"], "ssh -v");   // not every GIT_* variable goes
    // The first two would turn a run towards another repository or index, the numbered pair would
    // add a setting, and LANGUAGE can ask for translated messages.
    for (const char* gone : {"GIT_DIR", "GIT_INDEX_FILE", "GIT_CONFIG_KEY_0", "GIT_CONFIG_VALUE_0", "LANGUAGE"})
        EXPECT_FALSE(environment.contains(gone)) << gone;

    // GIT_INDEX_FILE is dropped when inherited but kept when the tool sets it, so the removal has
    // to come before the tool's entries are added.
    tool.environment = {{"PATH", "/mine"}, {"LC_ALL", "it_IT.UTF-8"}, {"GIT_INDEX_FILE", "/tmp/index"}};
    environment = tool.processEnvironment();
    EXPECT_EQ(environment["PATH"], "/mine");
    EXPECT_EQ(environment["LC_ALL"], "it_IT.UTF-8");
    EXPECT_EQ(environment["GIT_INDEX_FILE"], "/tmp/index");   // the tool's own entries come last
}

TEST(GitTool, EnvironmentWithoutPath)
{
    // Null removes PATH for this test. The result is then a full default list and not just
    // /usr/local/bin.
    KtTest::ScopedVariable path("PATH", nullptr);
    EXPECT_EQ(GitTool().processEnvironment()["PATH"], "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
}

TEST(GitTool, LocalVariablesAreTheOnesGitNames)
{
    KtTest::GitSandbox sandbox;
    // Asks the installed git for its list, so this fails when that git knows a variable that our
    // list lacks, or the other way round. Compared as sets, since order does not matter.
    const auto printed = sandbox.git(sandbox.root(), {"rev-parse", "--local-env-vars"});
    std::set<std::string> fromGit;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            fromGit.insert(line);
    const auto& ours = GitTool::localEnvironmentVariables();
    EXPECT_EQ(std::set<std::string>(ours.begin(), ours.end()), fromGit);
}

TEST(GitTool, FindsAnExecutableCandidate)
{
    const auto found = GitTool::findExecutable();
    // Stops the test here when nothing is found, as found is dereferenced below.
    ASSERT_TRUE(found);
    const auto& candidates = GitTool::candidatePaths();
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), *found), candidates.end());
    EXPECT_EQ(candidates, (std::vector<fs::path>{"/usr/local/bin/git", "/usr/bin/git"}));
}

TEST(GitTool, StatusWithoutCheckIsReturned)
{
    KtTest::GitSandbox sandbox;
    const auto tool = fakeGit(sandbox, "echo out; exit 1");
    // With the check off, exit status 1 is a result to read and not an exception.
    const auto output = tool.run({"x"}, sandbox.root(), false, CancelToken());
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.text(), "out\n");
}

TEST(GitTool, CheckedFailureCarriesErrorsThenOutput)
{
    KtTest::GitSandbox sandbox;
    // The script saves its arguments in "args", writes a line to standard error and "word" to
    // standard output. The failure's text joins errors and output in that order, and "word" gets
    // no newline because printf adds none.
    GitTool tool = fakeGit(sandbox, "echo \"$@\" > args; echo 'fatal: no' >&2; printf word; exit 128");
    tool.settings = {"credential.helper="};
    try {
        tool.run({"fetch", "origin"}, sandbox.root(), true, CancelToken());
        FAIL() << "no failure";
    } catch (const GitFailure& failure) {
        // The failure carries the caller's arguments alone; the file read below shows that git
        // also got the -c settings in front of them.
        EXPECT_EQ(failure.arguments(), (std::vector<std::string>{"fetch", "origin"}));
        EXPECT_EQ(failure.status(), 128);
        EXPECT_EQ(failure.output(), "fatal: no\nword");
        EXPECT_EQ(failure.description(), "fatal: no\nword");
    }
    EXPECT_EQ(KtTest::GitSandbox::read(sandbox.root() / "args"), "-c core.quotepath=off -c credential.helper= fetch origin\n");
}

TEST(GitTool, InputReachesGit)
{
    KtTest::GitSandbox sandbox;
    const auto tool = sandbox.tool();
    const auto output = tool.run({"hash-object", "--stdin"}, sandbox.root(), bytes("hello\n"), true, {}, CancelToken());
    // The id git gives a blob of these six bytes under SHA-1; losing or adding the newline would
    // change it.
    EXPECT_EQ(output.text(), "ce013625030ba8dba906f756967f9e9ca394464a\n");
}

TEST(GitTool, ProgressPiecesSplitAtLineEnds)
{
    KtTest::GitSandbox sandbox;
    // printf turns %% into one percent sign, and the doubled backslashes leave \r and \n for the
    // shell's printf to expand.
    const auto tool = fakeGit(sandbox, "printf 'Receiving 10%%\\rReceiving 20%%\\n' >&2");
    std::vector<std::string> pieces;
    const auto output = tool.run({"clone"}, sandbox.root(), std::nullopt, true,
                                 [&](std::string_view piece) { pieces.emplace_back(piece); }, CancelToken());
    // A carriage return ends a piece just as a newline does, because git redraws its progress line
    // with \r. Pieces come without their line end, while errors keeps the text as written.
    EXPECT_EQ(pieces, (std::vector<std::string>{"Receiving 10%", "Receiving 20%"}));
    EXPECT_EQ(output.errors, "Receiving 10%\rReceiving 20%\n");
}

TEST(GitTool, CancellingEndsGitAndThrowsWhateverItsStatus)
{
    KtTest::GitSandbox sandbox;
    // A git that ignores nothing: it exits 0 when asked to stop, and leaves a child behind.
    const auto tool = fakeGit(sandbox, "trap 'exit 0' TERM; sleep 60 & echo $! > child; touch started; wait");
    CancelToken cancel;
    // Waits up to 60 seconds (6000 times 10 ms) for "started". The script writes "child" before it
    // touches that file, so the child's id can be read once the run has been cancelled.
    std::thread canceller([&] {
        // Generous: a loaded machine may take seconds to start the script.
        for (int i = 0; i < 6000 && !fs::exists(sandbox.root() / "started"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cancel.cancel();
    });
    // The script exits with 0 on TERM, so the exception has to come from the token and not from
    // the status.
    EXPECT_THROW(tool.run({"fetch"}, sandbox.root(), true, cancel), KelvorPlatform::CancellationError);
    canceller.join();
    const int child = std::stoi(KtTest::GitSandbox::read(sandbox.root() / "child"));
    bool gone = false;
    for (int i = 0; i < 3000 && !gone; ++i) {
        // Signal 0 sends nothing and just tests whether the process exists. An ended child still
        // counts until it is reaped, hence the polling for up to 30 seconds.
        gone = ::kill(child, 0) != 0;
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the group was not ended";
}

TEST(GitTool, ARunCancelledBeforeItStartsThrowsAtOnce)
{
    // A load superseded while its step was on its way to a worker: no git starts, and the
    // worker is free again.
    KtTest::GitSandbox sandbox;
    const auto tool = fakeGit(sandbox, "touch started");
    CancelToken cancel;
    // Cancelled before run is called, so the missing "started" file below shows that the script
    // never ran.
    cancel.cancel();
    EXPECT_THROW(tool.run({"x"}, sandbox.root(), true, cancel), KelvorPlatform::CancellationError);
    EXPECT_FALSE(fs::exists(sandbox.root() / "started"));
    // A fresh token lets the same tool run. This comes after the check above because the script
    // now creates "started".
    EXPECT_EQ(tool.run({"x"}, sandbox.root(), true, CancelToken()).status, 0);
}

TEST(GitTool, MissingFolderIsALaunchError)
{
    KtTest::GitSandbox sandbox;
    // The process cannot be started in a folder that does not exist, so the error is a
    // ProcessError and not a GitFailure, which needs an exit status.
    EXPECT_THROW(sandbox.tool().run({"status"}, sandbox.root() / "absent", true, CancelToken()),
                 KelvorPlatform::ProcessError);
}

TEST(GitTool, OneRunPerFolderAtATime)
{
    KtTest::GitSandbox sandbox;
    // Each run holds "busy" for 0.2 seconds and prints "overlap" if it finds the file of another.
    // Three runs started together would meet unless the tool makes them wait for one another.
    const auto tool = fakeGit(sandbox, "if [ -e busy ]; then echo overlap; fi; touch busy; sleep 0.2; rm busy");
    // Each thread writes its own element, and they are read after the joins, so no lock is needed.
    std::string outputs[3];
    std::vector<std::thread> threads;
    for (auto& output : outputs)
        threads.emplace_back([&] { output = tool.run({"x"}, sandbox.root(), true, CancelToken()).text(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& output : outputs)
        EXPECT_EQ(output, "");
}
