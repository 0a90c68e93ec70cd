#pragma once
#include <TrevixKit/git/GitRepository.h>
#include <TrevixKit/git/GitTool.h>
#include <TrevixKit/merge/PullState.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KtTest {

// A bare remote and two clones of it in a temporary folder: A (this computer, "Ada") and B (a
// teammate, "Bob"), on "main" tracking origin/main. Every git run has its own HOME and config
// (GIT_CONFIG_NOSYSTEM) and fixed dates, so commits and stashes have the same hashes every run.
class PullRepos {
public:
    // With `space`, the space is that folder of the work tree (ending in "/").
    explicit PullRepos(const std::map<std::string, std::string>& initialFiles, const std::string& space = "");
    ~PullRepos();
    PullRepos(const PullRepos&) = delete;
    PullRepos& operator=(const PullRepos&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    const std::filesystem::path& a() const { return m_a; }
    const std::filesystem::path& b() const { return m_b; }
    const TrevixKit::GitTool& tool() const { return m_tool; }

    // Runs git; fails the test and throws when git fails.
    std::string git(const std::filesystem::path& folder, const std::vector<std::string>& arguments) const;
    // Runs git and gives its status.
    int gitStatus(const std::filesystem::path& folder, const std::vector<std::string>& arguments) const;
    std::string trimmed(const std::filesystem::path& folder, const std::vector<std::string>& arguments) const;

    // Writes (or with none removes) files of a work tree.
    static void write(const std::filesystem::path& folder, const std::map<std::string, std::optional<std::string>>& files);
    static std::optional<std::string> read(const std::filesystem::path& file);
    // Commits everything in the clone under its author; the commit's hash.
    std::string commit(const std::filesystem::path& clone, const std::string& message) const;
    // B commits the changes and pushes; A fetches.
    void bPushes(const std::map<std::string, std::optional<std::string>>& files, const std::string& message) const;

    // A's space as the application opens it; `tool` replaces the plain one (a shim).
    TrevixKit::GitRepository repository(const std::optional<TrevixKit::GitTool>& tool = std::nullopt) const;

    // Everything the pull must leave as it was after a failure: each file outside .git (path,
    // bytes, mode), "status --porcelain=v2" and the stash list.
    struct Snapshot {
        std::map<std::string, std::pair<std::string, unsigned>> files;
        std::string status;
        std::string stashes;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const;

    // A copy of the tool running a shim that execs git and, at the given command, first runs git
    // and then (after: true) or instead (after: false) kills the process that started it.
    TrevixKit::GitTool crashingTool(const std::string& command, bool after) const;
    // A copy of the tool running a shim that numbers git's runs from 1 and, at run `run`, kills
    // the process that started it: instead of running git (after: false) or once git is done.
    // Each run's command is appended to runLog().
    TrevixKit::GitTool killingTool(int run, bool after) const;
    std::filesystem::path runLog() const { return m_root / "shims" / "runs.log"; }
    // A shim under which the given command fails with status 1 and git does not run.
    TrevixKit::GitTool failingTool(const std::string& command) const;
    // A shim that, at the given command, creates `marker` and sleeps before running git.
    TrevixKit::GitTool slowTool(const std::string& command, const std::filesystem::path& marker) const;

private:
    std::filesystem::path m_root;
    std::filesystem::path m_a;
    std::filesystem::path m_b;
    std::string m_space;
    TrevixKit::GitTool m_tool;
};

// A request space file, one member per line so git merges lines as a person would see them.
std::string request(const std::string& name, const std::string& id, const std::string& method, const std::string& url,
                    const std::string& description = "");

// The collection's two request files.
inline const std::string login = "collections/API/Login.json";
inline const std::string users = "collections/API/Users.json";

} // namespace KtTest
