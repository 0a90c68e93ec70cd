#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// One commit of a history list.
struct GitCommit {
    std::string id;                                  // the full hash
    std::string author;
    std::string email;
    std::chrono::system_clock::time_point date;      // the author date
    std::vector<std::string> parents;                // first parent first
    std::string summary;                             // the subject line
    std::vector<std::string> files;                  // changed paths, relative to the work-tree top

    bool isMerge() const { return parents.size() > 1; }

    // The log format whose records these read: 0x1E, then hash, author, e-mail, Unix time,
    // parents and subject separated by 0x1F.
    static constexpr std::string_view logFormat = "--format=%x1e%H%x1f%an%x1f%ae%x1f%at%x1f%P%x1f%s";

    // The output of a "log --name-only" run with logFormat; records that do not read are left out.
    static std::vector<GitCommit> parseLog(std::string_view text);
    // One record (the text between two 0x1E bytes): a header line, then one path per line.
    static std::optional<GitCommit> fromRecord(std::string_view record);
    // The commit of the six header fields; none when there are not exactly six.
    static std::optional<GitCommit> fromHeader(std::string_view header);

    bool operator==(const GitCommit&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::GitCommit> {
    std::size_t operator()(const TrevixKit::GitCommit& commit) const noexcept;
};
