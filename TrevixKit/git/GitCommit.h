#pragma once
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// The paths a commit changed, shared by every copy of the commit: the first commit of a big
// space lists a hundred thousand, and a commit is copied wherever it is listed, opened or shown.
// Never changed once made; two lists are equal when they hold the same paths.
class CommitPaths {
public:
    CommitPaths() = default;
    CommitPaths(std::vector<std::string> paths);
    CommitPaths(std::initializer_list<std::string> paths) : CommitPaths(std::vector<std::string>(paths)) {}

    const std::vector<std::string>& list() const { return m_paths ? *m_paths : none(); }
    std::size_t size() const { return list().size(); }
    bool empty() const { return list().empty(); }
    auto begin() const { return list().begin(); }
    auto end() const { return list().end(); }
    const std::string& operator[](std::size_t index) const { return list()[index]; }

    bool operator==(const CommitPaths& other) const { return m_paths == other.m_paths || list() == other.list(); }
    bool operator==(const std::vector<std::string>& paths) const { return list() == paths; }

private:
    static const std::vector<std::string>& none();
    std::shared_ptr<const std::vector<std::string>> m_paths;
};

// One commit of a history list.
struct GitCommit {
    std::string id;                                  // the full hash
    std::string author;
    std::string email;
    std::chrono::system_clock::time_point date;      // the author date
    std::vector<std::string> parents;                // first parent first
    std::string summary;                             // the subject line
    CommitPaths files;                               // changed paths, relative to the work-tree top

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
