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

    // Reading stopped at `offset`, a byte offset into the input, for a reason of `kind`. Readers
    // built on the parser word the reason in their own sentences.
    class ParseError final : public KelvorPlatform::Error {
    public:
        enum class Kind : std::uint8_t {
            unexpectedEnd,            // the text stops where a value or a bracket must follow
            unexpectedCharacter,      // a byte that can't start or continue a value here
            trailingText,             // text after the top-level value
            expectedDigit,            // after a minus sign (strict)
            expectedFractionDigit,    // after a decimal point (strict)
            expectedExponentDigit,    // in an exponent (strict)
            expectedKey,              // where a member's quoted key must stand
            expectedColon,            // after a key
            expectedCommaOrBracket,   // after an element of an array
            expectedCommaOrBrace,     // after a member of an object
            unterminatedString,       // the text ends inside a string
            controlCharacter,         // a raw control character inside a string (strict)
            unknownEscape,            // a backslash before a letter that no escape uses; offset past it
            shortUnicodeEscape,       // fewer than four bytes left for a \u escape
            badUnicodeEscape,         // a byte of a \u escape that is no hex digit
            tooDeep,                  // nested deeper than the options allow
            tooManyValues,            // more values than the options allow
            tooLarge,                 // input past the 4 GiB that offsets can name
            invalidUTF8,              // an ill-formed UTF-8 sequence in a string; offset at its first byte (when refused)
            loneSurrogate,            // a \u surrogate escape left unpaired; offset at its backslash (when refused)
            numberOutOfRange,         // a number too large for a double; offset at its start (when refused)
        };
        explicit ParseError(std::size_t offset, Kind kind = Kind::unexpectedCharacter) : m_offset(offset), m_kind(kind) {}
        [[nodiscard]] std::size_t offset() const { return m_offset; }
        [[nodiscard]] Kind kind() const { return m_kind; }
        std::string description() const override;

    private:
        std::size_t m_offset;
        Kind m_kind;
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

    // How strictly to read and how much to allow.
    struct Options {
        // Containers nested deeper than this are refused at their opening bracket.
        std::size_t maxDepth = JSONSource::maxDepth;
        // The JSON grammar and nothing more: numbers as the grammar writes them, no raw control
        // characters in strings. Off, a number is any run of digits, signs, points and exponent
        // letters, kept as written.
        bool strict = false;
        // Scalars count toward the depth like containers (strict only): at maxDepth nothing
        // but an empty container may stand.
        bool scalarsCountTowardDepth = false;
        // Values (containers and scalars; keys not counted) past this fail with tooManyValues
        // before the tree grows further.
        std::size_t maxValues = std::size_t(-1);
        // Ill-formed UTF-8 in a string fails with invalidUTF8 instead of reading as U+FFFD.
        bool refuseInvalidUTF8 = false;
        // A \u escape of a surrogate that no other escape pairs fails with loneSurrogate instead
        // of reading as U+FFFD.
        bool refuseLoneSurrogates = false;
        // A number whose magnitude no double holds fails with numberOutOfRange (strict only); one
        // too small to tell from zero still reads.
        bool refuseNumbersOutOfRange = false;
        // The source refers to the given bytes instead of a copy of them: they must outlive the
        // source, its copies and every node taken from it. For readers that walk the tree once
        // while they hold the input.
        bool borrowBytes = false;
    };

    // Reads the input; throws ParseError. A UTF-8 byte-order mark is skipped, whitespace
    // around the value is allowed, invalid UTF-8 in strings reads as U+FFFD.
    [[nodiscard]] static JSONSource parse(std::string_view bytes);
    [[nodiscard]] static JSONSource parse(const KelvorPlatform::Bytes& bytes);
    [[nodiscard]] static JSONSource parse(std::string_view bytes, const Options& options);

    // The number of values in the document (containers and scalars; keys not counted).
    [[nodiscard]] std::size_t valueCount() const;

    // The whole input, exactly as given.
    [[nodiscard]] std::string_view bytes() const;
    [[nodiscard]] Node root() const;

    // The text as a JSON string literal, quotation marks included: the short escapes for
    // \b \t \n \f \r, a backslash before '"' and '\', \u00xx for other control characters,
    // everything else (the slash and non-ASCII included) as it is.
    [[nodiscard]] static std::string quote(std::string_view text);
    static void appendQuoted(std::string& out, std::string_view text);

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
