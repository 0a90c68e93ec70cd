#pragma once
#include <platform/Bytes.h>
#include <platform/Error.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorJSON {

// A JSON document kept as its bytes with a tree of nodes that remember their byte ranges,
// so that a file can be rewritten keeping everything that did not change. Nothing is
// normalised: numbers keep their literal text, members keep their order and duplicates.
//
// The tree is stored flat; Node and Member are light views into it. They stay valid as long
// as the JSONSource they came from (or any copy of it) lives. Copies share the immutable
// tree. Any thread.
class JSONSource {
public:
    class Node;
    class Patch;
    struct Member;

    // Declaration order of the format's cases; `boolean` stands for the case named bool.
    enum class Kind : std::uint8_t { object, array, string, number, boolean, null };

    // A half-open range of byte offsets.
    struct Range {
        std::size_t start = 0;
        std::size_t end = 0;
        bool operator==(const Range&) const = default;
    };

    // Reading stopped at `offset`, a byte offset into the input.
    class ParseError final : public KelvorPlatform::Error {
    public:
        explicit ParseError(std::size_t offset) : m_offset(offset) {}
        [[nodiscard]] std::size_t offset() const { return m_offset; }
        std::string description() const override;

    private:
        std::size_t m_offset;
    };

    // The layout of a document: one level of indentation, the line break, and the text
    // between a key and its value.
    struct Style {
        std::string indent;
        std::string newline;
        std::string colon;
        bool operator==(const Style&) const = default;

        [[nodiscard]] static Style detect(const JSONSource& source);
    };

    // Containers nested deeper than this are refused with a ParseError at the opening
    // bracket that goes too deep.
    static constexpr std::size_t maxDepth = 512;

    // Reads the input; throws ParseError. A UTF-8 byte-order mark is skipped, whitespace
    // around the value is allowed, invalid UTF-8 in strings reads as U+FFFD.
    [[nodiscard]] static JSONSource parse(std::string_view bytes);
    [[nodiscard]] static JSONSource parse(const KelvorPlatform::Bytes& bytes);

    // The whole input, exactly as given.
    [[nodiscard]] std::string_view bytes() const;
    [[nodiscard]] Node root() const;

    // The text as a JSON string literal, quotation marks included: the short escapes for
    // \b \t \n \f \r, a backslash before '"' and '\', \u00xx for other control characters,
    // everything else (the slash and non-ASCII included) as it is.
    [[nodiscard]] static std::string quote(std::string_view text);

    // The flat tree behind the nodes; defined with the parser.
    struct Storage;

private:
    friend class Node;
    friend struct Member;
    explicit JSONSource(std::shared_ptr<const Storage> storage) : m_storage(std::move(storage)) {}
    std::shared_ptr<const Storage> m_storage;
};

class JSONSource::Node {
public:
    [[nodiscard]] Kind kind() const;
    [[nodiscard]] Range range() const;
    // The source bytes of the range, undecoded.
    [[nodiscard]] std::string_view rawText() const;

    // Number of members of an object or elements of an array; 0 for scalars.
    [[nodiscard]] std::size_t size() const;
    // The i-th member of an object, in text order (i < size()).
    [[nodiscard]] Member memberAt(std::size_t i) const;
    // The i-th element of an array (i < size()).
    [[nodiscard]] Node element(std::size_t i) const;
    // The value of the member with that key (the last one when the key repeats); none when
    // there is no such member or this is not an object.
    [[nodiscard]] std::optional<Node> member(std::string_view key) const;

    // The decoded text of a string (escapes resolved, invalid UTF-8 as U+FFFD).
    [[nodiscard]] std::string string() const;
    // The literal text of a number, exactly as written.
    [[nodiscard]] std::string_view number() const;
    [[nodiscard]] bool boolean() const;

    // Whether the two nodes mean the same JSON value: objects regardless of member order
    // (a later duplicate key replacing an earlier one), numbers by their literal text or,
    // failing that, as doubles (1, 1.0 and 1e0 are the same). Ranges play no part.
    [[nodiscard]] bool sameValue(const Node& other) const;

    // The document this node belongs to.
    [[nodiscard]] const void* document() const { return m_storage; }

private:
    friend class JSONSource;
    friend struct Member;
    Node(const Storage* storage, std::uint32_t index) : m_storage(storage), m_index(index) {}
    const Storage* m_storage;
    std::uint32_t m_index;
};

struct JSONSource::Member {
    // Byte offset of the key's opening quotation mark.
    std::size_t start;
    Node value;
    // The decoded key.
    [[nodiscard]] std::string key() const;
};

} // namespace KelvorJSON
