// The item history of a Collection v2.1 file: an operation of the repository that lives with
// the collection file changes, whose item data it compares.
#include <TrevixKit/git/GitRepository.h>

#include <TrevixKit/git/GitText.h>
#include <TrevixKit/merge/CollectionFileChanges.h>
#include <TrevixKit/model/CollectionFile.h>

#include <exception>

namespace TrevixKit {

namespace {

// Absent text stays absent rather than becoming empty bytes, so an entry can tell an item that did
// not exist from one with empty data.
std::optional<KelvorPlatform::Bytes> bytesOf(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return KelvorPlatform::Bytes(text->begin(), text->end());
}

// None covers both a path that has no blob at the revision and content that cannot be read as a
// collection; the history walk stops or treats the item as new in either case.
std::optional<Collection> readAt(const GitRepository& repository, const std::string& revision, std::string_view path,
                                 const KelvorPlatform::CancelToken& cancel)
{
    auto bytes = repository.blob(revision, path, cancel);
    if (!bytes)
        return std::nullopt;
    try {
        return CollectionFile::read(GitText::view(*bytes), path);
    } catch (const KelvorPlatform::CancellationError&) {
        // Cancellation is passed on first; taken for an unreadable version, it would end the
        // history early and look like a complete result.
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::vector<FileHistoryEntry> GitRepository::itemHistory(std::string_view id, std::string_view path,
                                                         const Collection& current, int limit,
                                                         const KelvorPlatform::CancelToken& cancel) const
{
    // HEAD cannot be resolved before the first commit, so such a repository has an empty history.
    if (git({"rev-parse", "-q", "--verify", "HEAD"}, false, cancel).status != 0)
        return {};
    // The limit counts commits that touch the path, not entries, so fewer entries may come back.
    // Log order is newest first, which the walk below relies on.
    const auto output = git({"log", "--no-merges", "-n", std::to_string(limit), std::string(GitCommit::logFormat),
                             "--name-status", "-z", "HEAD", "--", prefixed(path)},
                            true, cancel);
    std::vector<FileHistoryEntry> entries;
    // The next newer version, starting with the current one. Ids are carried from it one step back
    // at a time, so the id given by the caller can be looked up in each older version.
    Collection source = current;
    for (const auto& record : logRecords(GitText::view(output.data), prefix)) {
        auto version = readAt(*this, record.commit.id, path, cancel);
        if (!version)
            break;
        *version = CollectionFile::carryIDs(source, *version);
        const Item* item = Item::find(id, version->items);
        if (!item)
            break;
        std::optional<Item> before;
        // Merges are left out of the log, so the first parent is the only one; a root commit has
        // none and before stays empty.
        if (!record.commit.parents.empty())
            if (auto parent = readAt(*this, record.commit.parents.front(), path, cancel)) {
                const Collection carried = CollectionFile::carryIDs(*version, *parent);
                if (const Item* found = Item::find(id, carried.items))
                    before = *found;
            }
        const auto afterData = CollectionFileChanges::itemData(*item);
        const auto beforeData = before ? CollectionFileChanges::itemData(*before) : std::nullopt;
        // A commit that changed other parts of the file gives no entry, but the walk still goes on
        // through it.
        if (afterData != beforeData) {
            CommitFile file{CommitFile::Status::modified, std::string(path), std::nullopt};
            for (const auto& changed : record.files)
                if (changed.path == path) {
                    file = changed;
                    break;
                }
            entries.push_back(FileHistoryEntry{record.commit, std::move(file), bytesOf(beforeData), bytesOf(afterData)});
        }
        // The item is not in the parent, so this commit is where its history begins.
        if (!before)
            break;
        // Moved only now, because item points into this version.
        source = std::move(*version);
    }
    return entries;
}

} // namespace TrevixKit
