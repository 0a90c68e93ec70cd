/*
 * Builds throwaway git repositories for pull tests: a bare remote and two clones under one
 * temporary folder, with their own settings and fixed commit times. Helpers edit files, commit,
 * push from the second clone and capture the first clone's whole state for comparison. Other
 * helpers return a copy of the git tool whose executable is a generated shell script, which passes
 * most commands to the real git but kills its caller, fails or stalls at a chosen point. Set-up
 * steps go through git(), which throws on failure, so a test never continues on a half-built
 * repository.
 */
#include "PullSupport.h"

#include <platform/CancelToken.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

namespace KtTest {

namespace fs = std::filesystem;
using KelvorPlatform::CancelToken;

namespace {

std::string withoutLineEnd(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The script must be written first, as permissions needs an existing file; write also creates the
// folder for it. Without the execute bit the script could not be started as a tool.
void writeScript(const fs::path& file, const std::string& text)
{
    PullRepos::write(file.parent_path(), {{file.filename().string(), text}});
    fs::permissions(file, fs::perms::owner_all, fs::perm_options::replace);
}

// The shell lines that find git's command among its arguments ("-c" settings come first).
const char* findCommand = R"(command=""
skip=0
for argument in "$@"; do
  if [ "$skip" = 1 ]; then skip=0; continue; fi
  case "$argument" in
    -c) skip=1 ;;
    *) command="$argument"; break ;;
  esac
done
)";

} // namespace

PullRepos::PullRepos(const std::map<std::string, std::string>& initialFiles, const std::string& space) : m_space(space)
{
    // mkdtemp replaces the XXXXXX in place, so it needs a writable string, and pattern then holds
    // the real name.
    std::string pattern = (fs::temp_directory_path() / "kt-pull-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // Resolves symbolic links in the temporary path, so that paths built from m_root agree with
    // the resolved ones git reports.
    m_root = fs::canonical(pattern);
    fs::create_directories(m_root / "home");
    m_tool.executable = TrevixKit::GitTool::findExecutable().value_or("/usr/bin/git");
    // These keep the settings of whoever runs the tests out of the way. With fixed times, the same
    // files, message, author and parent give the same commit id on every run.
    m_tool.environment = {
        {"HOME", (m_root / "home").string()},
        {"GIT_CONFIG_GLOBAL", (m_root / "home" / ".gitconfig").string()},
        {"GIT_CONFIG_NOSYSTEM", "1"},
        {"XDG_CONFIG_HOME", (m_root / "home" / ".config").string()},
        {"GIT_AUTHOR_DATE", "2026-01-01T10:00:00+0000"},
        {"GIT_COMMITTER_DATE", "2026-01-01T10:00:00+0000"},
    };
    // Has to exist before the first commit, which takes its email from here; the clones override
    // only user.name.
    write(m_root / "home", {{".gitconfig", "[init]\n\tdefaultBranch = main\n[protocol \"file\"]\n\tallow = always\n"
                                           "[user]\n\tname = Test Person\n\temail = test@example.invalid\n"
                                           "[advice]\n\tdetachedHead = false\n"}});
    fs::create_directories(m_root / "remote");
    // Bare, because git by default refuses a push to the branch that is checked out in an ordinary
    // repository.
    git(m_root / "remote", {"init", "-q", "--bare", "-b", "main"});
    m_a = m_root / "A";
    fs::create_directories(m_a);
    git(m_a, {"init", "-q", "-b", "main"});
    git(m_a, {"config", "user.name", "Ada"});
    std::map<std::string, std::optional<std::string>> files(initialFiles.begin(), initialFiles.end());
    write(m_a, files);
    commit(m_a, "Start");
    git(m_a, {"remote", "add", "origin", (m_root / "remote").string()});
    git(m_a, {"push", "-q", "-u", "origin", "main"});
    // Cloned only after the push, so the second clone starts with main checked out at the same
    // commit.
    git(m_root, {"clone", "-q", (m_root / "remote").string(), "B"});
    m_b = m_root / "B";
    git(m_b, {"config", "user.name", "Bob"});
}

PullRepos::~PullRepos()
{
    // The error_code overload does not throw, which matters in a destructor: an exception leaving
    // it would end the test program.
    std::error_code error;
    fs::remove_all(m_root, error);
}

std::string PullRepos::git(const fs::path& folder, const std::vector<std::string>& arguments) const
{
    const auto output = m_tool.run(arguments, folder, false, CancelToken());
    if (output.status != 0) {
        std::string command;
        for (const auto& argument : arguments)
            command += " " + argument;
        ADD_FAILURE() << "git" << command << " failed: " << output.errors;
        throw std::runtime_error("git set-up failed");
    }
    return output.text();
}

// For commands whose failure is an expected answer; unlike git(), it records no test failure and
// does not throw.
int PullRepos::gitStatus(const fs::path& folder, const std::vector<std::string>& arguments) const
{
    return m_tool.run(arguments, folder, false, CancelToken()).status;
}

std::string PullRepos::trimmed(const fs::path& folder, const std::vector<std::string>& arguments) const
{
    return withoutLineEnd(git(folder, arguments));
}

// A value of nullopt deletes the file, while empty text leaves an empty file. Deleting a file that
// isn't there does nothing.
void PullRepos::write(const fs::path& folder, const std::map<std::string, std::optional<std::string>>& files)
{
    for (const auto& [path, contents] : files) {
        const auto file = folder / path;
        if (!contents) {
            fs::remove(file);
            continue;
        }
        fs::create_directories(file.parent_path());
        std::ofstream stream(file, std::ios::binary | std::ios::trunc);
        stream << *contents;
    }
}

std::optional<std::string> PullRepos::read(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

std::string PullRepos::commit(const fs::path& clone, const std::string& message) const
{
    // -A stages deletions and new files too; --allow-empty lets a commit succeed when nothing
    // changed.
    git(clone, {"add", "-A"});
    git(clone, {"commit", "-q", "--allow-empty", "-m", message});
    return trimmed(clone, {"rev-parse", "HEAD"});
}

// After this the first clone knows the new remote commit, but its own branch and files are
// untouched. The second clone must be level with the remote beforehand, or the push is refused and
// git() throws.
void PullRepos::bPushes(const std::map<std::string, std::optional<std::string>>& files, const std::string& message) const
{
    write(m_b, files);
    commit(m_b, message);
    git(m_b, {"push", "-q", "origin", "main"});
    git(m_a, {"fetch", "-q", "origin"});
}

TrevixKit::GitRepository PullRepos::repository(const std::optional<TrevixKit::GitTool>& tool) const
{
    auto opened = TrevixKit::GitRepository::open(m_a / m_space, tool.value_or(m_tool), CancelToken());
    if (!opened)
        throw std::runtime_error("no repository");
    return *opened;
}

PullRepos::Snapshot PullRepos::snapshot() const
{
    Snapshot snapshot;
    for (auto it = fs::recursive_directory_iterator(m_a); it != fs::recursive_directory_iterator(); ++it) {
        const auto relative = fs::relative(it->path(), m_a).string();
        // Only the top .git is skipped, since its contents change even when nothing visible does.
        // What matters from it is covered by the status and stash lists below.
        if (relative == ".git") {
            it.disable_recursion_pending();
            continue;
        }
        struct stat info {};
        ::lstat(it->path().c_str(), &info);
        // lstat does not follow links, so a link is recorded by its own mode with no bytes, as are
        // folders. A changed execute bit also makes two snapshots differ.
        const std::string bytes = S_ISREG(info.st_mode) ? read(it->path()).value_or("") : std::string();
        snapshot.files[relative] = {bytes, static_cast<unsigned>(info.st_mode)};
    }
    snapshot.status = git(m_a, {"status", "--porcelain=v2", "--branch"});
    snapshot.stashes = git(m_a, {"stash", "list", "--format=%H %s"});
    return snapshot;
}

// Kills the process that started git with SIGKILL, so no clean-up code runs there. The operation
// under test must therefore run in a child process, or the test program itself dies. With after
// set, the real git finishes first, leaving its effect on disk; otherwise the command never runs.
TrevixKit::GitTool PullRepos::crashingTool(const std::string& command, bool after) const
{
    const auto shim = m_root / "shims" / ("crash-" + command + (after ? "-after" : "-before"));
    // For the arguments -c a=b merge x, the loop skips a=b and leaves command as merge.
    std::string script = "#!/bin/sh\n" + std::string(findCommand);
    if (after)
        script += "\"" + m_tool.executable.string() + "\" \"$@\"\nstatus=$?\nif [ \"$command\" = \"" + command +
                  "\" ]; then kill -9 $PPID; fi\nexit $status\n";
    else
        script += "if [ \"$command\" = \"" + command + "\" ]; then kill -9 $PPID; exit 1; fi\nexec \"" +
                  m_tool.executable.string() + "\" \"$@\"\n";
    writeScript(shim, script);
    auto tool = m_tool;
    tool.executable = shim;
    return tool;
}

// Like crashingTool, but picks the moment by count, starting at 1: with run 3 the third git call
// is hit, whatever its command. A number beyond the last call kills nothing, and the log then
// lists every command in order.
TrevixKit::GitTool PullRepos::killingTool(int run, bool after) const
{
    const auto shim = m_root / "shims" / ("kill-" + std::to_string(run) + (after ? "-after" : "-before"));
    std::error_code ignored;
    // The log is the counter, so it must start empty. All tools made here share it, and making
    // another one restarts the count.
    fs::remove(runLog(), ignored);
    const std::string log = "\"" + runLog().string() + "\"";
    const std::string git = "\"" + m_tool.executable.string() + "\"";
    // The line is added before counting, so the first call reads 1. The scripts compare with -eq
    // because some versions of wc pad the number with spaces.
    std::string script = "#!/bin/sh\n" + std::string(findCommand) + "echo \"$command\" >> " + log + "\n" +
                         "run=$(wc -l < " + log + ")\n";
    if (after)
        script += git + " \"$@\"\nstatus=$?\nif [ \"$run\" -eq " + std::to_string(run) + " ]; then kill -9 $PPID; fi\nexit $status\n";
    else
        script += "if [ \"$run\" -eq " + std::to_string(run) + " ]; then kill -9 $PPID; exit 1; fi\nexec " + git + " \"$@\"\n";
    writeScript(shim, script);
    auto tool = m_tool;
    tool.executable = shim;
    return tool;
}

// The chosen command exits with 1 and a message on stderr without reaching the real git, so it
// changes nothing; others pass through unchanged.
TrevixKit::GitTool PullRepos::failingTool(const std::string& command) const
{
    const auto shim = m_root / "shims" / ("fail-" + command);
    writeScript(shim, "#!/bin/sh\n" + std::string(findCommand) + "if [ \"$command\" = \"" + command +
                          "\" ]; then echo \"fatal: $command refused\" >&2; exit 1; fi\nexec \"" + m_tool.executable.string() + "\" \"$@\"\n");
    auto tool = m_tool;
    tool.executable = shim;
    return tool;
}

// The marker file appears once the command has begun, so a test can wait for it before acting. If
// left alone, the real git still runs after 60 seconds.
TrevixKit::GitTool PullRepos::slowTool(const std::string& command, const fs::path& marker) const
{
    const auto shim = m_root / "shims" / ("slow-" + command);
    writeScript(shim, "#!/bin/sh\n" + std::string(findCommand) + "if [ \"$command\" = \"" + command + "\" ]; then : > \"" +
                          marker.string() + "\"; sleep 60; fi\nexec \"" + m_tool.executable.string() + "\" \"$@\"\n");
    auto tool = m_tool;
    tool.executable = shim;
    return tool;
}

// The values are pasted in without escaping, so they must already be valid inside a JSON string.
std::string request(const std::string& name, const std::string& id, const std::string& method, const std::string& url,
                    const std::string& description)
{
    std::string text = "{\n  \"id\": \"" + id + "\",\n  \"name\": \"" + name + "\",\n  \"request\": {\n";
    if (!description.empty())
        text += "    \"description\": \"" + description + "\",\n";
    // The blank line before url is layout that parsing and writing the JSON anew would lose, so
    // byte comparisons can notice a rewrite.
    text += "    \"method\": \"" + method + "\",\n\n    \"url\": \"" + url + "\"\n  }\n}\n";
    return text;
}

} // namespace KtTest
