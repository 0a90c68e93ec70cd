#include <KelvorTrevix/model/git/CloneRun.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/GitSheetTexts.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/git/FoundFile.h>
#include <TrevixKit/git/GitErrors.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/Error.h>
#include <platform/Files.h>
#include <platform/Translate.h>
#include <platform/UUID.h>
#include <platform/UserDefaults.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>
#include <sys/stat.h>

namespace KelvorTrevix::CloneRun {

using KelvorPlatform::tr;
namespace fs = std::filesystem;

std::string folderName(std::string_view address)
{
    std::string text = GitSheetTexts::trimmed(address);
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    const auto pieces = GitSheetTexts::addressPieces(text);
    std::string name = pieces.empty() ? std::string("repository") : pieces.back();
    if (name.ends_with(".git"))
        name.resize(name.size() - 4);
    return name.empty() ? std::string("repository") : name;
}

namespace {

std::string cantMake(const fs::path& folder, int error)
{
    return tr("Couldn’t make the folder “%1”: %2", {shownName(folder.filename().string()), std::string(std::strerror(error))});
}

// Makes the folders of `parent` that are missing (a new account has no Documents folder), each
// with one mkdir and readable by the user alone; the message to show when one can't be made.
std::optional<std::string> makeParents(const fs::path& parent)
{
    std::vector<fs::path> missing;
    fs::path at = parent.lexically_normal();
    while (!at.empty() && at.has_relative_path()) {
        if (at.filename().empty()) {   // a trailing separator
            at = at.parent_path();
            continue;
        }
        struct stat info {};
        if (::stat(at.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return cantMake(at, ENOTDIR);
            break;
        }
        // Not a directory: a file further up, which the walk reaches and names.
        if (errno != ENOENT && errno != ENOTDIR)
            return cantMake(at, errno);
        missing.push_back(at);
        at = at.parent_path();
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        // Another program may make it meanwhile: a folder there is as good.
        if (::mkdir(folder->c_str(), 0700) != 0 && errno != EEXIST)
            return cantMake(*folder, errno);
    }
    return std::nullopt;
}

} // namespace

std::variant<Target, std::string> makeTarget(const fs::path& parent, const std::string& name)
{
    const fs::path path = parent / name;
    const auto exists = [&] { return tr("There’s already a folder called “%1” there. Choose another place.", {shownName(name)}); };
    if (auto problem = makeParents(parent))
        return *problem;
    // One mkdir: it fails on anything already there, so nothing of another program is taken over.
    if (::mkdir(path.c_str(), 0755) != 0) {
        if (errno == EEXIST)
            return exists();
        return cantMake(path, errno);
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return cantMake(path, errno);
    return Target {path, info.st_dev, info.st_ino};
}

bool removeTarget(const Target& target)
{
    struct stat info {};
    if (::lstat(target.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_dev != target.device
        || info.st_ino != target.inode)
        return false;
    std::error_code error;
    // remove_all does not follow links inside the folder: it removes the links themselves.
    fs::remove_all(target.path, error);
    return !error;
}

// ---- The form

fs::path startParent(const KelvorPlatform::UserDefaults& defaults, const fs::path& documents)
{
    if (auto remembered = Space::cloneParent(defaults))
        return *remembered;
    return documents;
}

std::string shownPath(const fs::path& path, const std::optional<fs::path>& home)
{
    const std::string text = path.lexically_normal().string();
    if (home && !home->empty()) {
        std::string top = home->lexically_normal().string();
        while (top.size() > 1 && top.back() == '/')
            top.pop_back();
        if (text == top)
            return "~";
        if (top != "/" && text.starts_with(top + "/"))
            return "~" + text.substr(top.size());
    }
    return text;
}

bool canClone(std::string_view address, bool gitFound)
{
    return gitFound && !GitSheetTexts::trimmed(address).empty();
}

std::string failureMessage(TrevixKit::GitFailure::Reason reason, std::string_view summary)
{
    using Reason = TrevixKit::GitFailure::Reason;
    // Git's words, which may carry a server's: their controls as marks, isolated from ours.
    const std::string said = shownName(summary);
    switch (reason) {
    case Reason::offline:
        return tr("Couldn’t reach the server. Check the address and the connection. Git said: %1", {said});
    case Reason::hostKey:
        return tr("The server’s key wasn’t accepted, so KelvorTrevix didn’t connect. Git said: %1", {said});
    case Reason::authentication:
        return tr("The server refused the sign-in, so nothing was cloned. With an SSH address, load your key in a terminal (%1) "
                  "or use the HTTPS address. Git said: %2",
                  {GitSheetTexts::sshAddCommand, said});
    default:
        return visibleText(summary);   // on its own
    }
}

// ---- The run

std::variant<std::monostate, Prepared, std::string> prepare(GitModel& git, const fs::path& parent, std::string_view address)
{
    const auto& options = git.options();
    const auto executable = options.findGit ? options.findGit() : std::nullopt;
    if (!executable)
        return std::monostate {};
    auto made = makeTarget(parent, folderName(address));
    if (auto* message = std::get_if<std::string>(&made))
        return *message;
    // A fetch resets the answerer when it begins and refuses its prompts unasked: none may run
    // beside the clone (the open sheet keeps new background fetches from starting).
    if (auto fetch = git.fetchTask.get(); fetch && !fetch->isDone())
        fetch->cancel();
    auto credentials = git.credentials();
    credentials->begin(true);
    auto tool = credentials->gitTool(*executable);
    for (const auto& [name, value] : options.environment)
        tool.environment[name] = value;
    tool.idleLimit = options.stepIdleLimit;
    return Prepared {std::get<Target>(std::move(made)), GitSheetTexts::trimmed(address), std::move(tool)};
}

namespace {

// One attempt; the failure, or none on success. Cancellation passes through.
KelvorPlatform::Task<std::optional<TrevixKit::GitFailure>> attempt(Prepared prepared,
                                                                   std::shared_ptr<std::function<void(std::string)>> report,
                                                                   KelvorPlatform::ExecutorRef executor)
{
    TrevixKit::GitTool::Progress progress = [report, executor](std::string_view piece) {
        // On git's reading thread: the piece goes to the executor, where the sheet lives.
        executor.post([report, text = std::string(piece)] { (*report)(text); });
    };
    try {
        co_await KelvorPlatform::onWorker([prepared, progress](const KelvorPlatform::CancelToken& cancel) {
            TrevixKit::GitRepository::clone(prepared.address, prepared.target.path, prepared.tool, progress, cancel);
            return true;
        });
    } catch (const TrevixKit::GitFailure& failure) {
        co_return failure;
    }
    co_return std::nullopt;
}

} // namespace

KelvorPlatform::Task<Finished> run(std::shared_ptr<GitModel> git, Prepared prepared, std::function<void(std::string)> progress)
{
    auto report = std::make_shared<std::function<void(std::string)>>(std::move(progress));
    auto credentials = git->credentials();
    const auto executor = git->executor().ref();
    bool first = true;
    while (true) {
        std::optional<TrevixKit::GitFailure> failure;
        try {
            failure = co_await attempt(prepared, report, executor);
        } catch (const KelvorPlatform::CancellationError&) {
            removeTarget(prepared.target);
            // Git is gone: its questions still shown would outlive the sheet that asks them.
            for (auto left = credentials->waiting->size() + 1; credentials->prompt.get() && left > 0; --left)
                credentials->cancel();
            co_return Finished {};
        } catch (const TrevixKit::GitStalled& stalled) {
            removeTarget(prepared.target);
            credentials->dropQuestions();
            co_return Finished {std::nullopt,
                                tr("%1 sent nothing for %2, so the clone was stopped.",
                                   {shownName(TrevixKit::GitRepository::host(prepared.address)), TrevixKit::idleText(stalled.idle())})};
        } catch (const std::exception& error) {
            removeTarget(prepared.target);
            // A library's words, which may hold a path or a server's text as it came.
            co_return Finished {std::nullopt, visibleText(error.what())};
        }
        if (!failure) {
            if (AppModel* app = git->app())
                app->defaults().setString(Space::cloneParentKey, prepared.target.path.parent_path().string());
            co_return Finished {prepared.target.path, std::nullopt};
        }
        removeTarget(prepared.target);
        // Git dropped the token it had been given (a stale remembered one): one more attempt asks anew.
        if (first && failure->reason() == TrevixKit::GitFailure::Reason::authentication && credentials->tokenRejected.get()
            && !credentials->cancelled.get()) {
            first = false;
            credentials->tokenRejected.set(false);
            credentials->passphrases.set({});
            auto made = makeTarget(prepared.target.path.parent_path(), prepared.target.path.filename().string());
            if (auto* message = std::get_if<std::string>(&made))
                co_return Finished {std::nullopt, *message};
            prepared.target = std::get<Target>(std::move(made));
            continue;
        }
        if (credentials->cancelled.get())
            co_return Finished {};
        co_return Finished {std::nullopt, failureMessage(failure->reason(), failure->summary())};
    }
}

// ---- The finished clone

std::string foundSentence(std::int64_t collections, std::int64_t environments, std::int64_t secrets)
{
    // One whole sentence for each plural form of the two counts, not one put together from
    // pieces: a language whose words agree with the counts (Italian's "Trovata"/"Trovate")
    // translates each form as a whole.
    const std::string c = std::to_string(collections);
    const std::string e = std::to_string(environments);
    std::string sentence;
    if (collections == 1)
        sentence = environments == 1 ? tr("Found 1 collection and 1 environment.") : tr("Found 1 collection and %1 environments.", {e});
    else
        sentence = environments == 1 ? tr("Found %1 collections and 1 environment.", {c})
                                     : tr("Found %1 collections and %2 environments.", {c, e});
    if (secrets == 1)
        sentence += " " + tr("1 secret value is empty on this computer: the sidebar reminds you until you enter it.");
    else if (secrets > 1)
        sentence += " "
                    + tr("%1 secret values are empty on this computer: the sidebar reminds you until you enter them.",
                         {std::to_string(secrets)});
    return sentence;
}

namespace {

// What a fresh clone holds: a file the choose-files sheet would offer (a Collection v2.1 or
// environment JSON file, or a Collection v3 collection, environment or globals file), and
// files of any other kind beside them. Every file of a fresh clone is tracked, so the folder is
// read as git checked it out (.git left out, links not followed, a few hundred thousand entries
// at most).
struct CloneContent {
    bool collectionFiles = false;
    bool otherFiles = false;
};

// A file every repository may hold beside its content: a read-me or licence at the top, git's
// own dot files there, and what the ".github" folder holds.
bool isRepositoryExtra(const std::string& path, const std::string& lower)
{
    if (path.starts_with(".github/"))
        return true;
    if (path.find('/') != std::string::npos)
        return false;
    return path.starts_with(".git") || lower.starts_with("readme") || lower.starts_with("license") || lower.starts_with("licence")
        || path == ".DS_Store";
}

CloneContent readClone(const fs::path& cloned)
{
    constexpr std::size_t maxEntries = 200'000;
    CloneContent content;
    std::vector<std::string> paths;   // neither a space JSON file nor an extra
    std::error_code error;
    fs::recursive_directory_iterator walk(cloned, fs::directory_options::skip_permission_denied, error);
    for (std::size_t seen = 0; !error && walk != fs::recursive_directory_iterator() && seen < maxEntries; walk.increment(error), ++seen) {
        if (walk.depth() == 0 && walk->path().filename() == ".git") {
            walk.disable_recursion_pending();
            continue;
        }
        std::error_code kindError;
        if (walk->is_symlink(kindError) || !walk->is_regular_file(kindError))
            continue;
        std::string path = walk->path().lexically_relative(cloned).generic_string();
        std::string lower = path;
        std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (isRepositoryExtra(path, lower))
            continue;
        if (lower.ends_with(".json")) {
            try {
                const auto bytes = KelvorPlatform::readFileBytesInside(cloned, path, TrevixKit::FoundFile::maxJSONBytes);
                if (!bytes.empty()
                    && TrevixKit::FoundFile::fromData(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
                    content.collectionFiles = true;
                    continue;
                }
            } catch (const KelvorPlatform::Error&) {
                // Unreadable or too large: not a space file.
            }
        }
        // Outside every "postman" folder no Collection v3 file can hold it: it is another file
        // for certain, and once both are known the rest needn't be read.
        if (("/" + path).find("/postman/") == std::string::npos) {
            content.otherFiles = true;
            if (content.collectionFiles)
                return content;
        }
        paths.push_back(std::move(path));
    }
    // What is left is other files, unless a Collection v3 folder, environment or globals file
    // holds it.
    const auto v3 = TrevixKit::FoundFile::v3Candidates(paths);
    content.collectionFiles = content.collectionFiles || !v3.empty();
    content.otherFiles = content.otherFiles || std::ranges::any_of(paths, [&](const std::string& path) {
        return std::ranges::none_of(v3, [&](const TrevixKit::FoundFile& found) {
            return path == found.path || (found.kind == TrevixKit::FoundFile::Kind::collection && path.starts_with(found.path + "/"));
        });
    });
    return content;
}

} // namespace

Outcome outcome(const fs::path& cloned)
{
    using Kind = TrevixKit::WorkspaceFiles::FolderState::Kind;
    switch (TrevixKit::WorkspaceFiles::folderState(cloned).kind) {
    case Kind::newerFormat:
        return {tr("The repository was made with a newer version of KelvorTrevix. Update the app to open it."), false};
    case Kind::empty:
        return {tr("The repository is empty. KelvorTrevix sets it up as a team space: your first commit shares it."), true};
    case Kind::other: {
        const CloneContent content = readClone(cloned);
        if (!content.collectionFiles)
            return {tr("Cloned. The repository has no collection or environment files yet: choose one, or create a folder for "
                       "the team space in it."),
                    true};
        if (!content.otherFiles)
            return {tr("Cloned. The repository holds collection files: choose the ones to show."), true};
        return {tr("Cloned. The repository has code too: choose the collection files to show."), true};
    }
    case Kind::workspace:
        break;
    }
    // A look with no secret store and a local folder that is never made: nothing of this
    // computer is read and nothing is written.
    const fs::path nowhere = fs::temp_directory_path() / ("trevix-peek-" + KelvorPlatform::UUID::random().string());
    std::int64_t collections = 0, environments = 0, secrets = 0;
    try {
        TrevixKit::WorkspaceFiles files(cloned, nowhere, std::make_shared<TrevixKit::MemorySecretStore>());
        const auto loaded = files.load();
        collections = static_cast<std::int64_t>(loaded.collections.size());
        environments = static_cast<std::int64_t>(loaded.environments.size());
        for (const auto& environment : loaded.environments)
            for (const auto& row : environment.values)
                if (row.type && *row.type == "secret")
                    ++secrets;
    } catch (const std::exception&) {
        // An unreadable space still opens; the sidebar shows its broken files.
    }
    return {foundSentence(collections, environments, secrets), true};
}

} // namespace KelvorTrevix::CloneRun
