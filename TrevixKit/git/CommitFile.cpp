/*
 * Reads the flat field list of a name-status run into CommitFile values and hashes those values
 * and history entries. The parser walks the fields with one index: a status field says whether one
 * or two paths follow, and the index moves past the whole entry before its paths are judged. An
 * entry cut short ends the loop, and what was read before it is still returned.
 */
#include <TrevixKit/git/CommitFile.h>

#include <TrevixKit/git/GitText.h>
#include <TrevixKit/model/Hashing.h>

namespace TrevixKit {

std::string_view CommitFile::rawValue(Status status)
{
    switch (status) {
    case Status::added:
        return "A";
    case Status::modified:
        return "M";
    case Status::deleted:
        return "D";
    case Status::renamed:
        return "R";
    }
    return "M";
}

std::vector<CommitFile> CommitFile::parseNameStatus(const std::vector<std::string>& fields, std::string_view prefix)
{
    std::vector<CommitFile> files;
    std::size_t index = 0;
    while (index < fields.size()) {
        const auto field = GitText::trimmed(fields[index]);
        if (field.empty()) {
            ++index;
            continue;
        }
        const char letter = field.front();
        // Only the first letter counts, so a score after it is ignored. With prefix "space/", the
        // fields "R100", "space/a.json", "space/b.json" give path "b.json" and oldPath "a.json".
        if (letter == 'R' || letter == 'C') {
            if (index + 2 >= fields.size())
                break;
            const std::string& oldPath = fields[index + 1];
            const std::string& newPath = fields[index + 2];
            // Moving on before the prefix test keeps the index on a status field when the entry is
            // dropped by `continue`.
            index += 3;
            if (!newPath.starts_with(prefix))
                continue;
            CommitFile file;
            file.path = newPath.substr(prefix.size());
            if (letter == 'R') {
                file.status = Status::renamed;
                if (oldPath.starts_with(prefix))
                    file.oldPath = oldPath.substr(prefix.size());
            } else {
                // A copy leaves its source in place, so the new path counts as added and oldPath
                // stays absent.
                file.status = Status::added;
            }
            files.push_back(std::move(file));
            continue;
        }
        if (index + 1 >= fields.size())
            break;
        const std::string& path = fields[index + 1];
        index += 2;
        if (!path.starts_with(prefix))
            continue;
        CommitFile file;
        file.path = path.substr(prefix.size());
        // Letters other than A and D, a type change "T" for one, read as modified.
        file.status = letter == 'A' ? Status::added : letter == 'D' ? Status::deleted : Status::modified;
        files.push_back(std::move(file));
    }
    return files;
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::CommitFile>::operator()(const TrevixKit::CommitFile& file) const noexcept
{
    std::size_t seed = static_cast<std::size_t>(file.status);
    TrevixKit::Hashing::value(seed, file.path);
    TrevixKit::Hashing::optional(seed, file.oldPath);
    return seed;
}

std::size_t std::hash<TrevixKit::FileHistoryEntry>::operator()(const TrevixKit::FileHistoryEntry& entry) const noexcept
{
    std::size_t seed = 0;
    TrevixKit::Hashing::value(seed, entry.commit);
    TrevixKit::Hashing::value(seed, entry.file);
    auto bytes = [&seed](const std::optional<KelvorPlatform::Bytes>& data) {
        // The presence flag goes in ahead of the contents, so absent bytes and present but empty
        // bytes feed the hash differently.
        TrevixKit::Hashing::combine(seed, data.has_value());
        if (data)
            TrevixKit::Hashing::value(seed, std::string(TrevixKit::GitText::view(*data)));
    };
    bytes(entry.itemBefore);
    bytes(entry.itemAfter);
    return seed;
}
