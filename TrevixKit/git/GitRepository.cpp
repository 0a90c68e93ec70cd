/*
 * Runs git for one "space", which is either the folder named by prefix or, when files is set, a
 * list of paths inside the repository. open() asks git for the top folder, the prefix and the git
 * directory, and the other operations build on these. Most commands take their scope from
 * withPathspecs(), while changesOutside() looks at what lies beyond it. Paths from git start at
 * the top folder, so they are compared with or cut by the prefix before they are handed out. Calls
 * that pass false to git() judge the exit status or the empty output themselves.
 */
#include <TrevixKit/git/GitRepository.h>
#include <platform/Files.h>

#include <TrevixKit/git/GitFailure.h>
#include <TrevixKit/git/GitText.h>
#include <TrevixKit/model/TextScan.h>
#include <platform/Text.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <cctype>

namespace TrevixKit {

namespace fs = std::filesystem;
using KelvorPlatform::CancelToken;

// Decides by the ending alone, in either case, and never looks at the disk. pathList() relies on
// it to tell entries that name one file from those that may name a folder.
bool isFileEntry(std::string_view entry)
{
    std::string lower(entry);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.ends_with(".json") || lower.ends_with(".yaml") || lower.ends_with(".yml");
}

bool pathList(const std::vector<std::string>& list, std::string_view path)
{
    for (const auto& entry : list) {
        if (entry == path)
            return true;
        // The slash test keeps entry "env" from covering "environment.json" while it still covers
        // "env/a.json". An entry such as "a.json" covers only itself.
        if (!isFileEntry(entry) && path.size() > entry.size() && path.starts_with(entry) && path[entry.size()] == '/')
            return true;
    }
    return false;
}

// An Error from the run and an empty first line both give nullopt, so a caller can't tell a folder
// without a repository from a git run that failed.
std::optional<GitRepository> GitRepository::open(const fs::path& folder, const GitTool& tool, const CancelToken& cancel)
{
    try {
        const auto output = tool.run({"rev-parse", "--show-toplevel", "--show-prefix", "--absolute-git-dir"}, folder, true, cancel);
        // The lines come in the order of the options: top folder, prefix, git directory. In the
        // top folder itself git prints an empty prefix line, so the split has to keep empty pieces
        // or the git directory would move into the prefix's place.
        const auto pieces = TextScan::split(output.text(), "\n");
        if (pieces.empty() || pieces[0].empty())
            return std::nullopt;
        GitRepository repository;
        repository.tool = tool;
        repository.top = fs::path(pieces[0]);
        repository.prefix = pieces.size() > 1 ? pieces[1] : std::string();
        if (pieces.size() > 2 && !pieces[2].empty())
            repository.gitDirectory = fs::path(pieces[2]);
        return repository;
    } catch (const KelvorPlatform::Error&) {
        return std::nullopt;
    }
}

std::vector<std::string> GitRepository::pathspecs() const
{
    if (files)
        return files->empty() ? std::vector<std::string>{".kelvortrevix-no-files"} : *files;
    if (prefix.empty())
        return {"."};
    // git prints the prefix with a slash at its end, which is cut here: "api/space/" becomes
    // "api/space".
    return {prefix.substr(0, prefix.size() - 1)};
}

// Options and revisions must already be in the arguments, since git reads whatever follows "--" as
// a path. This also covers an entry that starts with "-".
std::vector<std::string> GitRepository::withPathspecs(std::vector<std::string> arguments) const
{
    arguments.push_back("--");
    for (auto& spec : pathspecs())
        arguments.push_back(std::move(spec));
    return arguments;
}

fs::path GitRepository::url(std::string_view spacePath) const
{
    // The prefix is empty or ends with a slash, so plain joining is enough: "api/" and "a.json"
    // give "api/a.json" under the top folder.
    return top / (prefix + std::string(spacePath));
}

GitStatus GitRepository::status(const CancelToken& cancel) const
{
    // With -z paths come unquoted and end in NUL, and "all" lists the files of a new folder one by
    // one instead of naming the folder once.
    const auto output = git(withPathspecs({"status", "--porcelain=v2", "-z", "--branch", "--untracked-files=all"}), true, cancel);
    auto status = GitStatus::parseOutput(std::string_view(reinterpret_cast<const char*>(output.data.data()), output.data.size()), prefix);
    // A save caught in the middle: its temporary file is renamed over the item's a moment
    // later, and the change shows in the next read.
    std::erase_if(status.changes, [](const GitChange& change) {
        const std::string_view path = change.path;
        const auto slash = path.rfind('/');
        // The check gets the last path component only; a path without a slash is passed whole.
        return KelvorPlatform::isWriteInFlight(slash == std::string_view::npos ? path : path.substr(slash + 1));
    });
    status.isMerging = isMerging(cancel);
    return status;
}

bool GitRepository::isMerging(const CancelToken& cancel) const
{
    // A git run costs far more than the status parse; almost always there is no merge, and
    // then the file is simply not there.
    if (gitDirectory) {
        std::error_code error;
        const auto state = fs::symlink_status(*gitDirectory / "MERGE_HEAD", error);
        // A missing MERGE_HEAD counts only when the git directory itself is there. If that folder
        // is gone or can't be read, the answer comes from git below. The error_code overloads keep
        // file system errors from throwing.
        if (state.type() == fs::file_type::not_found && fs::is_directory(*gitDirectory, error))
            return false;
    }
    return git({"rev-parse", "-q", "--verify", "MERGE_HEAD"}, false, cancel).status == 0;
}

// Counts changed entries of the repository that don't belong to the space. A wholly untracked
// folder counts as one, however many files it holds.
std::int64_t GitRepository::changesOutside(const CancelToken& cancel) const
{
    // Without a prefix and a list the space is the whole repository, so nothing can be outside and
    // the git run is saved.
    if (prefix.empty() && !files)
        return 0;
    const auto fields = git({"status", "--porcelain=v1", "-z", "--untracked-files=normal"}, true, cancel).fields();
    std::int64_t count = 0;
    bool skip = false;
    for (const auto& field : fields) {
        if (field.empty())
            continue;
        if (skip) {
            skip = false;   // the old path of the rename or copy just counted
            continue;
        }
        // An entry is two status letters, a space and the path, so the path starts at index 3 and
        // anything shorter has none.
        if (field.size() <= 3)
            continue;
        // With -z a rename comes as "R  new" and then "old" as a field of its own. The flag is set
        // before the new path is judged, so that "old" is passed over even when "new" lies in the
        // space and isn't counted.
        if (field[0] == 'R' || field[0] == 'C')
            skip = true;
        const auto path = std::string_view(field).substr(3);
        if (!isOutside(path))
            continue;
        // git names a wholly untracked folder once, with a trailing "/". One that holds files of
        // the space (a new globals or collection folder, the space folder itself) is outside
        // only when something else in it is.
        if (field.starts_with("?? ") && path.ends_with('/') && holdsSpacePaths(path)) {
            // Say the prefix is "api/space/" and git reports "api/". The folder itself is outside,
            // so its files are listed: with only "api/space/a.json" in it the entry is dropped,
            // and with "api/notes.txt" as well it counts once.
            const auto inside = git({"ls-files", "-z", "--others", "--exclude-standard", "--", std::string(path)}, true, cancel).fields();
            if (std::ranges::none_of(inside, [&](const std::string& file) { return !file.empty() && isOutside(file); }))
                continue;
        }
        ++count;
    }
    return count;
}

bool GitRepository::isOutside(std::string_view path) const
{
    // The list, when set, decides alone and the prefix is not looked at. An empty list therefore
    // puts every path outside.
    return files ? !pathList(*files, path) : !path.starts_with(prefix);
}

// Asks the reverse of isOutside(): whether the space lies below the folder. The folder has to end
// with a slash, as the caller checks, or "env" would also match "environments/a.json".
bool GitRepository::holdsSpacePaths(std::string_view folder) const
{
    if (!files)
        return std::string_view(prefix).starts_with(folder);
    return std::ranges::any_of(*files, [&](const std::string& entry) { return entry.starts_with(folder); });
}

std::vector<std::string> GitRepository::trackedPaths(const CancelToken& cancel) const
{
    std::vector<std::string> paths;
    for (const auto& field : git(withPathspecs({"ls-files", "-z"}), true, cancel).fields()) {
        if (field.empty())
            continue;
        if (files) {
            // A git pathspec also matches everything below it, whereas pathList() lets an entry
            // with a file ending name only itself, so the result is filtered again. Listed paths
            // stay relative to the top folder; in the other branch the prefix is cut off.
            if (pathList(*files, field))
                paths.push_back(field);
        } else if (field.starts_with(prefix)) {
            paths.push_back(field.substr(prefix.size()));
        }
    }
    return paths;
}

std::vector<GitCommit> GitRepository::log(int limit, const std::string& revision, const CancelToken& cancel) const
{
    // In a repository without commits HEAD doesn't resolve, and git log would fail. Asking first
    // turns that, and an unknown revision, into an empty list.
    if (git({"rev-parse", "-q", "--verify", "--end-of-options", revision}, false, cancel).status != 0)
        return {};
    // The order matters: options first, then the marker that keeps the revision from being read as
    // an option, then the "--" and paths that withPathspecs() adds.
    const auto output = git(withPathspecs({"log", "-n", std::to_string(limit), std::string(GitCommit::logFormat), "--name-only",
                                           "--end-of-options", revision}),
                            true, cancel);
    return GitCommit::parseLog(output.text());
}

std::set<std::string> GitRepository::unpushed(const std::optional<std::string>& upstream, const CancelToken& cancel) const
{
    return spaceCommitIDs(upstream, cancel);
}

std::set<std::string> GitRepository::spaceCommitIDs(const std::optional<std::string>& since, const CancelToken& cancel,
                                                    const std::string& head) const
{
    try {
        // With since "origin/main" and head "HEAD" the range is "origin/main..HEAD": commits
        // reachable from head but not from since. Without since it is the whole history of head.
        // The pathspecs then keep only commits that touch the space.
        const std::string range = since ? *since + ".." + head : head;
        std::set<std::string> ids;
        for (auto& line : GitText::lines(git(withPathspecs({"rev-list", "--end-of-options", range}), true, cancel).text()))
            ids.insert(std::move(line));
        return ids;
    } catch (const KelvorPlatform::Error&) {
        // A failed run looks the same as a range without commits, so an empty set doesn't prove
        // that everything was pushed.
        return {};
    }
}

std::optional<GitRepository::Identity> GitRepository::identity(const CancelToken& cancel) const
{
    // git config ends with a non-zero status for a key that isn't set. That becomes an empty
    // string here, and one empty value is enough to give no identity.
    auto read = [&](const char* key) -> std::string {
        try {
            return GitText::trimmed(git({"config", key}, true, cancel).text());
        } catch (const KelvorPlatform::Error&) {
            return {};
        }
    };
    Identity identity {read("user.name"), read("user.email")};
    if (identity.name.empty() || identity.email.empty())
        return std::nullopt;
    return identity;
}

// Writes to the user's global settings, so other repositories see the change too, while a value
// set in a repository still takes precedence there.
void GitRepository::setIdentity(const std::string& name, const std::string& email, const CancelToken& cancel) const
{
    git({"config", "--global", "user.name", name}, true, cancel);
    git({"config", "--global", "user.email", email}, true, cancel);
}

// Picks the remote that the upstream belongs to, then "origin", then the only remote there is.
// With several remotes and none of these matches the choice would be arbitrary, so the result is
// nullopt.
std::optional<GitRepository::Remote> GitRepository::remote(const std::optional<std::string>& upstream, const CancelToken& cancel) const
{
    try {
        const auto names = GitText::lines(git({"remote"}, true, cancel).text());
        std::optional<std::string> chosen;
        if (upstream) {
            for (const auto& name : names) {
                // The added slash makes the whole name match: a remote "team" fits "team/main" but
                // not "team2/main".
                if (upstream->starts_with(name + "/")) {
                    chosen = name;
                    break;
                }
            }
        }
        if (!chosen) {
            if (std::find(names.begin(), names.end(), "origin") != names.end())
                chosen = "origin";
            else if (names.size() == 1)
                chosen = names.front();
            else
                return std::nullopt;
        }
        const auto url = GitText::trimmed(git({"remote", "get-url", "--end-of-options", *chosen}, true, cancel).text());
        return Remote {*chosen, url};
    } catch (const KelvorPlatform::Error&) {
        return std::nullopt;
    }
}

namespace {

// The host of "scheme://[user@]host[:port]/...", when the text has a scheme and a host.
std::optional<std::string> urlHost(std::string_view text)
{
    const auto colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    const auto scheme = text.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))
        || scheme.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") != std::string_view::npos)
        return std::nullopt;
    auto authority = text.substr(colon + 3);
    // The authority is cut off before the search for "@", so one in the path can't be taken for
    // the end of the user part. The last "@" is used because a password may hold one too.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host;
    // An IPv6 address has colons of its own, so brackets are handled before the port is cut at the
    // first colon.
    if (authority.starts_with("[")) {
        const auto close = authority.find(']');
        host = close == std::string_view::npos ? std::string_view() : authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty())
        return std::nullopt;
    return std::string(host);
}

struct HostingService {
    std::string_view name;
    std::string_view mainHost;
    std::string_view sshAliasHost;   // where the service answers ssh on port 443
};

// host() compares these names with a lower-cased host, so they must be in lower case.
constexpr HostingService hostingServices[] = {
    {"GitHub", "github.com", "ssh.github.com"},
    {"GitLab", "gitlab.com", "altssh.gitlab.com"},
    {"Bitbucket", "bitbucket.org", "altssh.bitbucket.org"},
};

} // namespace

// Takes URLs with a scheme first and then the short ssh form: "git@Box:team/a.git" gives "box". A
// local path has no host but would still yield some text here, which is why host() deals with
// paths before it calls this.
std::string GitRepository::networkHost(std::string_view url)
{
    if (auto host = urlHost(url))
        return KelvorPlatform::asciiLowercased(*host);
    auto rest = url;
    if (const auto at = rest.find('@'); at != std::string_view::npos)
        rest.remove_prefix(at + 1);
    rest = rest.substr(0, rest.find(':'));
    return KelvorPlatform::asciiLowercased(rest);
}

// Gives a name for display, not an address to connect to. A path gives its last component, so
// "/srv/team.git/" becomes "team.git"; a known service gives its name, also for its ssh alias;
// otherwise the host itself is used, or the full text if there is none.
std::string GitRepository::host(std::string_view url)
{
    if (url.starts_with("/") || url.starts_with("file://") || url.starts_with(".")) {
        auto path = url;
        if (path.starts_with("file://"))
            path.remove_prefix(7);
        while (path.ends_with("/"))
            path.remove_suffix(1);
        const auto pieces = GitText::splitDroppingEmpty(path, '/');
        return pieces.empty() ? std::string(url) : std::string(pieces.back());
    }
    const auto network = networkHost(url);
    for (const auto& service : hostingServices)
        if (network == service.mainHost || network == service.sshAliasHost)
            return std::string(service.name);
    return network.empty() ? std::string(url) : network;
}

// Pruning removes tracking branches whose branch is gone on the remote, so an upstream that
// resolved before may not resolve after a fetch.
void GitRepository::fetch(const std::string& remote, const CancelToken& cancel) const
{
    // Remote names come from the repository's settings: none is ever read as an option.
    // Progress (and nothing else) on standard error: a slow server that is still sending
    // shows it is alive to the run's idle watch.
    git({"fetch", "--quiet", "--progress", "--prune", "--end-of-options", remote}, true, cancel);
}

void GitRepository::push(const Remote& remote, const std::string& branch, bool upstreamSet, const CancelToken& cancel) const
{
    // HEAD as the source pushes the current commit whatever the local branch is called, and the
    // full target name lets git create a branch that the remote doesn't have yet. Nothing forces
    // the push, so a remote that has moved on rejects it, which GitFailure reads as behind.
    const std::string refspec = "HEAD:refs/heads/" + branch;
    if (upstreamSet)
        git({"push", "--quiet", "--progress", "--end-of-options", remote.name, refspec}, true, cancel);
    else
        git({"push", "--quiet", "--progress", "--set-upstream", "--end-of-options", remote.name, refspec}, true, cancel);
}

// Static because there is no repository yet; the run starts in the parent of the destination. git
// shows progress only on a terminal unless --progress asks for it.
void GitRepository::clone(const std::string& url, const fs::path& destination, const GitTool& tool,
                          const GitTool::Progress& progress, const CancelToken& cancel)
{
    // After "--" an address that starts with "-" is never read as an option.
    tool.run({"clone", "--progress", "--", url, destination.string()}, destination.parent_path(), std::nullopt, true, progress, cancel);
}

// Returns the file's bytes as stored in the revision. A path that is missing there, a folder and a
// failed run all give nullopt.
std::optional<KelvorPlatform::Bytes> GitRepository::blob(const std::string& revision, std::string_view path, const CancelToken& cancel) const
{
    try {
        return git({"cat-file", "blob", revision + ":" + prefixed(path)}, true, cancel).data;
    } catch (const KelvorPlatform::Error&) {
        return std::nullopt;
    }
}

// Gathers the results of readBlobs() by index, so the answer at position n belongs to the pair at
// position n even though they may arrive in another order.
std::vector<std::optional<KelvorPlatform::Bytes>> GitRepository::blobs(const std::vector<std::pair<std::string, std::string>>& revisionPaths,
                                                                       const CancelToken& cancel) const
{
    std::vector<std::optional<KelvorPlatform::Bytes>> found(revisionPaths.size());
    readBlobs(revisionPaths, [&](std::size_t index, std::optional<KelvorPlatform::Bytes> bytes) { found[index] = std::move(bytes); }, cancel);
    return found;
}

// Calls take once for each index, with nullopt for what can't be read. The calls don't follow the
// order of the input: paths missing from a listed tree and names with line breaks are answered at
// once, while earlier names may still wait for their batch.
void GitRepository::readBlobs(const std::vector<std::pair<std::string, std::string>>& revisionPaths,
                              const std::function<void(std::size_t, std::optional<KelvorPlatform::Bytes>)>& take,
                              const CancelToken& cancel) const
{
    // "<revision>:<path>" makes git read the path's trees again for every file, which for a
    // folder of thousands is most of the time: a revision asked for many files has its tree
    // listed once and its files read by object id.
    constexpr std::size_t listedFrom = 64;
    std::map<std::string, std::size_t> perRevision;
    for (const auto& [revision, path] : revisionPaths)
        ++perRevision[revision];
    std::map<std::string, std::map<std::string, std::string, std::less<>>> trees;
    for (const auto& [revision, count] : perRevision) {
        // 63 files of one revision are asked for by name; from 64 on the tree is listed first.
        if (count < listedFrom)
            continue;
        auto& ids = trees[revision];
        try {
            // Paths are listed from the top of the tree, the same form that prefixed() gives for
            // the lookup below. From "100644 blob 1a2b\tapi/a.json" the map gets "api/a.json" with
            // the id "1a2b". Submodules are listed as commits and have no file bytes, so they are
            // left out.
            const auto fields = git({"ls-tree", "-r", "-z", "--full-tree", revision}, true, cancel).fields();
            for (const auto& field : fields) {
                // "<mode> blob <id>\t<path>"
                const auto tab = field.find('\t');
                if (tab == std::string::npos || field.find(" blob ") == std::string::npos)
                    continue;
                const auto idStart = field.rfind(' ', tab);
                ids.emplace(field.substr(tab + 1), field.substr(idStart + 1, tab - idStart - 1));
            }
        } catch (const KelvorPlatform::Error&) {
            // An empty map sends the files of this revision back to the "<revision>:<path>" form,
            // so a failed listing costs time but no results. It also drops what a partly read
            // listing had added.
            ids.clear();
        }
    }
    // The output of a run is held in memory whole, so the number of names in one run is limited.
    // 10000 names make runs of 4096, 4096 and 1808.
    constexpr std::size_t batch = 4096;
    std::string input;
    std::vector<std::size_t> asked;
    // Reads the queued names in a single run. git answers in the order of its input, so answer n
    // belongs to asked[n]. The queue is empty again on each way out, ready for the next batch.
    const auto readBatch = [&] {
        if (asked.empty())
            return;
        GitOutput output;
        try {
            output = tool.run({"cat-file", "--batch"}, top, KelvorPlatform::Bytes(input.begin(), input.end()), true, {}, cancel);
        } catch (const KelvorPlatform::Error&) {
            for (const std::size_t index : asked)
                take(index, std::nullopt);
            input.clear();
            asked.clear();
            return;
        }
        // Each answer is "<id> <type> <size>\n<bytes>\n", or "<name> missing\n" (or "ambiguous").
        const auto& data = output.data;
        std::size_t at = 0;
        std::size_t answered = 0;
        for (; answered < asked.size(); ++answered) {
            const std::size_t index = asked[answered];
            const auto end = std::find(data.begin() + static_cast<std::ptrdiff_t>(at), data.end(), std::uint8_t('\n'));
            if (end == data.end())
                break;
            const std::string header(reinterpret_cast<const char*>(data.data()) + at, static_cast<std::size_t>(end - data.begin()) - at);
            at = static_cast<std::size_t>(end - data.begin()) + 1;
            const auto lastSpace = header.rfind(' ');
            const auto firstSpace = header.find(' ');
            if (lastSpace == std::string::npos || firstSpace == lastSpace) {
                take(index, std::nullopt);   // missing: nothing follows
                continue;
            }
            const std::string type = header.substr(firstSpace + 1, lastSpace - firstSpace - 1);
            std::size_t size = 0;
            const auto sizeText = std::string_view(header).substr(lastSpace + 1);
            if (std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size).ec != std::errc() || at + size > data.size())
                break;
            // Another type, such as the tree of a folder, counts as no file, but its bytes are in
            // the output too and must be stepped over like those of a blob.
            if (type == "blob")
                take(index, KelvorPlatform::Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                                                  data.begin() + static_cast<std::ptrdiff_t>(at + size)));
            else
                take(index, std::nullopt);
            // The size moves on to the next header, because the contents may hold line feeds
            // themselves. After "1a2b blob 5" this skips 5 bytes and the line feed behind them.
            at += size + 1;
        }
        // When the output ends early or a header can't be read, the position of later answers is
        // unknown, so the remaining indexes get nullopt.
        for (; answered < asked.size(); ++answered)
            take(asked[answered], std::nullopt);
        input.clear();
        asked.clear();
    };
    for (std::size_t index = 0; index < revisionPaths.size(); ++index) {
        const auto& [revision, path] = revisionPaths[index];
        const std::string full = prefixed(path);
        std::string name;
        if (const auto tree = trees.find(revision); tree != trees.end() && !tree->second.empty()) {
            const auto id = tree->second.find(full);
            if (id == tree->second.end()) {
                // The listing holds all files of the revision, so a path that isn't in it needs no
                // question to git.
                take(index, std::nullopt);
                continue;
            }
            name = id->second;
        } else {
            name = revision + ":" + full;
        }
        // The batch reads one name a line: a path with a line break in it is read on its own.
        if (name.find_first_of("\n\r") != std::string::npos) {
            take(index, blob(revision, path, cancel));
            continue;
        }
        input += name;
        input += '\n';
        asked.push_back(index);
        if (asked.size() >= batch)
            readBatch();
    }
    // Sends the last, partly filled batch; when the queue is empty this does nothing.
    readBatch();
}

std::optional<std::string> GitRepository::stashHash(const CancelToken& cancel) const
{
    // Without a stash git prints nothing and ends with a non-zero status. That is a normal answer
    // here, so the run passes false and the empty text becomes nullopt.
    const auto hash = GitText::trimmed(git({"rev-parse", "-q", "--verify", "refs/stash"}, false, cancel).text());
    return hash.empty() ? std::nullopt : std::optional<std::string>(hash);
}

// Stashes the changes of the space, untracked files included, and returns the hash that
// dropStash() takes later. beforePush runs just before the push with the hash of the newest stash
// so far, or an empty string, so a caller can note it while the files are still in place.
std::optional<std::string> GitRepository::stashChanges(const CancelToken& cancel,
                                                       const std::function<void(const std::string&)>& beforePush) const
{
    if (status(cancel).changes.empty())
        return std::nullopt;
    const auto before = stashHash(cancel);
    if (beforePush)
        beforePush(before.value_or(""));
    git(withPathspecs({"stash", "push", "--include-untracked", "-q", "-m", std::string(pullStashMessage)}), true, cancel);
    const auto after = stashHash(cancel);
    // git may find nothing to stash and still succeed. The newest stash is then an older one, and
    // returning its hash would let the caller drop a stash that this call didn't make.
    if (!after || after == before)
        return std::nullopt;
    return after;
}

// git drops a stash by position, and positions shift when another one is added, so the hash is
// looked up afresh. In a list of a, b, c the hash b gives "stash@{1}". A hash that is no longer
// listed is ignored.
void GitRepository::dropStash(const std::string& hash, const CancelToken& cancel) const
{
    const auto lines = TextScan::split(git({"stash", "list", "--format=%H"}, true, cancel).text(), "\n");
    const auto found = std::find(lines.begin(), lines.end(), hash);
    // The text ends with a line feed, so the split can leave an empty last piece, which an empty
    // hash would match.
    if (found == lines.end() || hash.empty())
        return;
    const auto position = std::distance(lines.begin(), found);
    git({"stash", "drop", "-q", "stash@{" + std::to_string(position) + "}"}, true, cancel);
}

} // namespace TrevixKit
