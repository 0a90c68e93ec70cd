#pragma once
#include <TrevixKit/git/GitCommit.h>
#include <platform/Bytes.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// One space file as a commit changed it.
struct CommitFile {
    enum class Status { added, modified, deleted, renamed };

    Status status = Status::modified;
    std::string path;                     // space path after the commit
    std::optional<std::string> oldPath;   // a rename's space path before it (absent when it came from outside)

    const std::string& pathBefore() const { return oldPath ? *oldPath : path; }
    static std::string_view rawValue(Status);   // "A", "M", "D", "R"

    // The NUL-separated fields of a "--name-status -z" list; entries outside the prefix are
    // dropped and the prefix is taken off the others. A list cut short ends what is read.
    static std::vector<CommitFile> parseNameStatus(const std::vector<std::string>& fields, std::string_view prefix);

    bool operator==(const CommitFile&) const = default;
};

// One step of an item's history.
struct FileHistoryEntry {
    GitCommit commit;
    CommitFile file;
    std::optional<KelvorPlatform::Bytes> itemBefore;
    std::optional<KelvorPlatform::Bytes> itemAfter;

    const std::string& id() const { return commit.id; }
    bool hasContents() const { return itemBefore || itemAfter; }

    bool operator==(const FileHistoryEntry&) const = default;
};

// A commit with the space files it changed, as one log record gives them.
struct LogRecord {
    GitCommit commit;
    std::vector<CommitFile> files;

    bool operator==(const LogRecord&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::CommitFile> {
    std::size_t operator()(const TrevixKit::CommitFile&) const noexcept;
};
template<>
struct std::hash<TrevixKit::FileHistoryEntry> {
    std::size_t operator()(const TrevixKit::FileHistoryEntry&) const noexcept;
};
