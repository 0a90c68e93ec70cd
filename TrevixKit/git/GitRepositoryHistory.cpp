/*
 * Turns git log and diff output into commits with their changed files, and traces one item through
 * the commits that touched it. The log is cut into records, and each record into a header and
 * name-status fields; history() then filters the records by reading file versions and comparing
 * item ids. Paths in the parsed files lack the space prefix, while those stored in a commit carry
 * it.
 */
#include <TrevixKit/git/GitRepository.h>

#include <TrevixKit/git/GitText.h>
#include <TrevixKit/git/ItemID.h>
#include <platform/Files.h>
#include <platform/Text.h>

#include <map>

namespace TrevixKit {

using KelvorPlatform::CancelToken;

namespace {

// Work-tree files of a space are read only below the top, through no link, up to this size.
constexpr std::size_t workTreeReadLimit = 64u << 20;

// Returns at least one piece even for empty input, which logRecord() relies on when it calls
// front(). The pieces are views into bytes.
std::vector<std::string_view> splitKeepingEmpty(std::string_view bytes, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto end = bytes.find(separator, start);
        pieces.push_back(bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + 1;
    }
}

} // namespace

std::optional<LogRecord> GitRepository::logRecord(std::string_view bytes, std::string_view prefix)
{
    const auto pieces = splitKeepingEmpty(bytes, '\0');
    auto commit = GitCommit::fromHeader(KelvorPlatform::repairedUTF8(pieces.front()));
    if (!commit)
        return std::nullopt;
    std::vector<std::string> fields;
    for (std::size_t i = 1; i < pieces.size(); ++i)
        fields.push_back(KelvorPlatform::repairedUTF8(pieces[i]));
    LogRecord record {std::move(*commit), CommitFile::parseNameStatus(fields, prefix)};
    std::vector<std::string> paths;
    paths.reserve(record.files.size());
    for (const auto& file : record.files)
        paths.push_back(std::string(prefix) + file.path);
    record.commit.files = std::move(paths);
    return record;
}

std::vector<LogRecord> GitRepository::logRecords(std::string_view bytes, std::string_view prefix)
{
    std::vector<LogRecord> records;
    for (auto piece : GitText::splitDroppingEmpty(bytes, '\x1e'))
        if (auto record = logRecord(piece, prefix))
            records.push_back(std::move(*record));
    return records;
}

std::vector<FileHistoryEntry> GitRepository::history(std::string_view path, int limit, const CancelToken& cancel) const
{
    if (git({"rev-parse", "-q", "--verify", "HEAD"}, false, cancel).status != 0)
        return {};
    std::optional<KelvorPlatform::Bytes> current;
    try {
        current = KelvorPlatform::readFileBytesInside(top, prefixed(path), workTreeReadLimit);
    } catch (const KelvorPlatform::Error&) {
    }
    // The work-tree copy goes first, so the id comes from the file as it is now; the committed
    // version serves when that copy can't be read.
    if (!current)
        current = blob("HEAD", path, cancel);
    const auto id = current ? itemID(GitText::view(*current)) : std::nullopt;
    if (!id)
        return {};

    // limit counts the commits the log prints, not the entries returned, which may be fewer.
    const auto output = git(withPathspecs({"log", "--no-merges", "-n", std::to_string(limit), std::string(GitCommit::logFormat),
                                           "--name-status", "-M", "-z", "HEAD"}),
                            true, cancel);
    const auto records = logRecords(GitText::view(output.data), prefix);

    std::set<std::string> followed = {std::string(path)};
    std::set<std::string> visited;
    std::map<std::string, FileHistoryEntry> entries;
    bool foundNewPath = true;
    // An accepted rename adds the old path to followed, which can match commits this pass has
    // already gone by, so passes repeat until no new path turns up. If b.json was once a.json, the
    // rename is found under b.json and earlier commits under a.json.
    while (foundNewPath) {
        foundNewPath = false;
        for (const auto& record : records) {
            if (entries.contains(record.commit.id))
                continue;
            for (const auto& file : record.files) {
                if (!followed.contains(file.path) || file.status == CommitFile::Status::deleted)
                    continue;
                const auto key = record.commit.id + '\x1f' + file.path;
                // Remembers the versions already read, so later passes don't fetch the same blob
                // again.
                if (visited.insert(key).second) {
                    const auto version = blob(record.commit.id, file.path, cancel);
                    // The path may have held another item at that commit; only a version with the
                    // same id counts.
                    if (version && itemID(GitText::view(*version)) == id) {
                        entries.emplace(record.commit.id, FileHistoryEntry {record.commit, file, std::nullopt, std::nullopt});
                        if (file.oldPath && followed.insert(*file.oldPath).second)
                            foundNewPath = true;
                    }
                }
                break;
            }
        }
    }
    // entries is sorted by commit id, so walking records again restores the order of the log.
    std::vector<FileHistoryEntry> history;
    for (const auto& record : records)
        if (auto found = entries.find(record.commit.id); found != entries.end())
            history.push_back(found->second);
    return history;
}

std::vector<CommitFile> GitRepository::changedFiles(const GitCommit& commit, const CancelToken& cancel) const
{
    // A root commit has no parent to compare with, so --root lists its content as added. Other
    // commits, merges included, are compared with their first parent only.
    const auto arguments = commit.parents.empty()
        ? withPathspecs({"diff-tree", "-r", "--root", "-M", "--name-status", "-z", "--no-commit-id", commit.id})
        : withPathspecs({"diff", "-M", "--name-status", "-z", commit.parents.front(), commit.id});
    return CommitFile::parseNameStatus(git(arguments, true, cancel).fields(), prefix);
}

} // namespace TrevixKit
