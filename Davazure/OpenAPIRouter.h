#pragma once
#include <Davazure/OpenAPIDocument.h>

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Davazure {

// Maps a method and a request path to one operation of a read document, with the values of the
// path's template variables and the server base path the request carried. Built once per read
// document and never changed: any thread may match at the same time.
class OpenAPIRouter {
public:
    struct Part {
        enum class Kind : std::uint8_t { text, variable };
        Kind kind;
        std::string value;   // the fixed text, or the variable's name
        bool operator==(const Part&) const = default;
    };
    struct Segment {
        enum class Kind : std::uint8_t { literal, templated };
        Kind kind;
        std::string literal;       // literal
        std::vector<Part> parts;   // templated
        bool operator==(const Segment&) const = default;
    };
    struct Candidate {
        std::size_t operation;
        std::string basePath;
        std::vector<Segment> segments;
    };

    // Points into the router, which must outlive it.
    struct Route {
        const OpenAPIOperation* operation = nullptr;
        std::map<std::string, std::string> pathParameters;   // decoded texts
        std::string basePath;
    };
    struct MethodNotAllowed {
        std::vector<std::string> allowed;   // in order of first appearance
    };
    struct NotFound {};
    using Result = std::variant<Route, MethodNotAllowed, NotFound>;

    explicit OpenAPIRouter(const OpenAPIDocument& document);

    // `method` as received (compared exactly); `path` without query or fragment, still percent-encoded.
    Result match(std::string_view method, std::string_view path) const;

    const std::vector<OpenAPIOperation>& operations() const { return m_operations; }
    const std::vector<Candidate>& withBase() const { return m_withBase; }
    const std::vector<Candidate>& bare() const { return m_bare; }

    // "/a//b/" -> a, (empty), b: one leading and one trailing "/" dropped.
    static std::vector<std::string> pathSegments(std::string_view text);
    // A template segment: literal, or text and {variable} parts.
    static Segment segment(std::string_view text);

private:
    // Which candidates can fit a request, by its number of segments and the text at the position
    // where the candidates of that count differ most; the list order is kept, so a match gives
    // what scanning every candidate in order gives.
    class Index {
    public:
        explicit Index(const std::vector<Candidate>& candidates);
        // Calls `each` with the index of every candidate that may fit, in list order.
        template<class Each>
        void forEach(std::span<const std::string_view> segments, Each each) const;

    private:
        // Looked up by the request's segment texts without copying them.
        struct TextHash {
            using is_transparent = void;
            std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
        };
        struct Bucket {
            std::size_t position = 0;
            std::unordered_map<std::string, std::vector<std::uint32_t>, TextHash, std::equal_to<>> byLiteral;
            std::vector<std::uint32_t> others;   // not a literal at the position
        };
        std::unordered_map<std::size_t, Bucket> m_buckets;
    };

    Result match(std::string_view method, std::span<const std::string_view> segments, const std::vector<Candidate>& candidates,
                 const Index& index) const;

    std::vector<OpenAPIOperation> m_operations;
    std::vector<Candidate> m_withBase;
    std::vector<Candidate> m_bare;
    Index m_withBaseIndex;
    Index m_bareIndex;
};

} // namespace Davazure
