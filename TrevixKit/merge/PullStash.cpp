/*
 * Puts the files of one stash back over a work tree that may have moved on since, comparing three
 * versions of each: the one the stash started from, the stashed one and the file as it is now. It
 * first gathers the versions, then joins a deletion and an addition that are one moved item, and
 * last decides the records still open. Joining has to come first, since either half of a move
 * taken alone looks like an unrelated deletion or new file. Finished paths go into kept and
 * undecided ones into conflicts.
 */
#include <TrevixKit/git/ItemID.h>
#include <TrevixKit/merge/PullEngine.h>

#include <map>
#include <set>

namespace TrevixKit {

StashReapply GitRepository::reapplyStash(const std::string& hash, std::vector<std::string>& keptBoth,
                                         const std::map<std::string, std::string>& renames,
                                         const KelvorPlatform::CancelToken& cancel) const
{
    return PullEngine(*this, cancel).reapplyStash(hash, keptBoth, renames);
}

StashReapply PullEngine::reapplyStash(const std::string& hash, std::vector<std::string>& keptBoth, const PathMap& renames) const
{
    // Git path -> the revision its stashed version is read from.
    std::map<std::string, std::string> stashed;
    // The first parent of a stash commit is the commit it was made on, so this lists the tracked
    // files the stash changed. With --no-renames a moved file shows as one deletion and one
    // addition, which the pairing below relies on.
    for (const auto& piece : git(withPathspecs({"diff", "--name-only", "-z", "--no-renames", hash + "^1", hash}), true).fields()) {
        if (!piece.empty())
            stashed[piece] = hash;
    }
    // A stash has a third parent only when untracked files were stashed too, so the lookup runs
    // unchecked and its status decides. A path in both lists is read from the third parent,
    // because the later assignment replaces the earlier.
    if (git({"rev-parse", "-q", "--verify", hash + "^3"}, false).status == 0) {
        for (const auto& piece : git(withPathspecs({"ls-tree", "-r", "--name-only", "-z", hash + "^3"}), true).fields()) {
            if (!piece.empty())
                stashed[piece] = hash + "^3";
        }
    }

    struct Record {
        std::string path;
        std::optional<std::string> base;
        std::optional<std::string> mine;
        std::optional<std::string> current;
        bool replaced = false;   // a move paired below: old file's base and current, new file's path and mine
    };
    std::vector<Record> records;
    std::vector<std::pair<std::string, std::string>> reads;
    for (const auto& [gitPath, revision] : stashed) {
        auto path = spacePath(gitPath);
        if (!path)
            continue;
        reads.emplace_back(hash + "^1", *path);
        reads.emplace_back(revision, *path);
        records.push_back({std::move(*path), {}, {}, {}, false});
    }
    auto versions = blobs(reads);
    // Two reads were queued for each record, base then stashed, so record 2 owns versions[4] and
    // versions[5].
    for (std::size_t index = 0; index < records.size(); ++index) {
        records[index].base = std::move(versions[index * 2]);
        records[index].mine = std::move(versions[index * 2 + 1]);
        // A file that is there but can't be read is never taken for a missing one.
        records[index].current = readVersion(records[index].path);
    }

    StashReapply result;
    std::map<std::string, std::size_t> added;
    for (std::size_t index = 0; index < records.size(); ++index) {
        const auto& record = records[index];
        if (record.base)
            continue;
        std::optional<std::string> key = record.mine ? itemID(*record.mine) : std::nullopt;
        // Without an ID the addition is keyed by its former path. If renames maps b.json to
        // a.json, b.json gets "path:a.json", the same key a deleted a.json gets when its base has
        // no ID. Of two additions with one key, the later takes the slot.
        if (!key) {
            if (auto found = renames.find(record.path); found != renames.end())
                key = "path:" + found->second;
        }
        if (key)
            added[*key] = index;
    }

    std::set<std::size_t> handled;
    for (std::size_t index = 0; index < records.size(); ++index) {
        auto& deleted = records[index];
        if (!deleted.base || deleted.mine || deleted.replaced)
            continue;
        const auto key = itemID(*deleted.base).value_or("path:" + deleted.path);
        const auto found = added.find(key);
        if (found == added.end() || found->second == index)
            continue;
        const auto& addition = records[found->second];
        // A file already standing at the new path, or an addition an earlier deletion has used,
        // prevents the pairing; the deletion then stays a record of its own.
        if (addition.current || handled.contains(found->second))
            continue;
        const std::string oldPath = deleted.path;
        Record moved{addition.path, deleted.base, addition.mine, deleted.current, true};
        handled.insert(found->second);
        if (moved.current)
            removeFile(oldPath);
        if (moved.current && moved.current == moved.base && moved.mine) {
            writeFile(moved.path, *moved.mine);
            result.kept.push_back(moved.path);
            handled.insert(index);
        }
        deleted = std::move(moved);
    }

    const auto conflict = [&](const Record& record) {
        for (const auto* version : {&record.base, &record.mine, &record.current}) {
            if (*version && (*version)->size() > maxMergeBytes)
                throw FileNotMerged(FileNotMerged::Kind::tooLarge, record.path);
        }
        PullConflict conflict;
        conflict.path = record.path;
        conflict.stage = PullConflict::Stage::reapply;
        conflict.mine = record.mine;
        conflict.theirs = record.current;
        std::tie(conflict.theirAuthor, conflict.theirSummary) = lastAuthor(record.path, hash + "^1..HEAD");
        conflict.base = record.base;
        // fieldMerge gives none unless byField is true, and it chooses its merger by the two
        // members set next, so all three come before the call. When it gives none, the flag goes
        // back to false and the conflict is kept for the whole file.
        conflict.byField = true;
        conflict.isCollectionFile = isCollectionFile(conflict);
        conflict.v3Folder = v3Folder(conflict.path);
        const auto merge = conflict.fieldMerge();
        if (!merge) {
            conflict.byField = false;
            result.conflicts.push_back(std::move(conflict));
        } else if (merge->conflicts.empty()) {
            writeMerged(merge->data, conflict);
            result.kept.push_back(record.path);
        } else {
            result.conflicts.push_back(std::move(conflict));
        }
    };
    const auto write = [&](const Record& record) {
        writeFile(record.path, *record.mine);
        result.kept.push_back(record.path);
    };

    for (std::size_t index = 0; index < records.size(); ++index) {
        if (handled.contains(index))
            continue;
        const auto& record = records[index];
        const auto& [path, base, mine, current, replaced] = record;
        if (!mine && !base)
            continue;
        if (mine && base && *mine == *base) {
            // A move without a change whose old file the other side changed or removed: the user decides.
            if (replaced)
                conflict(record);
            continue;
        }
        // From here a stashed version differs from its base. With base A and mine B, a current A
        // is overwritten by B, while a current C or a missing file goes to conflict.
        if (mine && !base && !current)
            write(record);
        else if (mine && base && !current)
            conflict(record);
        else if (mine && current == mine)
            continue;
        else if (mine && base && current == base)
            write(record);
        else if (mine && base)
            conflict(record);
        else if (mine) {
            if (auto copy = keepBothRequests(path, *mine, *current)) {
                keptBoth.push_back(*copy);
                result.kept.push_back(*copy);
            } else {
                conflict(record);
            }
        } else if (!current)
            continue;
        else if (current == base) {
            // The stash deleted this file and nobody changed it since, so the deletion is
            // repeated. A changed file goes to conflict instead.
            removeFile(path);
            result.kept.push_back(path);
        } else
            conflict(record);
    }
    return result;
}

} // namespace TrevixKit
