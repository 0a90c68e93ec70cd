#pragma once
#include <platform/Error.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Byte positions of the nodes of a block-style YAML text, for editing the text in place. The
// YAML reader gives values without positions; this scanner gives positions without decoding
// values, and the patch relies on the two agreeing. Any thread.
namespace TrevixKit {

// One step of a path to a node: a key of a map or an index of a list.
class YAMLStep {
public:
    static YAMLStep key(std::string key) { return YAMLStep(std::move(key), -1); }
    static YAMLStep index(std::int64_t index) { return YAMLStep({}, index); }

    bool isKey() const { return m_index < 0; }
    const std::string& keyText() const { return m_key; }
    std::int64_t indexValue() const { return m_index; }
    // The key itself, or "[3]".
    std::string description() const;
    bool operator==(const YAMLStep&) const = default;

private:
    YAMLStep(std::string key, std::int64_t index) : m_key(std::move(key)), m_index(index) {}
    std::string m_key;
    std::int64_t m_index = -1;
};

using YAMLPath = std::vector<YAMLStep>;

// "[body, content, [0]]"; "[]" for the empty path.
std::string describe(const YAMLPath& path);

// One node of the text: its byte range (end exclusive), its kind and its indentation.
struct YAMLSpan {
    enum class Kind : std::uint8_t { map, list, scalar };
    // `empty`: nothing after the colon or dash.
    enum class Style : std::uint8_t { plain, single, double_, literal, folded, flow, empty };
    struct Member;
    struct Item;

    Kind kind = Kind::scalar;
    Style style = Style::plain;   // scalars
    std::size_t start = 0;
    std::size_t end = 0;
    // Maps: the column of the first key; lists: of the first dash; scalars: the indentation of
    // the collection that holds them (-1 at the root).
    std::int64_t indent = -1;
    std::vector<Member> members;   // maps
    std::vector<Item> items;       // lists

    // The node at a path below this one: a key step takes the last member with that key.
    const YAMLSpan* span(const YAMLPath& path) const;
    const YAMLSpan* span(const YAMLPath& path, std::size_t steps) const;   // the first `steps` steps
    const Member* lastMember(std::string_view key) const;
};

struct YAMLSpan::Member {
    std::string key;             // decoded
    std::size_t keyStart = 0;    // the key's first byte (an opening quote for a quoted key)
    std::size_t colonEnd = 0;    // just after the colon
    YAMLSpan value;
};

struct YAMLSpan::Item {
    std::size_t dash = 0;
    YAMLSpan value;
};

// The scanner over one text. Holds its own copy of the bytes.
class YAMLSpans {
public:
    class Failure final : public KelvorPlatform::Error {
    public:
        Failure(std::size_t offset, std::string reason) : m_offset(offset), m_reason(std::move(reason)) {}
        std::size_t offset() const { return m_offset; }
        const std::string& reason() const { return m_reason; }
        // "<reason> at byte <offset>"
        std::string description() const override;

    private:
        std::size_t m_offset;
        std::string m_reason;
    };

    explicit YAMLSpans(std::string bytes);

    const std::string& bytes() const { return m_bytes; }
    const std::vector<std::size_t>& lineStarts() const { return m_lineStarts; }

    // The root node; none when the text holds no content. Throws Failure: content after the
    // root, indentation it can't place, anchors, aliases and tags, unclosed quotes and flow
    // collections, nesting deeper than YAML::maxDepth.
    std::optional<YAMLSpan> root() const;

    std::size_t line(std::size_t offset) const;
    // The content start of the first content line after the line holding `offset`.
    std::optional<std::size_t> nextContent(std::size_t offset) const;
    std::size_t column(std::size_t offset) const { return offset - m_lineStarts[line(offset)]; }

private:
    friend class YAMLSpanScanner;
    std::optional<std::size_t> contentStart(std::size_t line) const;
    std::optional<std::size_t> firstContent() const;

    std::string m_bytes;
    std::vector<std::size_t> m_lineStarts;
};

} // namespace TrevixKit
