#pragma once
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct URegularExpression;

namespace Davazure {

// One regular expression of a schema ("pattern", "patternProperties" names) in ICU syntax,
// searched unanchored. The patterns come from the document and the texts from any client, so
// every search runs under a time and a backtracking-memory limit. Not thread-safe: one owner.
class SchemaPattern {
public:
    // The compiled expression, or nothing when the text isn't a valid expression. Compiled forms
    // are kept process-wide (a bounded number of them) and each caller gets a matcher of its own,
    // so a pattern is compiled once however many requests check it; a released matcher is kept
    // for the next caller on the same thread (then process-wide, a few per pattern) rather than
    // cloned again. Any thread.
    static std::unique_ptr<SchemaPattern> compile(std::string_view pattern);
    ~SchemaPattern();
    SchemaPattern(const SchemaPattern&) = delete;
    SchemaPattern& operator=(const SchemaPattern&) = delete;

    // Whether the expression occurs anywhere in the text; nothing when the search ran out of its
    // time or memory.
    std::optional<bool> search(std::string_view text);

    struct Shared;
    struct Matcher;

private:
    SchemaPattern(std::unique_ptr<Matcher> matcher, Shared* shared);
    std::unique_ptr<Matcher> m_matcher;
    Shared* m_shared;   // where the matcher goes back to; null for one compiled for this caller alone
};

// A pattern of the plain shape most schemas use, "^" then characters and ASCII sets ([a-z0-9-],
// \d), each with a count, then "$", and such that every count is forced: a variable count's set
// shares no character with what may follow it. ICU then finds a match without trying a second
// split, so a walk over the text gives ICU's own answer: this one for ASCII texts of at most
// `longestText` bytes, far within the search limits. Everything else (other patterns, longer or
// non-ASCII texts) is left to SchemaPattern. Immutable: any thread.
class AnchoredPattern {
public:
    static constexpr std::size_t longestText = 256;

    // Nothing when the pattern has any other shape.
    static std::optional<AnchoredPattern> parse(std::string_view pattern);
    // Whether the text matches; nothing when the text is longer or not ASCII.
    std::optional<bool> search(std::string_view text) const;

private:
    struct Item {
        std::bitset<128> set;
        std::uint32_t least = 1;
        std::uint32_t most = 1;
    };
    std::vector<Item> m_items;
};

} // namespace Davazure
