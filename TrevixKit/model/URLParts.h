#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// A URL text split into its parts. Never fails, never percent-decodes, and keeps
// {{name}} placeholders whole.
struct URLParts {
    std::optional<std::string> scheme;
    std::string host;   // the authority less a recognised port
    std::optional<std::string> port;
    std::string path;
    std::optional<std::string> queryString;
    std::optional<std::string> fragment;

    struct QueryPair {
        std::string key;
        std::string value;
        std::string piece;   // exactly as written between two "&"
        bool operator==(const QueryPair&) const = default;
    };

    URLParts() = default;
    explicit URLParts(std::string_view text);

    // Scheme, host, port and path only.
    std::string string() const;
    std::vector<QueryPair> queryPairs() const;
    std::vector<std::pair<std::string, std::string>> queryKeyValues() const;
    std::vector<std::string> pathVariableNames() const;
};

} // namespace TrevixKit
