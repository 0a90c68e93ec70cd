#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// One changed path of a space.
struct GitChange {
    enum class Kind { added, modified, deleted, conflicted };

    std::string path;   // relative to the space folder
    Kind kind = Kind::modified;

    // "A", "M", "D", "!"; any other text is no kind.
    static std::string_view rawValue(Kind);
    static std::optional<Kind> kindOf(std::string_view rawValue);

    bool operator==(const GitChange&) const = default;
};

// The state of a work tree as one "status --porcelain=v2" run reports it for a space.
struct GitStatus {
    std::optional<std::string> branch;     // absent when HEAD is detached
    std::optional<std::string> head;       // absent before the first commit
    std::optional<std::string> upstream;   // "<remote>/<branch>"
    std::int64_t ahead = 0;
    std::int64_t behind = 0;
    bool isMerging = false;
    std::vector<GitChange> changes;        // in git's order

    // The NUL-separated fields of "status --porcelain=v2 -z --branch" and the space prefix;
    // paths outside the prefix are left out. Never fails: what it does not understand is skipped.
    static GitStatus parse(const std::vector<std::string>& fields, std::string_view prefix);
    // The same from the run's whole output, its fields separated by NUL (text that is not
    // UTF-8 repaired as the fields would be).
    static GitStatus parseOutput(std::string_view output, std::string_view prefix);

    bool operator==(const GitStatus&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::GitChange> {
    std::size_t operator()(const TrevixKit::GitChange& change) const noexcept
    {
        return std::hash<std::string>()(change.path) * 31 + static_cast<std::size_t>(change.kind);
    }
};
