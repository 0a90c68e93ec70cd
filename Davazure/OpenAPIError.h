#pragma once
#include <platform/Error.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Davazure {

// Why a read failed as a whole. `message` is the sentence without the file name;
// description() puts the file name (or "The document"), line and column in front.
class OpenAPIError final : public KelvorPlatform::Error {
public:
    enum class Kind { unreadable, syntax, notOpenAPI, unsupportedVersion, tooLarge };

    OpenAPIError(Kind kind, std::optional<std::filesystem::path> file, std::optional<std::int64_t> line,
                 std::optional<std::int64_t> column, std::string message)
        : kind(kind), file(std::move(file)), line(line), column(column), message(std::move(message))
    {
    }

    std::string description() const override;

    Kind kind;
    std::optional<std::filesystem::path> file;
    std::optional<std::int64_t> line;
    std::optional<std::int64_t> column;
    std::string message;
};

// A problem at a named place that the read stepped over.
struct OpenAPIIssue {
    std::optional<std::filesystem::path> file;
    std::string pointer;   // JSON Pointer into the file; "" is the whole file
    std::string message;

    std::string description() const;   // "openapi.yaml#/paths/~1pets: message"
    bool operator==(const OpenAPIIssue&) const = default;
    std::size_t hash() const;
};

} // namespace Davazure

template<> struct std::hash<Davazure::OpenAPIIssue> {
    std::size_t operator()(const Davazure::OpenAPIIssue& issue) const noexcept { return issue.hash(); }
};

namespace Davazure {

// Issues in the order found, never two equal ones.
class OpenAPIIssueList {
public:
    // Appends the issue unless an equal one is there; true when it was added.
    bool add(OpenAPIIssue issue);
    const std::vector<OpenAPIIssue>& items() const { return m_items; }
    std::vector<OpenAPIIssue> take() { m_seen.clear(); return std::move(m_items); }

private:
    std::vector<OpenAPIIssue> m_items;
    std::unordered_set<OpenAPIIssue> m_seen;
};

} // namespace Davazure
