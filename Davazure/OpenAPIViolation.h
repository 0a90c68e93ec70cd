#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Davazure {

// One thing wrong with a request: where (location and the path of the value), what (a short
// sentence without the path) and which rule.
struct OpenAPIViolation {
    enum class Location : std::uint8_t { path, query, header, cookie, body };

    class Kind {
    public:
        // Declaration order counts: it takes part in hashing.
        enum class Case : std::uint8_t { missing = 0, mediaType = 1, syntax = 2, schema = 3 };
        [[nodiscard]] static Kind missing() { return Kind(Case::missing, {}); }
        [[nodiscard]] static Kind mediaType() { return Kind(Case::mediaType, {}); }
        [[nodiscard]] static Kind syntax() { return Kind(Case::syntax, {}); }
        // A schema keyword that failed: "type", "enum", "minimum", "false", …
        [[nodiscard]] static Kind schema(std::string keyword) { return Kind(Case::schema, std::move(keyword)); }

        Case kind() const { return m_case; }
        const std::string& keyword() const { return m_keyword; }   // empty unless schema
        bool operator==(const Kind&) const = default;

    private:
        Kind(Case c, std::string keyword) : m_case(c), m_keyword(std::move(keyword)) {}
        Case m_case;
        std::string m_keyword;
    };

    Location location = Location::body;
    std::string at;
    std::string message;
    Kind kind = Kind::missing();

    // "at message".
    std::string description() const { return at + " " + message; }
    bool operator==(const OpenAPIViolation&) const = default;
    std::size_t hash() const;
};

// "path", "query", "header", "cookie", "body".
std::string_view rawText(OpenAPIViolation::Location);
// The location whose raw text is exactly the text; none otherwise.
std::optional<OpenAPIViolation::Location> violationLocation(std::string_view text);

} // namespace Davazure

template<> struct std::hash<Davazure::OpenAPIViolation> {
    std::size_t operator()(const Davazure::OpenAPIViolation& violation) const noexcept { return violation.hash(); }
};
