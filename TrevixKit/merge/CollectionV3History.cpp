/*
 * Walks the git log of a collection folder from the newest commit back and picks out the commits
 * that touch one item. For each such commit it rebuilds the item's comparable form at the commit
 * and at its first parent, and keeps the commit unless both forms exist and are equal. The path
 * being followed changes along the way: when a commit renamed the item, older commits are matched
 * against the earlier path. Forms are built from blobs and tree listings read through git.
 */
#include <TrevixKit/merge/CollectionV3History.h>

#include <TrevixKit/git/GitText.h>
#include <TrevixKit/v3/Comparable.h>

#include <exception>

namespace TrevixKit::CollectionV3 {

using KelvorPlatform::CancelToken;

namespace {

// `a/b.yaml` gives `a`, and a path without a slash gives an empty string.
std::string directoryOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::optional<std::string> blobText(const GitRepository& repository, const std::string& revision, const std::string& path,
                                    const CancelToken& cancel)
{
    auto bytes = repository.blob(revision, path, cancel);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// None for text that does not parse and for a root that is a list or a scalar, so callers can look
// up keys straight away.
std::optional<YAML> mapping(std::string_view bytes)
{
    auto parsed = YAML::parse(bytes);
    if (!parsed || !parsed.yaml->isMapping())
        return std::nullopt;
    return *parsed.yaml;
}

// The saved-message files of a request at a revision, relative to the collection folder.
void addMessageFiles(const Owner& owner, std::string_view folder, const std::string& revision, const std::string& bytes,
                     const GitRepository& repository, const CancelToken& cancel, FolderFiles& files)
{
    auto root = mapping(bytes);
    // Messages written inside the request file as a list are already in its bytes, so there are no
    // files to fetch.
    if (!root || (*root)["messages"].isSequence())
        return;
    const std::string requestPath = owner.payload();
    const std::string dir = directoryOf(requestPath);
    std::string messages;
    // A non-empty text value names the messages folder relative to the request's own directory:
    // `msgs` in `a/b.request.yaml` means `a/msgs`. Otherwise the default place under the request's
    // resources folder is used.
    if (auto text = (*root)["messages"].string(); text && !text->empty())
        messages = normalizedPath(dir.empty() ? *text : dir + "/" + *text);
    else
        messages = resourcesFolder(requestPath) + "/messages";
    // Git runs at the repository top, so the path needs the space's prefix here, and the listed
    // paths have to lose it again before they can be used with blobText.
    const std::string top = repository.prefixed(std::string(folder) + "/" + messages);
    GitOutput listing;
    // A failed listing is tolerated: the request is then read without its message files.
    try {
        listing = repository.tool.run({"ls-tree", "-r", "-z", "--name-only", revision, "--", top}, repository.top, true, cancel);
    } catch (const std::exception&) {
        return;
    }
    const std::string folderPrefix = std::string(folder) + "/";
    for (auto path : listing.fields()) {
        if (!std::string_view(path).ends_with(".message.yaml"))
            continue;
        if (repository.files) {
            if (!pathList(*repository.files, path))
                continue;
        } else {
            if (!std::string_view(path).starts_with(repository.prefix))
                continue;
            path = path.substr(repository.prefix.size());
        }
        if (!std::string_view(path).starts_with(folderPrefix))
            continue;
        // The key is relative to the collection folder. With prefix `space/` and folder `col`,
        // `space/col/m/1.message.yaml` is stored as `m/1.message.yaml`.
        if (auto message = blobText(repository, revision, path, cancel))
            files.emplace(path.substr(folderPrefix.size()), std::move(*message));
    }
}

// The owner of a request that the same commit deleted in the request's own folder and that
// describes the same request (git saw no rename because the content changed too).
std::optional<Owner> pairedDeletion(const Owner& current, std::string_view folder, const LogRecord& record,
                                    const GitRepository& repository, const CancelToken& cancel)
{
    const std::string folderPrefix = std::string(folder) + "/";
    auto added = blobText(repository, record.commit.id, folderPrefix + current.payload(), cancel);
    auto addedYAML = added ? mapping(*added) : std::nullopt;
    // The deleted file's content exists only in the parent, so a commit without parents has
    // nothing to pair with.
    if (!addedYAML || record.commit.parents.empty())
        return std::nullopt;
    const std::string dir = directoryOf(current.payload());
    for (const auto& file : record.files) {
        if (file.status != CommitFile::Status::deleted || !std::string_view(file.path).starts_with(folderPrefix))
            continue;
        const std::string rest = file.path.substr(folderPrefix.size());
        // Only request files from the same directory qualify, so a request that was moved to
        // another folder and edited in one commit is not paired here.
        if (!isItemFile(rest) || directoryOf(rest) != dir || Owner(rest).kind() != Owner::Kind::request)
            continue;
        auto deleted = blobText(repository, record.commit.parents.front(), file.path, cancel);
        auto deletedYAML = deleted ? mapping(*deleted) : std::nullopt;
        // The first deletion that describes the same request wins, in the order the log record
        // lists the files.
        if (deletedYAML && sameRequest(*deletedYAML, *addedYAML))
            return Owner::request(rest);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> committedData(const Owner& owner, std::string_view folder, const std::string& revision,
                                         std::string_view id, const GitRepository& repository, const CancelToken& cancel)
{
    const auto filePath = owner.filePath();
    if (!filePath)
        return std::nullopt;
    try {
        auto bytes = blobText(repository, revision, std::string(folder) + "/" + *filePath, cancel);
        if (!bytes)
            return std::nullopt;
        FolderFiles files;
        // The reader is given a folder made up of just this item's file and its messages, so a
        // broken file elsewhere in the same commit cannot spoil the result.
        files.emplace(*filePath, *bytes);
        if (owner.kind() == Owner::Kind::request)
            addMessageFiles(owner, folder, revision, *bytes, repository, cancel, files);
        const Read read = CollectionV3::read(files, folder);
        if (!read.broken.empty())
            return std::nullopt;
        if (owner.kind() == Owner::Kind::collection)
            return comparableData(read.collection, id);
        // A folder's payload may end in a slash while the lookup key must not: `a/b/` becomes
        // `a/b`.
        std::string key = owner.payload();
        if (owner.kind() == Owner::Kind::folder && !key.empty() && key.back() == '/')
            key.pop_back();
        // The item is found by path because the caller's id need not be the one the reader
        // assigned. The form is then made with the caller's `id`, so forms from different
        // revisions do not differ by id alone.
        for (const auto& [itemID, path] : read.paths)
            if (path == key)
                if (const Item* item = Item::find(itemID, read.collection.items))
                    return comparableData(*item, id);
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<FileHistoryEntry> history(const Owner& owner, std::string_view folder, std::string_view id, int limit,
                                      const GitRepository& repository, const CancelToken& cancel)
{
    if (owner.kind() == Owner::Kind::other)
        return {};
    // A repository whose HEAD does not resolve, such as one with no commits yet, has an empty
    // history instead of an error.
    if (repository.tool.run({"rev-parse", "-q", "--verify", "HEAD"}, repository.top, false, cancel).status != 0)
        return {};
    // The log covers the whole collection folder, so that both ends of a rename and the message
    // files are in view. `limit` therefore counts commits that touched the folder: a limit of 50
    // may yield only three entries for this item.
    const auto output = repository.tool.run({"log", "--no-merges", "-n", std::to_string(limit), std::string(GitCommit::logFormat),
                                             "--name-status", "-M", "-z", "HEAD", "--", repository.prefixed(folder)},
                                            repository.top, true, cancel);
    const std::string folderPrefix = std::string(folder) + "/";
    // `current` is the item as it was named at the commit being looked at, and it steps back in
    // time with the loop.
    Owner current = owner;
    std::vector<FileHistoryEntry> entries;
    for (const auto& record : GitRepository::logRecords(GitText::view(output.data), repository.prefix)) {
        cancel.throwIfCancelled();
        std::vector<const CommitFile*> matched;
        for (const auto& file : record.files)
            if (std::string_view(file.path).starts_with(folderPrefix) && Owner(std::string_view(file.path).substr(folderPrefix.size())) == current)
                matched.push_back(&file);
        if (matched.empty())
            continue;
        // One commit may touch several files of the same owner. The item's own file is preferred
        // as the entry's file, and its old path is then the one followed; otherwise the first
        // match stands.
        const CommitFile* chosen = matched.front();
        for (const auto* file : matched)
            if (file->path.substr(folderPrefix.size()) == current.filePath()) {
                chosen = file;
                break;
            }
        // A rename that git detected takes precedence. Only an added request file without a usable
        // old path is checked against the commit's deletions.
        Owner prior = current;
        if (chosen->oldPath && std::string_view(*chosen->oldPath).starts_with(folderPrefix))
            prior = Owner(std::string_view(*chosen->oldPath).substr(folderPrefix.size()));
        else if (chosen->status == CommitFile::Status::added && current.kind() == Owner::Kind::request)
            if (auto paired = pairedDeletion(current, folder, record, repository, cancel))
                prior = *paired;

        // The two sides may live at different paths: `after` is read at the commit under the
        // current name, `before` at the first parent under the prior name.
        auto after = committedData(current, folder, record.commit.id, id, repository, cancel);
        std::optional<std::string> before;
        if (!record.commit.parents.empty())
            before = committedData(prior, folder, record.commit.parents.front(), id, repository, cancel);
        // Equal forms mean the commit changed nothing comparable, as with a pure change of layout.
        // If either side could not be read the commit is kept, since equality cannot be shown.
        if (!(before && after && *before == *after)) {
            auto bytes = [](const std::optional<std::string>& text) {
                return text ? std::optional(KelvorPlatform::Bytes(text->begin(), text->end())) : std::nullopt;
            };
            entries.push_back(FileHistoryEntry{record.commit, *chosen, bytes(before), bytes(after)});
        }
        // Present now but not in the parent means this commit created the item. Going further
        // could pick up an older, unrelated item that once used the same path.
        if (!before && after)
            break;
        // This runs even when no entry was added, so a rename without a content change is still
        // followed.
        current = prior;
    }
    return entries;
}

} // namespace TrevixKit::CollectionV3
